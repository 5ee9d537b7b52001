#pragma once

#include "platform/foundation/Observable.h"
#include "platform/ui/Image.h"
#include "platform/ui/Target.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace ui {

class View;

// A button on a navigation bar or toolbar: a title, an image, a system item or a custom view,
// with a target and action. Not a view itself: each bar makes the view that shows it. An item
// owns its custom view while no bar shows it.
//
// Observable keys: "title", "image", "style", "enabled", "width", "customView".
class BarButtonItem : public fnd::Observable, public std::enable_shared_from_this<BarButtonItem> {
public:
    enum class Style { Plain, Bordered, Done };
    enum class SystemItem {
        Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize,
        Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo, PageCurl
    };
    using Action = std::function<void(BarButtonItem* item)>;

    BarButtonItem(const QString& title, Style style, Target target, Action action);
    BarButtonItem(const Image& image, Style style, Target target, Action action);
    BarButtonItem(SystemItem systemItem, Target target, Action action);
    explicit BarButtonItem(View* customView);
    ~BarButtonItem() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    Image image() const { return image_; }
    void setImage(const Image& image);
    Style style() const { return style_; }
    void setStyle(Style style);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    qreal width() const { return width_; } // 0: sized to the content
    void setWidth(qreal width);
    QSet<QString> possibleTitles() const { return possibleTitles_; }
    void setPossibleTitles(const QSet<QString>& titles) { possibleTitles_ = titles; }
    View* customView() const { return customView_; }
    void setCustomView(View* view);

    bool isSystemItem() const { return isSystem_; }
    SystemItem systemItem() const { return systemItem_; }
    bool isFlexibleSpace() const { return isSystem_ && systemItem_ == SystemItem::FlexibleSpace; }
    bool isFixedSpace() const { return isSystem_ && systemItem_ == SystemItem::FixedSpace; }

    void setTargetAction(Target target, Action action);
    // Sends the action to the target (what a tap on the item's view does).
    void sendAction();

    QVariant valueForKey(const QString& key) const override;

    // The text a system item shows (Polish titles; symbols for the icon items).
    static QString titleForSystemItem(SystemItem item);

private:
    QString title_;
    Image image_;
    Style style_ = Style::Plain;
    bool enabled_ = true;
    int tag_ = 0;
    qreal width_ = 0;
    QSet<QString> possibleTitles_;
    QPointer<View> customView_;
    bool isSystem_ = false;
    SystemItem systemItem_ = SystemItem::Done;
    Target target_;
    Action action_;
};

} // namespace ui
