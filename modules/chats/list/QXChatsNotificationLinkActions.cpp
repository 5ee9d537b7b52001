/*
 * Turns a tap on a server notification's link into its action: a web app, a game chat, an
 * invitation's buttons, a profile or a form for adding a contact. notificationLinkTapped finds the
 * notification by the id in the link and sends it down one branch according to its kind. Several
 * branches end later, in delegate calls from the invitations API, an action sheet, an alert, a
 * directory request or a form. What those calls need is kept between steps in
 * lastSelectedNotificationId_, invitationID_ and buttons_. Notifications are looked up again by id
 * at that point, since the stored one may have gone meanwhile.
 */
#include "modules/chats/list/QXChatsNotificationLinkActions.h"

#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/add/QXAddContactDetailsViewController.h"
#include "modules/contacts/card/QXContactCardViewController.h"
#include "modules/contacts/directory/QXPubDirAPIHandler.h"
#include "modules/contacts/directory/QXPubDirAPIResult.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "modules/invitations/QXInvitationsList.h"
#include "modules/life/QXLifeCaller.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "accounts/QXContextMutable.h"
#include "games/core/GameManager.h"
#include "games/core/QXGamesGraphicsController.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "shell/QXAppDelegate.h"
#include "shell/webapps/QXAppsAPI.h"

namespace {

// The list of games is read under a key that itself goes through the string table. If nothing is
// stored there, the QVariant converts to an empty list and no game counts as listed.
bool gameIsListed(const std::optional<QString>& gameId)
{
    // Contact invitations and incomplete data may carry no game id, so callers can pass the
    // optional on unchecked. They may dereference it only after a true answer.
    if (!gameId)
        return false;
    const QVariant keys = GameManager::getGamesListOrdered().value(fnd::localizedString(QStringLiteral("Keys")));
    return keys.toStringList().contains(*gameId);
}

void gameIsNotSupported()
{
    if (const auto application = QXAppDelegate::sharedAppDelegate())
        application->gameIsNotSupported();
}

// Gives an empty string when the data names no sender, and toLongLong() in the callers turns that
// into 0.
QString senderOf(const QXServerNotification& notification)
{
    return QXInvitationsAPI::senderIDForNotification(notification.data()).toString();
}

} // namespace

// The message list's way in: the module serves both as the view that sheets appear in and as the
// controller that presents forms.
std::shared_ptr<QXChatsNotificationLinkActions>
QXChatsNotificationLinkActions::initWithContextAndModuleController(const std::shared_ptr<QXContextMutable>& context,
                                                                   std::weak_ptr<QXChatsModuleController> moduleController)
{
    // Only a weak pointer is captured, so these callbacks do not prolong the module's life. It is
    // locked anew at each use and gives null once the module is gone.
    const auto module = [moduleController]() -> QXChatsModuleController* {
        const auto held = moduleController.lock();
        return held.get(); // the list's owner keeps the module alive while it answers taps
    };
    return initWithContextCallerViewAndPresenter(
        context, Caller::MessageList, [module]() -> ui::View* { return module() ? module()->view() : nullptr; },
        [module]() -> ui::ViewController* { return module(); });
}

// The object must live in a shared_ptr from the start, because weak_from_this() is handed out as
// the delegate of sheets, alerts, forms and requests, and would be empty without an owner.
std::shared_ptr<QXChatsNotificationLinkActions>
QXChatsNotificationLinkActions::initWithContextCallerViewAndPresenter(const std::shared_ptr<QXContextMutable>& context,
                                                                      Caller caller, ViewSource view, PresenterSource presenter)
{
    return std::shared_ptr<QXChatsNotificationLinkActions>(
        new QXChatsNotificationLinkActions(context, caller, std::move(view), std::move(presenter)));
}

QXChatsNotificationLinkActions::QXChatsNotificationLinkActions(const std::shared_ptr<QXContextMutable>& context, Caller caller,
                                                               ViewSource view, PresenterSource presenter)
    : context_(context), caller_(caller), view_(std::move(view)), presenter_(std::move(presenter))
{
}

QXChatsNotificationLinkActions::~QXChatsNotificationLinkActions()
{
    // The API object is made on first need, so there may be no delegate to detach.
    if (invitationsAPI_)
        invitationsAPI_->setDelegate({});
}

// Made lazily rather than in the constructor, where weak_from_this() still yields an empty pointer
// and no answer could find its way back.
const std::shared_ptr<QXInvitationsAPI>& QXChatsNotificationLinkActions::invitationsAPI()
{
    if (!invitationsAPI_)
        invitationsAPI_ = QXInvitationsAPI::initWithContextAndDelegate(context_.lock(), weak_from_this());
    return invitationsAPI_;
}

// Each link in the chain may be missing, for instance once the context held weakly here has gone.
// Callers therefore test the result every time instead of keeping it.
std::shared_ptr<QXServerNotificationsController> QXChatsNotificationLinkActions::serverNotifications() const
{
    const auto context = context_.lock();
    const auto messages = context ? context->messagesController() : nullptr;
    return messages ? messages->serverNotifications() : nullptr;
}

void QXChatsNotificationLinkActions::notificationLinkTapped(const QString& link)
{
    const auto notifications = serverNotifications();
    if (!notifications)
        return;
    // The link carries an id, not a position, so a link drawn earlier still finds its notification
    // after the list has shifted. If the id is no longer there, the tap does nothing.
    const QString id = QXChatsLinkView::paramsForLink(link).value(QStringLiteral("index_notificationId")).toString();
    const qsizetype index = notifications->indexOfNotificationWithId(id);
    const auto notification = index < 0 ? nullptr : notifications->notification(index);
    if (!notification)
        return;
    // These three kinds share a branch because each may carry an invitation id, which decides
    // there whether the server is asked for buttons first.
    if (notification->isInvitationToGame() || notification->isInvitationToContacts() || notification->isGameMove())
        gameOrInvitationTapped(notification, index);
    else
        otherNotificationTapped(notification, index);
}

// The first matching kind wins, and a notification of no kind tested here is left alone, neither
// shown nor consumed.
void QXChatsNotificationLinkActions::otherNotificationTapped(const std::shared_ptr<QXServerNotification>& notification, qsizetype index)
{
    if (notification->isExternalApp())
        externalAppTapped(notification, index);
    else if (notification->isEdisc())
        ediscTapped(notification);
    else if (notification->isLife())
        lifeTapped(notification);
}

void QXChatsNotificationLinkActions::externalAppTapped(const std::shared_ptr<QXServerNotification>& notification, qsizetype index)
{
    const QVariantMap args = notification->args();
    // Both parts are needed to build the address. Without them the recent list shows the plain
    // message and consumes the notification, while the message list leaves it as it is.
    if (!args.contains(QStringLiteral("uri")) || !args.contains(QStringLiteral("short_name"))) {
        if (recent())
            displayNotificationWithMessageAndNotificationIndex(notification->message(), index);
        return;
    }
    // The parts are joined with no separator, so any slash must already be in them: short_name
    // "abc" and uri "/x" give the lower-case marker followed by "abc/x".
    if (const auto application = QXAppDelegate::sharedAppDelegate())
        application->openURLStringInApp(QXAppsAPI::webAppMarker().toLower() + args.value(QStringLiteral("short_name")).toString()
                                        + args.value(QStringLiteral("uri")).toString());
    if (const auto notifications = serverNotifications())
        notifications->consumeNotification(index);
}

void QXChatsNotificationLinkActions::lifeTapped(const std::shared_ptr<QXServerNotification>& notification)
{
    const QVariant event = notification->argForKey(QStringLiteral("eventId"));
    // Without an event id there is nothing to open, and the notification stays unconsumed.
    if (event.isNull())
        return;
    if (const auto caller = QXLifeCaller::caller())
        caller->eventWithId(event.toString());
    if (const auto notifications = serverNotifications())
        notifications->consumeNotificationWithNotification(notification);
}

void QXChatsNotificationLinkActions::ediscTapped(const std::shared_ptr<QXServerNotification>& notification)
{
    const auto context = context_.lock();
    // The view source may be an empty function, and calling one would throw, hence the test before
    // the call. The notification is consumed below even when no manager was there to process it.
    if (const auto edisc = context ? context->ediscManager() : nullptr)
        edisc->processEventTypeInView(notification->data(), notification->subtype(), view_ ? view_() : nullptr);
    if (const auto notifications = serverNotifications())
        notifications->consumeNotificationWithNotification(notification);
}

void QXChatsNotificationLinkActions::gameOrInvitationTapped(const std::shared_ptr<QXServerNotification>& notification, qsizetype index)
{
    const auto notifications = serverNotifications();
    if (!notifications)
        return;
    const QVariant invitation = QXInvitationsAPI::invitationIDForNotification(notification->data());
    // Assigned on every tap that gets here, also when there is no id. An id left from an earlier
    // tap would otherwise be used by addContactDetailsViewControllerDidCancel for the wrong
    // invitation.
    invitationID_ = invitation.isNull() ? QString() : invitation.toString();
    const auto gameId = QXInvitationsAPI::gameIDForNotification(notification->data());
    if (!invitationID_.isEmpty()) {
        // The buttons arrive in a later call that does not name the notification, so its id is
        // kept for the sheet's handler and for the fallback message.
        lastSelectedNotificationId_ = notification->idText();
        // A contact invitation has no game to look up, so it is excepted here. For a game not in
        // the list the server is never asked for buttons: the notification is consumed, the user
        // is told and the local invitation goes.
        if (!gameIsListed(gameId) && !notification->isInvitationToContacts()) {
            notifications->consumeNotification(index);
            gameIsNotSupported();
            removeInvitation(invitationID_);
            return;
        }
        // The message list waits for any answer; the recent list only for this notification's.
        if (pendingNotification_ && (!recent() || *pendingNotification_ == *notification))
            return;
        // Set before the request, so that a second tap during the wait is stopped by the test
        // above. Both inviteButtonsReceived methods clear it again.
        pendingNotification_ = *notification;
        invitationsAPI()->getAvaibleButtonsForInvitation(invitationID_);
        return;
    }
    // Reached only without an invitation id: these notifications report something that has already
    // happened, so no buttons are requested.
    if (notification->isInvitationToGameAccept())
        gameInvitationAcceptedTapped(notification, index);
    else if (notification->isGameMove())
        gameMoveTapped(notification, index);
    else if (notification->isInvitationToContactsAcceptBilateral())
        acceptanceTapped(notification, true);
    else if (notification->isInvitationToContactsAcceptUnilateral())
        acceptanceTapped(notification, false);
    else if (recent())
        displayNotificationWithMessageAndNotificationIndex(notification->message(), index);
}

void QXChatsNotificationLinkActions::gameInvitationAcceptedTapped(const std::shared_ptr<QXServerNotification>& notification,
                                                                  qsizetype index)
{
    const auto notifications = serverNotifications();
    // Returning before the notification is consumed lets the user tap it again once the graphics
    // are loaded.
    if (!notifications || !QXGamesGraphicsController::isGameGraphicsLoaded())
        return;
    // Game id and sender are read before the notification is consumed, so the steps after that do
    // not depend on the stored entry.
    const auto gameId = QXInvitationsAPI::gameIDForNotification(notification->data());
    const QString sender = senderOf(*notification);
    notifications->consumeNotification(index);
    if (gameIsListed(gameId))
        openGameChat(sender, *gameId);
    else
        gameIsNotSupported();
    // Done for unlisted games too, so no game invitation of this sender stays in the local list.
    removeGameInvitationOfUser(sender);
}

void QXChatsNotificationLinkActions::gameMoveTapped(const std::shared_ptr<QXServerNotification>& notification, qsizetype index)
{
    const auto notifications = serverNotifications();
    if (!notifications || !QXGamesGraphicsController::isGameGraphicsLoaded())
        return;
    const auto gameId = QXInvitationsAPI::gameIDForNotification(notification->data());
    const QString sender = senderOf(*notification);
    // Consumed before the contact is looked up, so the notification goes even if the sender is no
    // contact or has no game under way and no chat opens.
    notifications->consumeNotification(index);
    const auto context = context_.lock();
    const auto contacts = context ? context->contactsManager() : nullptr;
    const auto found = contacts ? contacts->contactWithUin(sender.toLongLong()) : QXContactsManager::Contacts();
    const auto contact = found.empty() ? nullptr : found.front();
    if (!contact || contact->gameState() == 0)
        return;
    // The id in the notification decides whether the game is supported, but the chat opens with
    // the game id held by the contact.
    if (gameIsListed(gameId))
        openGameChat(sender, QString::number(contact->gameId()));
    else
        gameIsNotSupported();
    removeGameInvitationOfUser(sender);
}

// Bilateral offers the sender's profile, unilateral offers to add the sender. The alert reports
// back only itself and a button index, so the tag carries the case and lastSelectedNotificationId_
// the notification to alertViewClickedButtonAtIndex.
void QXChatsNotificationLinkActions::acceptanceTapped(const std::shared_ptr<QXServerNotification>& notification, bool bilateral)
{
    lastSelectedNotificationId_ = notification->idText();
    const QString add = recent() ? kAddToContactsTitle : kAddContactTitle;
    auto* alert = new ui::AlertView(QString(), notification->message(), weak_from_this(), QStringLiteral("OK"),
                                    {bilateral ? kProfileTitle : add});
    alert->setTag(bilateral ? kProfileAlertTag : kAddContactAlertTag);
    alert->show();
}

void QXChatsNotificationLinkActions::openGameChat(const QString& sender, const QString& gameId)
{
    // toLongLong() gives 0 for a sender that is empty or not a number.
    if (const auto caller = QXChatsCaller::caller())
        caller->activeChatWithInterlocutorAndGameId(sender.toLongLong(), gameId);
}

// Touches the invitations list of the context only; telling the server is a separate call to
// changeInviteStatusToWithAdditionalStatusSenderMe.
void QXChatsNotificationLinkActions::removeInvitation(const QString& invitationId)
{
    const auto context = context_.lock();
    if (const auto list = context ? context->invitationsList() : nullptr)
        list->removeInvitation(invitationId);
}

void QXChatsNotificationLinkActions::removeGameInvitationOfUser(const QString& sender)
{
    const auto context = context_.lock();
    if (const auto list = context ? context->invitationsList() : nullptr)
        list->removeInvitationWithUserIdAndType(sender, QXInvitationsList::kGameType);
}

// Takes an id because it follows a server answer, by which time an index taken at the tap could
// point to another notification.
void QXChatsNotificationLinkActions::displayNotificationWithMessageAndNotificationId(const QString& message,
                                                                                    const QString& notificationId)
{
    // The alert has no delegate, so pressing OK triggers nothing here. The notification counts as
    // consumed once its text is shown.
    auto* alert = new ui::AlertView(QString(), message, {}, QStringLiteral("OK"), {});
    alert->show();
    if (const auto notifications = serverNotifications())
        notifications->consumeNotificationWithId(notificationId);
}

// For use directly within a tap, while the index just looked up still holds.
void QXChatsNotificationLinkActions::displayNotificationWithMessageAndNotificationIndex(const QString& message, qsizetype index)
{
    auto* alert = new ui::AlertView(QString(), message, {}, QStringLiteral("OK"), {});
    alert->show();
    if (const auto notifications = serverNotifications())
        notifications->consumeNotification(index);
}

// ---- Buttons ---------------------------------------------------------------------------------

void QXChatsNotificationLinkActions::inviteButtonsReceivedSuccessfullyWithMessage(const std::optional<QStringList>& buttons,
                                                                                  const std::optional<QString>& message)
{
    // Cleared before any return below; left set, it would make the message list ignore every later
    // tap on an invitation.
    pendingNotification_.reset();
    if (buttons || message) {
        buttons_ = buttons.value_or(QStringList());
        if (buttons_.isEmpty())
            return;
        auto* sheet = new ui::ActionSheet(message.value_or(QString()), weak_from_this(), QString(), QString(), {});
        // The strings come in threes: title, status, additional status. Six strings give buttons
        // from positions 0 and 3; with seven, the loop still stops after two, because 6 + 2 is not
        // below 7.
        for (qsizetype i = 0; i + 2 < buttons_.size(); i += 3)
            sheet->addButtonWithTitle(buttons_.at(i));
        // Cancel is added after the triples, so each answer's button index stays equal to the
        // number of its triple.
        sheet->setCancelButtonIndex(sheet->addButtonWithTitle(kCancelTitle));
        sheet->setActionSheetStyle(recent() ? ui::ActionSheetStyle::BlackOpaque : ui::ActionSheetStyle::BlackTranslucent);
        sheet->setTag(kButtonsSheetTag);
        sheet->showInView(view_ ? view_() : nullptr);
        return;
    }
    const auto notifications = serverNotifications();
    // Neither buttons nor a message came, so the notification's own text is shown instead,
    // provided the notification still exists.
    const auto notification = notifications ? notifications->notificationForId(lastSelectedNotificationId_) : nullptr;
    if (notification)
        displayNotificationWithMessageAndNotificationId(notification->message(), lastSelectedNotificationId_);
}

void QXChatsNotificationLinkActions::inviteButtonsReceivedWithError(const QString&)
{
    // The error is not shown, but the wait must end here too, so that the invitation can be tapped
    // again.
    pendingNotification_.reset();
}

void QXChatsNotificationLinkActions::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    // Integer division counts the whole triples and so rejects Cancel: with six strings, 0 and 1
    // are answers and Cancel at 2 fails the test. A dismissal with a negative index stops here as
    // well.
    if (!sheet || sheet->tag() != kButtonsSheetTag || index < 0 || index >= buttons_.size() / 3)
        return;
    const auto notifications = serverNotifications();
    const auto found = notifications ? notifications->notificationForId(lastSelectedNotificationId_) : nullptr;
    if (!found)
        return;
    const QXServerNotification notification = *found;
    // Picks the second and third string of the chosen triple: index 1 reads positions 4 and 5.
    const QString status = buttons_.value(3 * index + 1);
    const QString extra = buttons_.value(3 * index + 2);
    const QString sender = senderOf(notification);
    if (status == QXInvitationsAPI::acceptStatus()) {
        // Accepting a contact first needs the person's details for the form. Nothing is consumed
        // yet; the form's delegate methods do that when it is finished or cancelled.
        if (notification.isInvitationToContacts() && !sender.isEmpty())
            return askPublicDirectoryForSender(sender);
        if (recent() && (!notification.isInvitationToGame() || sender.isEmpty()))
            return;
        // Checked before anything is consumed or sent, so the invitation can still be accepted
        // once the graphics are there.
        if (!QXGamesGraphicsController::isGameGraphicsLoaded())
            return;
        notifications->consumeNotificationWithId(lastSelectedNotificationId_);
        invitationsAPI()->changeInviteStatusToWithAdditionalStatusSenderMe(invitationID_, status, extra, false);
        if (const auto gameId = QXInvitationsAPI::gameIDForNotification(notification.data()))
            openGameChat(sender, *gameId);
        // The id is taken from the notification's copy, which remains readable after the
        // notification itself was consumed above.
        removeInvitation(QXInvitationsAPI::invitationIDForNotification(notification.data()).toString());
        return;
    }
    // Every answer other than acceptance ends here: the status goes to the server as received in
    // the triple, and no chat or form opens.
    notifications->consumeNotificationWithId(lastSelectedNotificationId_);
    invitationsAPI()->changeInviteStatusToWithAdditionalStatusSenderMe(invitationID_, status, extra, false);
}

// ---- Contacts --------------------------------------------------------------------------------

void QXChatsNotificationLinkActions::askPublicDirectoryForSender(const QString& sender)
{
    const auto context = context_.lock();
    const auto engine = context ? context->apiDataEngine() : nullptr;
    if (!engine)
        return;
    // The answer comes back through handleResult. The request gets only a weak pointer, so a
    // look-up under way does not keep this object alive.
    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXPubDirAPIGetUserData, true);
    request->addParamForKey(sender, QStringLiteral("userId"));
    engine->getData(request);
}

void QXChatsNotificationLinkActions::handleResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    // A look-up cancelled with the session offers no form to a signed-out user.
    if (!request || QXAPIDataOperation::isCancelledError(request->error()))
        return;
    // Stays empty if the look-up failed, returned a non-zero status or found nobody. The form then
    // still opens, only without details filled in.
    QXPubDirAPIContact person;
    if (request->requestType() == kQXPubDirAPIGetUserData)
        if (const auto* result = request->resultAs<QXPubDirAPIResult>();
            result && result->status == 0 && result->users && !result->users->isEmpty())
            person = result->users->front();
    const auto context = context_.lock();
    ui::ViewController* presenter = presenter_ ? presenter_() : nullptr;
    if (!context || !presenter)
        return;
    const auto form = QXAddContactDetailsViewController::initWithContextAndAdditionalContactData(context, person);
    form->setDelegate(weak_from_this());
    form->presentModallyOn(presenter);
}

void QXChatsNotificationLinkActions::dismissModal(ui::ViewController* shown)
{
    // The forms and the card may come inside their own navigation: the one presented is the
    // outermost.
    if (shown && shown->parentViewController())
        shown = shown->parentViewController();
    // The controller that really presented the screen comes first; the presenter source is the
    // fallback when none is recorded.
    ui::ViewController* presenting = shown ? shown->presentingViewController() : nullptr;
    if (!presenting)
        presenting = presenter_ ? presenter_() : nullptr;
    // With nothing presented there is nothing to dismiss, which also covers a second call for a
    // screen already gone.
    if (presenting && presenting->presentedViewController())
        presenting->dismissModalViewControllerAnimated(true);
}

void QXChatsNotificationLinkActions::addContactDetailsViewControllerDidAddContact(QXAddContactDetailsViewController* controller)
{
    if (const auto notifications = serverNotifications())
        notifications->consumeNotificationWithId(lastSelectedNotificationId_);
    dismissModal(controller);
}

void QXChatsNotificationLinkActions::addContactDetailsViewControllerDidCancel(QXAddContactDetailsViewController* controller)
{
    // Cancelling marks the invitation hidden on the server. A form reached from an acceptance
    // alert has no invitation id, so only its notification is consumed.
    if (!invitationID_.isEmpty())
        invitationsAPI()->changeInviteStatusToWithAdditionalStatusSenderMe(invitationID_, QXInvitationsAPI::hiddenStatus(),
                                                                         QString(), false);
    if (const auto notifications = serverNotifications())
        notifications->consumeNotificationWithId(lastSelectedNotificationId_);
    dismissModal(controller);
}

void QXChatsNotificationLinkActions::contactCardViewControllerDidFinish(QXContactCardViewController* card)
{
    dismissModal(card);
}

void QXChatsNotificationLinkActions::contactCardViewControllerDidDeleteContact(QXContactCardViewController* card)
{
    dismissModal(card);
}

void QXChatsNotificationLinkActions::contactCardViewControllerDidDisapearWithGameContinueRequest(QXContactCardViewController* card)
{
    dismissModal(card);
}

// Index 1 is the button offered beside OK. The tag tells the profile alert from the one for adding
// a contact, and other alerts are ignored.
void QXChatsNotificationLinkActions::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    if (!alert || (alert->tag() != kProfileAlertTag && alert->tag() != kAddContactAlertTag))
        return;
    const auto notifications = serverNotifications();
    const auto found = notifications ? notifications->notificationForId(lastSelectedNotificationId_) : nullptr;
    if (!found)
        return;
    const QString sender = senderOf(*found);
    const auto context = context_.lock();
    const auto contactsManager = context ? context->contactsManager() : nullptr;
    const auto contacts = contactsManager ? contactsManager->contactWithUin(sender.toLongLong()) : QXContactsManager::Contacts();
    if (alert->tag() == kProfileAlertTag) {
        ui::ViewController* presenter = presenter_ ? presenter_() : nullptr;
        // A sender no longer on the list has no card to show.
        if (index == 1 && !contacts.empty() && presenter) {
            const auto card = QXContactCardViewController::initWithContextContact(context, contacts.front());
            card->setDelegate(weak_from_this());
            card->presentModallyOn(presenter);
        }
        // Runs for both buttons, and also when no card could be shown, so the profile alert
        // appears once per notification.
        notifications->consumeNotificationWithId(lastSelectedNotificationId_);
        return;
    }
    if (index != 1) {
        notifications->consumeNotificationWithId(lastSelectedNotificationId_);
        return;
    }
    // Consumption is left to the form's delegate methods, as when a contact invitation is accepted
    // from the sheet.
    if (contacts.empty())
        return askPublicDirectoryForSender(sender);
    // The sender may have been added since the notification arrived, so the user is told instead
    // of being given a form for a contact already on the list.
    auto* exists = new ui::AlertView(kContactExistsTitle, kContactExistsMessage.arg(contacts.front()->uinString()), {},
                                     QStringLiteral("OK"), {});
    exists->show();
    notifications->consumeNotificationWithId(lastSelectedNotificationId_);
}
