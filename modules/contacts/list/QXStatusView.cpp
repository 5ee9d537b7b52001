#include "modules/contacts/list/QXStatusView.h"

#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/list/QXOwnAvatarFollower.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"

#include <QPointer>

#include <algorithm>

namespace {

constexpr qreal kMargin = 7;
constexpr qreal kStripIconSide = 20;

} // namespace

QXStatusView::QXStatusView(const QRectF& frame) : ui::View(frame)
{
    build();
}

QXStatusView::QXStatusView(const QRectF& frame, const std::shared_ptr<QXProfile>& profile) : ui::View(frame), profile_(profile)
{
    build();
    if (profile_ && profile_->model()) {
        QPointer<QXStatusView> self(this);
        for (const QString& key : {QStringLiteral("name"), QStringLiteral("statusCode"), QStringLiteral("statusDescription")})
            observations_.push_back(profile_->model()->observe(key, {}, [self](const fnd::KeyValueChange&) {
                if (self)
                    self->refreshFromProfile();
            }));
        ownAvatar_ = std::make_unique<QXOwnAvatarFollower>(profile_, [self] {
            if (self)
                self->refreshOwnAvatar();
        });
    }
    refreshFromProfile();
    refreshOwnAvatar();
}

QXStatusView::~QXStatusView()
{
    contactAvatarObservations_.clear();
    observations_.clear();
    ownAvatar_.reset();
}

void QXStatusView::build()
{
    // Under everything: a tap anywhere the avatar and the icon do not take.
    touchButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    touchButton_->setFrame(bounds());
    touchButton_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    QPointer<QXStatusView> self(this);
    touchButton_->addTargetActionForControlEvents(ui::Target(this), [self](ui::Control*, ui::Event*) {
        if (!self || !self->statusViewTouchEnabled_)
            return;
        if (const auto delegate = self->delegate_.lock())
            delegate->statusViewTapped(self);
    }, ui::ControlEvent::TouchUpInside);
    addSubview(touchButton_);

    avatarButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    avatarButton_->setUserInteractionEnabled(false);
    avatarButton_->addTargetActionForControlEvents(ui::Target(this), [self](ui::Control* sender, ui::Event*) {
        if (!self)
            return;
        if (const auto delegate = self->delegate_.lock())
            delegate->statusViewAvatarButtonPressed(self, static_cast<ui::Button*>(sender));
    }, ui::ControlEvent::TouchUpInside);
    addSubview(avatarButton_);

    statusIcon_ = new QXContactStatusIconView(QRectF(0, 0, kStripIconSide, kStripIconSide));
    statusIconButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    statusIconButton_->setFrame(QRectF(0, 0, kStripIconSide + 10, kStripIconSide + 10));
    statusIconButton_->addTargetActionForControlEvents(ui::Target(this), [self](ui::Control*, ui::Event*) {
        if (self && self->statusIconAction_)
            self->statusIconAction_();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(statusIcon_);
    addSubview(statusIconButton_);

    nameLabel_ = new ui::Label(QRectF());
    nameLabel_->setFont(ui::Font::boldSystemFontOfSize(15));
    nameLabel_->setBackgroundColor(ui::Color::clearColor());
    nameLabel_->setLineBreakMode(ui::LineBreakMode::TailTruncation);
    nameLabel_->setUserInteractionEnabled(false);
    addSubview(nameLabel_);
    descriptionLabel_ = new ui::Label(QRectF());
    descriptionLabel_->setFont(ui::Font::italicSystemFontOfSize(12));
    descriptionLabel_->setBackgroundColor(ui::Color::clearColor());
    descriptionLabel_->setTextColor(ui::Color::darkGrayColor());
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setUserInteractionEnabled(false);
    addSubview(descriptionLabel_);
    setAvatarImage(ui::Image());
}

void QXStatusView::refreshFromProfile()
{
    if (!profile_)
        return;
    show(profile_->name().isEmpty() ? profile_->qxId() : profile_->name(), profile_->statusCode(), profile_->statusDescription());
}

void QXStatusView::refreshOwnAvatar()
{
    if (profile_)
        setAvatarImage(profile_->avatarWithSize(QSizeF(avatarSize_, avatarSize_)));
}

void QXStatusView::refreshFromContact()
{
    if (!contact_)
        return;
    show(contact_->valueForKey(QStringLiteral("showName")).toString(), contact_->valueForKey(QStringLiteral("statusCode")).toInt(),
         contact_->valueForKey(QStringLiteral("statusDescription")).toString());
}

void QXStatusView::setContact(const std::shared_ptr<fnd::Observable>& contact)
{
    observations_.clear();
    contactAvatarObservations_.clear();
    contact_ = contact;
    if (!contact_)
        return;
    followContactAvatar();
    QPointer<QXStatusView> self(this);
    for (const QString& key : {QStringLiteral("showName"), QStringLiteral("statusCode"), QStringLiteral("statusDescription")})
        observations_.push_back(contact_->observe(key, {}, [self](const fnd::KeyValueChange&) {
            if (self)
                self->refreshFromContact();
        }));
    refreshFromContact();
}

QString QXStatusView::contactUinString() const
{
    return contact_ ? contact_->valueForKey(QStringLiteral("uinString")).toString() : QString();
}

void QXStatusView::followContactAvatar()
{
    const auto avatars = QXAvatarManagerInterface::shared();
    const QString uin = contactUinString();
    if (!avatars || uin.isEmpty())
        return;
    setAvatarImage(avatars->avatarForUinSize(uin, QSizeF(avatarSize_, avatarSize_)));
    QPointer<QXStatusView> self(this);
    fnd::NotificationCenter& center = avatars->notificationCenter();
    for (const QString& name : {QXAvatarManagerInterface::avatarDownloadedNotification,
                                QXAvatarManagerInterface::avatarVersionDidUpdateNotification,
                                QXAvatarManagerInterface::avatarRemovedNotification})
        contactAvatarObservations_.emplace_back(center, center.addObserver(name, nullptr, [self](const fnd::Notification& n) {
                                                    if (self)
                                                        self->contactAvatarNotification(n);
                                                }));
}

void QXStatusView::contactAvatarNotification(const fnd::Notification& notification)
{
    const auto avatars = QXAvatarManagerInterface::shared();
    const QString uin = contactUinString();
    if (!avatars || notification.userInfo.value(QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey).toString() != uin)
        return;
    const QSizeF side(avatarSize_, avatarSize_);
    if (notification.name == QXAvatarManagerInterface::avatarRemovedNotification) {
        setNewAvatar(ui::Image());
        return;
    }
    if (notification.name == QXAvatarManagerInterface::avatarDownloadedNotification
        && notification.userInfo.value(QXAvatarManagerInterface::kQXAvatarManagerNotificationSizeKey).toSizeF() != side)
        return;
    const ui::Image picture = avatars->avatarForUinSize(uin, side);
    if (!picture.isNull())
        setNewAvatar(picture);
}

void QXStatusView::setNewAvatar(const ui::Image& image)
{
    if (image.isNull()) {
        const QVariant version = contact_ ? contact_->valueForKey(QStringLiteral("avatarVersion")) : QVariant();
        if (version.toUInt() != 0)
            return;
        setAvatarImage(ui::Image());
        setNeedsLayout();
        return;
    }
    replacementAvatarImage_ = image;
    if (avatarAnimationRunning_)
        return;
    avatarAnimationRunning_ = true;
    QPointer<QXStatusView> self(this);
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kAvatarFade, 0, ui::AnimationOption::AllowUserInteraction, [self] { self->avatarButton_->setAlpha(0); },
        [self](bool) {
            if (!self)
                return;
            self->setAvatarImage(self->replacementAvatarImage_);
            ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
                kAvatarFade, 0, ui::AnimationOption::AllowUserInteraction, [self] { self->avatarButton_->setAlpha(1); },
                [self](bool) {
                    if (!self)
                        return;
                    self->avatarAnimationRunning_ = false;
                    // The latest picture, should another have come during the fade-in.
                    self->setAvatarImage(self->replacementAvatarImage_);
                });
        });
}

void QXStatusView::show(const QString& name, qint32 code, const QString& description)
{
    const QSizeF before = sizeForWidth(bounds().width());
    nameLabel_->setText(name);
    statusIcon_->setStatusCode(code);
    descriptionLabel_->setText(description);
    setNeedsLayout();
    const QSizeF after = sizeForWidth(bounds().width());
    if (after != before)
        if (const auto delegate = delegate_.lock())
            delegate->statusViewUpdatedSizeTo(this, after);
}

QString QXStatusView::showName() const
{
    return nameLabel_->text();
}

QString QXStatusView::statusDescription() const
{
    return descriptionLabel_->text();
}

qint32 QXStatusView::statusCode() const
{
    return statusIcon_->statusCode();
}

void QXStatusView::setShowNameFontColor(const ui::Color& color)
{
    nameLabel_->setTextColor(color);
}

void QXStatusView::setShowNameShadowColor(const ui::Color& color)
{
    nameLabel_->setShadowColor(color);
}

void QXStatusView::setStatusDescriptionFontColor(const ui::Color& color)
{
    descriptionLabel_->setTextColor(color);
}

void QXStatusView::setStatusDescriptionShadowColor(const ui::Color& color)
{
    descriptionLabel_->setShadowColor(color);
}

void QXStatusView::setAvatarSize(qreal size)
{
    avatarSize_ = size;
    refreshOwnAvatar();
    setNeedsLayout();
}

void QXStatusView::setShouldDisplayAvatarPlaceholder(bool display)
{
    displayAvatarPlaceholder_ = display;
    setAvatarImage(avatarImage_);
}

void QXStatusView::setShouldEnableAvatarButton(bool enable)
{
    avatarButtonEnabled_ = enable;
    avatarButton_->setUserInteractionEnabled(enable);
}

void QXStatusView::setShouldTruncateStatusDescription(bool truncate)
{
    truncateDescription_ = truncate;
    descriptionLabel_->setNumberOfLines(truncate ? 1 : 0);
    descriptionLabel_->setLineBreakMode(truncate ? ui::LineBreakMode::TailTruncation : ui::LineBreakMode::WordWrap);
    setNeedsLayout();
}

void QXStatusView::setAvatarImage(const ui::Image& image)
{
    avatarImage_ = image;
    const ui::Image shown = image.isNull() && displayAvatarPlaceholder_ ? ui::Image::imageNamed(QStringLiteral("default_avatar.png")) : image;
    avatarButton_->setImageForState(shown, ui::ControlStateFlag::Normal);
}

void QXStatusView::updateTheme()
{
    setNeedsLayout();
    setNeedsDisplay();
}

QSizeF QXStatusView::sizeForWidth(qreal width) const
{
    const qreal textWidth = std::max<qreal>(0, width - avatarSize_ - 3 * kMargin - kStripIconSide);
    const qreal nameHeight = ui::sizeWithFont(QStringLiteral("Ag"), nameLabel_->font()).height();
    qreal descriptionHeight = 0;
    if (!descriptionLabel_->text().isEmpty())
        descriptionHeight = truncateDescription_
                                ? ui::sizeWithFont(QStringLiteral("Ag"), descriptionLabel_->font()).height()
                                : ui::sizeWithFontConstrainedToSizeLineBreakMode(descriptionLabel_->text(), descriptionLabel_->font(),
                                                                                 QSizeF(textWidth, 20000), ui::LineBreakMode::WordWrap)
                                      .height();
    const qreal height = std::max(avatarSize_ + 2 * kMargin, nameHeight + descriptionHeight + 2 * kMargin);
    return QSizeF(width, height);
}

void QXStatusView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const QRectF area = bounds();
    const qreal avatarY = std::round((area.height() - avatarSize_) * 0.5);
    avatarButton_->setFrame(QRectF(kMargin, avatarY, avatarSize_, avatarSize_));
    const qreal iconX = kMargin * 2 + avatarSize_;
    const QString description = descriptionLabel_->text();
    const qreal nameHeight = ui::sizeWithFont(QStringLiteral("Ag"), nameLabel_->font()).height();
    const qreal textX = iconX + kStripIconSide + 4;
    const qreal textWidth = std::max<qreal>(0, area.width() - textX - kMargin);
    qreal descriptionHeight = 0;
    if (!description.isEmpty())
        descriptionHeight = std::min(area.height() - nameHeight,
                                     ui::sizeWithFontConstrainedToSizeLineBreakMode(description, descriptionLabel_->font(),
                                                                                    QSizeF(textWidth, 20000),
                                                                                    truncateDescription_ ? ui::LineBreakMode::TailTruncation
                                                                                                         : ui::LineBreakMode::WordWrap)
                                         .height());
    if (truncateDescription_ && descriptionHeight > 0)
        descriptionHeight = std::min(descriptionHeight, ui::sizeWithFont(QStringLiteral("Ag"), descriptionLabel_->font()).height());
    const qreal top = std::round((area.height() - nameHeight - descriptionHeight) * 0.5);
    statusIcon_->setFrame(QRectF(iconX, top + (nameHeight - kStripIconSide) * 0.5, kStripIconSide, kStripIconSide));
    statusIconButton_->setFrame(statusIcon_->frame().adjusted(-5, -5, 5, 5));
    nameLabel_->setFrame(QRectF(textX, top, textWidth, nameHeight));
    descriptionLabel_->setFrame(QRectF(textX, top + nameHeight, textWidth, descriptionHeight));
    descriptionLabel_->setHidden(description.isEmpty());
}
