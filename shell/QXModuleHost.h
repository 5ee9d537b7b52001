#pragma once

#include <QString>

class QXBaseModuleController;

namespace ui {
class View;
}

// The root screen as the modules see it: the one activity indicator of the content area, the
// status bar and the user-activity notice. The root screen implements it and sets itself on
// each module it shows (QXBaseModuleController::setRootViewController).
class QXModuleHost {
public:
    virtual ~QXModuleHost() = default;

    // The module shown in the content area; null when none.
    virtual QXBaseModuleController* activeModule() const = 0;
    virtual void showActivityIndicatorWithMessage(const QString& message) = 0;
    virtual void hideActivityIndicator() = 0;
    virtual void setStatusBarAutohide(bool) {}
    virtual void setStatusBarView(ui::View*) {}
    virtual void notifyActivity(QXBaseModuleController*) {}
    // The module bar above the content area.
    virtual bool isTheNavigationBarVisible() const { return true; }
    virtual void setNavigationBarVisibleAndStatusBarVisibleAnimated(bool, bool, bool) {}
    virtual void setBackButtonVisible(bool) {}
};
