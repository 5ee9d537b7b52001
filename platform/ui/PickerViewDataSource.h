#pragma once

#include <QtGlobal>

namespace ui {

class PickerView;

// How many wheels (components) a picker shows and how many rows each has.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual qsizetype numberOfComponentsInPickerView(PickerView* pickerView) = 0;
    virtual qsizetype pickerViewNumberOfRowsInComponent(PickerView* pickerView, qsizetype component) = 0;
};

} // namespace ui
