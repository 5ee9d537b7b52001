#pragma once

#include <QtGlobal>

namespace ui {

class ActionSheet;

// Told which button of an action sheet was pressed, and when the sheet comes and goes.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet*, qsizetype) {}
    virtual void actionSheetCancel(ActionSheet*) {}
    virtual void willPresentActionSheet(ActionSheet*) {}
    virtual void didPresentActionSheet(ActionSheet*) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet*, qsizetype) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet*, qsizetype) {}
};

} // namespace ui
