#include "accounts/login/QXAddProfileViewController.h"

#include "accounts/login/QXLoginChrome.h"
#include "accounts/login/QXLoginErrors.h"
#include "accounts/login/QXLoginViewController.h"

#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/settings/ToskSettingsChrome.h"

#include "Framework/QXFramework/QXLicences/UIViewController+QXHierarchy.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "protocol/QXClient.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kKeyboardAnimationDuration = 0.25;

// The QX number a login stands for, or 0 when it is an e-mail address. Only a login made of
// digits alone is a number: an address that begins with digits stays an address.
quint32 qxNumberOfLogin(const QString& login)
{
    for (const QChar c : login)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const quint32 number = login.toUInt(&ok);
    return ok ? number : 0;
}

} // namespace

std::shared_ptr<QXAddProfileViewController> QXAddProfileViewController::initWithProfileManager(
    std::shared_ptr<QXProfileManager> profileManager)
{
    auto controller = std::shared_ptr<QXAddProfileViewController>(new QXAddProfileViewController());
    controller->profileManager_ = std::move(profileManager);
    if (const auto application = QXContextMutable::application())
        controller->context_ = application->contextWithProfile(controller->profileManager_->emptyProfile());
    controller->registerForKeyboardNotifications();
    return controller;
}

std::shared_ptr<QXAddProfileViewController> QXAddProfileViewController::initWithContext(std::shared_ptr<QXContextMutable> context)
{
    auto controller = std::shared_ptr<QXAddProfileViewController>(new QXAddProfileViewController());
    controller->context_ = std::move(context);
    controller->registerForKeyboardNotifications();
    return controller;
}

QXAddProfileViewController::QXAddProfileViewController() = default;

// The lock is the form's view's to delete: a window closed while an attempt runs (a quit during
// the sign-in) deletes it with the rest of the form, before the form itself ends.
QXAddProfileViewController::~QXAddProfileViewController()
{
    signIn_.end();
}

std::shared_ptr<QXAddProfileViewController> QXAddProfileViewController::self()
{
    return std::static_pointer_cast<QXAddProfileViewController>(shared_from_this());
}

std::shared_ptr<QXProfile> QXAddProfileViewController::profile() const
{
    return context_ ? context_->profile() : nullptr;
}

void QXAddProfileViewController::registerForKeyboardNotifications()
{
    if (registeredForKeyboardNotifications_)
        return;
    registeredForKeyboardNotifications_ = true;
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<QXAddProfileViewController> weak = self();
    keyboardWillShowObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(ui::KeyboardWillShowNotification, nullptr, [weak](const fnd::Notification& n) {
            if (const auto strong = weak.lock())
                strong->keyboardWillShow(n);
        }));
    keyboardWillHideObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(ui::KeyboardWillHideNotification, nullptr, [weak](const fnd::Notification& n) {
            if (const auto strong = weak.lock())
                strong->keyboardWillHide(n);
        }));
}

// ---- Views --------------------------------------------------------------------------------

ui::TextField* QXAddProfileViewController::makeField(const QRectF& frame, const QString& placeholder)
{
    auto* field = new ui::TextField(frame);
    field->setAutoresizingMask(ui::View::FlexibleWidth);
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
    field->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    field->setBackgroundColor(toskSettingsThemeColor(kQXThemeLoginFieldBackgroundColor, ui::Color::whiteColor()));
    field->setTextColor(toskSettingsThemeColor(kQXThemeLoginFieldTextColor, ui::Color::blackColor()));
    field->setFont(ui::Font::systemFontOfSize(14));
    field->layer()->setBorderWidth(0.5);
    field->layer()->setBorderColor(toskSettingsThemeColor(kQXThemeLoginFieldBorderColor, ui::Color::colorWithWhiteAlpha(200.0 / 255.0, 1)));
    field->setReturnKeyType(ui::ReturnKeyType::Done);
    auto* padding = new ui::View(QRectF(0, 0, 10, frame.height()));
    padding->setBackgroundColor(ui::Color::clearColor());
    padding->setOpaque(false);
    field->setLeftView(padding);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    field->setPlaceholder(placeholder);
    return field;
}

void QXAddProfileViewController::loadView()
{
    const qreal width = ui::Screen::mainScreen().bounds().width();
    const auto current = profile();
    const bool newAccount = current && current->isEditable();

    navigationBar_ = loginBar(width);
    titleLabel_ = new ui::Label(QRectF(0, -2, width, kQXLoginBarHeight));
    titleLabel_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    titleLabel_->setText(fnd::localizedString(newAccount ? QStringLiteral("Dodaj konto") : QStringLiteral("QX")));
    titleLabel_->setTextColor(ui::Color::whiteColor());
    titleLabel_->setFont(ui::Font::fontWithNameSize(QStringLiteral("SohoGothicPro-Bold"), 16));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setBackgroundColor(ui::Color::clearColor());
    titleLabel_->setOpaque(false);
    titleLabel_->setShadowColor(ui::Color::blackColor());
    titleLabel_->setShadowOffset(QSizeF(0, 1));
    navigationBar_->addSubview(titleLabel_);

    if (shouldDisplayCancelButton_)
        makeCancelButton();
    std::weak_ptr<QXAddProfileViewController> weak = self();
    loginButton_ = loginBarButton(fnd::localizedString(QStringLiteral("Zaloguj")),
                                  QRectF(width - 70, 0, 70, kQXLoginBarHeight), ui::Color::rgb255(60, 200, 240));
    loginButton_->addTargetActionForControlEvents(self(), [weak](ui::Control*, ui::Event*) {
        if (const auto strong = weak.lock())
            strong->loginButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    // Dimmed while an attempt runs.
    loginButton_->setTitleColorForState(ui::Color::rgb255(60, 200, 240, 0.35), ui::ControlStateFlag::Disabled);
    addLoginBarButtonAtRight(navigationBar_, loginButton_);

    const QXLoginScreenViews frame = loginScreenViews(navigationBar_);
    backgroundImageView_ = frame.background;
    shadowView_ = frame.shadow;
    contentView_ = frame.content;

    scrollView_ = new ui::ScrollView(contentView_->bounds());
    scrollView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    scrollView_->setBackgroundColor(ui::Color::clearColor());
    scrollView_->setOpaque(false);
    contentView_->addSubview(scrollView_);

    const ui::Image logo = ui::Image::imageNamed(QStringLiteral("qx_logo_registered.png"));
    logoImageView_ = new ui::ImageView(logo);
    logoImageView_->setFrame(QRectF(std::round((width - logo.size().width()) / 2), 20, logo.size().width(),
                                    logo.size().height()));
    logoImageView_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    scrollView_->addSubview(logoImageView_);

    const qreal fieldWidth = std::round(scrollView_->bounds().width() - 70);
    uinTextField_ = makeField(QRectF(35, logoImageView_->frame().bottom() + 20, fieldWidth, 35),
                              fnd::localizedString(QStringLiteral("Numer QX lub e-mail")));
    uinTextField_->setKeyboardType(ui::KeyboardType::EmailAddress);
    scrollView_->addSubview(uinTextField_);
    // A saved account's number is its own: the form only takes its password again. Locked as the
    // form is built, so no moment before it appears leaves the field open.
    if (current && !newAccount) {
        uinTextField_->setText(current->qxId());
        uinTextField_->setEnabled(false);
    }
    passwordTextField_ = makeField(QRectF(35, uinTextField_->frame().bottom() + 10, fieldWidth, 35),
                                   fnd::localizedString(QStringLiteral("Hasło")));
    passwordTextField_->setSecureTextEntry(true);
    scrollView_->addSubview(passwordTextField_);
    scrollView_->setContentSize(QSizeF(width, passwordTextField_->frame().bottom() + 10));

    // The lock lies over the whole form but its bar, where "Anuluj" stops the wait; shown while
    // an attempt runs (also over a form built anew during one).
    lockView_ = new ui::View(frame.root->bounds());
    lockView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    lockView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(1, 0.01));
    // While the attempt runs the form does not answer: the lock says why.
    lockSpinner_ = new QXSpinnerView(fnd::localizedString(QStringLiteral("Trwa logowanie...")));
    lockSpinner_->setFrame(QRectF(lockView_->bounds().center() - QPointF(80, 80), QSizeF(160, 160)));
    lockSpinner_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                      | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    lockView_->addSubview(lockSpinner_);
    frame.root->insertSubviewBelowSubview(lockView_, navigationBar_);

    setView(frame.root);
    showLock(signIn_.isConnecting());
}

void QXAddProfileViewController::showLock(bool shown)
{
    lockView_->setHidden(!shown);
    if (shown)
        lockSpinner_->start();
    else
        lockSpinner_->end();
    setBarForAttempt(shown);
}

void QXAddProfileViewController::makeCancelButton()
{
    std::weak_ptr<QXAddProfileViewController> weak = self();
    cancelButton_ = loginBarButton(fnd::localizedString(QStringLiteral("Anuluj")), QRectF(0, 0, 70, kQXLoginBarHeight),
                                   loginBarButtonTitleColor());
    cancelButton_->addTargetActionForControlEvents(self(), [weak](ui::Control*, ui::Event*) {
        if (const auto strong = weak.lock())
            strong->cancelButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    cancelButtonLine_ = addLoginBarButtonAtLeft(navigationBar_, cancelButton_);
}

void QXAddProfileViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    const auto current = profile();
    if (!current)
        return;
    if (current->isEditable()) {
        if (shouldPresentKeyboard_)
            uinTextField_->becomeFirstResponder();
        return;
    }
    if (shouldPresentKeyboard_)
        passwordTextField_->becomeFirstResponder();
}

bool QXAddProfileViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    if (backgroundImageView_)
        backgroundImageView_->setImage(loginBackgroundImage(orientation));
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

// ---- Keyboard -----------------------------------------------------------------------------

void QXAddProfileViewController::keyboardWillShow(const fnd::Notification& notification)
{
    if (!isViewLoaded())
        return;
    const QRectF end = notification.userInfo.value(ui::KeyboardFrameEndUserInfoKey).toRectF();
    const qreal keyboardHeight = view()->convertRectFromView(end, nullptr).height();
    // A keyboard that takes no room on screen (the desktop's) moves nothing.
    if (keyboardHeight <= 0)
        return;
    // The two fields are centred in what the keyboard leaves visible; the logo makes room.
    const qreal loginTop = uinTextField_->frame().top();
    const qreal fieldsHeight = passwordTextField_->frame().bottom() - loginTop;
    const qreal offset = loginTop - ((scrollView_->bounds().height() - keyboardHeight) - fieldsHeight) / 2;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kKeyboardAnimationDuration, 0, ui::AnimationOption::BeginFromCurrentState,
        [this, keyboardHeight, offset] {
            ui::EdgeInsets insets;
            insets.bottom = keyboardHeight;
            scrollView_->setContentInset(insets);
            scrollView_->setScrollIndicatorInsets(insets);
            scrollView_->setContentOffset(QPointF(0, offset));
            scrollView_->setScrollEnabled(false);
            logoImageView_->setAlpha(0);
        },
        nullptr);
}

void QXAddProfileViewController::keyboardWillHide(const fnd::Notification&)
{
    if (!isViewLoaded())
        return;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kKeyboardAnimationDuration, 0, ui::AnimationOption::BeginFromCurrentState,
        [this] {
            scrollView_->setContentInset(ui::EdgeInsets());
            scrollView_->setScrollIndicatorInsets(ui::EdgeInsets());
            scrollView_->setScrollEnabled(true);
            logoImageView_->setAlpha(1);
        },
        nullptr);
}

// ---- Starting an attempt ------------------------------------------------------------------

void QXAddProfileViewController::loginButtonPressed()
{
    uinTextField_->resignFirstResponder();
    passwordTextField_->resignFirstResponder();
    startAttempt();
}

bool QXAddProfileViewController::textFieldShouldReturn(ui::TextField* textField)
{
    textField->resignFirstResponder();
    startAttempt();
    return false;
}

void QXAddProfileViewController::startAttempt()
{
    // No push service reaches a desktop client: the question is taken as answered, with push
    // notifications left as they are.
    const auto defaults = fnd::UserDefaults::standardUserDefaults();
    if (!defaults->boolForKey(kQXPushNotificationsQuestionDisplayedKey)) {
        defaults->setBoolForKey(true, kQXPushNotificationsQuestionDisplayedKey);
        defaults->synchronize();
    }
    signInAction();
}

bool QXAddProfileViewController::isAttemptRunning() const
{
    return isViewLoaded() && !lockView_->isHidden();
}

bool QXAddProfileViewController::profileWithNumberExists(const QString& login) const
{
    // An empty login is nobody's: accounts without an e-mail address do not match it.
    if (!profileManager_ || login.isEmpty())
        return false;
    const bool number = qxNumberOfLogin(login) != 0;
    for (const auto& saved : profileManager_->profiles()) {
        if (saved->isEditable())
            continue;
        if (number ? saved->qxId() == login : saved->email() == login)
            return true;
    }
    return false;
}

void QXAddProfileViewController::signInAction()
{
    const auto current = profile();
    if (!current)
        return;
    const auto application = QXContextMutable::application();

    ++attempt_;
    loginFailedWrongPass_ = false;
    view(); // the lock is built with the form
    showLock(true);
    signIn_.takeIndicator();

    // The login as it will be stored: blanks and line breaks at either end do not count.
    const QString login = uinTextField_->text().trimmed();
    const QString password = passwordTextField_->text();
    if (current->isEditable() && profileWithNumberExists(login)) {
        endAttempt();
        showLoginAlert(fnd::localizedString(QStringLiteral("Profil o takim numerze już istnieje.")));
        return;
    }
    if (application && !application->checkVersions()) {
        endAttempt();
        return;
    }
    if (login.isEmpty() || password.isEmpty()) {
        endAttempt();
        showLoginAlert(fnd::localizedString(login.isEmpty() ? QStringLiteral("Wpisz login") : QStringLiteral("Wpisz hasło")));
        return;
    }
    if (qxNumberOfLogin(login) != 0) {
        if (login != current->qxId())
            current->setQxId(login);
    } else if (login != current->email()) {
        current->setEmail(login);
    }
    if (password != current->qxPassword())
        current->setQxPassword(password);

    if (current->isAuthorized()) {
        endAttempt();
        didFinishLoginWithProfile(current);
        return;
    }
    const auto client = context_->client();
    if (!client) {
        endAttempt();
        didFailLoginWithProfileError(current, std::nullopt);
        return;
    }
    signIn_.start(context_, std::static_pointer_cast<QXClientDelegate>(self()));
}

void QXAddProfileViewController::endAttempt()
{
    signIn_.end();
    if (isViewLoaded())
        showLock(false);
}

void QXAddProfileViewController::setBarForAttempt(bool running)
{
    if (!isViewLoaded())
        return;
    if (running && !cancelButton_)
        makeCancelButton();
    if (cancelButton_) {
        const bool shown = running || shouldDisplayCancelButton_;
        cancelButton_->setHidden(!shown);
        cancelButtonLine_->setHidden(!shown);
    }
    loginButton_->setEnabled(!running);
}

void QXAddProfileViewController::cancelAttempt()
{
    if (!isAttemptRunning())
        return;
    // A refusal heard but not yet ended lands on nothing.
    ++attempt_;
    loginFailedWrongPass_ = false;
    signIn_.cancel();
    endAttempt();
}

// ---- Outcome of the connection ------------------------------------------------------------

void QXAddProfileViewController::clientDidNotLogin(QXClient&)
{
    loginFailedWrongPass_ = true;
    // A refusal is reported when the disconnection that follows it arrives. A client that has
    // closed the connection as it reported the refusal announces no disconnection: then the
    // refusal ends the attempt on the next turn, so the form never stays locked.
    std::weak_ptr<QXAddProfileViewController> weak = self();
    const quint64 attempt = attempt_;
    fnd::dispatchMain([weak, attempt] {
        const auto strong = weak.lock();
        if (strong && strong->attempt_ == attempt && strong->loginFailedWrongPass_ && strong->signIn_.isConnecting())
            strong->refusalEnded();
    });
}

void QXAddProfileViewController::refusalEnded()
{
    endAttempt();
    loginFailedWrongPass_ = false;
    didFailLoginWithProfileError(profile(), badPasswordError());
}

void QXAddProfileViewController::clientDidNotConnectWithError(QXClient& client, const QString&)
{
    if (loginFailedWrongPass_)
        return;
    const auto configuration = context_ ? context_->configuratorManager() : nullptr;
    const fnd::Error error = connectionFailureError(client, configuration.get());
    endAttempt();
    didFailLoginWithProfileError(profile(), error);
}

void QXAddProfileViewController::clientDidDisconnect(QXClient&)
{
    if (loginFailedWrongPass_) {
        refusalEnded();
        return;
    }
    // Without a refusal the attempt ends silently: the form is usable again.
    endAttempt();
}

void QXAddProfileViewController::clientWillDisconnectWithError(QXClient& client, const std::optional<fnd::Error>&)
{
    // Only said when no attempt follows: as "no connection could be made".
    clientDidNotConnectWithError(client, QString());
}

void QXAddProfileViewController::clientReconnectAttemptFailureOutOf(QXClient& client, qint32, qint32)
{
    // The close of a refused login is heard as a failed attempt too: it ends as a refusal.
    if (loginFailedWrongPass_) {
        refusalEnded();
        return;
    }
    // Further attempts would go on behind the message that the sign-in failed, and one that
    // got through would add the account unasked: the sign-in ends with its first failure, and
    // "Zaloguj" begins a fresh one.
    const fnd::Error error = signIn_.endAtFailure(client);
    endAttempt();
    didFailLoginWithProfileError(profile(), error);
}

void QXAddProfileViewController::clientDidLoginWithQXNumber(QXClient&, qint32 qxNumber)
{
    endAttempt();
    const auto signedIn = profile();
    // An e-mail address can belong to an account saved under its number: only the server's
    // answer tells. The saved row stays the one row of that account; the new one signs out and
    // goes back to an empty form, so that no two profiles hold one account.
    if (signedIn && signedIn->isEditable() && profileWithNumberExists(QString::number(qxNumber))) {
        signedIn->logout();
        signedIn->setQxId(QString());
        showLoginAlert(fnd::localizedString(QStringLiteral("Profil o takim numerze już istnieje.")));
        return;
    }
    didFinishLoginWithProfile(signedIn);
}

void QXAddProfileViewController::didFinishLoginWithProfile(const std::shared_ptr<QXProfile>& signedIn)
{
    if (!signedIn)
        return;
    if (signedIn->isEditable()) {
        signedIn->setEditable(false);
        signedIn->setName(signedIn->qxId());
    }
    if (auto* login = dynamic_cast<QXLoginViewController*>(parentOrPresentingViewController(this)))
        login->didFinishLoginWithProfile(signedIn);
}

void QXAddProfileViewController::didFailLoginWithProfileError(const std::shared_ptr<QXProfile>& failed,
                                                              const std::optional<fnd::Error>& error)
{
    QString message;
    if (!error)
        message = fnd::localizedString(QStringLiteral("Nieznany błąd."));
    else if (error->code == kQXLoginBadPasswordErrorCode)
        message = fnd::localizedString(failed && failed->isEditable() ? QStringLiteral("Niepoprawny login lub hasło.")
                                                                      : QStringLiteral("Wpisz swoje hasło."));
    else if (error->code == kQXLoginConnectionErrorCode)
        message = error->description; // says what failed, already localised
    else
        message = fnd::localizedString(QStringLiteral("Nie można się zalogować, gdyż nie ma połączenia internetowego."));
    showLoginAlert(message);
}

void QXAddProfileViewController::cancelButtonPressed()
{
    if (isAttemptRunning()) {
        cancelAttempt();
        return;
    }
    const auto current = profile();
    if (profileManager_ && current && current->isEditable())
        profileManager_->deleteProfile(current);
    if (ui::ViewController* presenter = parentOrPresentingViewController(this))
        presenter->dismissModalViewControllerAnimated(true);
}
