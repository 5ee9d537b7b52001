/*
 * Draws the header row of one person, with avatar, status icon, name and status text, and keeps it
 * up to date. The person is either a profile or a contact; switching to a contact drops the
 * profile along with its subscriptions. Changes of name, text and picture arrive through observers
 * and are faded in, while a first fill is written directly. framesForWidth() works out the layout
 * without moving a view, calculateFrames() applies it, and a height changed by new content is
 * reported to the delegate. Handlers hold the view through a QPointer, because they may run after
 * it has been destroyed.
 */
#include "modules/contacts/list/QXStatusView.h"

#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/list/QXOwnAvatarFollower.h"
#include "modules/contacts/list/QXStatusViewImageResizing.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "modules/status/QXAvatarManager.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kMargin = 7;

ui::Color linkColor()
{
    return ui::Color::colorWithRedGreenBlueAlpha(50.0 / 255, 160.0 / 255, 230.0 / 255, 1);
}

} // namespace

const QString QXStatusView::reloadForTemporaryProfileAvatarNotification = QStringLiteral("RELOAD_FOR_TEMPORARY_PROFILE_AVATAR");

QXStatusView::QXStatusView(const QRectF& frame) : ui::View(frame)
{
    build();
}

QXStatusView::QXStatusView(const QRectF& frame, const std::shared_ptr<QXProfile>& profile) : ui::View(frame), profile_(profile)
{
    // Has to come first: the observers and refreshes below write straight into the views created
    // here.
    build();
    if (profile_ && profile_->model()) {
        QPointer<QXStatusView> self(this);
        observations_.push_back(profile_->model()->observe(QStringLiteral("name"), {}, [self](const fnd::KeyValueChange&) {
            if (self)
                self->setNewShowName(self->profile_->name().isEmpty() ? self->profile_->qxId() : self->profile_->name());
        }));
        observations_.push_back(profile_->model()->observe(QStringLiteral("statusCode"), {}, [self](const fnd::KeyValueChange&) {
            if (self)
                self->statusIcon_->setStatusCode(self->profile_->statusCode());
        }));
        observations_.push_back(profile_->model()->observe(QStringLiteral("statusDescription"), {}, [self](const fnd::KeyValueChange&) {
            if (self)
                self->setNewStatusDescription(self->profile_->statusDescription());
        }));
        ownAvatar_ = std::make_unique<QXOwnAvatarFollower>(profile_, [self] {
            if (self)
                self->refreshOwnAvatar();
        });
        // Followed apart from ownAvatar_, since a picture being uploaded is not yet the one the
        // profile returns.
        followOwnAvatarUpload();
    }
    // Also runs for a profile without a model: the row is then filled once, with no observers on
    // name, status or text.
    refreshFromProfile();
    refreshOwnAvatar();
}

QXStatusView::QXStatusView(const QRectF& frame, const std::shared_ptr<fnd::Observable>& contact) : ui::View(frame)
{
    build();
    setContact(contact);
}

QXStatusView::~QXStatusView()
{
    stopFollowingPerson();
    ownAvatar_.reset();
}

// The order matters in two ways. Fonts and default colours come before readThemeColours(), which
// uses them as fallbacks, and before applyLabelLooks(), which hands them to the labels. Subviews
// added later lie above the earlier ones, so touchButton_ has to be added first.
void QXStatusView::build()
{
    showNameFont_ = ui::Font::boldSystemFontOfSize(12);
    statusDescriptionFont_ = ui::Font::italicSystemFontOfSize(11);
    showNameColor_ = ui::Color::blackColor();
    showNameShadowColor_ = ui::Color::whiteColor();
    statusDescriptionColor_ = ui::Color::darkGrayColor();
    statusDescriptionShadowColor_ = ui::Color::whiteColor();
    readThemeColours();

    // Under everything: the tap on the whole header, for every touch the avatar and the icon
    // do not take.
    touchButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    touchButton_->setFrame(bounds());
    touchButton_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    QPointer<QXStatusView> self(this);
    const auto tapped = [self] {
        if (!self || !self->shouldEnableStatusViewTouch_)
            return;
        if (const auto delegate = self->delegate_.lock())
            delegate->statusViewTapped(self);
    };
    touchButton_->addTargetActionForControlEvents(ui::Target(this), [tapped](ui::Control*, ui::Event*) { tapped(); },
                                                  ui::ControlEvent::TouchUpInside);
    addSubview(touchButton_);

    // The avatar answers as soon as it is touched; only owners that answer the call react.
    avatarButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    avatarButton_->addTargetActionForControlEvents(ui::Target(this), [self](ui::Control* sender, ui::Event*) {
        if (!self)
            return;
        if (const auto delegate = self->delegate_.lock())
            delegate->statusViewAvatarButtonPressed(self, static_cast<ui::Button*>(sender));
    }, ui::ControlEvent::TouchDown);
    addSubview(avatarButton_);
    spinner_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
    spinner_->setHidesWhenStopped(true);
    addSubview(spinner_);

    statusIcon_ = new QXContactStatusIconView(QRectF(0, 0, kIconSide, kIconSide));
    statusIconButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    statusIconButton_->addTargetActionForControlEvents(ui::Target(this), [self](ui::Control*, ui::Event*) {
        if (self && self->statusIconAction_)
            self->statusIconAction_();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(statusIcon_);
    // Added after the icon, so it lies on top and takes the touch. Without a statusIconAction_ the
    // tap has no effect, and it does not count as a tap on the header either.
    addSubview(statusIconButton_);

    nameLabel_ = new ui::Label(QRectF());
    nameLabel_->setBackgroundColor(ui::Color::clearColor());
    nameLabel_->setLineBreakMode(ui::LineBreakMode::TailTruncation);
    // Lets a touch on the name through to touchButton_ beneath it.
    nameLabel_->setUserInteractionEnabled(false);
    addSubview(nameLabel_);
    descriptionLabel_ = new ui::LinkLabel(QRectF());
    descriptionLabel_->setBackgroundColor(ui::Color::clearColor());
    // A tapped link counts as a tap on the header: the address is dropped here and the delegate
    // decides what happens.
    descriptionLabel_->setLinkTapped([tapped](const QUrl&) { tapped(); });
    addSubview(descriptionLabel_);
    applyLabelLooks();
    setAvatarImage(ui::Image());

    fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
    reloadObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(reloadForTemporaryProfileAvatarNotification, nullptr, [self](const fnd::Notification&) {
            // While a contact is shown the own picture would be the wrong one. Further down, a
            // null picture is skipped, so the current one stays.
            if (!self || self->contact_ || !self->profile_)
                return;
            const ui::Image picture = self->profile_->avatarWithSize(QSizeF(self->avatarSize_, self->avatarSize_));
            if (!picture.isNull())
                self->setNewAvatar(picture);
        }));
}

void QXStatusView::applyLabelLooks()
{
    nameLabel_->setFont(showNameFont_);
    nameLabel_->setTextColor(showNameColor_);
    nameLabel_->setShadowColor(showNameShadowColor_);
    nameLabel_->setShadowOffset(QSizeF(0, 1));
    descriptionLabel_->setFont(statusDescriptionFont_);
    descriptionLabel_->setShadowColor(statusDescriptionShadowColor_);
    descriptionLabel_->setShadowOffset(QSizeF(0, 1));
    descriptionLabel_->setTextColor(statusDescriptionColor_);
    descriptionLabel_->setLinkColor(shouldColoriseLinks_ ? linkColor() : statusDescriptionColor_);
    // Links are only live where they are drawn as links.
    descriptionLabel_->setUserInteractionEnabled(shouldColoriseLinks_);
    descriptionLabel_->setNumberOfLines(shouldTruncateStatusDescription_ ? 1 : 0);
    descriptionLabel_->setLineBreakMode(shouldTruncateStatusDescription_ ? ui::LineBreakMode::TailTruncation
                                                                         : ui::LineBreakMode::WordWrap);
    // Sets the same text once more, because whether links are searched for depends on
    // shouldColoriseLinks_, which may just have changed.
    setDescriptionText(descriptionLabel_->text());
}

// Description text goes through here rather than straight into the label, so that links are looked
// for exactly when shouldColoriseLinks_ is on.
void QXStatusView::setDescriptionText(const QString& text)
{
    descriptionLabel_->setTextAndFindLinks(shouldColoriseLinks_ ? text : QString());
    if (!shouldColoriseLinks_)
        descriptionLabel_->setText(text); // no addresses found: nothing drawn or tappable as a link
}

// Writes without a fade, for the first fill; later changes come through setNewShowName() and
// setNewStatusDescription(). A profile without a name is shown by its qxId().
void QXStatusView::refreshFromProfile()
{
    if (!profile_)
        return;
    nameLabel_->setText(profile_->name().isEmpty() ? profile_->qxId() : profile_->name());
    statusIcon_->setStatusCode(profile_->statusCode());
    setDescriptionText(profile_->statusDescription());
    setNeedsLayout();
}

// Takes over what the profile has at this moment, without a fade. A null picture is passed on as
// well and empties the button, and a running spinner then goes on turning. setNewAvatar() is
// stricter and may refuse a null picture.
void QXStatusView::refreshOwnAvatar()
{
    if (!profile_)
        return;
    const ui::Image picture = profile_->avatarWithSize(QSizeF(avatarSize_, avatarSize_));
    if (!picture.isNull())
        spinner_->stopAnimating();
    setAvatarImage(picture);
    setNeedsLayout();
}

// reloadObservation_ is left out on purpose of this list: it belongs to the view and not to the
// person, and its handler tests contact_ and profile_ itself.
void QXStatusView::stopFollowingPerson()
{
    observations_.clear();
    avatarObservations_.clear();
}

void QXStatusView::switchToContact(const std::shared_ptr<fnd::Observable>& contact, bool basicState)
{
    // The profile handlers read profile_ without testing it, so their subscriptions have to end
    // before it is reset below.
    stopFollowingPerson();
    ownAvatar_.reset();
    profile_.reset();
    contact_ = contact;
    basicState_ = basicState;
}

// With null the old subscriptions end and the method returns, so the labels keep their last
// content. Otherwise the picture is fetched, the observers are set up and the row is filled
// without a fade.
void QXStatusView::setContact(const std::shared_ptr<fnd::Observable>& contact)
{
    switchToContact(contact, false);
    if (!contact_)
        return;
    const auto avatars = QXAvatarManagerInterface::shared();
    const ui::Image picture = avatars ? avatars->avatarForUinSize(shownUinString(), QSizeF(avatarSize_, avatarSize_)) : ui::Image();
    if (!picture.isNull())
        spinner_->stopAnimating();
    // Gives up the place kept for the former person's picture; framesForWidth() then leaves the
    // avatar out unless a picture or the placeholder asks for it.
    if (picture.isNull() || picture.size().width() < 1)
        avatarDisplayed_ = false;
    setAvatarImage(picture);
    followAvatarManager();
    // Undoes a font set through setStatusDescriptionFont(): a contact's text starts in italic 11,
    // and the observer below returns to it with each new text.
    statusDescriptionFont_ = ui::Font::italicSystemFontOfSize(11);
    applyLabelLooks();
    QPointer<QXStatusView> self(this);
    observations_.push_back(contact_->observe(QStringLiteral("showName"), {}, [self](const fnd::KeyValueChange&) {
        if (self && self->contact_)
            self->setNewShowName(self->contact_->valueForKey(QStringLiteral("showName")).toString());
    }));
    observations_.push_back(contact_->observe(QStringLiteral("statusCode"), {}, [self](const fnd::KeyValueChange&) {
        if (self && self->contact_)
            self->statusIcon_->setStatusCode(self->contact_->valueForKey(QStringLiteral("statusCode")).toInt());
    }));
    observations_.push_back(contact_->observe(QStringLiteral("statusDescription"), {}, [self](const fnd::KeyValueChange&) {
        if (!self || !self->contact_)
            return;
        self->statusDescriptionFont_ = ui::Font::italicSystemFontOfSize(11);
        self->descriptionLabel_->setFont(self->statusDescriptionFont_);
        self->setNewStatusDescription(self->contact_->valueForKey(QStringLiteral("statusDescription")).toString());
    }));
    showContact();
    // Separate from showContact(), which fills name and icon alone because the basic state shares
    // it and leaves the text as it is.
    setDescriptionText(contact_->valueForKey(QStringLiteral("statusDescription")).toString());
    setNeedsLayout();
}

// Follows name and status code but fetches no picture and does not observe the status text. The
// two avatar flags stay off afterwards: setContact() does not turn them on again, so a caller
// reusing the view for a full contact has to do that.
void QXStatusView::setContactWithBasicState(const std::shared_ptr<fnd::Observable>& contact)
{
    switchToContact(contact, true);
    shouldDisplayAvatar_ = false;
    shouldDisplayAvatarPlaceholder_ = false;
    if (contact_) {
        QPointer<QXStatusView> self(this);
        for (const QString& key : {QStringLiteral("showName"), QStringLiteral("statusCode")})
            observations_.push_back(contact_->observe(key, {}, [self](const fnd::KeyValueChange&) {
                if (self && self->contact_)
                    self->showContact();
            }));
        showContact();
    }
    setNeedsLayout();
}

// Needs a contact_ that is not null; the callers test it first.
void QXStatusView::showContact()
{
    statusIcon_->setStatusCode(contact_->valueForKey(QStringLiteral("statusCode")).toInt());
    nameLabel_->setText(contact_->valueForKey(QStringLiteral("showName")).toString());
    setNeedsLayout();
}

// The profile wins if there is one. Empty when nobody is shown, which followAvatarManager() takes
// as a reason not to subscribe.
QString QXStatusView::shownUinString() const
{
    if (profile_)
        return profile_->qxId();
    return contact_ ? contact_->valueForKey(QStringLiteral("uinString")).toString() : QString();
}

// Version 0 means that there is no avatar: it is the one value at which setNewAvatar() lets a null
// picture replace the current one.
qint64 QXStatusView::shownAvatarVersion() const
{
    if (profile_)
        return profile_->avatarVersion();
    return contact_ ? contact_->valueForKey(QStringLiteral("avatarVersion")).toLongLong() : 0;
}

// The number is not captured here. avatarNotification() compares each notification with the person
// shown when it arrives.
void QXStatusView::followAvatarManager()
{
    const auto avatars = QXAvatarManagerInterface::shared();
    if (!avatars || shownUinString().isEmpty())
        return;
    QPointer<QXStatusView> self(this);
    fnd::NotificationCenter& center = avatars->notificationCenter();
    for (const QString& name : {QXAvatarManagerInterface::avatarDownloadedNotification,
                                QXAvatarManagerInterface::avatarVersionDidUpdateNotification,
                                QXAvatarManagerInterface::avatarRemovedNotification})
        avatarObservations_.emplace_back(center, center.addObserver(name, nullptr, [self](const fnd::Notification& n) {
                                             if (self)
                                                 self->avatarNotification(n);
                                         }));
}

void QXStatusView::followOwnAvatarUpload()
{
    const auto avatars = QXAvatarManagerInterface::shared();
    if (!avatars)
        return;
    QPointer<QXStatusView> self(this);
    fnd::NotificationCenter& center = avatars->notificationCenter();
    // The picture being sent shows at once; a failed upload brings the stored one back.
    avatarObservations_.emplace_back(
        center, center.addObserver(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadStartedNotification, nullptr,
                                   [self](const fnd::Notification&) {
                                       // uploadedAvatar() is reached through the concrete class.
                                       // If the shared manager is of another class the cast gives
                                       // null and the start of the upload goes unnoticed.
                                       const auto manager = std::dynamic_pointer_cast<QXAvatarManager>(QXAvatarManagerInterface::shared());
                                       if (self && self->profile_ && manager && !manager->uploadedAvatar().isNull())
                                           self->setNewAvatar(manager->uploadedAvatar());
                                   }));
    avatarObservations_.emplace_back(
        center, center.addObserver(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFailedNotification, nullptr,
                                   [self](const fnd::Notification&) {
                                       // The stored picture may be null, and then the version rule
                                       // in setNewAvatar() decides: with a version other than 0
                                       // the picture already on screen stays.
                                       if (self && self->profile_)
                                           self->setNewAvatar(self->profile_->avatarWithSize(QSizeF(self->avatarSize_, self->avatarSize_)));
                                   }));
}

void QXStatusView::avatarNotification(const fnd::Notification& notification)
{
    const auto avatars = QXAvatarManagerInterface::shared();
    const QString uin = shownUinString();
    if (!avatars || notification.userInfo.value(QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey).toString() != uin)
        return;
    const QSizeF side(avatarSize_, avatarSize_);
    if (notification.name == QXAvatarManagerInterface::avatarRemovedNotification) {
        setNewAvatar(ui::Image());
        return;
    }
    // Downloads are reported per size, and the row needs its own. With an avatarSize_ of 40, a
    // download for 80 x 80 is ignored and one for 40 x 40 goes on. Version updates skip this test.
    if (notification.name == QXAvatarManagerInterface::avatarDownloadedNotification
        && notification.userInfo.value(QXAvatarManagerInterface::kQXAvatarManagerNotificationSizeKey).toSizeF() != side)
        return;
    const ui::Image picture = avatars->avatarForUinSize(uin, side);
    // Nothing stored in this size: the old picture stays instead of being cleared.
    if (!picture.isNull())
        setNewAvatar(picture);
}

// Fades the old picture out, swaps it while it is invisible and fades the new one in.
// avatarAnimationRunning_ is set for both halves, so one fade runs at a time.
void QXStatusView::setNewAvatar(const ui::Image& image)
{
    spinner_->stopAnimating();
    if (image.isNull()) {
        // The person has an avatar whose picture is just not at hand, so the current one stays. A
        // null picture clears the avatar at version 0 alone.
        if (shownAvatarVersion() != 0)
            return;
        avatarDisplayed_ = false;
    }
    // Stored before the test for a running fade, because that fade reads it later. If B arrives
    // while the picture before A is fading out, the swap takes B and A is not seen. If B arrives
    // while A is fading in, B replaces it at the end without a fade of its own.
    replacementAvatarImage_ = image;
    if (avatarAnimationRunning_)
        return;
    avatarAnimationRunning_ = true;
    QPointer<QXStatusView> self(this);
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kAvatarFade, 0, ui::AnimationOption::AllowUserInteraction,
        [self] {
            self->avatarButton_->setAlpha(0);
            // Done inside the animation, so that name and text slide as the avatar gains or loses
            // its place. framesForWidth() finds the coming picture here because
            // avatarAnimationRunning_ is already set.
            if (!self->avatarDisplayed_)
                self->reportSize(self->calculateFrames());
        },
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

// Announces the size and leaves the view's own frame alone; resizing is up to the delegate.
void QXStatusView::reportSize(const QSizeF& size)
{
    if (const auto delegate = delegate_.lock())
        delegate->statusViewUpdatedSizeTo(this, size);
}

void QXStatusView::crossFadeLabel(ui::Label* label, const std::function<void()>& takeNewText, const std::function<void()>& afterwards)
{
    // A row draws one text at a time: a stand-in with the old text fades out over the label,
    // and only then the label fades in with the new one. A text that comes while its label is
    // fading goes into the label, which is the only one that shows it.
    QPointer<ui::Label>& standIn = label == nameLabel_ ? nameStandIn_ : descriptionStandIn_;
    // The later call's afterwards is dropped here. The one from the first call runs when the fade
    // ends and measures the text the label holds by then.
    if (standIn) {
        takeNewText();
        return;
    }
    auto* copy = new ui::Label(label->frame());
    copy->setFont(label->font());
    copy->setTextColor(label->textColor());
    copy->setShadowColor(label->shadowColor());
    copy->setShadowOffset(label->shadowOffset());
    copy->setBackgroundColor(ui::Color::clearColor());
    copy->setNumberOfLines(label->numberOfLines());
    copy->setLineBreakMode(label->lineBreakMode());
    copy->setUserInteractionEnabled(false);
    copy->setText(label->text());
    insertSubviewAboveSubview(copy, label);
    standIn = copy;
    // The copy took the old text above, so the label can change now. It is made transparent first,
    // so the new text does not show beneath the old one.
    label->setAlpha(0);
    takeNewText();
    QPointer<ui::Label> stale(copy);
    QPointer<ui::Label> fresh(label);
    QPointer<QXStatusView> self(this);
    // The old text fades during the first half of kTextFade; the new one starts after a delay of
    // that half, so the two do not overlap.
    const double half = kTextFade / 2;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        half, 0, ui::AnimationOption::AllowUserInteraction,
        [stale] {
            if (stale)
                stale->setAlpha(0);
        },
        {});
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        half, half, ui::AnimationOption::AllowUserInteraction,
        [fresh] {
            if (fresh)
                fresh->setAlpha(1);
        },
        [stale, self, afterwards](bool) {
            if (stale)
                stale->removeFromSuperview();
            // Also ends the fading state: nameStandIn_ or descriptionStandIn_ is a QPointer to
            // this copy and turns null with it, so the next text gets a fade again.
            delete stale.data();
            if (self && afterwards)
                afterwards();
        });
}

// The label holds the new text from the start of a fade, so the same name arriving twice in a row
// does not start a second one. No size is reported afterwards: the name takes one line height of
// its font whatever it says.
void QXStatusView::setNewShowName(const QString& name)
{
    if (name == nameLabel_->text())
        return;
    crossFadeLabel(nameLabel_, [this, name] { nameLabel_->setText(name); }, {});
}

void QXStatusView::setNewStatusDescription(const QString& description)
{
    if (description == descriptionLabel_->text())
        return;
    // Measured while the label still has the old text, for comparison once the fade is over. A
    // text growing from one line to two then reports the taller size, and one of equal height
    // reports nothing. Until that point the label keeps its old frame, unless a layout comes
    // sooner.
    const qreal before = calculateFrames().height();
    crossFadeLabel(descriptionLabel_, [this, description] { setDescriptionText(description); }, [this, before] {
        const QSizeF after = calculateFrames();
        if (after.height() != before)
            reportSize(after);
    });
}

// During a fade this is already the new name, although the old one is still visible.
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

// Like the display setters after it, this asks for a layout but reports no new size; an owner that
// depends on the height has to ask sizeForWidth().
void QXStatusView::setShouldDisplayAvatar(bool display)
{
    shouldDisplayAvatar_ = display;
    setNeedsLayout();
}

void QXStatusView::setShouldDisplayStatusIcon(bool display)
{
    shouldDisplayStatusIcon_ = display;
    setNeedsLayout();
}

void QXStatusView::setShouldDisplayShowName(bool display)
{
    shouldDisplayShowName_ = display;
    setNeedsLayout();
}

void QXStatusView::setShouldDisplayStatusDescription(bool display)
{
    shouldDisplayStatusDescription_ = display;
    setNeedsLayout();
}

// Keeps the avatar's place free although there is no picture yet, with the spinner turning in it
// until one arrives.
void QXStatusView::setShouldDisplayAvatarPlaceholder(bool display)
{
    shouldDisplayAvatarPlaceholder_ = display;
    if (display && avatarImage_.isNull())
        spinner_->startAnimating();
    setNeedsLayout();
}

void QXStatusView::setShouldColoriseLinks(bool colorise)
{
    shouldColoriseLinks_ = colorise;
    applyLabelLooks();
}

void QXStatusView::setShouldTruncateStatusDescription(bool truncate)
{
    shouldTruncateStatusDescription_ = truncate;
    applyLabelLooks();
    setNeedsLayout();
}

void QXStatusView::setShowNameFont(const ui::Font& font)
{
    showNameFont_ = font;
    nameLabel_->setFont(font);
}

void QXStatusView::setShowNameFontSize(qreal size)
{
    setShowNameFont(ui::Font::boldSystemFontOfSize(size));
}

void QXStatusView::setShowNameFontColor(const ui::Color& color)
{
    showNameColor_ = color;
    nameLabel_->setTextColor(color);
}

void QXStatusView::setShowNameShadowColor(const ui::Color& color)
{
    showNameShadowColor_ = color;
    nameLabel_->setShadowColor(color);
}

void QXStatusView::setStatusDescriptionFont(const ui::Font& font)
{
    statusDescriptionFont_ = font;
    descriptionLabel_->setFont(font);
    setDescriptionText(descriptionLabel_->text());
}

// Besides the size this changes the style: the default is italic, this font is upright. For a
// contact it lasts until setContact() or a new status text brings italic 11 back.
void QXStatusView::setStatusDescriptionFontSize(qreal size)
{
    setStatusDescriptionFont(ui::Font::systemFontOfSize(size));
}

void QXStatusView::setStatusDescriptionFontColor(const ui::Color& color)
{
    statusDescriptionColor_ = color;
    applyLabelLooks();
}

void QXStatusView::setStatusDescriptionShadowColor(const ui::Color& color)
{
    statusDescriptionShadowColor_ = color;
    descriptionLabel_->setShadowColor(color);
}

void QXStatusView::setAvatarSize(qreal size)
{
    // Set before the picture, since setAvatarImage() scales to avatarSize_. Pictures are requested
    // by size, so a new one is fetched rather than the old one stretched. A contact in basic state
    // gets none.
    avatarSize_ = size;
    ui::Image picture;
    if (profile_)
        picture = profile_->avatarWithSize(QSizeF(size, size));
    else if (const auto avatars = QXAvatarManagerInterface::shared(); avatars && contact_ && !basicState_)
        picture = avatars->avatarForUinSize(shownUinString(), QSizeF(size, size));
    setAvatarImage(resizeImageToFillSquare(picture, size, true));
    setNeedsLayout();
}

void QXStatusView::setAvatarImage(const ui::Image& image)
{
    // A picture larger than the avatar (the own one just picked, as it is being sent) is shown
    // at the avatar's size, as the stored ones are.
    avatarImage_ = resizeImageToFillSquare(image, avatarSize_, false);
    avatarButton_->setImageForState(avatarImage_, ui::ControlStateFlag::Normal);
}

void QXStatusView::readThemeColours()
{
    // A theme without a colour keeps the one in use.
    showNameColor_ = toskSettingsThemeColor(QStringLiteral("kQXThemeMyStatusBarTextColor"), showNameColor_);
    showNameShadowColor_ = toskSettingsThemeColor(QStringLiteral("kQXThemeMyStatusBarTextShadowColor"), showNameShadowColor_);
    statusDescriptionColor_ = toskSettingsThemeColor(QStringLiteral("kQXThemeMyStatusBarStatusDescriptionTextColor"), statusDescriptionColor_);
    statusDescriptionShadowColor_ =
        toskSettingsThemeColor(QStringLiteral("kQXThemeMyStatusBarStatusDescriptionTextShadowColor"), statusDescriptionShadowColor_);
}

// The colours in use serve as fallbacks, so one set through a setter lasts until a theme that
// defines it is read here.
void QXStatusView::updateTheme()
{
    readThemeColours();
    applyLabelLooks();
    nameLabel_->setText(nameLabel_->text());
    setNeedsDisplay();
}

// Asks for the stored picture instead of using avatarImage_, so the layout depends on what is
// available and not on what the button shows at the moment.
ui::Image QXStatusView::avatarImageForPlacing() const
{
    const QSizeF side(avatarSize_, avatarSize_);
    if (profile_)
        return profile_->qxId().isEmpty() ? ui::Image() : profile_->avatarWithSize(side);
    const auto avatars = QXAvatarManagerInterface::shared();
    if (contact_ && avatars)
        return avatars->avatarForUinSize(shownUinString(), side);
    return ui::Image();
}

// Computes positions without changing the view, so it can measure a width the view does not have.
// First come the columns from left to right, then the height, and last the vertical positions,
// which need that height.
QXStatusView::Frames QXStatusView::framesForWidth(qreal width) const
{
    Frames f;
    ui::Image picture = shouldDisplayAvatar_ ? avatarImageForPlacing() : ui::Image();
    // A picture fading in before anything is stored (the own one being sent) has its place
    // from the start.
    if ((picture.isNull() || picture.size().width() <= 1) && avatarAnimationRunning_)
        picture = replacementAvatarImage_;
    // A picture at most 1 wide counts as none.
    f.placedByPicture = shouldDisplayAvatar_ && !picture.isNull() && picture.size().width() > 1;
    // avatarDisplayed_ holds the place once it has been given, so the text does not jump left when
    // a stored picture is missing for a while.
    if (f.placedByPicture || avatarDisplayed_ || shouldDisplayAvatarPlaceholder_)
        f.avatar = QRectF(kMargin, 0, avatarSize_, avatarSize_);
    if (shouldDisplayStatusIcon_)
        f.icon = QRectF(f.avatar.right() + kMargin, 0, kIconSide, kIconSide);
    const qreal a = shouldDisplayAvatar_ ? f.avatar.width() + kMargin : 0;
    const qreal i = shouldDisplayStatusIcon_ ? kIconSide + kMargin : 0;
    // Example with a 40 wide avatar, no icon and a width of 320: the avatar spans 7 to 47, a is
    // 47, i is 0 and x is 54, a margin of 7 after the avatar. The column is 320 - 54 - 14 = 252.
    const qreal x = a + i + kMargin;
    const qreal column = width - x - 2 * kMargin;
    const qreal nameHeight = shouldDisplayShowName_ ? showNameFont_.lineHeight() : 0;
    const QSizeF needed = shouldDisplayStatusDescription_ ? descriptionLabel_->sizeThatFits(QSizeF(column, 10)) : QSizeF();
    qreal descriptionHeight = 0;
    if (shouldDisplayStatusDescription_)
        descriptionHeight = shouldTruncateStatusDescription_ ? statusDescriptionFont_.lineHeight() : needed.height();
    // The taller of text and avatar decides, plus a margin above and below. A name of 15 and a
    // description of 28 give 57, an avatar of 40 gives 54, so the height is 57 and the avatar's
    // top is 8.5, rounded to 9.
    f.height = std::max(nameHeight + descriptionHeight + 2 * kMargin, f.avatar.height() + 2 * kMargin);
    const qreal h = f.height;
    if (!f.avatar.isEmpty())
        f.avatar.moveTop(std::round((h - f.avatar.height()) / 2));
    if (shouldDisplayStatusIcon_)
        f.icon.moveTop(std::round((h - kIconSide) / 2));
    // An empty text needs its own case because a truncated description counts one line height even
    // when it is empty. At a height of 54 with a name of 15 and a line of 13, the name is centred
    // at 20 instead of sitting at 13.
    const qreal nameY = descriptionLabel_->text().isEmpty() ? std::round((h - nameHeight) / 2)
                                                            : std::round((h - descriptionHeight - nameHeight) / 2);
    // Puts the description right below the name: with a height of 57, a name of 15 and a
    // description of 28, the name starts at 7 and this gives 22.
    const qreal descriptionY = std::round((h + nameHeight - descriptionHeight) / 2);
    f.name = shouldDisplayShowName_ ? QRectF(x, nameY, column, nameHeight) : QRectF(0, nameY, 0, nameHeight);
    // No wider than the text itself, so a touch to the right of a short text still reaches
    // touchButton_.
    f.description = shouldDisplayStatusDescription_ ? QRectF(x, descriptionY, std::min(needed.width(), column), needed.height())
                                                    : QRectF(0, descriptionY, 0, 0);
    return f;
}

// Moves the subviews to the computed places and returns the size needed. It does not tell the
// delegate; callers that want that pass the result to reportSize().
QSizeF QXStatusView::calculateFrames()
{
    setDescriptionText(descriptionLabel_->text());
    const Frames f = framesForWidth(bounds().width());
    // Remembered for the next layouts, until setNewAvatar() or setContact() finds no picture and
    // clears it.
    if (!f.avatar.isEmpty())
        avatarDisplayed_ = true;
    avatarButton_->setFrame(f.avatar);
    spinner_->setCenter(f.avatar.center());
    statusIcon_->setFrame(f.icon);
    // The touch area reaches 5 beyond the icon on each side, so an icon 20 wide gets a target 30
    // wide. A hidden icon has an empty frame and must not be grown, or an invisible button would
    // take touches.
    statusIconButton_->setFrame(f.icon.isEmpty() ? QRectF() : f.icon.adjusted(-5, -5, 5, 5));
    nameLabel_->setFrame(f.name);
    descriptionLabel_->setFrame(f.description);
    return QSizeF(bounds().width(), f.height);
}

// Measures for an owner without moving a subview. It remembers the avatar's place for a real
// picture but not for a mere placeholder.
QSizeF QXStatusView::sizeForWidth(qreal width)
{
    const Frames f = framesForWidth(width);
    if (f.placedByPicture)
        avatarDisplayed_ = true;
    return QSizeF(width, f.height);
}

void QXStatusView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // Read again at each layout, so the icon catches up even for a profile that had no model to
    // observe.
    if (profile_)
        statusIcon_->setStatusCode(profile_->statusCode());
    calculateFrames();
}
