#pragma once

class QXPickerView;

// The owner of a choice panel, told when the user cancels it.
class QXPickerViewDelegate {
public:
    virtual ~QXPickerViewDelegate() = default;
    virtual void pickerViewCancel(QXPickerView*) {}
};
