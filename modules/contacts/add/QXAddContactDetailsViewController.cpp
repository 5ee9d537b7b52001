/*
 * Shows a directory person as an editable form and stores the result as a contact. loadView fills
 * a header and six rows from the person given at creation; addAction reads the rows back, stores
 * the contact through the contacts manager, and only then tells the IM client and the delegate.
 * The avatar comes from a process-wide fetcher: loadView takes what it has at once, and
 * imageDownloaded fills in a picture that arrives later under the same URL. Keyboard notifications
 * resize the scroll view while the form is on screen. The context and the delegate are held weakly
 * and locked at each use, so either may be gone by then.
 */
#include "modules/contacts/add/QXAddContactDetailsViewController.h"

#include "modules/contacts/add/QXAddContactChrome.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/status/QXImageController.h"

#include "accounts/QXContextMutable.h"
#include "accounts/settings/ToskSettingsChrome.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXAvatarView/QXAvatarImageView.h"
#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"
#include "Framework/QXFramework/QXAvatarView/QXImageFetcherInterface.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardObservation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "protocol/QXClient.h"
#include "resources/QXResources.h"
#include "protocol/QXNumber.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kDetailsKeyboardAnimationDuration = 0.25;
constexpr double kDetailsAvatarFadeDuration = 0.3;
constexpr qreal kDetailsHeaderHeight = 50;
// Centred in the 50-point header, the avatar has (50 - 40) / 2 = 5 points above and below it.
constexpr qreal kDetailsAvatarSide = 40;
// Room for the six rows that addRow places 40 points apart: 6 * 40 = 240. The scroll view's
// content height is taken from this panel, so a seventh row needs a larger value to be reachable.
constexpr qreal kDetailsPanelHeight = 240;
// The contact type announced to the IM server for a contact added here: a friend on the list.
constexpr qint32 kAddedContactType = 3;

// Returns a reference to the slot itself, so that imageFetcher can fill it and setImageFetcher can
// replace it.
std::shared_ptr<QXImageFetcherInterface>& sharedFetcher()
{
    static std::shared_ptr<QXImageFetcherInterface> fetcher;
    return fetcher;
}

// The widths of the two bar buttons, which the header's name and the field column line up with.
qreal barButtonWidth(const QString& title, int crook)
{
    // The button exists only to be measured: no view takes it over, so the unique_ptr deletes it
    // on return.
    const std::unique_ptr<ui::Button> button(qxBarButtonWithTitleAndCrook(fnd::localizedString(title), crook));
    return button->frame().width();
}

} // namespace

std::shared_ptr<QXAddContactDetailsViewController> QXAddContactDetailsViewController::initWithContextAndAdditionalContactData(
    std::shared_ptr<QXContextMutable> context, const QXPubDirAPIContact& person)
{
    // The constructor is private, which rules out std::make_shared. The observer is added here and
    // not in the constructor because a weak pointer to the form needs a shared owner first.
    auto controller = std::shared_ptr<QXAddContactDetailsViewController>(
        new QXAddContactDetailsViewController(std::move(context), person));
    // The form keeps its own reference, so a later setImageFetcher affects only forms created
    // after it.
    controller->fetcher_ = imageFetcher();
    if (controller->fetcher_) {
        // The form owns the registration, so a strong capture would let the observer keep its own
        // owner alive.
        std::weak_ptr<QXAddContactDetailsViewController> weak = controller;
        auto& center = controller->fetcher_->notificationCenter();
        controller->imageDownloadedObservation_ = fnd::ObserverRegistration(
            center, center.addObserver(kQXImageFetcherImageDownloadedNotification, nullptr, [weak](const fnd::Notification& n) {
                if (const auto strong = weak.lock())
                    strong->imageDownloaded(n);
            }));
    }
    return controller;
}

QXAddContactDetailsViewController::QXAddContactDetailsViewController(std::shared_ptr<QXContextMutable> context,
                                                                     QXPubDirAPIContact person)
    : context_(std::move(context)), pubDirAPIContact_(std::move(person))
{
}

QXAddContactDetailsViewController::~QXAddContactDetailsViewController() = default;

// Works only once a shared_ptr owns the form, so it must not be called from the constructor or the
// destructor.
std::shared_ptr<QXAddContactDetailsViewController> QXAddContactDetailsViewController::self()
{
    return std::static_pointer_cast<QXAddContactDetailsViewController>(shared_from_this());
}

std::shared_ptr<QXImageFetcherInterface> QXAddContactDetailsViewController::imageFetcher()
{
    // Also runs after setImageFetcher was given null: the empty slot is then filled with a new
    // fetcher on the next request.
    if (!sharedFetcher())
        sharedFetcher() = QXImageFetcherInterface::make();
    return sharedFetcher();
}

void QXAddContactDetailsViewController::setImageFetcher(std::shared_ptr<QXImageFetcherInterface> fetcher)
{
    sharedFetcher() = std::move(fetcher);
}

void QXAddContactDetailsViewController::presentModallyOn(ui::ViewController* presenter)
{
    qxAddContactPresentModallyOn(self(), presenter);
}

QUrl QXAddContactDetailsViewController::avatarURL() const
{
    // loadView and imageDownloaded both treat the empty URL as "no avatar to show".
    if (!pubDirAPIContact_.uin())
        return QUrl();
    // The server is asked for pixels, not points: at a scale of 2 the 40-point avatar is requested
    // as 80 × 80.
    const qreal scale = ui::Screen::mainScreen().scale();
    const QString url = QXImageController::sharedImageController()->avatarURLWithUinAndSize(
        pubDirAPIContact_.uin(), QSizeF(kDetailsAvatarSide * scale, kDetailsAvatarSide * scale));
    return url.isEmpty() ? QUrl() : QUrl(url);
}

// ---- Views --------------------------------------------------------------------------------

ui::TextField* QXAddContactDetailsViewController::addRow(ui::View* panel, int row, const QString& iconKey, qreal left,
                                                         qreal width, const QString& text)
{
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    const ui::Image icon = theme ? theme->imageNamed(iconKey) : ui::Image();
    // Without an icon a height of 20 stands in, so the field still gets a usable box and the rows
    // keep their spacing.
    const qreal iconHeight = icon.isNull() ? 20 : icon.size().height();
    // Centres the icon in a 40-point row. An icon 20 high gives a margin of 10 and a row step of
    // 20 + 2 * 10 = 40, so row 2 starts at 10 + 2 * 40 = 90. Rounding can stretch the step: a
    // height of 25 gives a margin of 8 and a step of 41.
    const qreal margin = std::round((40 - iconHeight) / 2);
    const qreal y = margin + row * (iconHeight + 2 * margin);
    auto* iconView = new ui::ImageView(icon);
    // Centres the icon in the column left of the field: with left = 70 and an icon 20 wide, x is
    // 25.
    iconView->setFrame(QRectF(std::round((left - icon.size().width()) / 2), y, icon.size().width(), iconHeight));
    panel->addSubview(iconView);

    auto* box = new ui::View(QRectF(left, y, width, iconHeight));
    qxAddContactStyleDetailBox(box);
    box->setAutoresizingMask(ui::View::FlexibleWidth);
    panel->addSubview(box);

    auto* field = new ui::TextField(box->bounds().adjusted(3, 3, -3, -3));
    // Makes the form hear of each field that begins editing, which keyboardWillShow needs to know
    // what to scroll to.
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
    field->setAutoresizingMask(ui::View::FlexibleWidth);
    field->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    field->setFont(ui::Font::systemFontOfSize(13));
    field->setTextColor(qxAddContactDetailTextColor());
    field->setTextAlignment(ui::TextAlignment::Center);
    field->setText(text);
    // The box is the field's direct superview; loadView relies on this when it dims the number's
    // row.
    box->addSubview(field);
    return field;
}

void QXAddContactDetailsViewController::loadView()
{
    qxInitResources();
    const QRectF bounds = ui::Screen::mainScreen().bounds();
    auto* root = new ui::View(bounds);
    const ui::Color background = qxAddContactThemeColor(QStringLiteral("kQXThemeAddContactDetailsBackgroundColor"));
    root->setBackgroundColor(background);

    // Stays empty for a person without a number; the title and the first row both show this
    // string.
    const QString number = pubDirAPIContact_.uin() ? QString::number(*pubDirAPIContact_.uin()) : QString();
    navigationItem()->setTitleView(toskSettingsTitleView(number));
    // The navigation item belongs to this controller, so button handlers holding it strongly would
    // form a cycle.
    std::weak_ptr<QXAddContactDetailsViewController> weak = self();
    navigationItem()->setLeftBarButtonItem(toskSettingsBarButtonItem(
        fnd::localizedString(QStringLiteral("Anuluj")), 2, self(), [weak](ui::Control*, ui::Event*) {
            if (const auto strong = weak.lock())
                strong->cancelAction();
        }));
    navigationItem()->setRightBarButtonItem(toskSettingsBarButtonItem(
        fnd::localizedString(QStringLiteral("Dodaj")), 1, self(), [weak](ui::Control*, ui::Event*) {
            if (const auto strong = weak.lock())
                strong->addAction();
        }));
    // The titles and the second arguments (2 and 1) must match those of the buttons created above,
    // or the header and fields will not line up with them.
    const qreal cancelWidth = barButtonWidth(QStringLiteral("Anuluj"), 2);
    const qreal addWidth = barButtonWidth(QStringLiteral("Dodaj"), 1);

    innerScrollView_ = new ui::ScrollView(root->bounds());
    innerScrollView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    root->addSubview(innerScrollView_);
    const qreal width = innerScrollView_->bounds().width();

    showNameFieldContainerView_ = new ui::View(QRectF(0, 0, width, kDetailsHeaderHeight));
    showNameFieldContainerView_->setAutoresizingMask(ui::View::FlexibleWidth);
    showNameFieldContainerView_->setClipsToBounds(true);
    showNameFieldContainerView_->setBackgroundColor(background);
    innerScrollView_->addSubview(showNameFieldContainerView_);

    auto* shadow = new QXShadowView(showNameFieldContainerView_->bounds());
    shadow->setAlpha(0.2);
    shadow->setAutoresizingMask(ui::View::FlexibleWidth);
    // Half a turn shows the shadow view upside down within the header.
    shadow->setTransform(QTransform().rotateRadians(std::numbers::pi));
    showNameFieldContainerView_->addSubview(shadow);

    // The name and all six fields share this column, 10 points clear of both bar buttons. With
    // widths of 60 and 50 on a 320-point screen it starts at 70 and is 320 - 70 - 60 = 190 wide.
    const qreal labelLeft = cancelWidth + 10;
    const qreal labelWidth = width - labelLeft - (addWidth + 10);
    avatarImageView_ = new QXAvatarImageView(
        QRectF(std::round((labelLeft - kDetailsAvatarSide) / 2), (kDetailsHeaderHeight - kDetailsAvatarSide) / 2, kDetailsAvatarSide, kDetailsAvatarSide));
    avatarImageView_->setBackgroundColor(ui::Color::clearColor());
    if (fetcher_) {
        const QUrl url = avatarURL();
        // Shows whatever the fetcher returns now; imageDownloaded replaces it when the picture
        // arrives.
        if (!url.isEmpty())
            avatarImageView_->setImage(fetcher_->imageForURL(url));
    }
    showNameFieldContainerView_->addSubview(avatarImageView_);

    // The two lines fill the last two points of the header, y = 48 and y = 49. They are added
    // after the shadow and the avatar and so lie above them.
    const auto line = [this, width](qreal y, const QString& colorKey) {
        auto* view = new ui::View(QRectF(0, y, width, 1));
        view->setBackgroundColor(qxAddContactThemeColor(colorKey));
        view->setAutoresizingMask(ui::View::FlexibleWidth);
        showNameFieldContainerView_->addSubview(view);
    };
    line(kDetailsHeaderHeight - 2, QStringLiteral("kQXThemeAddContactDetailsDarkLineColor"));
    line(kDetailsHeaderHeight - 1, QStringLiteral("kQXThemeAddContactDetailsLightLineColor"));

    showNameLabel_ = new ui::Label(QRectF(labelLeft, 0, labelWidth, kDetailsHeaderHeight));
    showNameLabel_->setAutoresizingMask(ui::View::FlexibleWidth);
    showNameLabel_->setFont(ui::Font::boldSystemFontOfSize(16));
    showNameLabel_->setTextColor(qxAddContactThemeColor(QStringLiteral("kQXThemeAddContactDetailsShowNameColor")));
    showNameLabel_->setShadowColor(qxAddContactThemeColor(QStringLiteral("kQXThemeAddContactDetailsShowNameShadowColor")));
    showNameLabel_->setShadowOffset(QSizeF(0, 1));
    showNameLabel_->setTextAlignment(ui::TextAlignment::Center);
    showNameLabel_->setBackgroundColor(ui::Color::clearColor());
    // Set once from the person: editing the name field below does not change the header.
    showNameLabel_->setText(pubDirAPIContact_.showName());
    showNameFieldContainerView_->addSubview(showNameLabel_);

    auto* panel = new ui::View(QRectF(0, kDetailsHeaderHeight + 5, width, kDetailsPanelHeight));
    panel->setAutoresizingMask(ui::View::FlexibleWidth);
    panel->setBackgroundColor(ui::Color::clearColor());
    innerScrollView_->addSubview(panel);

    qxNumberTextField_ = addRow(panel, 0, QStringLiteral("kQXThemeContactInfoIconQXNumberImage"), labelLeft, labelWidth, number);
    // The number is for display only. addAction takes it from the person and never reads this
    // field.
    qxNumberTextField_->setEnabled(false);
    qxNumberTextField_->superview()->setBackgroundColor(
        qxAddContactThemeColor(QStringLiteral("kQXThemeAddContactDetailsDimmedFieldColor")));
    showNameField_ = addRow(panel, 1, QStringLiteral("kQXThemeContactInfoIconNameImage"), labelLeft, labelWidth,
                            pubDirAPIContact_.showName());
    mobilePhoneTextField_ = addRow(panel, 2, QStringLiteral("kQXThemeContactInfoIconMobileImage"), labelLeft, labelWidth,
                                   pubDirAPIContact_.cellphone());
    mobilePhoneTextField_->setKeyboardType(ui::KeyboardType::PhonePad);
    homePhoneTextField_ = addRow(panel, 3, QStringLiteral("kQXThemeContactInfoIconPhoneImage"), labelLeft, labelWidth,
                                 pubDirAPIContact_.phone());
    homePhoneTextField_->setKeyboardType(ui::KeyboardType::PhonePad);
    emailTextField_ = addRow(panel, 4, QStringLiteral("kQXThemeContactInfoIconEmailImage"), labelLeft, labelWidth,
                             pubDirAPIContact_.email());
    emailTextField_->setKeyboardType(ui::KeyboardType::EmailAddress);
    wwwTextField_ = addRow(panel, 5, QStringLiteral("kQXThemeContactInfoIconWebImage"), labelLeft, labelWidth,
                           pubDirAPIContact_.www());
    wwwTextField_->setKeyboardType(ui::KeyboardType::URL);

    // The content is 50 + 5 + 240 = 295 points high, so the form starts to scroll when the visible
    // part is lower than that, as it can be above the keyboard.
    innerScrollView_->setContentSize(QSizeF(width, panel->frame().bottom()));
    setView(root);
    registerForKeyboardNotifications();
}

void QXAddContactDetailsViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    qxAddContactStyleNavigationBar(navigationController());
    // viewWillDisappear stops the observation and the view is not loaded again on return, so it
    // has to be restarted here. On the first showing this follows the call in loadView with no
    // stop in between.
    registerForKeyboardNotifications();
}

void QXAddContactDetailsViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    unregisterForKeyboardNotifications();
}

bool QXAddContactDetailsViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

bool QXAddContactDetailsViewController::textFieldShouldBeginEditing(ui::TextField* field)
{
    // Not cleared when editing ends, so it means the field edited last. The keyboard handler reads
    // it to decide what to bring into view.
    editingTextField_ = field;
    return true;
}

// ---- Keyboard and avatar ------------------------------------------------------------------

void QXAddContactDetailsViewController::registerForKeyboardNotifications()
{
    keyboardObservation_.start(self(), &QXAddContactDetailsViewController::keyboardWillShow,
                               &QXAddContactDetailsViewController::keyboardWillHide);
}

void QXAddContactDetailsViewController::unregisterForKeyboardNotifications()
{
    keyboardObservation_.stop();
}

void QXAddContactDetailsViewController::keyboardWillShow(const fnd::Notification& notification)
{
    // Until loadView has run there is no scroll view to resize.
    if (!isViewLoaded())
        return;
    // The keyboard's frame is not given in the scroll view's coordinates, so it is converted
    // first; only its height is used below.
    const QRectF end = innerScrollView_->convertRectFromView(
        notification.userInfo.value(ui::KeyboardFrameEndUserInfoKey).toRectF(), nullptr);
    const QRectF bounds = view()->bounds();
    // Starting from the current state lets this take over smoothly from a hide animation that is
    // still running.
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kDetailsKeyboardAnimationDuration, 0, ui::AnimationOption::BeginFromCurrentState,
        [this, bounds, end] {
            // Computed from the whole view and not from the scroll view's present frame, so
            // repeated notifications do not shrink it twice. A view 416 high with a keyboard of
            // 216 leaves 200.
            innerScrollView_->setFrame(QRectF(0, 0, bounds.width(), bounds.height() - end.height()));
        },
        nullptr);
    // Must follow the resize, because what counts as visible depends on the smaller frame. The
    // field's bounds are relative to the field itself and have to be converted to the scroll
    // view's coordinates.
    if (editingTextField_)
        innerScrollView_->scrollRectToVisibleAnimated(
            editingTextField_->convertRectToView(editingTextField_->bounds(), innerScrollView_), false);
}

void QXAddContactDetailsViewController::keyboardWillHide(const fnd::Notification&)
{
    if (!isViewLoaded())
        return;
    // Restores the full size whatever height the keyboard had, so nothing has to be remembered
    // from keyboardWillShow.
    const QRectF bounds = view()->bounds();
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kDetailsKeyboardAnimationDuration, 0, ui::AnimationOption::BeginFromCurrentState,
        [this, bounds] { innerScrollView_->setFrame(bounds); }, nullptr);
}

void QXAddContactDetailsViewController::imageDownloaded(const fnd::Notification& notification)
{
    // Pictures can arrive before the form is shown; the image view does not exist then, and
    // loadView will ask the fetcher itself.
    if (!isViewLoaded() || !fetcher_)
        return;
    const QUrl url = avatarURL();
    // The fetcher is shared, so downloads for other people are announced here too. Only this
    // person's URL at this size passes.
    if (url.isEmpty() || notification.userInfo.value(kQXImageFetcherUserInfoURLKey).toUrl() != url)
        return;
    const ui::Image image = fetcher_->imageForURL(url);
    // A null image leaves the present picture in place instead of blanking it.
    if (image.isNull())
        return;
    avatarImageView_->setImage(image);
    // Made transparent first, so that the new picture fades in from nothing.
    avatarImageView_->setAlpha(0);
    ui::View::animateWithDurationAnimations(kDetailsAvatarFadeDuration, [this] { avatarImageView_->setAlpha(1); });
}

// ---- Adding -------------------------------------------------------------------------------

void QXAddContactDetailsViewController::addAction()
{
    const auto context = context_.lock();
    // A context that is gone gives a null manager, and the check below then ends the method
    // silently.
    const auto manager = context ? context->contactsManager() : nullptr;
    // Only a QX number can be added: anything else is neither stored nor sent.
    if (!manager || !pubDirAPIContact_.uin() || !qxWireNumber(*pubDirAPIContact_.uin()))
        return;
    const qint64 number = *pubDirAPIContact_.uin();
    // The helper returns true when the number must not be added; the form stays open because the
    // delegate is not called.
    if (qxAddContactRefusesOwnNumber(context, number))
        return;
    // One number may be on the list only once. The check is made here as well as on the search
    // screen, because a form opened from a link has not passed through that one.
    if (!manager->contactWithUin(number).empty()) {
        qxAddContactShowContactExistsAlert(number);
        return;
    }
    auto create = std::make_shared<QXContactCreateOperation>();
    create->setQxNumber(quint64(number));
    // The fields are null until loadView has run; the person's own values are used then, so adding
    // works without a view.
    create->setShowName(showNameField_ ? showNameField_->text() : pubDirAPIContact_.showName());
    create->setMobilePhone(mobilePhoneTextField_ ? mobilePhoneTextField_->text() : pubDirAPIContact_.cellphone());
    create->setHomePhone(homePhoneTextField_ ? homePhoneTextField_->text() : pubDirAPIContact_.phone());
    create->setEmail(emailTextField_ ? emailTextField_->text() : pubDirAPIContact_.email());
    create->setWww(wwwTextField_ ? wwwTextField_->text() : pubDirAPIContact_.www());
    create->setFlagFriend(true);
    create->setFlagBot(pubDirAPIContact_.isBot());
    // The manager refuses changes while it imports the list: nothing was added, so neither the
    // IM server nor the opener hears of a contact, and what was typed stays in the form.
    if (!manager->performCUDOperation(create)) {
        (new ui::AlertView(QString(), fnd::localizedString(QStringLiteral("Nieznany błąd.")), {},
                           fnd::localizedString(QStringLiteral("OK")), {}))
            ->show();
        return;
    }
    // Reached only once the contact is stored. Without a client the contact is stored but not
    // announced here. The wire number was checked at the top, so it holds a value.
    if (const auto client = context->client())
        client->addContactByQXNumberWithType(*qxWireNumber(number), kAddedContactType);
    // The create operation hands back no contact, so the stored one is fetched again by number to
    // mark its welcome message as due.
    if (pubDirAPIContact_.isBot())
        for (const auto& contact : manager->contactWithUin(number))
            contact->setIsWelcomeMessageToBeSent(true);
    // Comes last because the delegate closes the form in this call.
    if (const auto target = delegate())
        target->addContactDetailsViewControllerDidAddContact(this);
}

void QXAddContactDetailsViewController::cancelAction()
{
    // The form does not close itself: without a delegate the button has no effect.
    if (const auto target = delegate())
        target->addContactDetailsViewControllerDidCancel(this);
}
