/*
 * Turns row taps, swipe-menu buttons, star touches and the add button of the contact list into
 * chats, modal screens, action sheets and stored changes. Handlers reach the list through a weak
 * pointer and look up the contact by row when the touch arrives, in the search results or the full
 * list. Little is kept between calls: the contact last acted on, the invitation that may be
 * withdrawn and the row whose star is flipped. A game proposal spans several calls: gameAction()
 * stores the contact and shows a sheet, the sheet's callback asks the invitations client, and the
 * client's answer ends in an alert or a removed invitation.
 */
#include "modules/contacts/actions/QXContactListActions.h"

#include "modules/contacts/add/QXAddContactViewController.h"
#include "modules/contacts/card/QXContactCardViewController.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"
#include "modules/contacts/list/QXContactsViewControllerIndex.h"
#include "modules/contacts/search/QXPublicSearchViewController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/QXContactUpdateOperation.h"

#include "shell/QXModuleController.h"
#include "shell/QXRootViewController.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "Framework/QXFramework/QXLicences/UIViewController+QXHierarchy.h"
#include "Framework/QXFramework/QXPhoneUtils/QXPhoneUtils.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuCell.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuView.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"

#include <QLocale>

namespace {

// The largest number the add-contact screen takes from the search text.
constexpr qint64 kLargestNumber = 2147483647;

} // namespace

std::shared_ptr<QXContactListActions> QXContactListActions::initWithList(
    const std::shared_ptr<QXContactsViewControllerIndex>& list)
{
    // The constructor is private, so std::make_shared can't reach it. Ownership by a shared_ptr is
    // required: the methods that hand this object out as a delegate call shared_from_this().
    return list ? std::shared_ptr<QXContactListActions>(new QXContactListActions(list)) : nullptr;
}

// The list is held weakly, so this object doesn't prolong its life. Methods that need the list
// lock it first and do nothing once it is gone.
QXContactListActions::QXContactListActions(const std::shared_ptr<QXContactsViewControllerIndex>& list) : list_(list) {}

std::shared_ptr<QXContextMutable> QXContactListActions::context() const
{
    const auto list = list_.lock();
    return list ? list->context() : nullptr;
}

// Falls back to the list when there is no module or its root is not a view controller, and gives
// null once the list is gone. The pointer is borrowed: use it at once and don't store it.
ui::ViewController* QXContactListActions::presenter() const
{
    const auto list = list_.lock();
    if (!list)
        return nullptr;
    if (QXModuleController* module = list->moduleController())
        if (const auto root = std::dynamic_pointer_cast<ui::ViewController>(module->rootViewController()))
            return root.get();
    return list.get();
}

// Has an effect only when presenter() is a QXRootViewController. With the list itself as presenter
// the call is silently skipped.
void QXContactListActions::setIgnoreShowBars(bool ignore)
{
    if (auto* root = dynamic_cast<QXRootViewController*>(presenter()))
        root->setShouldIgnoreShowMenuAndStatusBarCall(ignore);
}

// The profile keeps its number as text, so it is parsed before the comparison. Without a profile,
// or for a contact without a number, the answer is false.
bool QXContactListActions::isOwn(const QXContactDataModel& contact) const
{
    const auto context = this->context();
    const auto profile = context ? context->profile() : nullptr;
    return profile && contact.uin() && quint64(*contact.uin()) == profile->qxId().toULongLong();
}

// Any table other than the results table is read as the full list, section 0. Rows past the end
// give null, which also covers the extra row below the results: with 3 matches, rows 0 to 2 are
// contacts and row 3 gives null.
std::shared_ptr<QXContactDataModel> QXContactListActions::contactAtRow(ui::TableView* tableView, qsizetype row) const
{
    const auto list = list_.lock();
    if (!list || row < 0)
        return nullptr;
    if (tableView == list->searchResultsTableView()) {
        const auto& results = list->filteredContacts();
        return std::size_t(row) < results.size() ? results[std::size_t(row)] : nullptr;
    }
    return std::size_t(row) < list->contacts().size() ? list->contactForIndexPath(ui::IndexPath::indexPathForRowInSection(row, 0))
                                                       : nullptr;
}

// ---- Row taps ----------------------------------------------------------------------------------

std::optional<ui::IndexPath> QXContactListActions::tableViewWillSelectRowAtIndexPath(ui::TableView* tableView,
                                                                                      const ui::IndexPath& indexPath)
{
    const auto list = list_.lock();
    // The row just after the last match is the one that opens the public search. The flag is
    // raised here, before the selection is handled, and lowered again in
    // tableViewDidSelectRowAtIndexPath().
    if (list && tableView == list->searchResultsTableView() && list->showsSearchResults()
        && std::size_t(indexPath.row()) == list->filteredContacts().size())
        setIgnoreShowBars(true);
    return indexPath;
}

void QXContactListActions::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    const auto list = list_.lock();
    if (!list)
        return;
    const bool results = tableView == list->searchResultsTableView();
    // A tap counts only if it comes from the table now in use, so a late tap on the other table
    // can't open the wrong contact.
    if (results != list->showsSearchResults())
        return;
    // Closes the search through its display controller if there is one, otherwise through the
    // list's own flag, and then lets the root screen answer the bar calls again.
    const auto endSearch = [&] {
        if (ui::SearchDisplayController* search = list->mySearchDisplayController())
            search->setActiveAnimated(false, true);
        else
            list->setSearchActive(false);
        setIgnoreShowBars(false);
    };
    if (results && std::size_t(indexPath.row()) == list->filteredContacts().size()) {
        tableView->deselectRowAtIndexPathAnimated(indexPath, true);
        auto search = QXPublicSearchViewController::initWithContext(context());
        // The query is read before endSearch() runs, so the new screen gets the text as it was
        // typed.
        search->prepopulateSearchQueryWithString(list->searchBar() ? list->searchBar()->text() : QString());
        endSearch();
        // The search draws its own bar: a navigation controller around it would add an empty one.
        if (ui::ViewController* root = presenter(); root && search)
            root->presentModalViewControllerAnimated(search, true);
        setIgnoreShowBars(false);
        return;
    }
    // Held by a shared_ptr from here on, so the contact outlives any change to the results that
    // ending the search brings.
    const auto contact = contactAtRow(tableView, indexPath.row());
    if (!contact)
        return;
    // Checked before the search is ended: after this alert the user is still in the same search.
    if (isOwn(*contact)) {
        (new ui::AlertView(QString(), fnd::localizedString(QStringLiteral("Nie możesz rozmawiać ze sobą ;-)")), {},
                           fnd::localizedString(QStringLiteral("OK")), {}))
            ->show();
        tableView->deselectRowAtIndexPathAnimated(indexPath, true);
        return;
    }
    // A row of the list itself may be tapped while a search with nothing typed yet is open.
    if (results || list->isSearchActive())
        endSearch();
    // A contact without a number opens no chat, though the search has already been closed by then.
    if (const auto number = contact->uin())
        QXContactNeighbours::openChat(*number);
    if (!results)
        tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}

// ---- Swipe menu --------------------------------------------------------------------------------

void QXContactListActions::tableViewDidTapButtonAtIndexForCell(ui::TableView* tableView, int index,
                                                               QXTableViewSwipeMenuCell* cell)
{
    const auto list = list_.lock();
    if (!list || !cell)
        return;
    const ui::IndexPath path = tableView->indexPathForCell(cell);
    // Text in the search bar decides where the row is looked up: some text means the results, an
    // empty bar means the full list.
    const bool searching = list->searchBar() && !list->searchBar()->text().isEmpty();
    const auto contact = path.isValid()
        ? (searching ? contactAtRow(list->searchResultsTableView(), path.row()) : contactAtRow(list->tableView(), path.row()))
        : nullptr;
    // The actions below may lead to the cell being destroyed. The QPointer then turns null and
    // close() skips it instead of using a dangling pointer.
    QPointer<QXTableViewSwipeMenuCell> keep(cell);
    const auto close = [&] {
        if (keep)
            keep->swipeMenuView()->moveOutAnimated(true);
    };
    // An invalid path, a row without a contact or an unknown button index only closes the menu.
    if (!contact || index < 0 || index >= MenuButtonCount) {
        close();
        return;
    }
    switch (index) {
    case CardButton: {
        // Stored before the card opens, because the card's request to continue a game comes back
        // without a contact and reads it from here.
        lastSelectedContact_ = contact;
        const auto card = QXContactCardViewController::initWithContextContact(context(), contact);
        if (card) {
            card->setDelegate(std::static_pointer_cast<QXContactCardViewControllerDelegate>(shared_from_this()));
            card->presentModallyOn(presenter());
        }
        break;
    }
    case PhoneButton:
        QXPhoneUtils::dialForUin(contact->uinString());
        break;
    case GameButton:
        gameAction(contact);
        break;
    case ArchiveButton:
        // The archive needs a number, a screen from makeArchive() and a presenter. If one is
        // missing, nothing is presented and the menu still closes.
        if (const auto number = contact->uin())
            if (const auto archive = QXContactNeighbours::makeArchive(context(), *number))
                if (ui::ViewController* root = presenter()) {
                    auto navigation = std::make_shared<ui::NavigationController>(archive);
                    navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
                    navigation->navigationBar()->setClipsToBounds(true);
                    root->presentModalViewControllerAnimated(navigation, true);
                }
        break;
    }
    close();
}

// The client is made on first use with the context of that moment and then reused for later
// requests. If make() gives null, the next call tries again, so callers check the result.
std::shared_ptr<QXContactInvitations> QXContactListActions::invitations()
{
    if (!invitationsAPI_)
        invitationsAPI_ = QXContactInvitations::make(context(), std::static_pointer_cast<QXInvitationsAPIDelegate>(shared_from_this()));
    return invitationsAPI_;
}

// Chooses one of three ways: a game in progress opens its chat, a pending invitation offers to
// withdraw it, and otherwise a sheet lists the games to propose.
void QXContactListActions::gameAction(const std::shared_ptr<QXContactDataModel>& contact)
{
    lastSelectedContact_ = contact;
    // With a game state of 1 and game id 7, the chat opens with "7" as its game. If the graphics
    // aren't loaded nothing opens, and no invitation sheet is shown either.
    if (contact->gameState() != 0) {
        if (QXContactGames::isGameGraphicsLoaded())
            if (const auto number = contact->uin())
                QXContactNeighbours::openChat(*number, QString::number(contact->gameId()));
        return;
    }
    const auto client = invitations();
    const auto pending = client ? client->invitationWithUserIdAndType(contact->uinString(), QXContactInvitations::kPreGameType)
                                : std::nullopt;
    // Overwritten on each pass, so an id left from another contact can't be withdrawn by mistake.
    // Without a pending invitation it becomes empty.
    invitationToCancel_ = pending.value_or(QString());
    const auto list = list_.lock();
    const auto delegate = std::static_pointer_cast<ui::ActionSheetDelegate>(shared_from_this());
    if (!invitationToCancel_.isEmpty()) {
        const auto games = QXContactGames::getGamesList();
        // The invitation's objectId is the key into the games list and gives the sheet its title.
        // A game not in the list leaves the title empty.
        const auto game = games.find(client->getDataForInvitation(invitationToCancel_).value(QStringLiteral("objectId")).toString());
        auto* sheet = new ui::ActionSheet(game != games.end() ? game->second : QString(), delegate,
                                          fnd::localizedString(QStringLiteral("Anuluj")),
                                          fnd::localizedString(QStringLiteral("Wycofaj zaproszenie")), {});
        sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
        sheet->setTag(WithdrawSheetTag);
        sheet->showInView(list ? list->view() : nullptr);
        return;
    }
    if (!QXContactGames::isGameGraphicsLoaded())
        return;
    // The buttons show orderedValues(), while the callback uses the tapped index in orderedKeys().
    // Both lists must therefore keep the same order and length.
    auto* sheet = new ui::ActionSheet(QString(), delegate, QString(), QString(), QXContactGames::orderedValues());
    // Cancel is added after the games so that their indexes start at 0. With 3 games they are 0 to
    // 2 and Cancel is 3, which the callback rejects as outside the keys.
    sheet->addButtonWithTitle(fnd::localizedString(QStringLiteral("Anuluj")));
    sheet->setCancelButtonIndex(sheet->numberOfButtons() - 1);
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
    sheet->setTag(GameSheetTag);
    ui::ViewController* root = presenter();
    sheet->showInView(root ? root->view() : nullptr);
}

void QXContactListActions::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    if (sheet->tag() == GameSheetTag) {
        const QStringList keys = QXContactGames::orderedKeys();
        // The contact is held weakly while the sheet is open. If it is gone by now, no invitation
        // is sent.
        const auto contact = lastSelectedContact();
        if (index >= 0 && index < keys.size() && contact && contact->uin())
            if (const auto client = invitations())
                client->inviteToGameRequestWithUserAndGame(*contact->uin(), keys[index]);
    } else if (sheet->tag() == WithdrawSheetTag && index == 0 && !invitationToCancel_.isEmpty()) {
        // The id stays stored after the request, since inviteStatusChangedSuccessfully() needs it
        // to know which invitation to remove.
        if (const auto client = invitations())
            client->changeInviteStatusToWithAdditionalStatusSenderMe(invitationToCancel_, QXContactInvitations::cancelStatus,
                                                                      std::nullopt, true);
    }
}

// ---- Invitations -------------------------------------------------------------------------------

void QXContactListActions::showInvitationAlert(const QString& message)
{
    // The same alert as the chat's, wherever the game was proposed: no title.
    (new ui::AlertView(QString(), message, {},
                       fnd::localizedString(QStringLiteral("OK")), {}))
        ->show();
}

void QXContactListActions::inviteToGameFinishedSuccessfully()
{
    showInvitationAlert(QXContactInvitations::inviteToGameFinishedSuccessfullyMessage());
}

void QXContactListActions::inviteToGameFinishedWithError(const QString&)
{
    // The error text passed in is not shown; the user gets one general message for every failure.
    showInvitationAlert(fnd::localizedString(QStringLiteral("Wystąpił błąd pod czas wysyłania zaproszenia.")));
}

void QXContactListActions::inviteToGameAlreadySend()
{
    showInvitationAlert(QXContactInvitations::inviteToGameAlreadySendMessage());
}

// The invitation is dropped from the client only once the status change has succeeded, so a failed
// withdrawal leaves it in place. Clearing the id makes a second call do nothing.
void QXContactListActions::inviteStatusChangedSuccessfully()
{
    if (invitationToCancel_.isEmpty())
        return;
    if (invitationsAPI_)
        invitationsAPI_->removeInvitation(invitationToCancel_);
    invitationToCancel_.clear();
}

// ---- Screens closing ---------------------------------------------------------------------------

void QXContactListActions::dismiss(ui::ViewController* screen)
{
    // The screen is closed by the controller that contains or presented it; a screen with neither
    // is left alone.
    if (ui::ViewController* owner = parentOrPresentingViewController(screen))
        owner->dismissModalViewControllerAnimated(true);
}

void QXContactListActions::contactCardViewControllerDidFinish(QXContactCardViewController* card)
{
    dismiss(card);
}

void QXContactListActions::contactCardViewControllerDidDeleteContact(QXContactCardViewController* card)
{
    dismiss(card);
}

void QXContactListActions::contactCardViewControllerDidDisapearWithGameContinueRequest(QXContactCardViewController*)
{
    // Read again after the card has gone, because the contact may have been released or its game
    // may have ended while the card was open. In both cases no chat opens.
    const auto contact = lastSelectedContact();
    if (contact && contact->gameState() != 0 && contact->uin())
        QXContactNeighbours::openChat(*contact->uin(), QString::number(contact->gameId()));
}

void QXContactListActions::addContactViewControllerDidCancel(QXAddContactViewController* screen)
{
    dismiss(screen);
}

void QXContactListActions::addContactViewControllerDidFinish(QXAddContactViewController* screen)
{
    dismiss(screen);
}

// ---- Favourite star ----------------------------------------------------------------------------

ui::TableView* QXContactListActions::starTable() const
{
    const auto list = list_.lock();
    if (!list)
        return nullptr;
    return list->showsSearchResults() ? list->searchResultsTableView() : list->tableView();
}

// Changes only what the cell shows, never the stored contact, so a second call on the same cell
// undoes the first. A row without a contact cell, such as one scrolled out of view, is skipped.
void QXContactListActions::flipStar(ui::TableView* tableView, int row)
{
    auto* cell = tableView ? dynamic_cast<QXContactsContactTableViewCell*>(
                                 tableView->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(row, 0)))
                           : nullptr;
    if (cell && cell->favouriteButton()) {
        cell->favouriteButton()->setSelected(!cell->favouriteButton()->isSelected());
        cell->updateFavouriteButtonHighlightedImage();
    }
}

void QXContactListActions::favouriteButtonTouchedDown(ui::Button* button, ui::Event* event)
{
    ui::TableView* table = starTable();
    if (!table || !event)
        return;
    const ui::TouchSet touches = event->touchesForView(button);
    if (touches.empty())
        return;
    // The button doesn't carry its row, so the row is found from the touch's position in the
    // table.
    const ui::IndexPath path = table->indexPathForRowAtPoint(touches.front()->locationInView(table));
    if (!path.isValid())
        return;
    flipStar(table, int(path.row()));
    // Remembered so that the end of the touch acts on the same row; -1 means no star is being
    // pressed.
    rowFavouriteSelected_ = int(path.row());
}

void QXContactListActions::favouriteButtonTouchedUpOut(ui::Button*, ui::Event*)
{
    // One touch can report both a drag out and a release outside. The first call resets the row to
    // -1, so the second returns here and doesn't flip the star again.
    if (rowFavouriteSelected_ < 0)
        return;
    flipStar(starTable(), rowFavouriteSelected_);
    rowFavouriteSelected_ = -1;
}

void QXContactListActions::favouriteButtonTouchedUpIn(ui::Button*, ui::Event*)
{
    const int row = rowFavouriteSelected_;
    // Reset before the checks below, so that no early return leaves a pressed row behind.
    rowFavouriteSelected_ = -1;
    if (row < 0)
        return;
    const auto contact = contactAtRow(starTable(), row);
    const auto context = this->context();
    const auto manager = context ? context->contactsManager() : nullptr;
    if (!contact || !manager)
        return;
    // The change is made on an operation built from the contact, and the previous flag is taken
    // from the contact itself. A starred contact thus gives a new flag of false and a previous
    // flag of true.
    auto update = std::make_shared<QXContactUpdateOperation>(*contact);
    update->setFlagFavourite(!contact->flagFavourite());
    update->setPrevFlagFavourite(contact->flagFavourite());
    // Refused while the list is imported: the refresh below shows the stored star again.
    manager->performCUDOperation(update);
    // Armed whatever became of the operation, so the row is refreshed after a refusal too.
    if (const auto list = list_.lock())
        list->armContactPropertiesChangedTimer();
}

void QXContactListActions::attachFavouriteButton(ui::Button* button)
{
    if (!button)
        return;
    // The handlers stored in the button hold only this weak pointer, so a button that lives longer
    // neither keeps this object alive nor calls into a destroyed one.
    const std::weak_ptr<QXContactListActions> weak = shared_from_this();
    const ui::Target target(weak);
    // Earlier wiring is removed first, so attaching the same button again is harmless. With two
    // sets of handlers one touch would flip the star twice and seem to do nothing.
    button->removeTargetActionForControlEvents(target, ui::ControlEvent::AllTouchEvents);
    using Handler = void (QXContactListActions::*)(ui::Button*, ui::Event*);
    const auto wire = [&](Handler handler, ui::ControlEvents events) {
        button->addTargetActionForControlEvents(target, [weak, handler](ui::Control* sender, ui::Event* event) {
            if (const auto self = weak.lock())
                ((*self).*handler)(static_cast<ui::Button*>(sender), event);
        }, events);
    };
    wire(&QXContactListActions::favouriteButtonTouchedDown, ui::ControlEvent::TouchDown);
    // A touch the table takes over for scrolling (or the system cancels) ends like one let go
    // outside: otherwise the star would stay flipped with nothing stored.
    wire(&QXContactListActions::favouriteButtonTouchedUpOut,
         ui::ControlEvent::TouchUpOutside | ui::ControlEvent::TouchDragExit | ui::ControlEvent::TouchCancel);
    wire(&QXContactListActions::favouriteButtonTouchedUpIn, ui::ControlEvent::TouchUpInside);
}

// ---- Add contact -------------------------------------------------------------------------------

void QXContactListActions::addNewContact()
{
    const auto list = list_.lock();
    if (!list)
        return;
    const QString text = list->searchBar() ? list->searchBar()->text() : QString();
    bool isNumber = false;
    // The C locale keeps the parsing independent of the user's language. " 12345 " gives 12345 and
    // fills in the new screen; "Anna", "0", "-5" and "2147483648" open it empty.
    const qint64 number = QLocale::c().toLongLong(text.trimmed(), &isNumber);
    const bool useNumber = !text.isEmpty() && isNumber && number > 0 && number <= kLargestNumber;
    const auto screen = useNumber ? QXAddContactViewController::initWithContextAndUin(context(), number)
                                  : QXAddContactViewController::initWithContext(context());
    if (!screen)
        return;
    screen->setDelegate(std::static_pointer_cast<QXAddContactViewControllerDelegate>(shared_from_this()));
    screen->presentModallyOn(presenter());
}
