/*
 * Turns taps, swipes and close-button presses on the list into actions; section 0 holds
 * notifications, section 1 conversations. A conversation tap either opens the chat, reports why it
 * can't, or has an ended conference created again. Deletion is a chain: closeButtonPressedOnCell
 * stores the chat in chatBeingDeleted_ and asks, alertViewClickedButtonAtIndex takes the answer,
 * deleteChatAtIndexPathWithAOL sends the requests, and finishDeletion clears the local data
 * whether the service agreed or not. The answers carry no chat, so chatBeingDeleted_ must stay set
 * from the question until one of these steps resets it.
 */
#include "modules/recent/QXRecentViewControllerIndex.h"

#include "modules/recent/QXChatsListTableViewCell.h"
#include "modules/recent/QXConversationsAPI.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/archive/QXArchiveChatsChat.h"
#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/contacts/QXContactsManager.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/StringTable.h"
#include "platform/store/Context.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "protocol/QXClient.h"

namespace {

// Field of a latestSource_ entry that removeChatFromLatestSource compares with the result of
// serviceIdOf.
const QString kServiceIdKey = QStringLiteral("interlocutorID");

// The key both services name a conversation by: a conference's id in hexadecimal, a person's
// number in decimal.
QString serviceIdOf(const QXArchiveChatReading& chat)
{
    // The base matters for matching: a conference whose numeric id is 255 becomes "ff", while a
    // person with number 255 becomes "255".
    if (!chat.conferenceId().isEmpty())
        return QString::number(QXMessagesController::conferenceIdForStr(chat.conferenceId()), 16);
    // A chat without any number yields "0" rather than an empty string.
    return QString::number(chat.anyQXNumber().value_or(0));
}

} // namespace

void QXRecentViewControllerIndex::showAlert(const QString& title, const QString& message)
{
    // The third argument, the delegate, is left empty, so closing this box calls nothing back
    // here.
    auto* alert = new ui::AlertView(title, message, {}, fnd::localizedString(QStringLiteral("OK")), {});
    alert->show();
}

// ---- Taps ----

std::optional<ui::IndexPath> QXRecentViewControllerIndex::tableViewWillSelectRowAtIndexPath(ui::TableView*,
                                                                                             const ui::IndexPath& indexPath)
{
    // Notification rows pass without touching the flag. The first conversation tap sets it, and
    // later ones are refused with nullopt so that a quick second tap can't open another chat.
    // viewDidAppear clears it on return, and the branches that end in an alert clear it themselves
    // because the list never left the screen.
    if (indexPath.section() == 0)
        return indexPath;
    if (ignoreDidSelectRow_)
        return std::nullopt;
    ignoreDidSelectRow_ = true;
    return indexPath;
}

// Closes any open red button before acting, so that none is still open when the user returns to
// the list. Sections other than 0 and 1 do nothing.
void QXRecentViewControllerIndex::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath)
{
    hideRedCloseButtonsExcept(nullptr);
    setCurrentlyEditedCell(nullptr);
    if (indexPath.section() == 0)
        tableViewDidSelectNotificationRowAtIndexPath(table, indexPath);
    else if (indexPath.section() == 1)
        tableViewDidSelectConversationRowAtIndexPath(table, indexPath);
}

// The checks run from the simplest case to the hardest: the user's own number, a chat still
// active, a single person, and last an ended conference. Each case that applies returns, so the
// code after the single-person check can rely on having an inactive conference.
void QXRecentViewControllerIndex::tableViewDidSelectConversationRowAtIndexPath(ui::TableView* table,
                                                                              const ui::IndexPath& indexPath)
{
    const Chat chat = chatAtIndexPath(indexPath);
    const auto& profileContext = context();
    if (!chat || !profileContext)
        return;
    // Kept as a key and not as a row number, because the row may have moved by the time
    // showOpenedConversation looks for it on return.
    openedConversation_ = chat->conversationKey();
    const qint64 own = ownNumber();
    const QString conferenceId = chat->conferenceId();
    // Null when the row is not a stored chat, for instance a QXArchiveChatsChat placeholder; the
    // later branches use this to tell the two kinds apart.
    const auto stored = std::dynamic_pointer_cast<QXChatsChat>(chat);
    // The conference test comes first because a conference may list the user's own number among
    // its members.
    if (conferenceId.isEmpty() && chat->anyQXNumber() == own) {
        showAlert(QString(), fnd::localizedString(kOwnNumberText));
        ignoreDidSelectRow_ = false;
        if (table)
            table->deselectRowAtIndexPathAnimated(indexPath, true);
        return;
    }
    // A placeholder has no stored activity to ask about, so for it only the active flag of a
    // conference counts.
    if ((stored && stored->isActive()) || (!conferenceId.isEmpty() && chat->conferenceActive())) {
        pushChatViewControllerWithCurrentChatLoadLatest(chat, true);
        return;
    }
    // One person needs no re-creation: the number alone is enough to open the chat, and without a
    // number the tap ends here.
    if (conferenceId.isEmpty()) {
        if (const auto number = chat->anyQXNumber())
            pushChatViewControllerWithCurrentInterlocutors(*number);
        return;
    }
    // An ended conference is made again with the same people, when every one of them is a
    // contact who has the user too.
    QStringList strangers;
    // People who are in the contacts but are not known to have the user in theirs.
    QStringList oneSided;
    const auto contacts = profileContext->contactsManager();
    const auto interlocutors = profileContext->interlocutorsManager();
    // Sorts the other members into the two lists. With own number 100 and members 100, 200 and
    // 300, where 200 is no contact and 300 is a contact without mutual acquaintance, 100 is
    // skipped, 200 goes to strangers and 300 to oneSided.
    for (const qint64 number : chat->qxNumbers()) {
        if (number == own)
            continue;
        // Gives the name and the mutual flag, while contactsManager decides whether the number is
        // a contact at all. Without an entry here the bare number is shown as the name.
        const auto contact = interlocutors ? interlocutors->contactWithUin(number) : nullptr;
        const QString name = contact ? contact->showName() : QString::number(number);
        // Without a contacts manager each other member counts as a stranger, so the conference is
        // refused instead of being created unchecked.
        if (!contacts || contacts->contactWithUin(number).empty())
            strangers << name;
        else if (!contact || !contact->bilateralAcquaintance())
            oneSided << name;
    }
    // One reason is given at a time, and missing contacts come first: in the example above the
    // alert names 200 and leaves 300 for a later try.
    QString reason;
    if (!strangers.isEmpty())
        reason = fnd::localizedString(QStringLiteral("Nie masz w kontaktach %@.")).replace(QStringLiteral("%@"), strangers.join(QStringLiteral(",")));
    else if (!oneSided.isEmpty())
        reason = fnd::localizedString(QStringLiteral("Nie mają Cię w kontaktach: %@")).replace(QStringLiteral("%@"), oneSided.join(QStringLiteral(",")));
    // Any reason stops the creation. The tap lock is released here because no other screen opens
    // and viewDidAppear won't run to do it.
    if (!reason.isEmpty()) {
        showAlert(fnd::localizedString(QStringLiteral("Błąd")),
                  fnd::localizedString(QStringLiteral("Nie można utworzyć konferencji. %@")).replace(QStringLiteral("%@"), reason));
        ignoreDidSelectRow_ = false;
        return;
    }
    // If a chat with exactly these people already exists it is opened, so that repeated taps on an
    // old conference don't create duplicates.
    if (stored) {
        if (const auto same = QXChatsChat::chatWithExactInterlocutorsActiveOrLatestInContext(stored->interlocutors(), true,
                                                                                             *profileContext)) {
            pushChatViewControllerWithCurrentChatLoadLatest(same, true);
            return;
        }
    }
    // Both kinds of row can serve as the model, through separate overloads. Nothing is opened
    // here; the method ends with the request.
    if (const auto messages = profileContext->messagesController()) {
        if (stored)
            messages->createConferenceBasedOnConference(stored);
        else if (const auto placeholder = std::dynamic_pointer_cast<QXArchiveChatsChat>(chat))
            messages->createConferenceBasedOnConference(*placeholder);
    }
}

// The chat object is not handed on: the caller gets the conference id or the number and finds the
// chat by that. The bool is ignored, and a chat with neither id nor number opens nothing.
void QXRecentViewControllerIndex::pushChatViewControllerWithCurrentChatLoadLatest(const Chat& chat, bool)
{
    const auto caller = QXChatsCaller::caller();
    if (!chat || !caller)
        return;
    if (!chat->conferenceId().isEmpty())
        caller->activeChatWithConferenceId(chat->conferenceId());
    else if (const auto number = chat->anyQXNumber())
        caller->activeChatWithInterlocutor(*number);
}

void QXRecentViewControllerIndex::pushChatViewControllerWithCurrentInterlocutors(qint64 number)
{
    if (const auto caller = QXChatsCaller::caller())
        caller->activeChatWithInterlocutor(number);
}

// ---- Swipes and close buttons ----

void QXRecentViewControllerIndex::setCurrentlyEditedCell(QXChatsListTableViewCell* cell)
{
    // The row key is stored beside the pointer because a cell can be given to another row. A null
    // cell, or one that is in no row now, leaves the key empty.
    currentlyEditedCell_ = cell;
    const ui::IndexPath path = cell && tableView() ? tableView()->indexPathForCell(cell) : ui::IndexPath();
    currentlyEditedRow_ = path.isValid() ? rowKeyAtIndexPath(path) : QString();
}

// Closes the red button on visible rows apart from the given one; nullptr closes them all. It
// leaves currentlyEditedCell_ alone, so callers set that themselves.
void QXRecentViewControllerIndex::hideRedCloseButtonsExcept(QXChatsListTableViewCell* keep)
{
    if (!isViewLoaded() || !tableView())
        return;
    for (ui::TableViewCell* visible : tableView()->visibleCells())
        if (auto* row = dynamic_cast<QXChatsListTableViewCell*>(visible); row && row != keep && row->isCellEditing())
            row->hideRedCloseButtonAnimated(true);
}

// Notification rows can always be edited. A conversation row can't while a deletion is running or
// its cell is already editing.
bool QXRecentViewControllerIndex::tableViewCanEditRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath)
{
    if (indexPath.section() == 0)
        return true;
    // One deletion at a time: the question and the answers name one chat.
    if (indexPath.section() != 1 || isDeletionRunning())
        return false;
    // A row scrolled off the screen has no cell, and that counts as not editing.
    ui::TableViewCell* cell = table ? table->cellForRowAtIndexPath(indexPath) : nullptr;
    return !(cell && cell->isEditing());
}

// Works as a toggle: a swipe on an open row closes it, and a swipe on a closed one opens it and
// closes the others, so one red button is open at a time.
void QXRecentViewControllerIndex::swipedOnCell(QXChatsListTableViewCell* cell)
{
    if (!cell || !tableView())
        return;
    if (cell->isCellEditing()) {
        cell->hideRedCloseButtonAnimated(true);
        setCurrentlyEditedCell(nullptr);
        return;
    }
    const ui::IndexPath path = tableView()->indexPathForCell(cell);
    // The table asks the same question for its own editing, so a swipe can't open a row the table
    // would refuse.
    if (!path.isValid() || !tableViewCanEditRowAtIndexPath(tableView(), path))
        return;
    showRedCloseButtonOnCellInSection(cell, path.section(), true);
    setCurrentlyEditedCell(cell);
    hideRedCloseButtonsExcept(cell);
}

// The label follows what the press will do in closeButtonPressedOnCell: "Usuń" (delete) for a
// conversation in section 1, "Zamknij" (close) for a notification.
void QXRecentViewControllerIndex::showRedCloseButtonOnCellInSection(QXChatsListTableViewCell* cell, qsizetype section,
                                                                    bool animated)
{
    // A cell is handed from row to row, so the button is dressed for the row each time it opens.
    cell->setRedCloseButtonTitleForState(fnd::localizedString(section == 1 ? QStringLiteral("Usuń") : QStringLiteral("Zamknij")),
                                         ui::ControlStateFlag::Normal);
    cell->setRedCloseButtonImageForState(ui::Image::imageNamed(QStringLiteral("remove_button_unselected")),
                                         ui::ControlStateFlag::Normal);
    cell->setRedCloseButtonImageForState(ui::Image::imageNamed(QStringLiteral("remove_button_selected")),
                                         ui::ControlStateFlag::Highlighted);
    cell->showRedCloseButtonAnimated(animated);
}

// Scrolling closes the open button and forgets its row, since the cell may soon be reused for
// another one.
void QXRecentViewControllerIndex::scrollViewWillBeginDragging(ui::ScrollView*)
{
    hideRedCloseButtonsExcept(nullptr);
    setCurrentlyEditedCell(nullptr);
}

// Handles both buttons. The small one merely opens the red one; any other kind is taken as the red
// one and acts on the row, dismissing a notification or asking about a conversation.
void QXRecentViewControllerIndex::closeButtonPressedOnCell(int kind, QXChatsListTableViewCell* cell)
{
    if (!cell || !tableView())
        return;
    if (kind == kSmallCloseButton) {
        // Only notification rows show the small button.
        showRedCloseButtonOnCellInSection(cell, 0, true);
        setCurrentlyEditedCell(cell);
        hideRedCloseButtonsExcept(cell);
        return;
    }
    const ui::IndexPath path = tableView()->indexPathForCell(cell);
    if (!path.isValid())
        return;
    // The notification is named by its row number alone, so section 0 must show notifications in
    // the controller's own order.
    if (path.section() == 0) {
        const auto& profileContext = context();
        if (const auto messages = profileContext ? profileContext->messagesController() : nullptr)
            if (const auto& notifications = messages->serverNotifications())
                notifications->dismissNotification(path.row());
        setCurrentlyEditedCell(nullptr);
        return;
    }
    // The delete question, refused while another deletion is asked or runs: its answers
    // name no chat and must find the one they were sent for.
    setCurrentlyEditedCell(nullptr);
    // Done before the check for a running deletion, so the button closes even when the press is
    // refused.
    cell->hideRedCloseButtonAnimated(true);
    if (isDeletionRunning())
        return;
    // Must be set before the alert is shown, because the answer handler reads the chat from here.
    chatBeingDeleted_ = chatAtIndexPath(path);
    if (!chatBeingDeleted_)
        return;
    // The wording follows the count of numbers. For a single number 12345 without a known name the
    // title is "12345"; otherwise it lists the names of the others.
    const QList<qint64> numbers = chatBeingDeleted_->qxNumbers();
    const bool one = numbers.size() == 1;
    const QString title = one ? (showNameForNumber(numbers.first()).isEmpty() ? QString::number(numbers.first())
                                                                               : showNameForNumber(numbers.first()))
                              : namesOfOthers(*chatBeingDeleted_, false);
    const QString message = fnd::localizedString(one ? QStringLiteral("Czy chcesz usunąć rozmowę z tą osobą?")
                                                     : QStringLiteral("Czy chcesz usunąć rozmowę z tej konferencji?"));
    // The answer handler reads index 2 as "also from the archive", so that label has to stay the
    // second one after the cancel button. With archiving off there is a single delete button and
    // no such choice; missing preferences count as archiving on.
    const auto preferences = QXPreferences::sharedPreferences();
    QStringList buttons;
    if (!preferences || preferences->archiveMessages())
        buttons << fnd::localizedString(QStringLiteral("Usuń tylko z ostatnich"))
                << fnd::localizedString(QStringLiteral("Usuń również z Archiwum"));
    else
        buttons << fnd::localizedString(QStringLiteral("Usuń"));
    // This pointer shares the count of anchor_ but points at the controller: it never deletes the
    // controller, and weak copies of it expire once anchor_ is gone.
    const std::shared_ptr<ui::AlertViewDelegate> delegate(anchor_, static_cast<ui::AlertViewDelegate*>(this));
    auto* alert = new ui::AlertView(title, message, delegate, fnd::localizedString(QStringLiteral("Anuluj")), buttons);
    alert->setTag(kDeleteQuestionTag);
    alert->show();
}

// ---- Deletion ----

void QXRecentViewControllerIndex::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    // The tag tells this question from other alerts that might report to the same delegate.
    if (!alert || alert->tag() != kDeleteQuestionTag)
        return;
    // The position is looked up again, because the list may have been sorted or rebuilt while the
    // question was open.
    const auto path = findChat(chatBeingDeleted_);
    if (!path) {
        chatBeingDeleted_.reset(); // the chat left the list meanwhile: nothing to delete
        return;
    }
    // Null when the row is off the screen; the deletion goes on without the visual changes.
    auto* cell = isViewLoaded() && tableView() ? dynamic_cast<QXChatsListTableViewCell*>(tableView()->cellForRowAtIndexPath(*path))
                                               : nullptr;
    if (cell)
        cell->hideRedCloseButtonAnimated(true);
    if (index == alert->cancelButtonIndex()) {
        chatBeingDeleted_.reset();
        return;
    }
    // The indicator runs until finishDeletion switches it off.
    if (cell)
        cell->setDisplayActivityIndicator(true);
    deleteChatAtIndexPathWithAOL(*path, index == 2);
}

// Sends the removal to the conversations service and, when aol is set, also to the archive. The
// two requests are independent: the row goes on the answer to the first.
void QXRecentViewControllerIndex::deleteChatAtIndexPathWithAOL(const ui::IndexPath& indexPath, bool aol)
{
    const Chat chat = chatAtIndexPath(indexPath);
    if (!chat)
        return;
    // Id and type are worked out first, because finishDeletion may run a few lines below and
    // delete the stored chat before the archive request is made.
    const QString id = serviceIdOf(*chat);
    // The service takes 1 for a person and 2 for a conference.
    const int type = chat->conferenceId().isEmpty() ? 1 : 2;
    if (conversationsAPI_)
        conversationsAPI_->deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(id, type);
    else
        finishDeletion(); // no client without a view: removed locally all the same
    if (aol && archiveAPI_) {
        // Followed until it ends, so that the next deletion's request cannot cancel it.
        archiveRemovalRunning_ = true;
        // Sent after the flag is set, so an answer that came back at once would still leave the
        // flag cleared.
        archiveAPI_->deleteRequestWithInterlocutorIDAndInterlocutorType(id, type);
    }
}

// The row does not depend on this answer, so just the flag is cleared.
void QXRecentViewControllerIndex::AOLDataDeleted()
{
    archiveRemovalRunning_ = false;
}

// A refusal ends the wait in the same way, otherwise the flag would stay set after the request is
// over.
void QXRecentViewControllerIndex::AOLDataNotDeleted()
{
    archiveRemovalRunning_ = false;
}

void QXRecentViewControllerIndex::conversationsDataDeleted()
{
    finishDeletion();
}

void QXRecentViewControllerIndex::conversationsDataNotDeleted()
{
    // Removed locally all the same: the user asked for it to go.
    finishDeletion();
}

// Drops the chat from the fetched data and its time tables, so that the next rebuild from
// latestSource_ does not bring the deleted row back.
void QXRecentViewControllerIndex::removeChatFromLatestSource(const QXArchiveChatReading& chat)
{
    const QString key = serviceIdOf(chat);
    if (!chat.conferenceId().isEmpty())
        sourceConferenceTimes_.remove(chat.conferenceId());
    else if (const auto partner = chat.anyQXNumber())
        sourcePartnerTimes_.remove(*partner);
    // Removing an entry shifts those after it, so the loop stops right after the first match.
    for (qsizetype i = 0; i < latestSource_.size(); ++i) {
        if (latestSource_.at(i).toMap().value(kServiceIdKey).toString() == key) {
            latestSource_.removeAt(i);
            return;
        }
    }
}

// Ends a deletion locally: leaves an active conference, clears the fetched data, deletes the
// stored chat, saves, and takes the row out.
void QXRecentViewControllerIndex::finishDeletion()
{
    // This copy keeps the chat alive after the list and chatBeingDeleted_ have let go of it.
    const Chat chat = chatBeingDeleted_;
    const auto path = findChat(chat);
    if (path && isViewLoaded() && tableView())
        if (auto* cell = dynamic_cast<QXChatsListTableViewCell*>(tableView()->cellForRowAtIndexPath(*path)))
            cell->setDisplayActivityIndicator(false);
    const auto& profileContext = context();
    // If the chat has already left the list, or the profile is gone, only the pending state is
    // cleared.
    if (!path || !profileContext) {
        chatBeingDeleted_.reset();
        return;
    }
    const auto stored = std::dynamic_pointer_cast<QXChatsChat>(chat);
    // An active conference is left on the server as well, and then marked inactive on whichever
    // kind of object stands for it.
    if (!chat->conferenceId().isEmpty() && chat->conferenceActive()) {
        if (const auto client = profileContext->client())
            client->sendConferenceLeave(QXMessagesController::conferenceIdForStr(chat->conferenceId()));
        if (stored)
            stored->setConferenceActive(false);
        else if (const auto placeholder = std::dynamic_pointer_cast<QXArchiveChatsChat>(chat))
            placeholder->setConferenceActive(false);
    }
    removeChatFromLatestSource(*chat);
    // Remembered because a dropped time has to be saved even when there is no stored chat.
    const bool forgetsKeptTime = forgetKeptTimeOf(*chat);
    // The notification URL is built from the chat, so it is needed before the stored object is
    // deleted at the end of this block.
    if (stored) {
        if (const auto center = profileContext->notificationCenter())
            center->removeNotificationWithURL(QXMessagesController::notificationURLForChat(*stored));
        if (!stored->isConference())
            QXChatsChat::deleteInactiveChatsLikeInContext(stored, *profileContext);
        stored->deleteProfileManagedObject();
    }
    // One save covers both the deleted object and the dropped time, and is skipped when neither
    // changed.
    if (stored || forgetsKeptTime)
        if (const auto& profile = profileContext->profile())
            if (const auto store = profile->managedObjectContext())
                store->save();
    std::erase_if(latestChats_, [&](const Chat& listed) { return listed == chat; });
    reloadTable();
    if (isViewLoaded())
        showOrHideNoChatsView();
    // Cleared last, since viewDidUnload takes a set value to mean that a removal is still under
    // way.
    chatBeingDeleted_.reset();
}
