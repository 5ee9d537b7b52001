#pragma once

#include "modules/contacts/list/QXStatusViewDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QXContactStatusIconView;
class QXOwnAvatarFollower;
class QXProfile;
namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
class LinkLabel;
}

// The status header of a person: picture, status icon, name and description in a row, sized to
// its content. Made for the profile it follows the own name, status, description and avatar;
// given a contact it follows that contact's "showName", "statusCode" and "statusDescription" (only
// the first two in the reduced form, which has no picture). New texts and pictures cross-fade,
// and the owner hears of every change of height.
class QXStatusView : public ui::View {
public:
    explicit QXStatusView(const QRectF& frame);
    QXStatusView(const QRectF& frame, const std::shared_ptr<QXProfile>& profile);
    QXStatusView(const QRectF& frame, const std::shared_ptr<fnd::Observable>& contact);
    ~QXStatusView() override;

    static constexpr double kAvatarFade = 0.3;
    static constexpr double kTextFade = 0.3;
    static constexpr qreal kIconSide = 20;
    // Posted on the default centre when the own avatar should be read again.
    static const QString reloadForTemporaryProfileAvatarNotification;

    // The contact shown and observed (an object answering "uinString", "avatarVersion",
    // "showName", "statusCode" and "statusDescription").
    void setContact(const std::shared_ptr<fnd::Observable>& contact);
    // The contact with icon and name only: no picture, no placeholder; the description stays.
    void setContactWithBasicState(const std::shared_ptr<fnd::Observable>& contact);

    void setShouldDisplayAvatar(bool display);
    void setShouldDisplayStatusIcon(bool display);
    void setShouldDisplayShowName(bool display);
    void setShouldDisplayStatusDescription(bool display);
    void setShouldDisplayAvatarPlaceholder(bool display);
    void setShouldColoriseLinks(bool colorise);
    void setShouldTruncateStatusDescription(bool truncate);
    void setShouldEnableAvatarButton(bool enable) { shouldEnableAvatarButton_ = enable; }
    void setShouldEnableStatusViewTouch(bool enable) { shouldEnableStatusViewTouch_ = enable; }
    bool shouldDisplayAvatar() const { return shouldDisplayAvatar_; }
    bool shouldDisplayAvatarPlaceholder() const { return shouldDisplayAvatarPlaceholder_; }

    void setShowNameFont(const ui::Font& font);
    void setShowNameFontSize(qreal size);
    void setShowNameFontColor(const ui::Color& color);
    void setShowNameShadowColor(const ui::Color& color);
    void setStatusDescriptionFont(const ui::Font& font);
    void setStatusDescriptionFontSize(qreal size);
    void setStatusDescriptionFontColor(const ui::Color& color);
    void setStatusDescriptionShadowColor(const ui::Color& color);

    qreal avatarSize() const { return avatarSize_; }
    void setAvatarSize(qreal size);
    // The action of a tap on the status icon; a tap there is not a tap on the header.
    void setStatusIconTappedAction(std::function<void()> action) { statusIconAction_ = std::move(action); }
    void setAvatarImage(const ui::Image& image);
    ui::Image avatarImage() const { return avatarImage_; }
    // A new picture of the shown person, cross-faded in (0.3 s out, 0.3 s in); pictures that
    // arrive meanwhile only replace the one to show. A missing picture is ignored while the
    // person has an avatar version (a new picture will come) and hides the avatar at version 0.
    void setNewAvatar(const ui::Image& image);
    bool isAvatarAnimationRunning() const { return avatarAnimationRunning_; }
    bool isAvatarDisplayed() const { return avatarDisplayed_; }
    void setNewShowName(const QString& name);
    void setNewStatusDescription(const QString& description);
    void setDelegate(std::weak_ptr<QXStatusViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void updateTheme();
    // The size the view needs at that width; moves nothing.
    QSizeF sizeForWidth(qreal width);

    QString showName() const;
    QString statusDescription() const;
    qint32 statusCode() const;
    ui::Button* avatarButton() const { return avatarButton_; }
    ui::Button* statusIconButton() const { return statusIconButton_; }
    ui::Button* touchButton() const { return touchButton_; }
    QXContactStatusIconView* statusIconView() const { return statusIcon_; }
    ui::Label* showNameLabel() const { return nameLabel_; }
    ui::LinkLabel* statusDescriptionLabel() const { return descriptionLabel_; }
    ui::ActivityIndicatorView* avatarSpinner() const { return spinner_; }

    void layoutSubviews() override;

private:
    struct Frames {
        QRectF avatar, icon, name, description;
        qreal height = 0;
        bool placedByPicture = false;
    };
    void build();
    Frames framesForWidth(qreal width) const;
    QSizeF calculateFrames();
    void applyLabelLooks();
    void setDescriptionText(const QString& text);
    void crossFadeLabel(ui::Label* label, const std::function<void()> & takeNewText, const std::function<void()>& afterwards);
    void reportSize(const QSizeF& size);
    void refreshFromProfile();
    void refreshOwnAvatar();
    void showContact();
    void stopFollowingPerson();
    void switchToContact(const std::shared_ptr<fnd::Observable>& contact, bool basicState);
    void readThemeColours();
    void followAvatarManager();
    void followOwnAvatarUpload();
    void avatarNotification(const fnd::Notification& notification);
    ui::Image avatarImageForPlacing() const;
    QString shownUinString() const;
    qint64 shownAvatarVersion() const;

    std::shared_ptr<QXProfile> profile_;
    std::shared_ptr<fnd::Observable> contact_;
    bool basicState_ = false;
    std::vector<fnd::Observation> observations_;
    std::unique_ptr<QXOwnAvatarFollower> ownAvatar_;
    std::vector<fnd::ObserverRegistration> avatarObservations_;
    fnd::ObserverRegistration reloadObservation_;
    ui::Image replacementAvatarImage_;
    bool avatarAnimationRunning_ = false;
    bool avatarDisplayed_ = false;
    std::weak_ptr<QXStatusViewDelegate> delegate_;
    std::function<void()> statusIconAction_;
    ui::Button* touchButton_ = nullptr;
    ui::Button* avatarButton_ = nullptr;
    ui::ActivityIndicatorView* spinner_ = nullptr;
    ui::Button* statusIconButton_ = nullptr;
    QXContactStatusIconView* statusIcon_ = nullptr;
    ui::Label* nameLabel_ = nullptr;
    ui::LinkLabel* descriptionLabel_ = nullptr;
    // The old texts while their labels fade to the new ones.
    QPointer<ui::Label> nameStandIn_;
    QPointer<ui::Label> descriptionStandIn_;
    ui::Image avatarImage_;
    qreal avatarSize_ = 40;
    bool shouldDisplayAvatar_ = true;
    bool shouldDisplayStatusIcon_ = true;
    bool shouldDisplayShowName_ = true;
    bool shouldDisplayStatusDescription_ = true;
    bool shouldDisplayAvatarPlaceholder_ = false;
    bool shouldColoriseLinks_ = false;
    bool shouldTruncateStatusDescription_ = false;
    bool shouldEnableAvatarButton_ = false;
    bool shouldEnableStatusViewTouch_ = false;
    ui::Font showNameFont_;
    ui::Font statusDescriptionFont_;
    ui::Color showNameColor_;
    ui::Color showNameShadowColor_;
    ui::Color statusDescriptionColor_;
    ui::Color statusDescriptionShadowColor_;
};
