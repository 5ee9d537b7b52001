#pragma once

#include "Framework/QXFramework/QXNavigationBar/QXViewWithState.h"

#include "accounts/QXNotificationRecords.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Image.h"

#include <QString>

#include <memory>
#include <vector>

class QXBadgeButton;
class QXContextMutable;
class QXRootViewController;

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
} // namespace ui

// The 40-point bar at the top of the root screen: a title with its icon in the middle, the
// back button at the left edge, the application-menu button at the right edge, a pull-down
// indicator beside the title while the header is collapsed, a badge with the number of the
// profile's chat notifications (it opens the recent list), and an activity indicator with an
// optional message. Taps between the back and the menu button go to the root screen's
// actionBarClicked. The root screen drives it.
class QXActionBarView : public QXViewWithState {
public:
    static constexpr int kTitleLabelTag = 666;
    static constexpr int kTitleIconTag = 667;
    static constexpr int kBackButtonTag = 669;
    static constexpr int kMenuButtonTag = 670;
    static constexpr int kPulldownIndicatorTag = 671;
    static constexpr int kActivityIndicatorTag = 700;
    static constexpr int kActivityMessageTag = 701;
    static constexpr int kTitleMaxLength = 16;
    static constexpr double kActivityFadeDuration = 0.5;
    // The records the badge counts: those of the chats module.
    static inline const QString kBadgeScheme = QStringLiteral("qx-chats");

    // initWithRootViewController: builds the subviews and takes the root screen's context.
    explicit QXActionBarView(const std::shared_ptr<QXRootViewController>& root);
    ~QXActionBarView() override;

    // Follows the "notifications" of the context's notification centre from now on.
    void setContext(const std::shared_ptr<QXContextMutable>& context);
    const std::shared_ptr<QXContextMutable>& context() const { return context_; }

    // Up to 16 characters whole; a longer text as its first 16 and "...".
    void setTitleString(const QString& title);
    QString titleString() const;
    void setTitleIcon(const ui::Image& image);
    void setIconOffset(int offset);
    int iconOffset() const { return iconOffset_; }
    void showBack();
    void hideBack();
    bool backVisible() const;
    void setPulldownIndicatorVisible(bool visible);
    bool pulldownIndicatorVisible() const;
    void setBadgeButtonVisible(bool visible);
    bool isBadgeButtonVisible() const { return badgeButtonVisible_; }
    // The badge's text: the count when above 0, else none.
    void setBadgeNotificationsCount(int count);
    void badgeButtonPressed();
    // Fades the indicator (and the message when there is one) in over 0.5 s.
    void showActivityIndicatorWithMessage(const QString& message);
    void hideActivityIndicator();
    // The bar has no search button.
    bool searchVisible() const { return false; }
    void setSearchVisible(bool) {}

    QXBadgeButton* badgeButton() const { return badgeButton_; }
    ui::View* bottomLineView() const { return bottomLineView_; }
    ui::Label* titleLabel() const;
    ui::ImageView* titleIcon() const;
    ui::Button* backButton() const;
    ui::Button* menuButton() const;
    ui::ImageView* pulldownIndicator() const;
    ui::ActivityIndicatorView* activityIndicator() const;
    ui::Label* activityMessageLabel() const;

    // Counts the records of the chats module and shows that number on the badge.
    void parseNotifications(const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications);
    static int badgeCountOfNotifications(const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications);

    void layoutSubviews() override;
    void touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event) override;

private:
    std::vector<std::shared_ptr<const QXNotificationRecord>> currentNotifications() const;

    std::weak_ptr<QXRootViewController> root_;
    std::shared_ptr<QXContextMutable> context_;
    std::shared_ptr<QXNotificationRecords> notificationCenter_;
    fnd::Observation notificationsObservation_;
    int iconOffset_ = 0;
    QXBadgeButton* badgeButton_ = nullptr;
    bool badgeButtonVisible_ = false;
    ui::View* bottomLineView_ = nullptr;
};
