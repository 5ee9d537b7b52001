#pragma once

#include "Framework/QXFramework/QXNavigationBar/QXViewWithState.h"

#include "platform/ui/Font.h"

#include <QPointer>
#include <QString>

#include <memory>

class QXBadgeButton;
class QXGamesActionBarRoot;

namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
} // namespace ui

// The 40-point bar over a game or a web app: a way back at the left with a busy indicator
// beside it, the screen's name in the middle, a menu button at the right edge, a way back to
// the chat left of it, and a badge with the chat notifications that came in meanwhile. The
// buttons' actions go to the screen that owns the bar.
class QXGamesActionBarView : public QXViewWithState {
public:
    enum Tag { TitleTag = 666, BackToChatTag = 668, BackTag = 669, MenuTag = 670, IndicatorTag = 672 };
    static constexpr qreal kHeight = 40;
    static constexpr qreal kButtonWidth = 41;
    static constexpr qreal kBadgeGap = 5;

    // initWithRootViewController: the subviews, their actions wired to `root`, the badge shown.
    explicit QXGamesActionBarView(std::weak_ptr<QXGamesActionBarRoot> root, const QRectF& frame = QRectF());

    // Names of 17 characters or more are cut to their first 16 and "...".
    void setTitleString(const QString& title);
    QString titleString() const;
    void setTitleFont(const ui::Font& font);
    bool isChatButtonVisible() const { return chatButtonVisible_; }
    // Read at the next layout.
    void setChatButtonVisible(bool visible);
    bool isBadgeButtonVisible() const { return badgeButtonVisible_; }
    // Lays the bar out at once when the flag changed.
    void setBadgeButtonVisible(bool visible);
    int notificationsCount() const { return notificationsCount_; }
    // The badge shows the count when above 0, else nothing.
    void setNotificationCount(int count);
    void startIndicator();
    void stopIndicator();
    bool isIndicatorAnimating() const;

    QXBadgeButton* badgeButton() const { return badgeButton_; }
    ui::Label* titleLabel() const;
    ui::Button* backButton() const;
    ui::Button* menuButton() const;
    ui::Button* backToChatButton() const;
    ui::ActivityIndicatorView* indicator() const;

    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;

private:
    ui::Button* makeButton(const QString& image, const QString& highlighted, int tag, qreal separatorX,
                           void (QXGamesActionBarRoot::*action)());

    std::weak_ptr<QXGamesActionBarRoot> root_;
    QPointer<ui::Label> title_;
    QPointer<ui::Button> back_;
    QPointer<ui::Button> menu_;
    QPointer<ui::Button> backToChat_;
    QPointer<ui::ActivityIndicatorView> indicator_;
    QXBadgeButton* badgeButton_ = nullptr;
    int notificationsCount_ = 0;
    bool badgeButtonVisible_ = false;
    bool chatButtonVisible_ = false;
};
