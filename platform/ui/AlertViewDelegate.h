#pragma once

#include <QtGlobal>

namespace ui {

class AlertView;

// Told which button of an alert was pressed, and when the alert comes and goes.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView*, qsizetype) {}
    virtual void alertViewCancel(AlertView*) {}
    virtual void willPresentAlertView(AlertView*) {}
    virtual void didPresentAlertView(AlertView*) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView*, qsizetype) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView*, qsizetype) {}
};

} // namespace ui
