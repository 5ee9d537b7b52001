#pragma once

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/AimedPress.h"
#include "platform/ui/View.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace ui {

class Button;
class Label;

// A modal message with a title, a text and buttons, shown over everything. The buttons are
// numbered in the order given: the cancel button first (when there is one), then the others.
// Pressing one tells the delegate and dismisses the alert. Made with new and shown: from
// show() on the screen owns it and deletes it after it is dismissed. An alert without a
// delegate shown while the same one (title, text, buttons) is on screen is not stacked: it is
// deleted on the next turn of the event loop. While it is up an alert takes the keyboard.
class AlertView : public View {
public:
    AlertView(const QString& title, const QString& message, std::weak_ptr<AlertViewDelegate> delegate,
              const QString& cancelButtonTitle, const QStringList& otherButtonTitles);
    ~AlertView() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString message() const { return message_; }
    void setMessage(const QString& message);
    std::weak_ptr<AlertViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    qsizetype addButtonWithTitle(const QString& title);
    QString buttonTitleAtIndex(qsizetype index) const;
    qsizetype numberOfButtons() const { return qsizetype(titles_.size()); }
    qsizetype cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(qsizetype index);
    qsizetype firstOtherButtonIndex() const;
    bool isVisible() const { return visible_; }

    void show();
    void dismissWithClickedButtonIndexAnimated(qsizetype index, bool animated);

    // The button view for `index` (what a tap presses).
    Button* buttonAtIndex(qsizetype index) const;

    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;
    // Each one is new: its buttons are not those of another of the same layout in their place.
    QString shownItem() const override { return item_; }

    // Alerts on screen, oldest first.
    static std::vector<AlertView*> visibleAlertViews();

private:
    void rebuildButtons();
    void buttonPressed(qsizetype index);
    bool saysTheSameAs(const AlertView& other) const;

    QString title_;
    QString message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    QStringList titles_;
    qsizetype cancelIndex_ = -1;
    std::vector<Button*> buttons_;
    Label* titleLabel_ = nullptr;
    Label* messageLabel_ = nullptr;
    bool visible_ = false;
    bool dismissing_ = false;
    const QString item_ = AimedPress::newItemKey(QStringLiteral("alert"));
};

} // namespace ui
