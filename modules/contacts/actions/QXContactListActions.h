#pragma once

#include "modules/contacts/add/QXAddContactViewControllerDelegate.h"
#include "modules/contacts/card/QXContactCardViewControllerDelegate.h"
#include "modules/contacts/card/QXContactNeighbours.h"

#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuDelegate.h"
#include "platform/ui/ActionSheetDelegate.h"

#include <memory>

class QXContactDataModel;
class QXContactsViewControllerIndex;
class QXContextMutable;
namespace ui {
class Button;
class Event;
class ViewController;
} // namespace ui

// What the user does from the rows of the contact list and its search results: a tap opens the
// chat (or the public search from the results' last row), the swipe menu opens the card, a
// call, a game or the archive, the star marks a favourite and the button beside the search bar
// adds a contact. The list forwards its row selections, swipe-menu taps, star touches and the
// add button here; the screens opened report back here when they close.
class QXContactListActions : public QXTableViewSwipeMenuDelegate,
                             public ui::ActionSheetDelegate,
                             public QXContactCardViewControllerDelegate,
                             public QXAddContactViewControllerDelegate,
                             public QXInvitationsAPIDelegate,
                             public std::enable_shared_from_this<QXContactListActions> {
public:
    enum SheetTag { GameSheetTag = 1, WithdrawSheetTag = 2 };
    enum MenuButton { CardButton = 0, PhoneButton = 1, GameButton = 2, ArchiveButton = 3, MenuButtonCount = 4 };

    static std::shared_ptr<QXContactListActions> initWithList(const std::shared_ptr<QXContactsViewControllerIndex>& list);

    // ---- From the list ----
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView* tableView,
                                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidTapButtonAtIndexForCell(ui::TableView* tableView, int index, QXTableViewSwipeMenuCell* cell) override;
    void favouriteButtonTouchedDown(ui::Button* button, ui::Event* event);
    void favouriteButtonTouchedUpOut(ui::Button* button, ui::Event* event);
    void favouriteButtonTouchedUpIn(ui::Button* button, ui::Event* event);
    // Wires a row's star to the three touches above.
    void attachFavouriteButton(ui::Button* button);
    void addNewContact();

    std::shared_ptr<QXContactDataModel> lastSelectedContact() const { return lastSelectedContact_.lock(); }
    QString invitationToCancel() const { return invitationToCancel_; }
    int rowFavouriteSelected() const { return rowFavouriteSelected_; }

    // ---- Sheets and the screens opened ----
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;
    void contactCardViewControllerDidFinish(QXContactCardViewController* card) override;
    void contactCardViewControllerDidDeleteContact(QXContactCardViewController* card) override;
    void contactCardViewControllerDidDisapearWithGameContinueRequest(QXContactCardViewController* card) override;
    void addContactViewControllerDidCancel(QXAddContactViewController* screen) override;
    void addContactViewControllerDidFinish(QXAddContactViewController* screen) override;

    // ---- Invitations ----
    void inviteToGameFinishedSuccessfully() override;
    void inviteToGameFinishedWithError(const QString& error) override;
    void inviteToGameAlreadySend() override;
    void inviteStatusChangedSuccessfully() override;

private:
    explicit QXContactListActions(const std::shared_ptr<QXContactsViewControllerIndex>& list);
    std::shared_ptr<QXContextMutable> context() const;
    // The root screen the list's modal screens are presented on (the list itself without one).
    ui::ViewController* presenter() const;
    void setIgnoreShowBars(bool ignore);
    bool isOwn(const QXContactDataModel& contact) const;
    std::shared_ptr<QXContactDataModel> contactAtRow(ui::TableView* tableView, qsizetype row) const;
    ui::TableView* starTable() const;
    void flipStar(ui::TableView* tableView, int row);
    void gameAction(const std::shared_ptr<QXContactDataModel>& contact);
    std::shared_ptr<QXContactInvitations> invitations();
    void showInvitationAlert(const QString& message);
    void dismiss(ui::ViewController* screen);

    std::weak_ptr<QXContactsViewControllerIndex> list_;
    std::weak_ptr<QXContactDataModel> lastSelectedContact_;
    std::shared_ptr<QXContactInvitations> invitationsAPI_;
    QString invitationToCancel_;
    int rowFavouriteSelected_ = -1;
};
