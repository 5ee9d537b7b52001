#pragma once

#include "modules/recent/QXCellSwipeDelegate.h"
#include "modules/recent/QXCloseButtonDelegate.h"

#include "Framework/QXFramework/QXKVForwarder/QXKVForwarder.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewCell.h"

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <QRectF>
#include <QString>

#include <memory>

class QXBadgeButton;
class QXChatsListTableCellMainView;
class QXThemeManager;
namespace ui {
class ActivityIndicatorView;
class Button;
class SwipeGestureRecognizer;
}

// A row of the recent list: a conversation or a server notification, drawn in one pass (status
// or kind icon, bold name, detail line or userbar, time, unread badge, new-message mark and
// separator lines), with a small close button, a red close button revealed by a swipe and a
// spinner that stands in for the status icon while the row is removed. The row knows nothing
// of chats: its owner sets or binds its values and hears its swipes and presses.
class QXChatsListTableViewCell : public QXTableViewCell {
public:
    static QString reusableIdentifier() { return QStringLiteral("QXChatsListTableViewCell"); }
    static QString reusableIdentifierForNotifications() { return QStringLiteral("QXChatsListTableViewCellNotifications"); }
    static constexpr double kRedButtonSlideDuration = 0.2;
    static constexpr double kRedButtonSettleDuration = 0.1;
    static constexpr double kContentWidthAnimationDuration = 0.2;
    static inline const QString kContentWidthAnimationKey = QStringLiteral("animateContentViewWidth");

    // initWithDelegate:isNotification:. The delegate is told of presses; of swipes when it is
    // also a QXCellSwipeDelegate. Not kept alive.
    QXChatsListTableViewCell(std::weak_ptr<QXCloseButtonDelegate> delegate, bool isNotification);
    static QXChatsListTableViewCell* initWithDelegateIsNotification(std::weak_ptr<QXCloseButtonDelegate> delegate,
                                                                    bool isNotification)
    {
        return new QXChatsListTableViewCell(std::move(delegate), isNotification);
    }
    ~QXChatsListTableViewCell() override;

    // ---- Values ----
    QString name() const { return name_; }
    void setName(const QString& name);
    QString status() const { return status_; }
    void setStatus(const QString& status);
    QString timestamp() const { return timestamp_; }
    void setTimestamp(const QString& timestamp);
    QString badge() const { return badge_; }
    void setBadge(const QString& badge);
    ui::Image statusIcon() const { return statusIcon_; }
    void setStatusIcon(const ui::Image& icon);
    ui::Image contextIcon() const { return contextIcon_; }
    void setContextIcon(const ui::Image& icon);
    ui::Image userbar() const { return userbar_; }
    void setUserbar(const ui::Image& userbar);
    bool newMessagesMarkON() const { return newMessagesMarkON_; }
    void setNewMessagesMarkON(bool on);
    bool drawTopLine() const { return drawTopLine_; }
    void setDrawTopLine(bool draw);
    bool displayClose() const { return displayClose_; }
    void setDisplayClose(bool display);
    bool displayActivityIndicator() const { return displayActivityIndicator_; }
    void setDisplayActivityIndicator(bool display);
    // Empty for 0 or for what is no count (negative, NaN, beyond 64 bits), else the number in
    // decimal.
    void setBadgeWithNumber(const QVariant& number);
    // The 20-point icon of the code's plain form.
    void setStatusIconWithCode(const QVariant& code);

    // ---- Bindings: the object's key path feeds one key of the row until prepareForReuse ----
    void setNameObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setStatusObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setStatusIconObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setBadgeObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setUserbarObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setHasNewMessagesObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    const QXKVForwarder& kvForwarder() const { return kvForwarder_; }

    // ---- Buttons and gestures ----
    void swipe();
    void closePressed();
    void redCloseButtonPressed();
    void showRedCloseButtonAnimated(bool animated);
    void hideRedCloseButtonAnimated(bool animated);
    void hideRedCloseButton();
    bool isCellEditing() const;
    void setRedCloseButtonTitleForState(const QString& title, ui::ControlState state);
    void setRedCloseButtonImageForState(const ui::Image& image, ui::ControlState state);

    QXChatsListTableCellMainView* mainChatsView() const;
    std::shared_ptr<QXThemeManager> themeManager() const;
    std::weak_ptr<QXCloseButtonDelegate> delegate() const { return delegate_; }
    ui::Button* closeButton() const { return closeButton_; }
    ui::Button* redCloseButton() const { return redCloseButton_; }
    ui::ActivityIndicatorView* activityView() const { return activityView_; }
    QXBadgeButton* badgeView() const { return badgeView_; }
    const std::shared_ptr<ui::SwipeGestureRecognizer>& swipeRecognizer() const { return swipeRecognizer_; }

    // Where the last drawing put its parts (a null rectangle for a part not drawn): for the
    // layout rules that the row's users and tests rely on.
    struct Drawn {
        QRectF name;
        QRectF detail;
        QRectF timestamp;
        QRectF statusIcon;
        QRectF contextIcon;
        qreal nameWidth = 0;
    };
    const Drawn& lastDrawn() const { return drawn_; }

    void setEditingAnimated(bool editing, bool animated) override;
    void prepareForReuse() override;
    void layoutSubviews() override;
    void drawContentRect(const QRectF& rect) override;
    void setHighlightedAnimated(bool highlighted, bool animated) override;
    void setValueForKey(const QVariant& value, const QString& key) override;
    QVariant valueForKey(const QString& key) const override;

private:
    void bind(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath, const QString& key);
    qreal rightEdge() const;

    std::weak_ptr<QXCloseButtonDelegate> delegate_;
    QString name_ = QStringLiteral("No name");
    QString status_;
    QString timestamp_;
    QString badge_;
    ui::Image statusIcon_;
    ui::Image contextIcon_;
    ui::Image userbar_;
    bool newMessagesMarkON_ = false;
    bool drawTopLine_ = false;
    bool displayClose_ = false;
    bool displayActivityIndicator_ = false;
    bool animForEdit_ = false;
    QXKVForwarder kvForwarder_;
    ui::Button* closeButton_ = nullptr;
    ui::Button* redCloseButton_ = nullptr;
    ui::ActivityIndicatorView* activityView_ = nullptr;
    QXBadgeButton* badgeView_ = nullptr;
    ui::Image newMessageImage_;
    std::shared_ptr<ui::SwipeGestureRecognizer> swipeRecognizer_;
    Drawn drawn_;
};
