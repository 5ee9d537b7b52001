/*
 * Holds what a bar button shows and does, without drawing anything itself. Visible properties
 * change through key-value notifications, which lets the bar showing the item follow them. A tap
 * comes back through sendAction, which runs the stored action if the item is enabled and its
 * target is still alive. The item also manages the life of its custom view, which it may have to
 * delete itself.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/View.h"

namespace ui {

BarButtonItem::BarButtonItem(const QString& title, Style style, Target target, Action action)
    : title_(title), style_(style), target_(std::move(target)), action_(std::move(action))
{
}

BarButtonItem::BarButtonItem(const Image& image, Style style, Target target, Action action)
    : image_(image), style_(style), target_(std::move(target)), action_(std::move(action))
{
}

// The system item is translated into an ordinary title and style once, here; Done gets the Done
// style and the rest, spaces included, get Bordered.
BarButtonItem::BarButtonItem(SystemItem systemItem, Target target, Action action)
    : isSystem_(true), systemItem_(systemItem), target_(std::move(target)), action_(std::move(action))
{
    title_ = titleForSystemItem(systemItem);
    style_ = systemItem == SystemItem::Done ? Style::Done : Style::Bordered;
}

BarButtonItem::BarButtonItem(View* customView) : customView_(customView) {}

BarButtonItem::~BarButtonItem()
{
    // customView_ is a QPointer, which turns null when the view is destroyed elsewhere, so a view
    // that is already gone is not deleted twice.
    if (customView_)
        delete customView_.data();
}

QString BarButtonItem::titleForSystemItem(SystemItem item)
{
    switch (item) {
    case SystemItem::Done:
        return QStringLiteral("Gotowe");
    case SystemItem::Cancel:
        return QStringLiteral("Anuluj");
    case SystemItem::Edit:
        return QStringLiteral("Edytuj");
    case SystemItem::Save:
        return QStringLiteral("Zapisz");
    case SystemItem::Undo:
        return QStringLiteral("Cofnij");
    case SystemItem::Redo:
        return QStringLiteral("Przywróć");
    case SystemItem::Add:
        return QStringLiteral("+");
    case SystemItem::Compose:
        return QStringLiteral("✎");
    case SystemItem::Reply:
        return QStringLiteral("↩");
    case SystemItem::Action:
        return QStringLiteral("⇪");
    case SystemItem::Search:
        return QStringLiteral("⌕");
    case SystemItem::Refresh:
        return QStringLiteral("↻");
    case SystemItem::Stop:
        return QStringLiteral("✕");
    case SystemItem::Trash:
        return QStringLiteral("🗑");
    case SystemItem::Play:
        return QStringLiteral("▶");
    case SystemItem::Pause:
        return QStringLiteral("❚❚");
    case SystemItem::Rewind:
        return QStringLiteral("◀◀");
    case SystemItem::FastForward:
        return QStringLiteral("▶▶");
    // FlexibleSpace, FixedSpace, Organize, Bookmarks, Camera and PageCurl end up here and have an
    // empty title.
    default:
        return QString();
    }
}

void BarButtonItem::setTitle(const QString& title)
{
    // An equal title is dropped, so observers are not told of a change that did not happen. The
    // setters below for image, style, enabled and width follow the same rule.
    if (title != title_)
        changeValueForKey(QStringLiteral("title"), title_, title);
}

void BarButtonItem::setImage(const Image& image)
{
    if (image != image_)
        changeValueForKey(QStringLiteral("image"), image_, image);
}

void BarButtonItem::setStyle(Style style)
{
    if (style != style_)
        changeValueForKey(QStringLiteral("style"), style_, style);
}

void BarButtonItem::setEnabled(bool enabled)
{
    if (enabled != enabled_)
        changeValueForKey(QStringLiteral("enabled"), enabled_, enabled);
}

void BarButtonItem::setWidth(qreal width)
{
    if (width != width_)
        changeValueForKey(QStringLiteral("width"), width_, width);
}

void BarButtonItem::setCustomView(View* view)
{
    if (view == customView_)
        return;
    // The old view must outlive the notifications, because an observing bar may still have to take
    // it out of its hierarchy. A view that still has a superview afterwards is left to that
    // superview.
    willChangeValueForKey(QStringLiteral("customView"));
    View* old = customView_;
    customView_ = view;
    didChangeValueForKey(QStringLiteral("customView"));
    // The bar has let go of the old view by now.
    if (old && !old->superview())
        delete old;
}

void BarButtonItem::setTargetAction(Target target, Action action)
{
    target_ = std::move(target);
    action_ = std::move(action);
}

void BarButtonItem::sendAction()
{
    if (!enabled_ || !action_ || !target_.isAlive())
        return;
    // The action may drop the last reference to this item or install another action through
    // setTargetAction. The extra reference and the copied function keep both alive until the call
    // returns. For an item not held by a shared_ptr the lock gives null and does not throw.
    auto keep = weak_from_this().lock();
    auto action = action_;
    action(this);
}

QVariant BarButtonItem::valueForKey(const QString& key) const
{
    if (key == QStringLiteral("title"))
        return title_;
    if (key == QStringLiteral("enabled"))
        return enabled_;
    if (key == QStringLiteral("width"))
        return width_;
    // The style travels in the variant as its integer, for example 2 for Done.
    if (key == QStringLiteral("style"))
        return int(style_);
    return fnd::Observable::valueForKey(key);
}

} // namespace ui
