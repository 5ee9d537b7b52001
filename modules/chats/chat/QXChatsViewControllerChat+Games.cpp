// Games from the chat: proposing a game to the partner, withdrawing the own proposal,
// answering the partner's and opening the game screen.
#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/card/QXContactNeighbours.h"
#include "modules/games/QXGamesMainViewController.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "modules/invitations/QXInvitationsList.h"

#include "Framework/QXFramework/QXContentAlert/QXContentActionSheet.h"
#include "accounts/QXContextMutable.h"
#include "games/core/GameManager.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"

namespace {

// A null at any step of the chain comes out as null, so callers have one result to test.
std::shared_ptr<QXServerNotificationsController> chatServerNotifications(QXContextMutable* context)
{
    const auto messages = context ? context->messagesController() : nullptr;
    return messages ? messages->serverNotifications() : nullptr;
}

// The partner's received game invitation and its server notification (-1 when none).
struct ReceivedInvitation {
    // Empty when the partner has no game invitation in the list.
    QString id;
    qsizetype notificationIndex = -1;
};

// Finds the invitation under the entry's number first, then the notification that belongs to it.
// An id may come back with index -1, but an index is never looked up without an id. Callers ask
// afresh each time, since an index kept across a request could point at another notification by
// then.
ReceivedInvitation receivedGameInvitation(QXContextMutable* context, const QXContactDataModel& entry)
{
    ReceivedInvitation found;
    const auto list = context ? context->invitationsList() : nullptr;
    found.id = list ? list->invitationWithUserIdAndType(entry.uinString(), QXInvitationsList::kGameType).value_or(QString())
                    : QString();
    const auto notifications = chatServerNotifications(context);
    if (notifications && !found.id.isEmpty())
        found.notificationIndex = notifications->notificationIndexForInvitation(found.id);
    return found;
}

} // namespace

// ---- Proposing -------------------------------------------------------------------------------

void QXChatsViewControllerChat::startGame()
{
    // While the pages move the current chat may be changing, so the press is ignored.
    if (pagesAreMoving())
        return;
    endTextInput();
    const auto entry = partnerListEntry();
    if (!entry || !QXContactGames::isGameGraphicsLoaded())
        return;
    const auto list = context() ? context()->invitationsList() : nullptr;
    // The partner's invitation comes before a new proposal, but is looked for only while the
    // entry's gameId is 0.
    if (entry->gameId() == 0) {
        const ReceivedInvitation received = receivedGameInvitation(context().get(), *entry);
        if (!received.id.isEmpty()) {
            // The sheet is not shown here: it follows in
            // inviteButtonsReceivedSuccessfullyWithMessage, once the service has sent the possible
            // answers.
            invitationsAPI()->getAvaibleButtonsForInvitation(received.id);
            return;
        }
    }
    // Next comes the user's own open proposal. Its id is kept because
    // inviteStatusChangedSuccessfully needs it later to take the proposal out of the list; with
    // none it becomes empty.
    invitationToCancel_ = list ? list->invitationWithUserIdAndType(entry->uinString(), QXInvitationsList::kPreGameType)
                                     .value_or(QString())
                               : QString();
    if (!invitationToCancel_.isEmpty()) {
        // The list cannot be null here, as the id is non-empty only if it came from the list.
        const QString gameId = list->getDataForInvitation(invitationToCancel_)
                                   .value_or(QVariantMap())
                                   .value(QXInvitationsList::kObjectIdKey)
                                   .toString();
        showActionSheetCancelInvitationIdToGame(invitationToCancel_,
                                                fnd::localizedString(GameManager::getGamesList().value(gameId)));
        return;
    }
    showActionSheetWithGames();
}

void QXChatsViewControllerChat::showActionSheetWithGames()
{
    // Names and keys are two parallel lists: this one labels the buttons, and
    // gamesListActionSheetClickedButtonAtIndex uses a button's index in the other. Their order
    // must therefore agree. Names beyond the number of games are cut off, so five names and three
    // games give three buttons.
    const QStringList names = GameManager::getGamesListOrdered().value(menuText("Values")).toStringList();
    showSheetWithTag(GamesSheetTag, QString(), names.mid(0, GameManager::getGamesList().size()));
}

void QXChatsViewControllerChat::gamesListActionSheetClickedButtonAtIndex(ui::ActionSheet*, qsizetype index)
{
    const QStringList keys = GameManager::getGamesListOrdered().value(menuText("Keys")).toStringList();
    // The index must lie within both the games shown and the keys: with three games but two keys,
    // index 2 ends here instead of reading past the list.
    if (index < 0 || index >= GameManager::getGamesList().size() || index >= keys.size())
        return;
    const auto partner = currentPartner();
    if (!partner)
        return;
    // A listed partner is invited under the entry's number, anyone else under the chat's.
    const auto entry = partner->contact();
    const std::optional<qint64> number = entry ? entry->uin() : partner->uin();
    if (number)
        invitationsAPI()->inviteToGameRequestWithUserAndGame(*number, keys[index]);
}

void QXChatsViewControllerChat::inviteToGameFinishedSuccessfully()
{
    showMenuAlert(QXInvitationsAPI::inviteToGameFinishedSuccessfullyMessage());
}

void QXChatsViewControllerChat::inviteToGameAlreadySend()
{
    showMenuAlert(QXInvitationsAPI::inviteToGameAlreadySendMessage());
}

void QXChatsViewControllerChat::inviteToGameFinishedWithError(const QString&)
{
    // The error text passed in is not shown; the user gets a fixed message.
    showMenuAlert(menuText("Wystąpił błąd pod czas wysyłania zaproszenia."));
}

// ---- Withdrawing -----------------------------------------------------------------------------

void QXChatsViewControllerChat::showActionSheetCancelInvitationIdToGame(const QString& invitationId, const QString& gameName)
{
    const auto self = sharedSelf();
    auto* sheet = new QXContentActionSheet(gameName, std::weak_ptr<ui::ActionSheetDelegate>(self), menuText("Anuluj"),
                                           menuText("Wycofaj zaproszenie"), {});
    // The id travels with the sheet, so the click handler withdraws the very invitation the sheet
    // was opened for.
    sheet->setContent(invitationId);
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
    sheet->setTag(CancelGameInvitationSheetTag);
    sheet->showInView(view());
}

void QXChatsViewControllerChat::cancelGameInvitationActionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    const auto* content = dynamic_cast<QXContentActionSheet*>(sheet);
    // The pointer form of any_cast gives null instead of throwing when the content is no QString.
    // That case, a sheet of another class and each index but 0 leave the proposal alone.
    const QString* invitationId = content ? std::any_cast<QString>(&content->content()) : nullptr;
    if (index != 0 || !invitationId)
        return;
    // The final true says that the user sent this invitation; answering the partner's invitation
    // passes false.
    invitationsAPI()->changeInviteStatusToWithAdditionalStatusSenderMe(*invitationId, QXInvitationsAPI::cancelStatus(),
                                                                       std::nullopt, true);
}

void QXChatsViewControllerChat::inviteStatusChangedSuccessfully()
{
    // With no own proposal noted there is nothing to take out of the list.
    if (invitationToCancel_.isEmpty())
        return;
    // Removed only once the service has confirmed, so a failed withdrawal leaves the proposal in
    // the list.
    if (const auto list = context() ? context()->invitationsList() : nullptr)
        list->removeInvitation(invitationToCancel_);
    invitationToCancel_.clear();
}

// Both codes must match to count as success. After another error the proposal and
// invitationToCancel_ stay, and startGame will offer the withdrawal again.
void QXChatsViewControllerChat::inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(const QString&, const QVariant& code,
                                                                                       int responseCode)
{
    // 409 with code 9: the invitation is gone from the service already.
    if (code.toInt() == 9 && responseCode == 409)
        inviteStatusChangedSuccessfully();
}

// ---- Answering -------------------------------------------------------------------------------

void QXChatsViewControllerChat::inviteButtonsReceivedSuccessfullyWithMessage(const std::optional<QStringList>& buttons,
                                                                             const std::optional<QString>& message)
{
    endTextInput();
    const auto entry = partnerListEntry();
    if (!entry)
        return;
    // Looked up again instead of being carried over from startGame, as the invitation may have
    // vanished while the request was under way.
    const ReceivedInvitation received = receivedGameInvitation(context().get(), *entry);
    if ((buttons || message) && received.notificationIndex >= 0) {
        buttons_ = buttons.value_or(QStringList());
        QStringList labels;
        // The flat list comes in threes: label, status, additional status. Only labels go on the
        // sheet, and an incomplete trio at the end is left out: seven strings give the labels at 0
        // and 3.
        for (qsizetype i = 0; i + 2 < buttons_.size(); i += 3)
            labels << buttons_[i];
        // Without a complete trio there is nothing to choose, so no sheet opens even if a message
        // came.
        if (labels.isEmpty())
            return;
        showSheetWithTag(InvitationAnswersSheetTag, message.value_or(QString()), labels);
        return;
    }
    // Reached when the service sent neither buttons nor a message, or when no notification
    // matches. What remains of the invitation is then cleared from both the notifications and the
    // list.
    showMenuAlert(menuText("Zaproszenie już nie istnieje."));
    if (const auto notifications = chatServerNotifications(context().get()); notifications && received.notificationIndex >= 0)
        notifications->consumeNotification(received.notificationIndex);
    if (const auto list = context() ? context()->invitationsList() : nullptr)
        list->removeInvitation(received.id);
}

void QXChatsViewControllerChat::invitationActionSheetClickedButtonAtIndex(ui::ActionSheet*, qsizetype index)
{
    const auto entry = partnerListEntry();
    // The division rounds down and so matches the number of labels shown: seven strings allow the
    // indexes 0 and 1.
    if (!entry || index < 0 || index >= buttons_.size() / 3 || !QXContactGames::isGameGraphicsLoaded())
        return;
    const ReceivedInvitation received = receivedGameInvitation(context().get(), *entry);
    const auto notifications = chatServerNotifications(context().get());
    const auto notification = notifications ? notifications->notification(received.notificationIndex) : nullptr;
    // Copied before the notification is consumed, because the sender and the game id are still
    // read from it further down.
    const QVariantMap kept = notification ? notification->data() : QVariantMap();
    if (notification)
        notifications->consumeNotification(received.notificationIndex);
    // Index 1 reads the strings at 4 and 5. An empty additional status is sent as no value at all.
    const QString status = buttons_[index * 3 + 1];
    const QString additional = buttons_[index * 3 + 2];
    const auto client = invitationsAPI();
    client->changeInviteStatusToWithAdditionalStatusSenderMe(
        received.id, status, additional.isEmpty() ? std::nullopt : std::optional<QString>(additional), false);
    // Only an accepted invitation that is not a contact invitation goes on to open the sender's
    // chat.
    if (client->isInvitationToContact(received.id) || status != QXInvitationsAPI::acceptStatus())
        return;
    const QVariant sender = QXInvitationsAPI::senderIDForNotification(kept);
    // Needs a sender in the copied data; a missing game id is passed as an empty string. The
    // invitation leaves the list whether or not the chat could be opened.
    if (const auto caller = QXChatsCaller::caller(); caller && sender.isValid())
        caller->activeChatWithInterlocutorAndGameId(sender.toLongLong(),
                                                    QXInvitationsAPI::gameIDForNotification(kept).value_or(QString()));
    if (const auto list = context() ? context()->invitationsList() : nullptr)
        list->removeInvitation(received.id);
}

// ---- Playing ---------------------------------------------------------------------------------

void QXChatsViewControllerChat::continueGame()
{
    if (pagesAreMoving())
        return;
    endTextInput();
    if (ui::ImageView* animation = animationGameImageView())
        animation->stopAnimating();
    if (const auto entry = partnerListEntry(); entry && QXContactGames::isGameGraphicsLoaded())
        showGameViewWithContact(entry);
    // The selection is cancelled even if no game was opened.
    continueGameSelectionCancel();
}

void QXChatsViewControllerChat::showGameViewWithContact(const std::shared_ptr<QXContactDataModel>& contact)
{
    // Tested here too, since eventsViewDidAppear can pass a null contact and does not check the
    // graphics itself.
    if (!contact || !QXContactGames::isGameGraphicsLoaded())
        return;
    // Comes after the checks, so a refused call leaves the chat still following the keyboard.
    unregisterKeyboardNotifications();
    const auto game = QXGamesMainViewController::initWithContextAndOpponent(context(), contact);
    game->setModalTransitionStyle(ui::ModalTransitionStyle::FlipHorizontal);
    // Weak, so the game screen does not keep the chat screen alive.
    game->setDelegate(std::weak_ptr<QXGamesMainViewControllerDelegate>(sharedSelf()));
    presentModalViewControllerAnimated(game, true);
}

void QXChatsViewControllerChat::gamesMainViewControllerDidFinishShowGamesList(QXGamesMainViewController* game,
                                                                             bool showGamesList)
{
    // The game goes first, so that the list of games opens over the chat and not over a screen
    // that is closing.
    dismissPresentedOverChat(game);
    if (showGamesList)
        showActionSheetWithGames();
}
