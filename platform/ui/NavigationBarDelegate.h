#pragma once

namespace ui {

class NavigationBar;
class NavigationItem;

// Lets an owner veto or follow the pushes and pops of a navigation bar's items.
class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    virtual bool navigationBarShouldPushItem(NavigationBar*, NavigationItem*) { return true; }
    virtual void navigationBarDidPushItem(NavigationBar*, NavigationItem*) {}
    virtual bool navigationBarShouldPopItem(NavigationBar*, NavigationItem*) { return true; }
    virtual void navigationBarDidPopItem(NavigationBar*, NavigationItem*) {}
};

} // namespace ui
