#pragma once

#include "Framework/QXFramework/QXPickers/QXPickerView.h"

class QXDatePickerViewDelegate;
namespace ui {
class DatePicker;
}

// A panel wrapping the caller's date picker; done reports the picker's date before and after
// the panel slides out.
class QXDatePickerView : public QXPickerView {
public:
    // Null (and a logged "datePicker can't be nil") without a picker; the panel takes it.
    static QXDatePickerView* initWithDelegateAndDatePicker(std::weak_ptr<QXDatePickerViewDelegate> delegate,
                                                           ui::DatePicker* datePicker);

    ui::DatePicker* datePicker() const;

    void done() override;
    void hideAnimationDidStopFinishedContext(const QString& animationID, bool finished, void* context) override;

private:
    explicit QXDatePickerView(ui::DatePicker* datePicker);
    std::shared_ptr<QXDatePickerViewDelegate> dateDelegate() const;
};
