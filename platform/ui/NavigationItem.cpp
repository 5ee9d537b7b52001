/*
 * Implements the setters of a navigation item, each of which does nothing when the value is
 * unchanged and otherwise announces the change under its key, so that observers can follow it. The
 * title view takes a longer path than the other values because the item may also have to delete
 * the view it replaces.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace ui {

NavigationItem::NavigationItem(const QString& title) : title_(title) {}

NavigationItem::~NavigationItem()
{
    // The QPointer reads null once the view has been destroyed elsewhere, so it is not deleted
    // twice.
    if (titleView_)
        delete titleView_.data();
}

void NavigationItem::setTitle(const QString& title)
{
    if (title != title_)
        changeValueForKey(QStringLiteral("title"), title_, title);
}

void NavigationItem::setTitleView(View* view)
{
    // Without this return, setting the same view again could delete it below while it is still in
    // use here.
    if (view == titleView_)
        return;
    willChangeValueForKey(QStringLiteral("titleView"));
    View* old = titleView_;
    titleView_ = view;
    didChangeValueForKey(QStringLiteral("titleView"));
    // An old view that still has a superview is left alone; otherwise it goes, but only after
    // didChangeValueForKey has returned.
    if (old && !old->superview())
        delete old;
}

void NavigationItem::setPrompt(const QString& prompt)
{
    if (prompt != prompt_)
        changeValueForKey(QStringLiteral("prompt"), prompt_, prompt);
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    if (item != backItem_)
        changeValueForKey(QStringLiteral("backBarButtonItem"), backItem_, std::move(item));
}

void NavigationItem::setLeftBarButtonItemAnimated(std::shared_ptr<BarButtonItem> item, bool)
{
    // Compares pointers: another item with equal contents counts as a change. The animation flag
    // is ignored.
    if (item != leftItem_)
        changeValueForKey(QStringLiteral("leftBarButtonItem"), leftItem_, std::move(item));
}

void NavigationItem::setRightBarButtonItemAnimated(std::shared_ptr<BarButtonItem> item, bool)
{
    if (item != rightItem_)
        changeValueForKey(QStringLiteral("rightBarButtonItem"), rightItem_, std::move(item));
}

void NavigationItem::setHidesBackButtonAnimated(bool hides, bool)
{
    if (hides != hidesBackButton_)
        changeValueForKey(QStringLiteral("hidesBackButton"), hidesBackButton_, hides);
}

QVariant NavigationItem::valueForKey(const QString& key) const
{
    if (key == QStringLiteral("title"))
        return title_;
    if (key == QStringLiteral("prompt"))
        return prompt_;
    if (key == QStringLiteral("hidesBackButton"))
        return hidesBackButton_;
    // Other keys, the title view and bar button items among them, are left to the base class.
    return fnd::Observable::valueForKey(key);
}

} // namespace ui
