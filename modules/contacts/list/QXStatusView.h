#pragma once

#include "modules/contacts/list/QXStatusViewDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

class QXContactStatusIconView;
class QXOwnAvatarFollower;
class QXProfile;
namespace ui {
class Button;
class Label;
}

// The status header of a person: picture, name, status icon and description. Made for the
// profile it follows the own name, status and description; made for a contact it follows that
// contact's "showName", "statusCode" and "statusDescription".
class QXStatusView : public ui::View {
public:
    explicit QXStatusView(const QRectF& frame);
    QXStatusView(const QRectF& frame, const std::shared_ptr<QXProfile>& profile);
    ~QXStatusView() override;

    // The contact shown and observed (an object answering "showName", "statusCode" and
    // "statusDescription").
    void setContact(const std::shared_ptr<fnd::Observable>& contact);

    void setShowNameFontColor(const ui::Color& color);
    void setShowNameShadowColor(const ui::Color& color);
    void setStatusDescriptionFontColor(const ui::Color& color);
    void setStatusDescriptionShadowColor(const ui::Color& color);
    void setShouldColoriseLinks(bool colorise) { shouldColoriseLinks_ = colorise; }
    qreal avatarSize() const { return avatarSize_; }
    void setAvatarSize(qreal size);
    void setShouldDisplayAvatarPlaceholder(bool display);
    void setShouldEnableStatusViewTouch(bool enable) { statusViewTouchEnabled_ = enable; }
    void setShouldEnableAvatarButton(bool enable);
    void setShouldTruncateStatusDescription(bool truncate);
    // The action of a tap on the status icon.
    void setStatusIconTappedAction(std::function<void()> action) { statusIconAction_ = std::move(action); }
    void setAvatarImage(const ui::Image& image);
    ui::Image avatarImage() const { return avatarImage_; }
    // A new picture of the shown contact, cross-faded in (0.3 s out, 0.3 s in); pictures that
    // arrive meanwhile only replace the one to show. A missing picture is ignored while the
    // contact has an avatar version (a new picture will come) and hides the avatar at version 0.
    void setNewAvatar(const ui::Image& image);
    bool isAvatarAnimationRunning() const { return avatarAnimationRunning_; }
    static constexpr double kAvatarFade = 0.3;
    void setDelegate(std::weak_ptr<QXStatusViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void updateTheme();
    // The larger of the picture block and the text block, the description wrapped to the width.
    QSizeF sizeForWidth(qreal width) const;

    QString showName() const;
    QString statusDescription() const;
    qint32 statusCode() const;
    ui::Button* avatarButton() const { return avatarButton_; }
    ui::Button* statusIconButton() const { return statusIconButton_; }
    ui::Button* touchButton() const { return touchButton_; }

    void layoutSubviews() override;

private:
    void build();
    void show(const QString& name, qint32 code, const QString& description);
    void refreshFromProfile();
    void refreshOwnAvatar();
    void refreshFromContact();
    void followContactAvatar();
    void contactAvatarNotification(const fnd::Notification& notification);
    QString contactUinString() const;

    std::shared_ptr<QXProfile> profile_;
    std::shared_ptr<fnd::Observable> contact_;
    std::vector<fnd::Observation> observations_;
    std::unique_ptr<QXOwnAvatarFollower> ownAvatar_;
    std::vector<fnd::ObserverRegistration> contactAvatarObservations_;
    ui::Image replacementAvatarImage_;
    bool avatarAnimationRunning_ = false;
    std::weak_ptr<QXStatusViewDelegate> delegate_;
    std::function<void()> statusIconAction_;
    ui::Button* touchButton_ = nullptr;
    ui::Button* avatarButton_ = nullptr;
    ui::Button* statusIconButton_ = nullptr;
    QXContactStatusIconView* statusIcon_ = nullptr;
    ui::Label* nameLabel_ = nullptr;
    ui::Label* descriptionLabel_ = nullptr;
    ui::Image avatarImage_;
    qreal avatarSize_ = 30;
    bool displayAvatarPlaceholder_ = true;
    bool statusViewTouchEnabled_ = false;
    bool avatarButtonEnabled_ = false;
    bool truncateDescription_ = false;
    bool shouldColoriseLinks_ = false;
};
