/*
 * Reports the picker's date to the delegate twice: in done(), ahead of the base class's own
 * done(), and again in the hide-animation callback unless the panel was cancelled. The base class
 * stores the delegate, which is locked and cast to the date interface at each use, so one that has
 * gone or lacks that interface is skipped.
 */
#include "Framework/QXFramework/QXPickers/QXDatePickerView.h"

#include "Framework/QXFramework/QXPickers/QXDatePickerViewDelegate.h"

#include "platform/foundation/Log.h"
#include "platform/ui/DatePicker.h"

QXDatePickerView* QXDatePickerView::initWithDelegateAndDatePicker(std::weak_ptr<QXDatePickerViewDelegate> delegate,
                                                                  ui::DatePicker* datePicker)
{
    if (!datePicker) {
        qCWarning(lcQX) << "datePicker can't be nil";
        return nullptr;
    }
    auto* panel = new QXDatePickerView(datePicker);
    panel->setDelegate(std::move(delegate));
    return panel;
}

QXDatePickerView::QXDatePickerView(ui::DatePicker* datePicker) : QXPickerView(datePicker)
{
}

ui::DatePicker* QXDatePickerView::datePicker() const
{
    // The static cast holds because the private constructor hands the base class a ui::DatePicker.
    return static_cast<ui::DatePicker*>(pickerView());
}

std::shared_ptr<QXDatePickerViewDelegate> QXDatePickerView::dateDelegate() const
{
    return std::dynamic_pointer_cast<QXDatePickerViewDelegate>(delegate().lock());
}

void QXDatePickerView::done()
{
    if (auto delegate = dateDelegate())
        delegate->datePickerViewWillDismissWithDate(this, datePicker()->date());
    QXPickerView::done();
}

void QXDatePickerView::hideAnimationDidStopFinishedContext(const QString& animationID, bool finished, void* context)
{
    QXPickerView::hideAnimationDidStopFinishedContext(animationID, finished, context);
    // This callback runs for a cancelled panel too, and then there is no chosen date to report.
    if (cancelled())
        return;
    if (auto delegate = dateDelegate())
        delegate->datePickerViewDidDismissWithDate(this, datePicker()->date());
}
