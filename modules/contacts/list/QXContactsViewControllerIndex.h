#pragma once

#include "modules/contacts/list/QXContactsSearchPass.h"

#include "shell/QXClassName.h"
#include "shell/QXModuleViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableViewDataSource.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuDelegate.h"

#include <QPointer>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QXContactDataModel;
class QXContactsContactTableViewCell;
class QXContactsManager;
class QXAvatarManagerInterface;
class QXModuleHost;
class QXProfile;
namespace ui {
class Button;
class SearchBar;
class TableView;
}

// The contact list: the profile's contacts in sort order in one section, following the contacts
// manager row by row. Status changes never reload rows: only a crossing between available and
// unavailable arms one 2-second re-sort, a description change reloads one row. A search bar
// above the list filters it in the background into a results table laid over it, whose last
// row offers the public directory.
class QXContactListActions;
class QXContactRowsBackdrop;

class QXContactsViewControllerIndex : public QXModuleViewController,
                                      public ui::TableViewDataSource,
                                      public QXTableViewSwipeMenuDelegate,
                                      public ui::SearchBarDelegate,
                                      public ui::SearchDisplayControllerDelegate {
    QX_CLASS_NAME("QXContactsViewControllerIndex")
public:
    using Contact = std::shared_ptr<QXContactDataModel>;

    static constexpr qreal kRowHeight = 61;
    static constexpr qreal kSearchBarHeight = 44;
    static constexpr double kMoveContactsDelay = 2.0;
    // A re-sort that falls due while the pointer is over the list and has moved or pressed
    // within this many seconds waits until it has rested so long (the user may be aiming at a
    // row), but never longer than kLongestPointerHold seconds past its time.
    static constexpr double kPointerRestBeforeMove = 1.5;
    static constexpr double kLongestPointerHold = 8.0;
    static constexpr double kContactPropertiesChangedDelay = 0.25;
    static constexpr double kSearchPause = 0.2;
    static constexpr double kReloadAfterAvatarFetchDelay = 10.0;
    static constexpr double kAvatarFetchActivityDelay = 1.0;
    static inline const QString kAvatarFetchedNotification = QStringLiteral("AVATAR_FETCHED");
    static inline const QString kContactShowNameChangedNotification = QStringLiteral("contactShowNameChanged");

    explicit QXContactsViewControllerIndex(std::shared_ptr<QXContextMutable> context);
    ~QXContactsViewControllerIndex() override;

    // ---- The list ----
    const std::vector<Contact>& contacts() const { return contacts_; }
    void setContactsWith(const std::vector<Contact>& contacts);
    void refreshTable();
    // One refresh 0.25 s after contact properties change (a star, a status), however many ask.
    void armContactPropertiesChangedTimer();
    void resetContacts();
    void addContact(const Contact& contact);
    void removeContact(const Contact& contact);
    // The first index whose element the contact sorts before, from `from`; the count when none.
    static std::size_t findIndexForContactOnListFromIndex(const Contact& contact, const std::vector<Contact>& list,
                                                          std::size_t from);
    bool hasContacts() const { return !contacts_.empty(); }
    Contact contactForIndexPath(const ui::IndexPath& indexPath) const;
    bool isResortPending() const { return moveContactsTimer_ != nullptr; }

    // ---- Views ----
    ui::TableView* tableView() const { return tableView_; }
    ui::TableView* searchResultsTableView() const { return resultsTableView_; }
    ui::SearchBar* searchBar() const { return searchBar_; }
    ui::Button* addContactButton() const { return addContactButton_; }
    ui::View* noContactsView() const { return noContactsView_; }
    bool didShowSpinner() const { return didShowSpinner_; }
    bool lastHeaderStateWasVisible() const { return lastHeaderStateWasVisible_; }

    // ---- Overlays ----
    void showSpinnerForContacts();
    void hideSpinnerForContacts();
    void showFullScreenMessage(const QString& text);
    void removeFullScreenMessage();
    void showNoContactsView();
    void hideNoContactsView() { removeFullScreenMessage(); }

    // ---- Avatars and the ad ----
    bool isFetchingAvatars() const { return isFetchingAvatars_; }
    void showAvatarUploadFailedAlertView();
    // The banner at the bottom covers the list's last rows: they get an inset to be scrolled to,
    // and a list shown to its end keeps showing it.
    void adViewDidMove() override;

    // ---- Search ----
    bool isSearchActive() const;
    // Whether the rows on screen are the results (an active search with text) or the list.
    bool showsSearchResults() const;
    void setSearchActive(bool active);
    const std::vector<Contact>& filteredContacts() const { return filteredContacts_; }
    void filterContacts();
    std::uint32_t filterOperationTag() const { return filterOperationTag_->load(); }

    // ---- Header of the root screen ----
    void headerWillExpand();
    bool shouldIgnoreHeaderTap();
    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;

    // ---- View controller ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void updateTheme() override;

    // ---- Table data source and delegate ----
    qsizetype tableViewNumberOfRowsInSection(ui::TableView* tableView, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    // A row is its contact's: a re-sort that shows another contact in a place moves what is there.
    QVariant tableViewIdentityForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    // Taps, the swipe menu, the stars and the add button are the list actions' to answer.
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView* tableView,
                                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidTapButtonAtIndexForCell(ui::TableView* tableView, int index, QXTableViewSwipeMenuCell* cell) override;
    QXContactListActions* actions() const { return actions_.get(); }
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView* tableView, ui::TableViewCell* cell,
                                                   const ui::IndexPath& indexPath) override;
    QXContactsContactTableViewCell* contactCellForContact(const Contact& contact, ui::TableView* tableView);

    // ---- Search bar ----
    bool searchBarShouldBeginEditing(ui::SearchBar* searchBar) override;
    bool searchBarShouldEndEditing(ui::SearchBar* searchBar) override;
    void searchBarTextDidChange(ui::SearchBar* searchBar, const QString& text) override;
    void searchBarTextDidEndEditing(ui::SearchBar* searchBar) override;
    void searchBarCancelButtonClicked(ui::SearchBar* searchBar) override;

    // ---- Search display ----
    ui::SearchDisplayController* mySearchDisplayController() const { return mySearchDisplayController_.get(); }
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController* controller) override;
    void searchDisplayControllerDidBeginSearch(ui::SearchDisplayController* controller) override;
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController* controller) override;
    void searchDisplayControllerDidEndSearch(ui::SearchDisplayController* controller) override;
    void searchDisplayControllerDidLoadSearchResultsTableView(ui::SearchDisplayController* controller, ui::TableView* tableView) override;
    void searchDisplayControllerWillUnloadSearchResultsTableView(ui::SearchDisplayController* controller, ui::TableView* tableView) override;
    void searchDisplayControllerWillShowSearchResultsTableView(ui::SearchDisplayController* controller, ui::TableView* tableView) override;
    bool searchDisplayControllerShouldReloadTableForSearchString(ui::SearchDisplayController* controller, const QString& text) override;

private:
    std::vector<Contact> contactsWithOpenSwipeMenus();
    void reopenSwipeMenusOf(const std::vector<Contact>& contacts);
    struct Watched {
        fnd::Observation statusCode;
        fnd::Observation statusDescription;
    };
    std::shared_ptr<QXContactsManager> contactsManager() const;
    std::shared_ptr<QXModuleHost> host() const;
    void observeContact(const Contact& contact);
    void contactsChanged(const fnd::KeyValueChange& change);
    void statusCodeChanged(const fnd::KeyValueChange& change);
    void statusDescriptionChanged(QXContactDataModel* contact, const fnd::KeyValueChange& change);
    void armMoveContactsTimer(double seconds = kMoveContactsDelay);
    void moveContactsOnTimer(fnd::Timer& timer);
    // How much longer the due re-sort waits for the pointer to rest; 0 when it may go now.
    double pointerHoldBeforeMove();
    // The rows slide from their places in `before` to those in the sorted list.
    void moveRowsFrom(const std::vector<Contact>& before);
    void avatarFetched();
    void avatarNotice(const fnd::Notification& notification, bool removed);
    void startFilterPass(std::uint32_t tag);
    void setFilteredContacts(std::uint32_t tag, const std::vector<Contact>& results);
    void layoutHeader();
    void applyTheme();

    std::shared_ptr<QXProfile> profile_;
    // The view (and the table with it) may go before this controller: the pointer follows it.
    QPointer<ui::TableView> tableView_;
    ui::TableView* resultsTableView_ = nullptr;
    ui::SearchBar* searchBar_ = nullptr;
    ui::Button* addContactButton_ = nullptr;
    std::shared_ptr<QXContactListActions> actions_;
    ui::View* tableHeaderView_ = nullptr;
    QXContactRowsBackdrop* rowsBackdrop_ = nullptr; // the table's background view
    ui::View* tableHeaderBottomLineView_ = nullptr;
    std::vector<Contact> contacts_;
    std::map<const QXContactDataModel*, Watched> watched_;
    QPointF tableViewContentOffset_;
    std::shared_ptr<fnd::Timer> moveContactsTimer_;
    // When the pending re-sort first found the pointer busy over the list (monotonic time).
    std::optional<fnd::Duration> pointerHoldStart_;
    std::vector<Contact> filteredContacts_;
    // Written on the main thread, read by the pass on its own thread.
    std::shared_ptr<std::atomic<std::uint32_t>> filterOperationTag_ = std::make_shared<std::atomic<std::uint32_t>>(0);
    std::unique_ptr<ui::SearchDisplayController> mySearchDisplayController_;
    ui::View* noContactsView_ = nullptr;
    bool didShowSpinner_ = false;
    std::shared_ptr<fnd::Timer> reloadAfterAvatarFetchTimer_;
    std::shared_ptr<fnd::Timer> avatarFetchNetworkActivityTimer_;
    bool isFetchingAvatars_ = false;
    bool lastHeaderStateWasVisible_ = true;
    std::shared_ptr<fnd::Timer> contactPropertiesChangedTimer_;
    std::shared_ptr<fnd::Timer> searchPauseTimer_;
    fnd::Observation contactsObservation_;
    fnd::Observation dataReadyObservation_;
    std::vector<fnd::ObserverRegistration> registrations_;
};
