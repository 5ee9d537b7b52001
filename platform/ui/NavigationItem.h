#pragma once

#include "platform/foundation/Observable.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace ui {

class BarButtonItem;
class View;

// What a navigation bar shows for one screen: its title (or a title view), left and right
// items, and the back item that the next screen's bar shows to return here. The item owns its
// title view while no bar shows it.
//
// Observable keys: "title", "titleView", "prompt", "leftBarButtonItem", "rightBarButtonItem",
// "backBarButtonItem", "hidesBackButton".
class NavigationItem : public fnd::Observable {
public:
    explicit NavigationItem(const QString& title = QString());
    ~NavigationItem() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    View* titleView() const { return titleView_; }
    void setTitleView(View* view);
    QString prompt() const { return prompt_; }
    void setPrompt(const QString& prompt);

    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return leftItem_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) { setLeftBarButtonItemAnimated(std::move(item), false); }
    void setLeftBarButtonItemAnimated(std::shared_ptr<BarButtonItem> item, bool animated);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return rightItem_; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) { setRightBarButtonItemAnimated(std::move(item), false); }
    void setRightBarButtonItemAnimated(std::shared_ptr<BarButtonItem> item, bool animated);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides) { setHidesBackButtonAnimated(hides, false); }
    void setHidesBackButtonAnimated(bool hides, bool animated);

    QVariant valueForKey(const QString& key) const override;

private:
    QString title_;
    QPointer<View> titleView_;
    QString prompt_;
    std::shared_ptr<BarButtonItem> backItem_;
    std::shared_ptr<BarButtonItem> leftItem_;
    std::shared_ptr<BarButtonItem> rightItem_;
    bool hidesBackButton_ = false;
};

} // namespace ui
