/*
 * Runs the contact-list screen with its search, overlays and avatars. It keeps its own sorted
 * contacts_; manager changes arrive in contactsChanged, which edits or refills that list, and
 * per-contact observations in watched_ lead to a delayed re-sort. Typed text goes through
 * filterContacts, a pause timer and startFilterPass to a background pass, and a shared tag lets
 * only the newest pass set filteredContacts_. List, table rows and observations are updated in
 * separate steps, so a change to one has to be matched in the others. The methods here run on the
 * main thread, apart from the matching.
 */
#include "modules/contacts/list/QXContactsViewControllerIndex.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/contacts/actions/QXContactListActions.h"
#include "accounts/QXAvatarManagerInterface.h"
#include "modules/contacts/list/QXContactRowDescriptions.h"
#include "modules/contacts/list/QXContactRowsBackdrop.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"
#include "modules/contacts/list/QXContactsSorting.h"

#include "shell/QXAdView.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleHost.h"

#include "Framework/QXFramework/QXCategories/UIFont+QXOSPorting.h"
#include "Framework/QXFramework/QXNotRetainedTimerTarget/QXNotRetainedTimerTarget.h"
#include "Framework/QXFramework/QXSearchPlaceholderCell/QXSearchPlaceholderCell.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuCell.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuView.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "accounts/QXStatusCodes.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TableView.h"

#include <QFontMetricsF>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

namespace {

// Used both when a row is about to be displayed and when an avatar notice arrives, so the two ask
// for the same size.
constexpr qreal kRowAvatarSide = 40;
const QString kContactCellIdentifier = QStringLiteral("ContactCell");

// Without a theme manager a default-constructed colour comes back, so callers need no check of
// their own. themeImage below follows the same rule.
ui::Color themeColor(const QString& key)
{
    const auto manager = QXAppDelegateServices::sharedThemeManager();
    return manager ? manager->colorNamed(key) : ui::Color();
}

ui::Image themeImage(const QString& key)
{
    const auto manager = QXAppDelegateServices::sharedThemeManager();
    return manager ? manager->imageNamed(key) : ui::Image();
}

// The indicator belongs to the whole application. The callers pair on with off through a flag of
// their own: didShowSpinner_ for the import and isFetchingAvatars_ for pictures.
void setIndicator(bool visible)
{
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(visible);
}

} // namespace

QXContactsViewControllerIndex::QXContactsViewControllerIndex(std::shared_ptr<QXContextMutable> context)
    : QXModuleViewController(std::move(context))
{
    // The parameter has been moved into the base class by now, so the context is read back through
    // the accessor.
    if (this->context())
        profile_ = this->context()->profile();
    // The handlers registered in this constructor capture a plain this. They may not outlive the
    // screen, which is why each registration is kept in a member that the destructor clears.
    auto& center = fnd::NotificationCenter::defaultCenter();
    registrations_.emplace_back(center, center.addObserver(kAvatarFetchedNotification, nullptr, [this](const fnd::Notification&) {
        avatarFetched();
    }));
    registrations_.emplace_back(center, center.addObserver(kQXNotificationPreferencesChanged, nullptr, [this](const fnd::Notification& n) {
        // Notices about other settings are ignored; a refill reads the whole list again and is
        // worth it only for these two keys.
        const QStringList keys = n.userInfo.value(kQXAppSettingsModifiedSettingsKey).toStringList();
        if (keys.contains(QStringLiteral("QXAvatarsVisible")) || keys.contains(QStringLiteral("QXDescriptions")))
            refreshTable();
    }));
    // A search belongs to the session it was typed in: the next sign-in shows the whole list at
    // once, not after the server's list happens to come.
    registrations_.emplace_back(center, center.addObserver(kProfileDidLogoutNotification, nullptr, [this](const fnd::Notification&) {
        if (searchBar_ && !searchBar_->text().isEmpty())
            searchBar_->setText(QString());
        // Called even when the bar was empty, because a search can be open with nothing typed yet.
        setSearchActive(false);
    }));
    registrations_.emplace_back(center, center.addObserver(kContactShowNameChangedNotification, nullptr,
                                                           [this](const fnd::Notification&) { armContactPropertiesChangedTimer(); }));
    if (const auto manager = contactsManager()) {
        // Both values are asked for: contactsChanged takes inserted contacts from the new value
        // and removed ones from the old value.
        contactsObservation_ = manager->observe(QStringLiteral("contacts"), fnd::ObservingOption::New | fnd::ObservingOption::Old,
                                                [this](const fnd::KeyValueChange& change) { contactsChanged(change); });
        // Only a change to true matters here; it switches off the activity indicator that
        // showSpinnerForContacts turned on.
        dataReadyObservation_ = manager->observe(QStringLiteral("dataReady"), fnd::ObservingOption::New,
                                                 [this](const fnd::KeyValueChange& change) {
                                                     if (change.newValue.toBool())
                                                         hideSpinnerForContacts();
                                                 });
    }
    // The avatar manager posts through a notification centre of its own, so these registrations
    // are made there and not with the default centre.
    if (const auto avatars = QXAvatarManagerInterface::shared()) {
        auto& avatarCenter = avatars->notificationCenter();
        registrations_.emplace_back(avatarCenter, avatarCenter.addObserver(QXAvatarManagerInterface::avatarDownloadedNotification, nullptr,
                                                                           [this](const fnd::Notification& n) { avatarNotice(n, false); }));
        registrations_.emplace_back(avatarCenter, avatarCenter.addObserver(QXAvatarManagerInterface::avatarVersionDidUpdateNotification, nullptr,
                                                                           [this](const fnd::Notification& n) { avatarNotice(n, false); }));
        registrations_.emplace_back(avatarCenter, avatarCenter.addObserver(QXAvatarManagerInterface::avatarRemovedNotification, nullptr,
                                                                           [this](const fnd::Notification& n) { avatarNotice(n, true); }));
        registrations_.emplace_back(avatarCenter,
                                    avatarCenter.addObserver(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFailedNotification, nullptr,
                                                             [this](const fnd::Notification&) {
                                                                 // Told by the screen the user sees: the list
                                                                 // under the own profile's screen keeps quiet.
                                                                 if (isViewLoaded() && view()->window()
                                                                     && !view()->isHiddenOrHasHiddenAncestor())
                                                                     showAvatarUploadFailedAlertView();
                                                             }));
    }
}

QXContactsViewControllerIndex::~QXContactsViewControllerIndex()
{
    // Subscriptions end first, so that no handler can reach the screen while the rest of it is
    // being torn down.
    registrations_.clear();
    contactsObservation_.reset();
    dataReadyObservation_.reset();
    resetContacts();
    // The indicator outlives the screen, so whatever this screen switched on and has not yet
    // switched off is switched off here.
    if (isFetchingAvatars_)
        setIndicator(false);
    if (didShowSpinner_)
        setIndicator(false);
}

std::shared_ptr<QXContactsManager> QXContactsViewControllerIndex::contactsManager() const
{
    return context() ? context()->contactsManager() : nullptr;
}

// Null while no module controller is attached; the callers test the result before they touch the
// header.
std::shared_ptr<QXModuleHost> QXContactsViewControllerIndex::host() const
{
    QXModuleController* module = moduleController();
    return module ? module->rootViewController() : nullptr;
}

// ---- The list ----

void QXContactsViewControllerIndex::observeContact(const Contact& contact)
{
    // The key is the bare address and holds no ownership. An entry therefore has to go together
    // with its contact in contacts_, as removeContact and resetContacts see to. Observing a
    // contact again replaces its earlier observations.
    Watched& watched = watched_[contact.get()];
    QXContactDataModel* raw = contact.get();
    watched.statusCode = contact->observe(QStringLiteral("statusCode"), fnd::ObservingOption::New | fnd::ObservingOption::Old,
                                          [this](const fnd::KeyValueChange& change) { statusCodeChanged(change); });
    // The handler gets the bare pointer, because an observation that owned its contact would keep
    // it alive. statusDescriptionChanged only compares the address and never reads through it.
    watched.statusDescription = contact->observe(QStringLiteral("statusDescription"),
                                                 fnd::ObservingOption::New | fnd::ObservingOption::Old,
                                                 [this, raw](const fnd::KeyValueChange& change) { statusDescriptionChanged(raw, change); });
}

void QXContactsViewControllerIndex::resetContacts()
{
    // Observations are dropped while contacts_ still holds the contacts they watch.
    watched_.clear();
    contacts_.clear();
    // A pending re-sort is dropped along with the list it was armed for; setContactsWith sorts the
    // new one itself.
    moveContactsTimer_.reset();
    pointerHoldStart_.reset();
}

void QXContactsViewControllerIndex::setContactsWith(const std::vector<Contact>& contacts)
{
    // The argument may not be contacts_ itself, because this call empties that vector before the
    // loop reads the argument.
    resetContacts();
    for (const Contact& contact : contacts) {
        // The attribute caches are not dropped here: the manager reloads them after every
        // import and every local change writes through them, and reading thousands of
        // contacts back from the store would cost more than the whole rest of the fill.
        if (!contact || !contact->uin())
            continue;
        // Null pointers and contacts without a number have been skipped, so the rest of the class
        // can dereference the entries of contacts_ without a check.
        contacts_.push_back(contact);
        observeContact(contact);
    }
    // One sort after the fill replaces a search for the right place per contact. The whole table
    // reloads afterwards, since any row may now show someone else.
    QXSortContactsByCompare(contacts_);
    if (tableView_)
        tableView_->reloadData();
}

void QXContactsViewControllerIndex::refreshTable()
{
    if (const auto manager = contactsManager())
        setContactsWith(manager->contacts());
    // The results table still shows the previous matches at this point; filterContacts below
    // either clears them or starts a new pass over the refilled list.
    if (resultsTableView_)
        resultsTableView_->reloadData();
    filterContacts();
}

// Finds the first place whose contact sorts after the given one, in a list that is already sorted.
// Equal contacts are passed over: for the order B, D, D, F a further D gets index 3, behind its
// equals. When nothing sorts later the answer is the list's size, which is a valid place to
// insert.
std::size_t QXContactsViewControllerIndex::findIndexForContactOnListFromIndex(const Contact& contact,
                                                                              const std::vector<Contact>& list, std::size_t from)
{
    for (std::size_t i = from; i < list.size(); ++i)
        if (contact->compare(*list[i]) < 0)
            return i;
    return list.size();
}

void QXContactsViewControllerIndex::addContact(const Contact& contact)
{
    // Duplicates are recognised by pointer, so a contact reported twice gets one row and one set
    // of observations.
    if (!contact || !contact->uin() || std::find(contacts_.begin(), contacts_.end(), contact) != contacts_.end())
        return;
    const std::size_t index = findIndexForContactOnListFromIndex(contact, contacts_, 0);
    contacts_.insert(contacts_.begin() + qsizetype(index), contact);
    if (tableView_) {
        // The first contact reloads the section instead of inserting a row, and removeContact does
        // the same when the last one goes.
        if (contacts_.size() == 1)
            tableView_->reloadSectionsWithRowAnimation(fnd::IndexSet{0}, ui::TableViewRowAnimation::Bottom);
        else
            tableView_->insertRowsAtIndexPathsWithRowAnimation({ui::IndexPath(qsizetype(index), 0)},
                                                               ui::TableViewRowAnimation::Bottom);
    }
    observeContact(contact);
}

// The argument may not be a reference into contacts_, because erasing shifts or destroys that
// element while the argument is still needed for the observations at the end.
void QXContactsViewControllerIndex::removeContact(const Contact& contact)
{
    const auto found = std::find(contacts_.begin(), contacts_.end(), contact);
    if (found == contacts_.end())
        return;
    // Worked out before the erase, which invalidates the iterator. The list is shortened before
    // the table is told, because the table takes its row count from contacts_.
    const qsizetype index = found - contacts_.begin();
    contacts_.erase(found);
    if (tableView_) {
        if (!contacts_.empty())
            tableView_->deleteRowsAtIndexPathsWithRowAnimation({ui::IndexPath(index, 0)},
                                                               ui::TableViewRowAnimation::Bottom);
        else
            tableView_->reloadSectionsWithRowAnimation(fnd::IndexSet{0}, ui::TableViewRowAnimation::Bottom);
    }
    // The caller's pointer still holds the contact here, so its observations end while it is
    // alive.
    watched_.erase(contact.get());
}

// A row outside the list gives null, which lets callers that start from visible cells skip it.
QXContactsViewControllerIndex::Contact QXContactsViewControllerIndex::contactForIndexPath(const ui::IndexPath& indexPath) const
{
    if (indexPath.row() < 0 || std::size_t(indexPath.row()) >= contacts_.size())
        return nullptr;
    return contacts_[std::size_t(indexPath.row())];
}

void QXContactsViewControllerIndex::contactsChanged(const fnd::KeyValueChange& change)
{
    // Items that do not hold a contact are dropped, so the loops below get no null pointers.
    const auto objects = [](const QVariant& value) {
        std::vector<Contact> out;
        for (const QVariant& item : value.toList())
            if (auto contact = fnd::objectFromVariant<QXContactDataModel>(item))
                out.push_back(contact);
        return out;
    };
    switch (change.kind) {
    case fnd::KeyValueChange::Setting:
        // A newly set list is read again from the manager and not taken from the change, so the
        // refill goes the same way as after a settings change.
        refreshTable();
        break;
    case fnd::KeyValueChange::Insertion:
        for (const Contact& contact : objects(change.newValue))
            addContact(contact);
        break;
    case fnd::KeyValueChange::Removal:
        // The removed contacts are found in the old value. The vector made here also keeps them
        // alive until removeContact has ended their observations.
        for (const Contact& contact : objects(change.oldValue))
            removeContact(contact);
        break;
    case fnd::KeyValueChange::Replacement:
        break;
    }
    // A changed list ends a running search by emptying the bar; searchBarTextDidChange closes the
    // search if nobody is typing.
    if (change.kind != fnd::KeyValueChange::Replacement && searchBar_)
        searchBar_->setText(QString());
    // Comes after the bar has been emptied. With no text left it clears the old matches, which may
    // include a contact that has just been removed.
    if (change.kind != fnd::KeyValueChange::Replacement)
        filterContacts();
    // Settled after the switch and for each kind of change, so the overlay follows the updated
    // list.
    if (hasContacts())
        hideNoContactsView();
    else
        showNoContactsView();
}

void QXContactsViewControllerIndex::statusCodeChanged(const fnd::KeyValueChange& change)
{
    const bool wasUnavailable = QXStatusCodeIsUnavailable(change.oldValue.toInt());
    const bool isUnavailable = QXStatusCodeIsUnavailable(change.newValue.toInt());
    // Only a step between available and unavailable arms the timer; a change within either group
    // does not. A pending timer is left as it is, so a stream of changes cannot keep pushing the
    // sort back.
    if (wasUnavailable != isUnavailable && !moveContactsTimer_)
        armMoveContactsTimer();
}

void QXContactsViewControllerIndex::statusDescriptionChanged(QXContactDataModel* contact, const fnd::KeyValueChange& change)
{
    if (change.oldValue == change.newValue)
        return;
    // While results are shown the row is looked up among the matches and reloaded in their table,
    // because the same contact usually has a different index there.
    const std::vector<Contact>& list = showsSearchResults() ? filteredContacts_ : contacts_;
    ui::TableView* table = showsSearchResults() ? resultsTableView_ : tableView_.data();
    const auto found = std::find_if(list.begin(), list.end(), [contact](const Contact& c) { return c.get() == contact; });
    if (found == list.end() || !table)
        return;
    // The row is reloaded because its height depends on the description: a text that grows from
    // one line to several needs more than 47 points.
    table->reloadRowsAtIndexPathsWithRowAnimation({ui::IndexPath(found - list.begin(), 0)},
                                                  ui::TableViewRowAnimation::Fade);
}

void QXContactsViewControllerIndex::armMoveContactsTimer(double seconds)
{
    // The pending re-sort must not keep a closed screen alive.
    const auto self = std::dynamic_pointer_cast<QXContactsViewControllerIndex>(shared_from_this());
    // Needs a screen that is already held by a shared pointer, so it cannot be used from the
    // constructor. Assigning the member drops a timer that is still pending.
    moveContactsTimer_ = QXNotRetainedTimerTarget::scheduledTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
        seconds, self, &QXContactsViewControllerIndex::moveContactsOnTimer, QVariant(), false);
}

// Returns the seconds the re-sort still has to wait, or 0 when it may go ahead.
double QXContactsViewControllerIndex::pointerHoldBeforeMove()
{
    // On the desktop the user aims with the pointer before pressing: a row that moves in that
    // moment hands the click to another contact. The list waits for the pointer to rest, or
    // to leave it, as long as that stays short.
    const std::optional<double> since = ui::Application::sharedApplication().secondsSincePointerActivityOverView(tableView_);
    // Timers may fire a hair early; a pointer at rest to within a millisecond has rested.
    if (!since || *since >= kPointerRestBeforeMove - 0.001)
        return 0;
    const fnd::Duration now = fnd::Clock::shared()->monotonic();
    // Set at the first delay and kept while the timer is armed again and again, so the total wait
    // is measured. It is cleared when the sort goes ahead or the list is reset.
    if (!pointerHoldStart_)
        pointerHoldStart_ = now;
    const double held = std::chrono::duration<double>(now - *pointerHoldStart_).count();
    // A pointer that never rests cannot hold the list back for longer than this.
    if (held >= kLongestPointerHold - 0.001)
        return 0;
    // Whichever limit ends first decides. If the rest were 1 s and the longest hold 5 s, a pointer
    // that moved 0.3 s ago after 4.5 s of holding would give min(0.7, 0.5) = 0.5 s.
    return std::min(kPointerRestBeforeMove - *since, kLongestPointerHold - held);
}

void QXContactsViewControllerIndex::moveContactsOnTimer(fnd::Timer&)
{
    const bool shown = isViewLoaded() && view()->window();
    if (shown && tableView_
        && (tableView_->isTrackingRowTouch() || tableView_->isTracking() || tableView_->isDecelerating())) {
        // Rows must not move under a finger: the row it pressed would open another contact.
        // Sorted once the list has been let go.
        armMoveContactsTimer();
        return;
    }
    if (shown && tableView_) {
        if (const double hold = pointerHoldBeforeMove(); hold > 0) {
            // The timer fires again when the computed hold has passed, and the pointer is then
            // judged afresh.
            armMoveContactsTimer(hold);
            return;
        }
    }
    // The wait is over, so the next re-sort starts counting its hold from the beginning.
    pointerHoldStart_.reset();
    // A list that is off screen is left unsorted here; viewWillAppear arms the timer again when it
    // returns.
    if (shown) {
        // An open swipe menu belongs to its contact, not to the row's place: it moves with it.
        const std::vector<Contact> withOpenMenus = contactsWithOpenSwipeMenus();
        // The old order is copied before sorting, because moveRowsFrom needs it to tell where each
        // row came from. The open menus had to be collected before the sort too, since they are
        // looked up through contacts_ by row.
        const std::vector<Contact> before = contacts_;
        QXSortContactsByCompare(contacts_);
        if (tableView_) {
            moveRowsFrom(before);
            reopenSwipeMenusOf(withOpenMenus);
        }
    }
    // A set member means that a re-sort is pending, so it is cleared once the work is done. The
    // early returns above have just stored a new timer and may not reach this line.
    moveContactsTimer_.reset();
}

// Expects contacts_ to hold exactly the contacts of the old order, rearranged; a contact missing
// from it would make the look-up throw.
void QXContactsViewControllerIndex::moveRowsFrom(const std::vector<Contact>& before)
{
    // Each row keeps its cell and slides to its new place; a table out of step with the list
    // (or not loaded yet) reloads instead.
    std::unordered_map<const QXContactDataModel*, qsizetype> was;
    was.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        was.emplace(before[i].get(), qsizetype(i));
    // The moves are given as one batch, with the old index as the source and the new index as the
    // target. From A, B, C to B, C, A the moves are 1 to 0, 2 to 1 and 0 to 2, none of them
    // corrected for the others.
    tableView_->beginUpdates();
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        const qsizetype from = was.at(contacts_[i].get());
        if (from != qsizetype(i))
            tableView_->moveRowAtIndexPathToIndexPath(ui::IndexPath(from, 0), ui::IndexPath(qsizetype(i), 0));
    }
    tableView_->endUpdates();
}

// Returns contacts and not cells or rows, because a contact can still be found after the sort. Has
// to run while contacts_ matches the rows on screen.
std::vector<QXContactsViewControllerIndex::Contact> QXContactsViewControllerIndex::contactsWithOpenSwipeMenus()
{
    std::vector<Contact> contacts;
    if (!tableView_)
        return contacts;
    for (ui::TableViewCell* cell : tableView_->visibleCells()) {
        auto* menuCell = dynamic_cast<QXTableViewSwipeMenuCell*>(cell);
        if (menuCell && menuCell->swipeMenuView()->isMovedIn())
            if (Contact contact = contactForIndexPath(tableView_->indexPathForCell(cell)))
                contacts.push_back(contact);
    }
    return contacts;
}

void QXContactsViewControllerIndex::reopenSwipeMenusOf(const std::vector<Contact>& contacts)
{
    if (contacts.empty())
        return;
    // Lays the table out first, so that the moved rows have their cells before they are asked for
    // by index.
    tableView_->layoutIfNeeded();
    for (const Contact& contact : contacts) {
        const auto found = std::find(contacts_.begin(), contacts_.end(), contact);
        if (found == contacts_.end())
            continue;
        const ui::IndexPath path = ui::IndexPath::indexPathForRowInSection(qsizetype(found - contacts_.begin()), 0);
        // A contact that has moved out of view has no cell to cast, and its menu stays closed. The
        // menu opens without animation, since it was already open before the move.
        if (auto* cell = dynamic_cast<QXTableViewSwipeMenuCell*>(tableView_->cellForRowAtIndexPath(path)))
            cell->swipeMenuView()->moveInAnimated(false);
    }
}

void QXContactsViewControllerIndex::armContactPropertiesChangedTimer()
{
    // The first notice sets the time and later ones join it, so a long run of name changes still
    // brings a refresh. avatarFetched works the other way and starts its delay again with each
    // notice.
    if (contactPropertiesChangedTimer_)
        return;
    std::weak_ptr<QXContactsViewControllerIndex> weak = std::dynamic_pointer_cast<QXContactsViewControllerIndex>(shared_from_this());
    contactPropertiesChangedTimer_ = fnd::Timer::scheduled(fnd::seconds(kContactPropertiesChangedDelay), false, {},
                                                           [weak](fnd::Timer&) {
                                                               if (const auto self = weak.lock()) {
                                                                   // Cleared before the refresh, so that a name change
                                                                   // reported during it can arm a new timer.
                                                                   self->contactPropertiesChangedTimer_.reset();
                                                                   self->refreshTable();
                                                               }
                                                           });
}

// ---- Views ----

void QXContactsViewControllerIndex::loadView()
{
    // The base class comes first, because view() is used right below.
    QXModuleViewController::loadView();
    ui::View* root = view();
    const auto self = shared_from_this();
    tableView_ = new ui::TableView(root->bounds(), ui::TableViewStyle::Plain);
    // The screen serves the list and the search results alike; the row methods tell the two apart
    // by comparing the table with resultsTableView_.
    tableView_->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    tableView_->setRowHeight(kRowHeight);
    tableView_->setBackgroundColor(ui::Color::clearColor());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    rowsBackdrop_ = new QXContactRowsBackdrop(tableView_);
    tableView_->setBackgroundView(rowsBackdrop_);

    addContactButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    addContactButton_->setBackgroundColor(ui::Color::clearColor());
    actions_ = QXContactListActions::initWithList(std::static_pointer_cast<QXContactsViewControllerIndex>(self));
    // The button's handler holds the actions weakly, so the member actions_ decides how long they
    // live and a late tap does nothing.
    const std::weak_ptr<QXContactListActions> weakActions = actions_;
    addContactButton_->addTargetActionForControlEvents(ui::Target(weakActions), [weakActions](ui::Control*, ui::Event*) {
        if (const auto actions = weakActions.lock())
            actions->addNewContact();
    }, ui::ControlEvent::TouchUpInside);

    searchBar_ = new ui::SearchBar(QRectF(0, 0, root->bounds().width(), kSearchBarHeight));
    searchBar_->setPlaceholder(fnd::localizedString(QStringLiteral("Szukaj kontaktu ...")));
    searchBar_->setBackgroundColor(ui::Color::clearColor());
    searchBar_->setDelegate(std::dynamic_pointer_cast<ui::SearchBarDelegate>(self));

    tableHeaderView_ = new ui::View(QRectF(0, 0, root->bounds().width(), kSearchBarHeight));
    tableHeaderView_->addSubview(searchBar_);
    tableHeaderView_->addSubview(addContactButton_);
    // One point high at the lower edge of the header; the flexible top margin keeps it there when
    // the header's height changes.
    tableHeaderBottomLineView_ = new ui::View(QRectF(0, kSearchBarHeight - 1, root->bounds().width(), 1));
    tableHeaderBottomLineView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    tableHeaderView_->addSubview(tableHeaderBottomLineView_);
    tableView_->setTableHeaderView(tableHeaderView_);
    root->addSubview(tableView_);

    // The search's results lie over the list, below the search bar, while it is active.
    mySearchDisplayController_ = std::make_unique<ui::SearchDisplayController>(searchBar_, this);
    mySearchDisplayController_->setDelegate(std::dynamic_pointer_cast<ui::SearchDisplayControllerDelegate>(self));
    mySearchDisplayController_->setSearchResultsDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
    mySearchDisplayController_->setSearchResultsDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
    // The returned table is not needed here. The call lets
    // searchDisplayControllerDidLoadSearchResultsTableView set resultsTableView_, which applyTheme
    // uses without a check, so it has to stay after setDelegate and before applyTheme.
    mySearchDisplayController_->searchResultsTableView();

    applyTheme();
    if (const auto manager = contactsManager(); manager && !manager->isDataReady())
        showSpinnerForContacts();
}

// Fits the search bar and the add button side by side. With a header 320 wide and a button 30 wide
// the bar gets 280, and the button runs from 285 to 315, leaving 5 points on either side of it.
void QXContactsViewControllerIndex::layoutHeader()
{
    if (!tableHeaderView_)
        return;
    addContactButton_->sizeToFit();
    const QSizeF button = addContactButton_->frame().size();
    const qreal headerWidth = tableHeaderView_->bounds().width();
    const qreal barWidth = headerWidth - button.width() - 10;
    // The frame is set only when the width differs, so a repeated call causes no needless layout
    // of the bar.
    if (searchBar_->frame().width() != barWidth)
        searchBar_->setFrame(QRectF(0, 0, barWidth, kSearchBarHeight));
    // Rounded so that the button lies on whole points: a height of 44 with a button of 31 gives
    // 6.5, which becomes 7.
    const qreal y = std::round((tableHeaderView_->bounds().height() - button.height()) * 0.5);
    addContactButton_->setFrame(QRectF(searchBar_->frame().right() + 5, y, button.width(), button.height()));
}

void QXContactsViewControllerIndex::applyTheme()
{
    // The views used below are made in loadView, so an earlier theme change has nothing to act on;
    // loadView calls this method itself.
    if (!isViewLoaded())
        return;
    view()->setBackgroundColor(themeColor(kQXThemeContactsListBackgroundColor));
    tableHeaderView_->setBackgroundColor(themeColor(kQXThemeContactsListSearchBarBackgroundColor));
    tableHeaderBottomLineView_->setBackgroundColor(themeColor(kQXThemeContactCellBottomLineColor));
    rowsBackdrop_->setRowsColor(themeColor(kQXThemeContactCellBackgroundColor));
    resultsTableView_->setBackgroundColor(themeColor(kQXThemeContactsListBackgroundColor));
    addContactButton_->setImageForState(themeImage(kQXThemeAddButtonImage), ui::ControlStateFlag::Normal);
    addContactButton_->setImageForState(themeImage(kQXThemeAddButtonSelectedImage), ui::ControlStateFlag::Highlighted);
    searchBar_->setTintColor(themeColor(kQXThemeContactsListSearchBarButtonTintColor));
    if (const auto theme = QXAppDelegateServices::sharedThemeManager())
        theme->styleSearchField(*searchBar_);
    // The overlay starts with either a text label or the empty-list picture, and only the label
    // has a colour to change.
    if (noContactsView_ && !noContactsView_->subviews().empty())
        if (auto* label = dynamic_cast<ui::Label*>(noContactsView_->subviews().front()))
            label->setTextColor(themeColor(kQXThemeContactsListNoContactsTextColor));
    // Comes after the new images are set, because the button is sized to its content and the
    // search bar takes the width that is left.
    layoutHeader();
    for (ui::TableViewCell* cell : tableView_->visibleCells())
        cell->setNeedsDisplay();
}

void QXContactsViewControllerIndex::updateTheme()
{
    applyTheme();
    QXModuleViewController::updateTheme();
}

void QXContactsViewControllerIndex::viewDidLoad()
{
    QXModuleViewController::viewDidLoad();
    const auto manager = contactsManager();
    // The first fill; from here on the list is kept up to date by contactsChanged and
    // refreshTable. Without a manager it is simply empty.
    setContactsWith(manager ? manager->contactsWithValidUin() : std::vector<Contact>());
    // The manager learns whether its list is complete only when it first reads its store,
    // which the fill above may have done.
    if (manager && !manager->isDataReady())
        showSpinnerForContacts();
    else if (contacts_.empty() && manager)
        showNoContactsView();
    // Remembered as the state to return to after a search or a turn to landscape.
    if (const auto root = host())
        lastHeaderStateWasVisible_ = root->isTheNavigationBarVisible();
    loadAdViewAtLocationWithSize(2, QSizeF(kMainViewWidth, kMainViewHeight));
}

void QXContactsViewControllerIndex::viewWillAppear(bool animated)
{
    QXModuleViewController::viewWillAppear(animated);
    if (const auto root = host())
        lastHeaderStateWasVisible_ = root->isTheNavigationBarVisible();
    // moveContactsOnTimer does not sort a list that is off screen, so status changes from that
    // time are caught up with here.
    if (!moveContactsTimer_)
        armMoveContactsTimer();
}

void QXContactsViewControllerIndex::viewDidAppear(bool animated)
{
    QXModuleViewController::viewDidAppear(animated);
    // Counterpart of the pause in viewWillDisappear; the screen may have no ad view at all.
    if (QXAdView* ad = adView())
        ad->continueDisplay();
}

void QXContactsViewControllerIndex::viewWillDisappear(bool animated)
{
    QXModuleViewController::viewWillDisappear(animated);
    if (QXAdView* ad = adView())
        ad->pauseDisplay();
}

// ---- Rows ----

qsizetype QXContactsViewControllerIndex::tableViewNumberOfRowsInSection(ui::TableView* tableView, qsizetype)
{
    // The extra row is the offer to search the public directory, so even a search without matches
    // shows one row.
    if (tableView == resultsTableView_)
        return qsizetype(filteredContacts_.size()) + 1;
    return qsizetype(contacts_.size());
}

QXContactsContactTableViewCell* QXContactsViewControllerIndex::contactCellForContact(const Contact& contact, ui::TableView* tableView)
{
    auto* cell = dynamic_cast<QXContactsContactTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(kContactCellIdentifier));
    if (!cell) {
        cell = new QXContactsContactTableViewCell(ui::TableViewCellStyle::Default, kContactCellIdentifier);
        // The order fixes the button indexes used below: 0 card, 1 phone, 2 game, 3 archive. The
        // images are set once, when the cell is made, and stay with it through reuse.
        const ui::Image card = ui::Image::imageNamed(QStringLiteral("swype_contactcard_selected.png"));
        cell->swipeMenuView()->setButtonsWithImages({card, ui::Image::imageNamed(QStringLiteral("swype_phone_selected.png")),
                                                     ui::Image::imageNamed(QStringLiteral("swype_game_selected.png")),
                                                     ui::Image::imageNamed(QStringLiteral("swype_archive_selected.png"))});
        auto* hint = new ui::View(QRectF(QPointF(0, 0), card.size()));
        hint->addSubview(new ui::ImageView(card));
        cell->swipeMenuView()->setHintView(hint);
    }
    // Bound on each call, because a reused cell has to follow its new contact.
    cell->setShowNameObservableKeyPath(contact, QStringLiteral("showName"));
    cell->setDescriptionObservableKeyPath(contact, QStringLiteral("statusDescription"));
    cell->setStatusCodeObservableKeyPath(contact, QStringLiteral("statusCode"));
    cell->setGiftObservableKeyPath(contact, QStringLiteral("gift"));
    if (!contact->isBot())
        cell->setBilateralAcquaintanceObservableKeyPath(contact, QStringLiteral("bilateralAcquaintance"));
    cell->setSipAudioObservableKeyPath(contact, QStringLiteral("sipAudio"));

    // The user's own number may be in the list as a contact. For it the hint is dimmed and the
    // phone, game and archive buttons are off, leaving just the contact card.
    const bool own = profile_ && contact->uinString() == profile_->qxId();
    if (ui::View* hint = cell->swipeMenuView()->hintView(); hint && !hint->subviews().empty())
        hint->subviews().front()->setAlpha(own ? 0.5 : 1.0);
    // Each button is set both ways and not just switched off, since a reused cell keeps the state
    // of its former contact.
    QXTableViewSwipeMenuView* menu = cell->swipeMenuView();
    menu->setButtonAtIndexEnabled(0, true);
    // The desktop cannot place telephone calls.
    const bool canCall = ui::Application::sharedApplication().canOpenURL(QUrl(QStringLiteral("tel:")));
    menu->setButtonAtIndexEnabled(1, !own && canCall && contact->sipAudio());
    // The game button needs an acquaintance on both sides and a contact that is not blocked.
    menu->setButtonAtIndexEnabled(2, !own && contact->bilateralAcquaintance() && !contact->flagBlocked());
    menu->setButtonAtIndexEnabled(3, !own);
    if (ui::Button* star = cell->favouriteButton()) {
        star->setSelected(contact->flagFavourite());
        cell->updateFavouriteButtonHighlightedImage();
        if (actions_)
            actions_->attachFavouriteButton(star);
    }
    return cell;
}

ui::TableViewCell* QXContactsViewControllerIndex::tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    // The row behind the last match is the placeholder: with three matches, rows 0 to 2 are
    // contacts and row 3 offers the public directory. It is built anew each time and is not taken
    // from the reuse pool.
    if (tableView == resultsTableView_ && std::size_t(indexPath.row()) >= filteredContacts_.size()) {
        auto* cell = new QXSearchPlaceholderCell(ui::TableViewCellStyle::Default, QStringLiteral("SearchCell"));
        cell->setState(QXSearchPlaceholderCell::Empty);
        cell->setText(fnd::localizedString(QStringLiteral("Szukaj w katalogu publicznym")));
        return cell;
    }
    const Contact contact = tableView == resultsTableView_ ? filteredContacts_[std::size_t(indexPath.row())]
                                                           : contactForIndexPath(indexPath);
    // A contact is required here, because the cell's bindings dereference it; the table may ask
    // only for rows within the count it was given.
    QXContactsContactTableViewCell* cell = contactCellForContact(contact, tableView);
    cell->setDrawTopLine(true);
    cell->setDisplayFavouriteButton(true);
    return cell;
}

// Identifies a row by the contact's number, which stays the same when the row moves. The
// placeholder and rows outside the list get an invalid variant.
QVariant QXContactsViewControllerIndex::tableViewIdentityForRowAtIndexPath(ui::TableView* tableView,
                                                                          const ui::IndexPath& indexPath)
{
    const std::vector<Contact>& list = tableView == resultsTableView_ ? filteredContacts_ : contacts_;
    if (indexPath.row() < 0 || std::size_t(indexPath.row()) >= list.size())
        return {};
    const std::optional<qint64> uin = list[std::size_t(indexPath.row())]->uin();
    return uin ? QVariant(qlonglong(*uin)) : QVariant();
}

std::optional<ui::IndexPath> QXContactsViewControllerIndex::tableViewWillSelectRowAtIndexPath(ui::TableView* tableView,
                                                                                           const ui::IndexPath& indexPath)
{
    // Without the actions object the selection is let through unchanged.
    return actions_ ? actions_->tableViewWillSelectRowAtIndexPath(tableView, indexPath) : std::optional(indexPath);
}

void QXContactsViewControllerIndex::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    if (actions_)
        actions_->tableViewDidSelectRowAtIndexPath(tableView, indexPath);
}

void QXContactsViewControllerIndex::tableViewDidTapButtonAtIndexForCell(ui::TableView* tableView, int index,
                                                                        QXTableViewSwipeMenuCell* cell)
{
    if (actions_)
        actions_->tableViewDidTapButtonAtIndexForCell(tableView, index, cell);
}

qreal QXContactsViewControllerIndex::tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    const bool results = tableView == resultsTableView_;
    const std::vector<Contact>& list = results ? filteredContacts_ : contacts_;
    // Only the placeholder row of the results lies past the end in normal use and gets 47; the
    // list's own table falls back to 60.
    if (std::size_t(indexPath.row()) >= list.size())
        return results ? 47 : 60;
    const Contact& contact = list[std::size_t(indexPath.row())];
    const auto preferences = QXPreferences::sharedPreferences();
    const int descriptions = preferences ? preferences->descriptions() : 0;
    const bool avatarsOn = preferences ? preferences->areAvatarsVisible() : true;
    const auto avatars = QXAvatarManagerInterface::shared();
    const quint32 version = avatars ? avatars->avatarVersionForUin(contact->uinString()) : 0;
    // A gift counts like a picture, so a contact with a gift gets the taller row even without an
    // avatar.
    const bool pictured = (version != 0 && version != QXAvatarManagerInterface::kAvatarVersionNotFound) || contact->gift();
    const QString description = contact->statusDescription();
    if (!description.isEmpty() && descriptions != kQXContactRowDescriptionsNone) {
        const ui::Font font = ui::Font::systemFontOfSize(11);
        const qreal line = qxLineHeight(font);
        // The room left for the text depends on the picture: in a table 320 wide it is 320 - 40 -
        // 100 = 180 with one and 320 - 40 - 40 = 240 without.
        const qreal avatarSpace = (contact->gift() || version != 0) ? 100 : 40;
        const qreal width = tableView->bounds().width() - 40 - avatarSpace;
        // Every row is asked for when the table lays out: a description that fits on one line
        // is told by its advance, without laying the text out.
        if (QFontMetricsF(font.qFont()).horizontalAdvance(description) <= width && !description.contains(QLatin1Char('\n')))
            return 47;
        // The height of 1e9 stands for no limit, so the result is the full height of the wrapped
        // text.
        const qreal measured = ui::sizeWithFontConstrainedToSizeLineBreakMode(
                                   description, font, QSizeF(width, 1e9),
                                   ui::LineBreakMode::WordWrap)
                                   .height();
        // Less than two line heights means that the text still takes one line, and the row keeps
        // the single-line height.
        if (measured < 2 * line)
            return 47;
        // The short setting caps the row at 60 however long the text is. Otherwise the row grows
        // with it: a text measured at 42 gives 42 + 32 = 74.
        return descriptions == kQXContactRowDescriptionsShort ? 60 : measured + 32;
    }
    // Reached when there is no description or descriptions are switched off. The taller row is
    // used only if avatars are also switched on.
    if (pictured)
        return avatarsOn ? 47 : 40;
    return 40;
}

void QXContactsViewControllerIndex::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView* tableView, ui::TableViewCell* cell,
                                                                              const ui::IndexPath& indexPath)
{
    // The placeholder is a cell of another class, so the cast gives null and it gets no avatar.
    auto* row = dynamic_cast<QXContactsContactTableViewCell*>(cell);
    const auto avatars = QXAvatarManagerInterface::shared();
    if (!row || !avatars)
        return;
    const std::vector<Contact>& list = tableView == resultsTableView_ ? filteredContacts_ : contacts_;
    // The avatar is asked for when the row comes into view, so off-screen rows pick up a changed
    // picture without avatarNotice having to reach them.
    if (std::size_t(indexPath.row()) < list.size())
        row->setAvatar(avatars->avatarForUinSize(list[std::size_t(indexPath.row())]->uinString(), QSizeF(kRowAvatarSide, kRowAvatarSide)));
}

// ---- Overlays ----

void QXContactsViewControllerIndex::showSpinnerForContacts()
{
    if (didShowSpinner_)
        return;
    setIndicator(true);
    showFullScreenMessage(fnd::localizedString(QStringLiteral("Importuję listę kontaktów...")));
    // Set last on purpose: showFullScreenMessage first removes the previous overlay, which calls
    // hideSpinnerForContacts. With the flag already true, that call would turn the indicator off
    // again at once.
    didShowSpinner_ = true;
}

// Clears the indicator and the flag only; the message itself is taken away by
// removeFullScreenMessage.
void QXContactsViewControllerIndex::hideSpinnerForContacts()
{
    if (!didShowSpinner_)
        return;
    setIndicator(false);
    didShowSpinner_ = false;
}

void QXContactsViewControllerIndex::showFullScreenMessage(const QString& text)
{
    // Only one overlay exists at a time, so an earlier text or picture goes first.
    removeFullScreenMessage();
    if (!isViewLoaded())
        return;
    QRectF frame = tableView_->frame();
    // setTop moves the upper edge and keeps the lower one, so the frame gets shorter: from 0 to
    // 460 with a bar of 44 it becomes 44 to 460. The search bar stays uncovered.
    frame.setTop(frame.top() + kSearchBarHeight);
    noContactsView_ = new ui::View(frame);
    noContactsView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    noContactsView_->setBackgroundColor(ui::Color::clearColor());
    // During a search the overlay starts hidden; searchDisplayControllerWillEndSearch brings it
    // up.
    noContactsView_->setHidden(isSearchActive());
    auto* label = new ui::Label(noContactsView_->bounds());
    label->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextColor(themeColor(kQXThemeContactsListNoContactsTextColor));
    label->setFont(ui::Font::systemFontOfSize(18));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(text);
    // The label has to be the first subview, because applyTheme and showNoContactsView look at the
    // front one to tell a text from the picture.
    noContactsView_->addSubview(label);
    view()->addSubview(noContactsView_);
    // Scrolling stays off under the overlay until removeFullScreenMessage turns it on again.
    tableView_->setScrollEnabled(false);
}

void QXContactsViewControllerIndex::removeFullScreenMessage()
{
    if (noContactsView_) {
        noContactsView_->removeFromSuperview();
        // Taken out of its parent before it is deleted, and the member is cleared, since a null
        // value is how the other methods know that there is no overlay.
        delete noContactsView_;
        noContactsView_ = nullptr;
    }
    // The overlay may have been the import message, so its activity indicator ends with it.
    hideSpinnerForContacts();
    if (tableView_)
        tableView_->setScrollEnabled(true);
}

void QXContactsViewControllerIndex::showNoContactsView()
{
    if (!isViewLoaded())
        return;
    // The picture is already up, so it is left alone; contactsChanged may ask for it repeatedly,
    // and each rebuild would fade it in again.
    if (noContactsView_ && !noContactsView_->subviews().empty() && dynamic_cast<ui::ImageView*>(noContactsView_->subviews().front()))
        return;
    removeFullScreenMessage();
    const QRectF viewFrame = view()->frame();
    const qreal barBottom = kSearchBarHeight;
    noContactsView_ = new ui::View(QRectF(viewFrame.x(), barBottom, viewFrame.width(), viewFrame.height() - barBottom - 10));
    noContactsView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    noContactsView_->setBackgroundColor(ui::Color::clearColor());
    noContactsView_->setHidden(isSearchActive());
    // Starts transparent, so that the animation at the end has something to fade in from.
    noContactsView_->setAlpha(0);
    auto* picture = new ui::ImageView(noContactsView_->bounds());
    picture->setImage(ui::Image::imageNamed(QStringLiteral("noContacts")));
    picture->setBackgroundColor(ui::Color::clearColor());
    picture->setContentMode(ui::ContentMode::TopRight);
    picture->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    noContactsView_->addSubview(picture);
    view()->addSubview(noContactsView_);
    tableView_->setScrollEnabled(false);
    ui::View::beginAnimationsContext(QStringLiteral("noContactsViewFadeIn"), nullptr);
    ui::View::setAnimationDuration(0.5);
    noContactsView_->setAlpha(1);
    ui::View::commitAnimations();
}

// ---- Avatars and the ad ----

void QXContactsViewControllerIndex::avatarFetched()
{
    // The flag makes a burst of pictures switch the indicator on once, to be matched by the single
    // switch-off in the second timer.
    if (!isFetchingAvatars_) {
        setIndicator(true);
        isFetchingAvatars_ = true;
    }
    // A burst of fetched pictures costs one reload and one save, 10 s after the last; the
    // indicator stays on until 1 s after it. Moving a fire date is making the timer again.
    std::weak_ptr<QXContactsViewControllerIndex> weak = std::dynamic_pointer_cast<QXContactsViewControllerIndex>(shared_from_this());
    // Assigning the member replaces a timer still pending, so the delay counts from the latest
    // picture.
    reloadAfterAvatarFetchTimer_ = fnd::Timer::scheduled(fnd::seconds(kReloadAfterAvatarFetchDelay), false, {}, [weak](fnd::Timer&) {
        const auto self = weak.lock();
        if (!self)
            return;
        if (self->tableView_)
            self->tableView_->reloadData();
        self->reloadAfterAvatarFetchTimer_.reset();
        // Saving is a method of this particular implementation; with another kind of manager, or
        // none, only the reload takes place.
        if (const auto impl = std::dynamic_pointer_cast<QXContactsManagerImpl>(self->contactsManager()))
            impl->saveManagedObjectContext();
    });
    avatarFetchNetworkActivityTimer_ = fnd::Timer::scheduled(fnd::seconds(kAvatarFetchActivityDelay), false, {}, [weak](fnd::Timer&) {
        const auto self = weak.lock();
        if (!self)
            return;
        setIndicator(false);
        self->isFetchingAvatars_ = false;
        self->avatarFetchNetworkActivityTimer_.reset();
    });
}

void QXContactsViewControllerIndex::avatarNotice(const fnd::Notification& notification, bool removed)
{
    if (!tableView_)
        return;
    const QString uin = notification.userInfo.value(QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey).toString();
    // Only rows on screen are updated, and only in the contact list's table; a row that scrolls in
    // later gets its avatar as it is displayed.
    for (const ui::IndexPath& indexPath : tableView_->indexPathsForVisibleRows()) {
        const Contact contact = contactForIndexPath(indexPath);
        if (!contact || contact->uinString() != uin)
            continue;
        auto* cell = dynamic_cast<QXContactsContactTableViewCell*>(tableView_->cellForRowAtIndexPath(indexPath));
        if (!cell)
            return;
        if (removed) {
            cell->setAvatar(ui::Image());
        } else if (const auto avatars = QXAvatarManagerInterface::shared()) {
            const ui::Image image = avatars->avatarForUinSize(uin, QSizeF(kRowAvatarSide, kRowAvatarSide));
            // A null image leaves the present picture in place. Only a removal notice empties the
            // avatar.
            if (!image.isNull())
                cell->setAvatar(image);
        }
        return;
    }
}

void QXContactsViewControllerIndex::adViewDidMove()
{
    if (!tableView_)
        return;
    // A list shown to its end goes on showing its end above a banner that slides in.
    const QPointF offset = tableView_->contentOffset();
    // Measured before the insets change, because they move the maximum offset. Half a point of
    // tolerance absorbs rounding, and a list that fits without scrolling does not count as being
    // at its end.
    const bool atEnd = tableView_->maximumContentOffset().y() > tableView_->minimumContentOffset().y()
        && offset.y() >= tableView_->maximumContentOffset().y() - 0.5;
    const ui::EdgeInsets insets = adCoverOfView(tableView_);
    tableView_->setContentInset(insets);
    tableView_->setScrollIndicatorInsets(insets);
    // The maximum is read again with the new insets: if a banner raises it from 500 to 550, a list
    // standing at 500 moves to 550. A list being dragged is left to the finger.
    if (atEnd && !tableView_->isDragging())
        tableView_->setContentOffset(QPointF(offset.x(), tableView_->maximumContentOffset().y()));
}

void QXContactsViewControllerIndex::showAvatarUploadFailedAlertView()
{
    auto* alert = new ui::AlertView(QString(), fnd::localizedString(QStringLiteral("Nie udało się ustawić nowego awatara, spróbuj jeszcze raz.")),
                                    {}, QStringLiteral("OK"), {});
    alert->show();
}

// ---- Search ----

bool QXContactsViewControllerIndex::isSearchActive() const
{
    // False until loadView has made the controller, so overlays and rotation can ask at any time.
    return mySearchDisplayController_ && mySearchDisplayController_->isActive();
}

// Kept apart from isSearchActive, because statusDescriptionChanged has to know which table is in
// front and not merely whether a search is open.
bool QXContactsViewControllerIndex::showsSearchResults() const
{
    return mySearchDisplayController_ && mySearchDisplayController_->showsSearchResults();
}

void QXContactsViewControllerIndex::setSearchActive(bool active)
{
    if (mySearchDisplayController_)
        mySearchDisplayController_->setActiveAnimated(active, true);
}

void QXContactsViewControllerIndex::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController*)
{
    // Kept so that searchDisplayControllerDidEndSearch can scroll the list back to where the user
    // left it.
    tableViewContentOffset_ = tableView_ ? tableView_->contentOffset() : QPointF();
    if (const auto manager = QXAdManager::defaultAdManager())
        manager->stopAllAds();
    // The overlay can be deleted by removeFullScreenMessage at any time, so the block holds a
    // QPointer and checks it before use.
    if (noContactsView_)
        ui::View::animateWithDurationAnimations(0.3, [overlay = QPointer<ui::View>(noContactsView_)] {
            if (overlay)
                overlay->setAlpha(0);
        });
}

void QXContactsViewControllerIndex::searchDisplayControllerDidBeginSearch(ui::SearchDisplayController*)
{
    // Hidden once the search has begun; unhiding it is up to searchDisplayControllerWillEndSearch.
    if (noContactsView_)
        noContactsView_->setHidden(true);
}

void QXContactsViewControllerIndex::searchDisplayControllerWillEndSearch(ui::SearchDisplayController*)
{
    if (!noContactsView_)
        return;
    // Made visible but transparent first, then faded in. This also brings up an overlay that was
    // created hidden while the search was open.
    noContactsView_->setHidden(false);
    noContactsView_->setAlpha(0);
    ui::View::animateWithDurationAnimations(0.3, [overlay = QPointer<ui::View>(noContactsView_)] {
        if (overlay)
            overlay->setAlpha(1);
    });
}

void QXContactsViewControllerIndex::searchDisplayControllerDidEndSearch(ui::SearchDisplayController*)
{
    // The matches are let go together with the search; the list itself was never narrowed, so it
    // needs no reload.
    filteredContacts_.clear();
    if (tableView_)
        tableView_->setContentOffsetAnimated(tableViewContentOffset_, true);
    // Counterpart of stopAllAds at the start of the search.
    if (const auto manager = QXAdManager::defaultAdManager())
        manager->startAllAds();
}

void QXContactsViewControllerIndex::searchDisplayControllerDidLoadSearchResultsTableView(ui::SearchDisplayController*,
                                                                                       ui::TableView* tableView)
{
    // Stored without ownership; it also serves as the mark by which the row methods recognise the
    // results table.
    resultsTableView_ = tableView;
    tableView->setRowHeight(kRowHeight);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
}

void QXContactsViewControllerIndex::searchDisplayControllerWillUnloadSearchResultsTableView(ui::SearchDisplayController*,
                                                                                          ui::TableView*)
{
    // Cleared before the table goes, since the pointer would otherwise dangle and the reloads
    // elsewhere check only for null.
    resultsTableView_ = nullptr;
}

void QXContactsViewControllerIndex::searchDisplayControllerWillShowSearchResultsTableView(ui::SearchDisplayController*,
                                                                                        ui::TableView* tableView)
{
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(themeColor(kQXThemeContactsListBackgroundColor));
}

bool QXContactsViewControllerIndex::searchDisplayControllerShouldReloadTableForSearchString(ui::SearchDisplayController*,
                                                                                          const QString&)
{
    filterContacts();
    if (resultsTableView_)
        resultsTableView_->setRowHeight(kRowHeight);
    // The table reloads at once with whatever matches are there; setFilteredContacts reloads it
    // again when the new pass has answered.
    return true;
}

void QXContactsViewControllerIndex::filterContacts()
{
    // fetch_add returns the value before the addition, so adding 1 gives this call's own tag. If
    // the counter goes from 7 to 8, a pass carrying tag 7 sees the difference and gives up.
    const std::uint32_t tag = filterOperationTag_->fetch_add(1) + 1;
    // Drops a pause still running for earlier text, so that only the last keystroke of a burst
    // leads to a pass.
    searchPauseTimer_.reset();
    const QString query = searchBar_ ? searchBar_->text() : QString();
    // An empty query needs no pass. The tag has already moved on, so a pass still running cannot
    // refill the list cleared here.
    if (query.isEmpty()) {
        filteredContacts_.clear();
        if (resultsTableView_)
            resultsTableView_->reloadData();
        return;
    }
    // The pause runs on the shared clock, so a burst of keystrokes costs one pass.
    std::weak_ptr<QXContactsViewControllerIndex> weak = std::dynamic_pointer_cast<QXContactsViewControllerIndex>(shared_from_this());
    searchPauseTimer_ = fnd::Timer::scheduled(fnd::seconds(kSearchPause), false, {}, [weak, tag](fnd::Timer&) {
        if (const auto self = weak.lock())
            self->startFilterPass(tag);
    });
}

void QXContactsViewControllerIndex::startFilterPass(std::uint32_t tag)
{
    searchPauseTimer_.reset();
    // The text or the contacts have changed since the pause began, and a newer call has its own
    // pass coming.
    if (filterOperationTag_->load() != tag)
        return;
    auto snapshot = std::make_shared<std::vector<QXContactsSearchEntry>>();
    // A copy of the list as it is now. The pass answers with indexes, and these stay right for
    // this copy even if contacts_ is sorted or changed in the meantime.
    auto shown = std::make_shared<std::vector<Contact>>(contacts_);
    snapshot->reserve(contacts_.size());
    // The strings are read here on the main thread, so the pass works on plain text and does not
    // touch the contacts.
    for (std::size_t i = 0; i < contacts_.size(); ++i)
        snapshot->push_back({i, contacts_[i]->uinString(), contacts_[i]->showName(), QXContactSortKey(*contacts_[i])});
    const QString query = searchBar_ ? searchBar_->text() : QString();
    std::weak_ptr<QXContactsViewControllerIndex> weak = std::dynamic_pointer_cast<QXContactsViewControllerIndex>(shared_from_this());
    // The pass holds the tag counter and the contacts, never the screen; the contacts always go
    // back to the main thread, so none is ever released on the pass's thread.
    fnd::dispatchBackground([weak, snapshot, shown, query, tag, counter = filterOperationTag_]() mutable {
        const auto stale = [&counter, tag] { return counter->load() != tag; };
        const auto found = QXContactsSearchPass::match(*snapshot, query, stale);
        std::vector<std::size_t> results;
        // Asked once more, because the matches are sorted after the last check made inside the
        // loop.
        const bool answer = found && !stale();
        if (answer)
            for (std::size_t index : *found)
                results.push_back((*snapshot)[index].index);
        // Sent even without an answer, so that the contacts get back to the main thread. The pass
        // is mutable so that shown is truly moved; in a const closure the move would copy, and the
        // background thread could be left with the last reference.
        fnd::dispatchMain([weak, tag, answer, results = std::move(results), shown = std::move(shown)] {
            const auto screen = weak.lock();
            if (!screen || !answer)
                return;
            std::vector<Contact> contacts;
            contacts.reserve(results.size());
            for (std::size_t index : results)
                contacts.push_back((*shown)[index]);
            screen->setFilteredContacts(tag, contacts);
        });
    });
}

void QXContactsViewControllerIndex::setFilteredContacts(std::uint32_t tag, const std::vector<Contact>& results)
{
    // Checked again on the main thread, where the counter is advanced, because new text may have
    // been typed while the answer was on its way.
    if (tag != filterOperationTag_->load())
        return;
    filteredContacts_ = results;
    if (resultsTableView_)
        resultsTableView_->reloadData();
}

bool QXContactsViewControllerIndex::searchBarShouldBeginEditing(ui::SearchBar*)
{
    if (const auto root = host()) {
        // The state is remembered before the header is hidden; the other way round the search
        // would record its own hidden header.
        lastHeaderStateWasVisible_ = root->isTheNavigationBarVisible();
        root->setNavigationBarVisibleAndStatusBarVisibleAnimated(false, false, true);
    }
    setSearchActive(true);
    return true;
}

bool QXContactsViewControllerIndex::searchBarShouldEndEditing(ui::SearchBar*)
{
    // Gives the header back as it was when editing began; the status bar is shown in either case.
    if (const auto root = host())
        root->setNavigationBarVisibleAndStatusBarVisibleAnimated(lastHeaderStateWasVisible_, true, true);
    return true;
}

void QXContactsViewControllerIndex::searchBarTextDidChange(ui::SearchBar* searchBar, const QString& text)
{
    // The display controller passes the text on and asks
    // searchDisplayControllerShouldReloadTableForSearchString, which filters. The direct call
    // covers the time before the controller exists.
    if (mySearchDisplayController_)
        mySearchDisplayController_->searchTextDidChange(text);
    else
        filterContacts();
    // A search is on while there is text to search for or the bar is being typed in. Emptied
    // from outside (the contacts changed, the account signed out), with nobody typing, it ends
    // and the list comes back whole; text put in the bar from outside searches at once.
    const bool typing = searchBar && searchBar->isFirstResponder();
    if (text.isEmpty() && !typing)
        setSearchActive(false);
    else if (!text.isEmpty() && !isSearchActive())
        setSearchActive(true);
}

void QXContactsViewControllerIndex::searchBarTextDidEndEditing(ui::SearchBar* searchBar)
{
    // Left with nothing typed, the search has nothing to show: it ends, as on "Anuluj".
    if (searchBar && searchBar->text().isEmpty())
        setSearchActive(false);
}

void QXContactsViewControllerIndex::searchBarCancelButtonClicked(ui::SearchBar*)
{
    // Only ends the search; the matches, the scroll position and the ads are dealt with in
    // searchDisplayControllerDidEndSearch.
    setSearchActive(false);
}

// ---- Header and rotation ----

void QXContactsViewControllerIndex::headerWillExpand()
{
    setSearchActive(false);
}

bool QXContactsViewControllerIndex::shouldIgnoreHeaderTap()
{
    // The opposite of the present state is stored, since the tap, which is let through by
    // returning false, is about to toggle the header: visible now is remembered as hidden.
    if (const auto root = host())
        lastHeaderStateWasVisible_ = !root->isTheNavigationBarVisible();
    return false;
}

void QXContactsViewControllerIndex::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration)
{
    QXModuleViewController::willRotateToInterfaceOrientationDuration(orientation, duration);
    const auto root = host();
    // During a search the header is managed by the begin and end of editing, and turning the
    // device may not bring it back.
    if (isSearchActive() || !root)
        return;
    const bool landscape = orientation == ui::InterfaceOrientation::LandscapeLeft || orientation == ui::InterfaceOrientation::LandscapeRight;
    // Landscape hides the header without touching lastHeaderStateWasVisible_, so a turn back to
    // portrait can restore it. A header that was hidden before the turn stays hidden.
    if (landscape)
        root->setNavigationBarVisibleAndStatusBarVisibleAnimated(false, true, true);
    else if (lastHeaderStateWasVisible_)
        root->setNavigationBarVisibleAndStatusBarVisibleAnimated(true, true, true);
}
