#pragma once

#include <QString>

namespace ui {

class PickerView;

// The titles of a picker's rows, the widths of its wheels and the rows the user turns to.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual QString pickerViewTitleForRowForComponent(PickerView*, qsizetype /*row*/, qsizetype /*component*/) { return {}; }
    // A negative width: the wheels share the picker's width equally.
    virtual qreal pickerViewWidthForComponent(PickerView*, qsizetype /*component*/) { return -1; }
    // Told when the user (not code) turned a wheel to a row.
    virtual void pickerViewDidSelectRowInComponent(PickerView*, qsizetype /*row*/, qsizetype /*component*/) {}
};

} // namespace ui
