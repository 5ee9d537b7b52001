#pragma once

#include "Framework/QXFramework/QXPickers/QXPickerViewDelegate.h"

#include <QDateTime>

class QXDatePickerView;

// The owner of a date panel: told the date chosen with done, before and after the panel goes.
class QXDatePickerViewDelegate : public QXPickerViewDelegate {
public:
    virtual void datePickerViewWillDismissWithDate(QXDatePickerView*, const QDateTime&) {}
    virtual void datePickerViewDidDismissWithDate(QXDatePickerView*, const QDateTime&) {}
};
