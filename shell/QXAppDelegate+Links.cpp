/*
 * Turns outside links, pushes and local notifications into screens, and takes profiles in and out
 * through the login screen. The client's own links are parsed into an action or a chat number, and
 * a status change waits for the user's consent; addresses of other schemes lose their acting
 * parameters first. Addresses to show end in showModuleForURLAnimated, which reuses a module of
 * the same scheme and context, builds a new one, or puts up the login screen holding the address.
 * There is at most one main module and one modal module at a time, and a change of context makes
 * both unfit for reuse.
 */
#include "shell/QXAppDelegate.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXStatusCodes.h"
#include "accounts/login/QXLoginViewController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LocalNotification.h"
#include "platform/ui/Screen.h"
#include "protocol/QXClient.h"
#include "shell/QXAppDelegateNeighbours.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleURL.h"
#include "shell/QXOutsideURL.h"
#include "protocol/QXNumber.h"

#include <QVariant>

namespace {

// Route names that make a chat act rather than show: an outside link reaches none of them, by
// whatever spelling of the key routes there.
const QStringList kOutsideDroppedRoutedNames = {QStringLiteral("forceSend"), QStringLiteral("gameId")};

QUrl withoutActingParameters(const QUrl& url)
{
    return QXModuleURL::withoutRoutedParameters(url, kOutsideDroppedRoutedNames);
}

} // namespace

bool QXAppDelegate::animatedForOutsideURL() const
{
    // A link that arrives while the window is inactive or in the background changes the screen
    // without animation.
    return ui::Application::sharedApplication().applicationState() == ui::Application::State::Active;
}

// ---- Outside links ----

bool QXAppDelegate::applicationOpenURLSourceApplicationAnnotation(ui::Application*, const QUrl& url, const QString&,
                                                                  const QVariant&)
{
    // False is returned just for a scheme that no module handles. From here on a link in the
    // client's own scheme counts as handled, even when it turns out to ask for nothing the client
    // does.
    if (!QXOutsideURL::isQXScheme(url.scheme())) {
        if (!QXModuleController::isURLSchemeHandled(url.scheme()))
            return false;
        showModuleForURLAnimated(withoutActingParameters(url), animatedForOutsideURL());
        return true;
    }
    const QXOutsideURL link = QXOutsideURL::parse(url);
    if (link.action == QLatin1String("add_contact")) {
        handleAddContactUrlWithParameters(link.parameters);
        return true;
    }
    if (link.action == QLatin1String("set_status")) {
        // A status change from outside is confirmed by the user first, naming the status asked
        // for; one the client does not know is refused before anything is asked.
        if (!link.parameters.contains(QStringLiteral("status")) && !link.parameters.contains(QStringLiteral("description")))
            return true;
        // This wording stays when the link gives a description without a status, as there is no
        // status to name.
        QString question = fnd::localizedString(QStringLiteral("Odnośnik prosi o zmianę Twojego statusu. Zmienić status?"));
        if (link.parameters.contains(QStringLiteral("status"))) {
            // The code is worked out here for its label alone. What the alert keeps is the link's
            // parameters, so the code is worked out again when the change is made.
            const auto code = statusCodeOfLink(link.parameters);
            if (!code) {
                showUnknownStatusLinkAlert();
                return true;
            }
            question = fnd::localizedString(QStringLiteral("Odnośnik prosi o zmianę Twojego statusu na „%@”. Zmienić status?"))
                           .replace(QStringLiteral("%@"), QXStatusCodeLabel(*code));
        }
        // Each question carries its own link: several may wait for their answers at once.
        ui::AlertView* alert =
            showAlert(QString(), question, QStringLiteral("Anuluj"), {QStringLiteral("Zmień")}, kTagSetStatusConfirm);
        alert->setProperty(kStatusLinkProperty, QVariant::fromValue(link.parameters));
        return true;
    }
    // An empty action and text_message both mean a chat. Other actions not dealt with above are
    // accepted and ignored.
    if (!link.action.isEmpty() && link.action != QLatin1String("text_message"))
        return true;
    // A link with no number part ("qx:123", as a second start hands it over) names its chat as
    // at start: the same link opens the same chat whether or not the client runs already.
    const qint64 number =
        link.number.isEmpty() ? QXOutsideURL::launchNumber(url) : QXOutsideURL::integerValue(link.number);
    // A missing or unusable number comes out below 1 and opens nothing.
    if (number >= 1)
        handleOpenChatUrlWithNumberParameters(number, link.parameters);
    return true;
}

bool QXAppDelegate::applicationHandleOpenURL(ui::Application*, const QUrl& url)
{
    QUrl toOpen = url;
    if (QXOutsideURL::isQXScheme(url.scheme())) {
        // Unlike the longer entry above, this one takes just the number from the client's own
        // links: actions are not looked at and the message text is left empty. It also reports
        // false when nothing can be shown.
        const qint64 number = QXOutsideURL::launchNumber(url);
        if (number < 1)
            return false;
        toOpen = neighbours_->chatURLWithInterlocutorAndMessage(number, QString());
    } else {
        toOpen = withoutActingParameters(url);
    }
    if (toOpen.isEmpty() || !QXModuleController::isURLSchemeHandled(toOpen.scheme()))
        return false;
    showModuleForURLAnimated(toOpen, animatedForOutsideURL());
    return true;
}

void QXAppDelegate::handleOpenChatUrlWithNumberParameters(qint64 number, const QHash<QString, QString>& parameters)
{
    // The number and the text are what is handed on to the chat address; the link's other
    // parameters stop here.
    const QUrl url = neighbours_->chatURLWithInterlocutorAndMessage(number, parameters.value(QStringLiteral("text")));
    if (!url.isEmpty() && QXModuleController::isURLSchemeHandled(url.scheme()))
        showModuleForURLAnimated(url, animatedForOutsideURL());
}

void QXAppDelegate::handleAddContactUrlWithParameters(const QHash<QString, QString>& parameters)
{
    const QString numberText = parameters.value(QStringLiteral("qxid"));
    const qint64 number = QXOutsideURL::integerValue(numberText);
    // Text that is no valid number ends the request silently, before the contact list is asked.
    if (!qxIsValidNumber(number))
        return;
    if (neighbours_->contactExistsWithNumber(context_, number)) {
        showAlert(QStringLiteral("Kontakt istnieje"),
                  fnd::localizedString(QStringLiteral("Kontakt o numerze %@ znajduje się już na Twojej liście kontaktów."))
                      .replace(QStringLiteral("%@"), QString::number(number)),
                  QStringLiteral("OK"), {}, 0);
        return;
    }
    // The count includes qxid itself: a link with qxid alone gives false, and one with qxid and
    // nick gives true. A second parameter of another name counts as well.
    const bool details = parameters.size() >= 2;
    auto screen = neighbours_->addContactScreen(context_, number, details, parameters.value(QStringLiteral("phone")),
                                                parameters.value(QStringLiteral("nick")));
    if (screen)
        rootPresent(screen, true);
}

std::optional<qint32> QXAppDelegate::statusCodeOfLink(const QHash<QString, QString>& parameters) const
{
    // Each word stands for a pair of codes, with and without a description. A description already
    // set on the profile counts as much as one in the link: "bbl" gives 3 when neither has one,
    // and 5 when the profile has one and the link does not.
    const auto profile = currentProfile();
    const QString description = parameters.value(QStringLiteral("description"));
    const bool withDescription = !description.isEmpty() || (profile && !profile->statusDescription().isEmpty());
    const QString word = parameters.value(QStringLiteral("status"));
    if (word == QLatin1String("avail"))
        return withDescription ? 4 : 2;
    if (word == QLatin1String("bbl"))
        return withDescription ? 5 : 3;
    if (word == QLatin1String("hidden"))
        return withDescription ? 22 : 20;
    if (word == QLatin1String("notavail"))
        return withDescription ? 21 : 1;
    // Words are matched exactly, so "Avail", an empty word and a missing one all end here. Callers
    // must treat this as a refusal and leave the status alone.
    return std::nullopt;
}

void QXAppDelegate::showUnknownStatusLinkAlert()
{
    showAlert(QString(), fnd::localizedString(QStringLiteral("Odnośnik prosi o nieznany status. Twój status się nie zmienił.")),
              QStringLiteral("OK"), {}, 0, false);
}

void QXAppDelegate::handleSetStatusUrlWithParameters(const QHash<QString, QString>& parameters)
{
    // The profile is looked up again at the time of the change, as nothing of it is kept with the
    // question. Without one, nothing changes and no message is shown.
    const auto profile = currentProfile();
    if (!profile)
        return;
    const bool statusGiven = parameters.contains(QStringLiteral("status"));
    const bool descriptionGiven = parameters.contains(QStringLiteral("description"));
    if (!statusGiven && !descriptionGiven)
        return;
    const QString description = parameters.value(QStringLiteral("description"));
    if (statusGiven) {
        // A word the client does not know changes nothing, and is never told as a change.
        const auto code = statusCodeOfLink(parameters);
        // The code is taken from the profile as it is now. A link with "avail" asked about as 2
        // becomes 4 if a description was set while the question waited.
        if (!code) {
            showUnknownStatusLinkAlert();
            return;
        }
        // With both parts given, status and description go to the profile in one call. A status
        // alone leaves the description untouched, since the code chosen above already allows for
        // it.
        if (descriptionGiven)
            profile->setStatusCodeAndStatusDescriptionWithForceAndUseLastDescription(*code, description, true, false);
        else
            profile->setStatusCode(*code);
    } else {
        // Reached with a description and no status. An empty description is passed on as it is.
        profile->setStatusDescription(description);
    }
    showAlert(QString(), fnd::localizedString(QStringLiteral("Zmieniłeś status.")), QStringLiteral("OK"), {}, 0, false);
}

// ---- Push ----

void QXAppDelegate::registerForPushNotificationsWithClient(const std::shared_ptr<QXClient>& client)
{
    // Stored before the branches, because the failure callback at the end takes the client from
    // this field. All three ways out of this method leave the field empty and reconnect the client
    // once.
    clientThatWillConnect_ = client;
    if (forceNoPN_) {
        clientThatWillConnect_.reset();
        client->reconnectWithDeviceTokenAndState(QString(), false);
        return;
    }
    // A token from an earlier registration is used again without asking for a new one.
    if (!deviceToken_.isEmpty()) {
        clientThatWillConnect_.reset();
        client->reconnectWithDeviceTokenAndState(deviceToken_, QXPreferences::sharedPreferences()->arePushNotificationsEnabled());
        return;
    }
    // No push service reaches a desktop client: the registration fails at once.
    applicationDidFailToRegisterForRemoteNotificationsWithError(&ui::Application::sharedApplication(), fnd::Error());
}

void QXAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application*, const QByteArray& token)
{
    // Taken out of the field before it is used, so a later callback finds no client and does not
    // reconnect it a second time. A token may also arrive with no client waiting; it is then just
    // kept for the next registration.
    const auto client = std::move(clientThatWillConnect_);
    clientThatWillConnect_.reset();
    const QString hex = QString::fromLatin1(token.toHex());
    if (hex.isEmpty()) {
        if (client)
            client->reconnectWithDeviceTokenAndState(QString(), false);
        return;
    }
    // Token bytes 0A FF become "device_token=0aff&version=...". The bundle identifier is
    // percent-encoded so that a character such as & cannot split the string. All three values must
    // go in through one arg call: with chained calls, a %20 from the encoding could be taken for a
    // place marker.
    deviceToken_ = QStringLiteral("device_token=%1&version=%2&app_id=%3&dev=0")
                       .arg(hex, appVersion(), QString::fromLatin1(QUrl::toPercentEncoding(settings_.bundleIdentifier)));
    if (client)
        client->reconnectWithDeviceTokenAndState(deviceToken_, QXPreferences::sharedPreferences()->arePushNotificationsEnabled());
}

void QXAppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application*, const fnd::Error&)
{
    const auto client = std::move(clientThatWillConnect_);
    clientThatWillConnect_.reset();
    if (client)
        client->reconnectWithDeviceTokenAndState(QString(), false);
}

void QXAppDelegate::applicationDidReceiveRemoteNotification(ui::Application*, const QVariantMap& payload)
{
    handleRemoteNotification(payload);
}

bool QXAppDelegate::handleRemoteNotification(const QVariantMap& payload)
{
    // A push opens a chat just when the window is not in front; while the application is active it
    // is left unhandled.
    if (ui::Application::sharedApplication().applicationState() == ui::Application::State::Active)
        return false;
    const QXPushPayload read = QXPushPayload::read(payload);
    const auto profile = currentProfile();
    // A missing profile or an id that is no number gives 0, and 0 is refused below. The push must
    // name this profile's own number, or it would open a chat under the wrong account.
    const quint64 own = profile ? profile->qxId().toULongLong() : 0;
    if (!read.contactNumber || !read.userNumber || !own || read.userNumber != own)
        return false;
    // The number is made signed for the chat address. Anything above 9223372036854775807 would
    // turn negative in the cast, so it is refused first.
    if (read.contactNumber > quint64(std::numeric_limits<qint64>::max()))
        return false;
    const QUrl url = neighbours_->chatURLWithInterlocutorAndMessage(qint64(read.contactNumber), QString());
    if (url.isEmpty() || !QXModuleController::isURLSchemeHandled(url.scheme()))
        return false;
    showModuleForURLAnimated(url, animatedForOutsideURL());
    return true;
}

void QXAppDelegate::applicationDidReceiveLocalNotification(ui::Application*, std::shared_ptr<ui::LocalNotification> notification)
{
    if (!notification)
        return;
    // A notification without this entry opens nothing; one with it is shown without animation.
    const QVariant moduleURL = notification->userInfo().value(QStringLiteral("module_url"));
    if (moduleURL.isValid())
        showModuleForURLAnimated(QUrl(moduleURL.toString()), false);
}

// ---- The module door ----

void QXAppDelegate::showModuleForURLAnimated(const QUrl& url, bool animated)
{
    // Tried in order: the main module, the modal one, then a new module. A scheme match is not
    // enough for reuse, the context must match too, so a module built for another account is never
    // given this address.
    const QString scheme = url.scheme();
    if (moduleController_ && moduleController_->urlScheme() == scheme && moduleController_->context() == context_) {
        moduleController_->setURLAnimated(url, false);
        // The main module is shown by clearing away the modal one above it. The main module exists
        // here, so the removal does not bring up the default one.
        if (modalModuleController_)
            removeModalModuleController(modalModuleController_);
        return;
    }
    if (modalModuleController_ && modalModuleController_->urlScheme() == scheme && modalModuleController_->context() == context_) {
        modalModuleController_->setURLAnimated(url, false);
        return;
    }
    const auto moduleClass = QXModuleController::moduleControllerClassForURLScheme(scheme);
    // Unknown schemes and a missing context end here, before any screen has been changed.
    if (!moduleClass || !context_)
        return;
    const auto profile = currentProfile();
    // The address is left with the login screen as its modal state. After sign-in it is read back
    // and opened, provided the profile is the one already in the context.
    if (moduleClass->needsAuthorizedProfile && (!profile || !profile->isAuthorized())) {
        showLoginViewAnimated(animated);
        if (loginViewController_)
            loginViewController_->setModalState(url);
        return;
    }
    const auto module = QXModuleController::moduleControllerForURLSchemeInContext(scheme, context_);
    if (!module)
        return;
    // A module that is not modal takes the main place, so the old one goes first. A modal module
    // leaves the main one standing beneath it. Both checks on the module's existence come earlier,
    // so a failed build does not leave an empty window.
    if (!module->isModal())
        removeViewControllerAnimated(animated);
    // Given before the module is shown, so that it comes up already at its address.
    module->setURL(url);
    setModuleControllerAnimatedModally(module, animated, module->isModal());
    // This must follow the line that stores the new main module: removing a modal module while
    // there is no main one would open the default module.
    if (!module->isModal() && modalModuleController_)
        removeModalModuleController(modalModuleController_);
}

void QXAppDelegate::showModuleForDefaultURLAnimated(bool animated)
{
    showModuleForURLAnimated(QUrl(settings_.defaultModuleURL), animated);
}

void QXAppDelegate::setModuleControllerAnimatedModally(const std::shared_ptr<QXModuleController>& module, bool animated,
                                                       bool modally)
{
    // The field is set before the root screen is told, so code reached from there finds the new
    // module in its place.
    if (modally)
        modalModuleController_ = module;
    else
        moduleController_ = module;
    rootShowModuleModally(module, modally, animated);
}

void QXAppDelegate::removeViewControllerAnimated(bool)
{
    // A modal module in the main field is kept, and the toolbox with it. Otherwise the toolbox
    // goes even when there is no main module to remove.
    if (moduleController_ && moduleController_->isModal())
        return;
    if (toolbox_)
        toolbox_->removeToolbox();
    if (!moduleController_)
        return;
    if (moduleController_->isViewLoaded())
        moduleController_->view()->removeFromSuperview();
    moduleController_.reset();
}

void QXAppDelegate::removeModalModuleController(const std::shared_ptr<QXModuleController>& module)
{
    // A module that is no longer the current modal one is ignored, so a late or repeated removal
    // cannot close its successor.
    if (!module || module != modalModuleController_)
        return;
    if (rootViewController_ && rootViewController_->modalViewController() == module)
        rootViewController_->dismissModalViewControllerAnimated(true);
    // Callers here pass this very field by reference, so the argument is empty after the reset and
    // must not be used below.
    modalModuleController_.reset();
    // With no main module underneath, the default one is opened so that the window has something
    // to show.
    if (!moduleController_)
        showModuleForDefaultURL();
}

void QXAppDelegate::rootDataWillSave(const fnd::Notification&)
{
    // The main module's state is saved with the root data; the modal module is not asked.
    if (moduleController_)
        moduleController_->saveState();
}

// ---- Login screen ----

void QXAppDelegate::showLoginView()
{
    alertAboutVersionWasDisplayed_ = false;
    showLoginViewAnimated(true);
}

void QXAppDelegate::showLoginViewAnimated(bool animated)
{
    // Done even when the login screen is already up. The check after it then keeps a second login
    // screen from being presented over the first.
    removeMigrationController();
    if (loginViewController_)
        return;
    hideSpinnerView();
    rootSetMenuButtonDisabled(false);
    loginViewController_ = QXLoginViewController::initWithProfileManager(profileManager_);
    loginViewController_->setDelegate(std::static_pointer_cast<QXLoginViewControllerDelegate>(shared_from_this()));
    rootPresent(loginViewController_, animated);
}

void QXAppDelegate::dismissLoginViewController()
{
    if (!loginViewController_)
        return;
    if (ui::ViewController* presenting = loginViewController_->presentingViewController())
        presenting->dismissModalViewControllerAnimated(true);
    // Cleared even when nothing presents the screen, so the next request can build a new one.
    loginViewController_.reset();
}

void QXAppDelegate::loginViewControllerDidLoginWithProfile(QXLoginViewController* controller,
                                                           const std::shared_ptr<QXProfile>& profile)
{
    // Taking the signed-in profile's screens in holds the main thread for a while (the old
    // screens torn down, the new module and its list built): it starts once the spinner is on
    // screen, and the login screen stays until then.
    showSpinnerViewWithTextInFullScreen(fnd::localizedString(QStringLiteral("Trwa logowanie...")), true);
    // Both are held weakly because the callback runs later: if the application object or the
    // profile is gone by then, nothing is taken in.
    std::weak_ptr<QXAppDelegate> weak = shared_from_this();
    std::weak_ptr<QXProfile> account = profile;
    // Read now and carried by value, as the callback holds no reference to the login screen.
    const QVariant modalState = controller ? controller->modalState() : QVariant();
    ui::Screen::mainScreen().drawThen([weak, account, modalState] {
        const auto self = weak.lock();
        const auto signedIn = account.lock();
        if (!self || !signedIn)
            return;
        self->takeInSignedInProfile(modalState, signedIn);
        self->hideSpinnerView();
    });
}

void QXAppDelegate::takeInSignedInProfile(const QVariant& modalState, const std::shared_ptr<QXProfile>& profile)
{
    // The address kept by the login screen comes first, then the one the main module shows. It is
    // used just when the same profile signs in again.
    QUrl url;
    if (modalState.isValid())
        url = modalState.toUrl();
    else if (moduleController_)
        url = moduleController_->url();
    // Another profile, or a first one. The modules kept alive for the old context are dropped and
    // its screens removed while that context is still set; the new context must be in place before
    // the default module is opened, since modules are built for the current one.
    if (!context_ || profile != context_->profile()) {
        if (context_)
            context_->fromContextsForModulesRemoveObjectForKey(QXModuleController::kQXModuleStayedAlive);
        removeViewControllerAnimated(false);
        if (modalModuleController_)
            removeModalModuleController(modalModuleController_);
        setContext(contextWithProfile(profile));
        profileManager_->setActiveProfile(profile);
        dismissLoginViewController();
        showModuleForDefaultURLAnimated(true);
        return;
    }
    dismissLoginViewController();
    // The same profile goes on where it was: the main module gets its address again, or the one
    // that asked for the login is opened.
    if (!url.isEmpty())
        showModuleForURLAnimated(url, true);
    else
        showModuleForDefaultURLAnimated(true);
}

void QXAppDelegate::loginViewControllerDidDeleteProfile(QXLoginViewController*, const std::shared_ptr<QXProfile>& profile)
{
    if (!profile)
        return;
    // Taken before the context may change and before the profile is deleted, because the avatar
    // clean-up below still needs it.
    const auto deletedContext = contextWithProfile(profile);
    // When the deleted profile is the current one, an empty profile takes its place first, as
    // context and as active profile, so the deletion below never removes the one in use. Deleting
    // another profile leaves the screens alone.
    if (context_ && profile == context_->profile()) {
        context_->fromContextsForModulesRemoveObjectForKey(QXModuleController::kQXModuleStayedAlive);
        const auto empty = profileManager_->emptyProfile();
        setContext(contextWithProfile(empty));
        profileManager_->setActiveProfile(empty);
        removeViewControllerAnimated(false);
    }
    if (deletedContext)
        neighbours_->uncacheAvatarsOfProfile(deletedContext);
    // Comes last, after the steps above that still work with the profile.
    profileManager_->deleteProfile(profile);
}
