#pragma once

#include <optional>

// What the root screen asks the shown module about its header (the action bar and the module
// bar under it). Every operation is optional: a question answered with no value means the
// module does not answer it.
class QXRootViewControllerHeaderLayoutDelegate {
public:
    virtual ~QXRootViewControllerHeaderLayoutDelegate() = default;

    // Whether collapsing the header also rolls the status strip away.
    virtual std::optional<bool> shouldToggleStatusBar() { return std::nullopt; }
    // True: a tap on the action bar leaves the header as it is.
    virtual std::optional<bool> shouldIgnoreHeaderTap() { return std::nullopt; }
    virtual void headerWillCollapse() {}
    virtual void headerDidCollapse() {}
    virtual void headerWillExpand() {}
    virtual void headerDidExpand() {}
};
