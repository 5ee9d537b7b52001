/*
 * Keeps the list of recent conversations in step with its sources and with the life of its screen.
 * The constructor builds latestChats_ and subscribes to notifications, conference and
 * notification-count changes and the client; the handlers then rebuild the list or just redraw it.
 * The server's list is fetched when the screen appears with an access token, or when a new token
 * arrives, and its answer goes through latestSource_ into reloadChats. loadingDataSource_ marks a
 * fetch in progress and shouldReloadConversations_ one still needed. The conversations client
 * follows the view, while the archive client lives as long as the controller.
 */
#include "modules/recent/QXRecentViewControllerIndex.h"

#include "modules/recent/QXChatsListTableViewCell.h"
#include "modules/recent/QXConversationsAPI.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/list/QXChatsNotificationLinkActions.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "accounts/QXContextMutable.h"
#include "platform/ui/Application.h"
#include "platform/ui/SignificantTimeChangeMonitor.h"
#include "platform/ui/TableView.h"
#include "protocol/QXClient.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleHost.h"

#include <algorithm>
#include <utility>

namespace {

// Posted by the messages controller when a conference is made, changes or goes.
const QString kConferenceChangedNotification = QStringLiteral("kQXConferenceChangedNotification");

} // namespace

// Handlers capture this, so each registration is kept in a member that the destructor clears.
QXRecentViewControllerIndex::QXRecentViewControllerIndex(std::shared_ptr<QXContextMutable> context)
    : QXModuleTableViewController(std::move(context), ui::TableViewStyle::Plain)
{
    // Builds the list before any handler is registered, so that none of them meets an unfilled
    // one.
    reloadChats();

    auto& center = fnd::NotificationCenter::defaultCenter();
    // Passed as a weak pointer, so the registrations don't keep anchor_ alive.
    const std::weak_ptr<const void> owner = anchor_;
    // Stores the registration along with adding it; clearing observations_ is then enough to drop
    // them all.
    const auto observe = [&](const QString& name, std::function<void(const fnd::Notification&)> handler) {
        observations_.emplace_back(center, center.addObserver(name, nullptr, owner, std::move(handler)));
    };
    observe(kQXChatsActiveChatWasCreatedNotification, [this](const fnd::Notification& n) {
        if (const auto chat = QXChatsChat::chatOfNotification(n))
            activeChatWasCreated(chat);
    });
    observe(kQXChatsChatRemovedFromActiveOrLatestsNotification, [this](const fnd::Notification& n) {
        if (const auto chat = QXChatsChat::chatOfNotification(n))
            chatRemovedFromActiveOrLatests(chat);
    });
    // These three are answered alike, by building the whole list again and redrawing it.
    for (const QString& name : {kQXChatsLatestChatWasCreatedNotification, kQXChatsChatClearedArchiveNotification,
                                ui::ApplicationSignificantTimeChangeNotification})
        observe(name, [this](const fnd::Notification&) { handleApplicationSignificantTimeChangeNotification(); });
    observe(kConferenceChangedNotification, [this](const fnd::Notification& n) { conferenceChanged(n); });
    // The app can become active while another screen is in front; the timer is restarted only when
    // this list is showing.
    observe(ui::ApplicationDidBecomeActiveNotification, [this](const fnd::Notification&) {
        if (visible_)
            resetHasNewMessagesTimer();
    });
    // viewDidAppear doesn't fetch without a token, so a token that arrives later has to start the
    // fetch itself.
    observe(kProfileDidReceiveAccessTokenNotification, [this](const fnd::Notification&) { reloadActiveChat(); });
    observe(ui::ApplicationDidReceiveMemoryWarningNotification, [this](const fnd::Notification&) { didReceiveMemoryWarning(); });

    const auto& profileContext = this->context();
    if (profileContext) {
        if (const auto messages = profileContext->messagesController()) {
            // A change in the conferences redraws the rows but doesn't rebuild latestChats_.
            conferencesObservation_ = messages->observe(QXMessagesController::kConferencesKey, fnd::ObservingOption::New,
                                                        [this](const fnd::KeyValueChange&) { reloadTable(); });
            // Prior asks for a call before the change as well as after it, so the handler is told
            // about one change twice and must tell the two apart.
            if (const auto& notifications = messages->serverNotifications())
                notificationsCountObservation_ = notifications->observe(
                    QXServerNotificationsController::kCountKey, fnd::ObservingOption::New | fnd::ObservingOption::Prior,
                    [this](const fnd::KeyValueChange& change) { serverNotificationsCountChanged(change); });
        }
        // The pointer given here shares the count of anchor_ and doesn't own the controller, which
        // is why the destructor has to remove the delegate by its plain address.
        if (const auto client = profileContext->client())
            client->addDelegate(std::shared_ptr<QXClientDelegate>(anchor_, static_cast<QXClientDelegate*>(this)));
        archiveAPI_ = QXArchiveAPI::initWithContextAndDelegate(
            profileContext, std::shared_ptr<QXArchiveAPIDelegate>(anchor_, static_cast<QXArchiveAPIDelegate*>(this)));
    }
}

// Cuts off everything that could call back into the controller before its members are destroyed.
QXRecentViewControllerIndex::~QXRecentViewControllerIndex()
{
    if (conversationsAPI_) {
        // The delegate is detached before the cancel, so the cancelled request can't report to an
        // object being destroyed.
        conversationsAPI_->setDelegate({});
        conversationsAPI_->cancelConnection();
    }
    conversationsAPI_.reset();
    archiveAPI_.reset();
    notificationActions_.reset();
    // Here and below, 0 means that nothing is scheduled.
    if (hasNewMessagesTimoutTimer_ != 0)
        fnd::Clock::shared()->cancel(hasNewMessagesTimoutTimer_);
    if (conferenceRemovalTask_ != 0)
        fnd::Clock::shared()->cancel(conferenceRemovalTask_);
    if (const auto& profileContext = context())
        if (const auto client = profileContext->client())
            client->removeDelegate(static_cast<QXClientDelegate*>(this));
    conferencesObservation_ = {};
    notificationsCountObservation_ = {};
    observations_.clear();
    foregroundObservation_.reset();
}

// Null while the controller belongs to no module, so callers test the result.
std::shared_ptr<QXModuleHost> QXRecentViewControllerIndex::root() const
{
    QXModuleController* module = moduleController();
    return module ? module->rootViewController() : nullptr;
}

// Gives 0 when there is no profile or its id is not a number.
qint64 QXRecentViewControllerIndex::ownNumber() const
{
    const auto& profileContext = context();
    return profileContext ? profileContext->profileQxId().toLongLong() : 0;
}

// Notifications count too: a list with no conversations but one notification is not empty and gets
// no loading text.
bool QXRecentViewControllerIndex::hasChats() const
{
    if (!latestChats_.empty())
        return true;
    const auto& profileContext = context();
    const auto messages = profileContext ? profileContext->messagesController() : nullptr;
    return messages && messages->serverNotifications() && messages->serverNotifications()->count() > 0;
}

// Looks at the row alone, so callers must have made sure the path is in section 1. A row outside
// the list gives null, which covers a path that went stale after a reload.
QXRecentViewControllerIndex::Chat QXRecentViewControllerIndex::chatAtIndexPath(const ui::IndexPath& indexPath) const
{
    if (indexPath.row() < 0 || indexPath.row() >= qsizetype(latestChats_.size()))
        return nullptr;
    return latestChats_[std::size_t(indexPath.row())];
}

// Compares addresses, not conversation keys: another object for the same conversation is not
// found. The result is always in section 1, so the fourth chat gives row 3.
std::optional<ui::IndexPath> QXRecentViewControllerIndex::findChat(const QXArchiveChatReading* chat) const
{
    if (!chat)
        return std::nullopt;
    for (std::size_t i = 0; i < latestChats_.size(); ++i)
        if (latestChats_[i].get() == chat)
            return ui::IndexPath::indexPathForRowInSection(qsizetype(i), 1);
    return std::nullopt;
}

std::optional<ui::IndexPath> QXRecentViewControllerIndex::findChat(const Chat& chat) const
{
    return findChat(chat.get());
}

// Does nothing before the view exists; viewDidLoad loads the table by itself.
void QXRecentViewControllerIndex::reloadTable()
{
    if (isViewLoaded() && tableView())
        tableView()->reloadData();
}

// Brings the conversation opened last back into view. It needs the list sorted and the table
// reloaded first, as viewWillAppear does.
void QXRecentViewControllerIndex::showOpenedConversation()
{
    // Taking the key also empties it, so the scroll happens once per opened chat and a later
    // appearance leaves the list where it is.
    const QString opened = std::exchange(openedConversation_, QString());
    if (opened.isEmpty() || !isViewLoaded() || !tableView())
        return;
    // Written in, it has moved up, mostly out of the part of the list the user left.
    const auto found = std::find_if(latestChats_.cbegin(), latestChats_.cend(),
                                    [&](const Chat& chat) { return chat->conversationKey() == opened; });
    if (found != latestChats_.cend())
        tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(
            ui::IndexPath::indexPathForRowInSection(qsizetype(found - latestChats_.cbegin()), 1),
            ui::TableViewScrollPosition::None, false);
}

// The list is rebuilt before the redraw, or the table would show the old rows.
void QXRecentViewControllerIndex::handleApplicationSignificantTimeChangeNotification()
{
    reloadChats();
    reloadTable();
}

// Frees what can be read again: the cached last messages, the working tables and the loaded data
// of stored chats. Placeholders have nothing to reload from a store and are left alone.
void QXRecentViewControllerIndex::forceFaultChats()
{
    shownLastMessages_.clear();
    working_.clear();
    workingIds_.clear();
    workingPartners_.clear();
    workingConferences_.clear();
    workingPlaces_.clear();
    for (const Chat& chat : latestChats_)
        if (const auto stored = std::dynamic_pointer_cast<QXChatsChat>(chat))
            stored->forceFault();
}

// The contact list can change how people are shown, so rows are redrawn while the chats and their
// order stay as they are.
void QXRecentViewControllerIndex::clientDidSendContactListNotification(QXClient&)
{
    reloadTable();
}

// ---- Screen ----

void QXRecentViewControllerIndex::viewDidLoad()
{
    QXModuleTableViewController::viewDidLoad();
    ui::TableView* table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // A view as large as the table, placed right above its first row: for a table of 320 by 460
    // the frame is (0, -460, 320, 460), so it is seen when the list is pulled down past its top.
    auto* top = new ui::View(QRectF(0, -table->bounds().height(), table->bounds().width(), table->bounds().height()));
    top->setAutoresizingMask(ui::View::FlexibleWidth);
    table->addSubview(top);
    tableTopView_ = top;
    updateTheme();
    table->reloadData();
    showOrHideNoChatsView();
    // The list opens at its top: scrolled down to the first conversation it would keep the
    // notifications above the top, and each section's first row under its header, which stays
    // at the top as its section scrolls under it (a notification that comes later would sit
    // there unseen).
    // A client kept through an unload still has a removal to answer.
    if (!conversationsAPI_) {
        // Shares the count of anchor_ without owning the controller.
        const std::shared_ptr<QXConversationsAPIDelegate> delegate(anchor_, static_cast<QXConversationsAPIDelegate*>(this));
        conversationsAPI_ = QXConversationsAPI::initWithContextAndDelegate(context(), delegate);
    }
    // A new view starts without fetched data, and this makes the next viewDidAppear fetch again.
    loadingDataSource_ = false;
    latestSource_.clear();
    shouldReloadConversations_ = true;
}

// Releases what belongs to the view. The conversations client goes too, unless a deletion is
// pending; viewDidLoad then finds the kept one and doesn't make a second.
void QXRecentViewControllerIndex::viewDidUnload()
{
    // A removal running stays with its client: dropping it would leave the conversation on
    // the server while the list forgets it.
    if (conversationsAPI_ && !chatBeingDeleted_) {
        // Detached first, so that the cancel brings no answer for a view that is gone.
        conversationsAPI_->setDelegate({});
        conversationsAPI_->cancelConnection();
        conversationsAPI_.reset();
    }
    latestSource_.clear();
    hideNoChatsView();
    sectionHeaderViews_.clear();
    QXModuleTableViewController::viewDidUnload();
}

// The order matters: the list is sorted, then the table reloaded, and only then is the opened
// conversation scrolled to, as its row number is right only after the other two.
void QXRecentViewControllerIndex::viewWillAppear(bool animated)
{
    QXModuleTableViewController::viewWillAppear(animated);
    if (const auto host = root())
        host->setBackButtonVisible(false);
    sortChats();
    reloadTable();
    showOpenedConversation();
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Held from here to viewDidDisappear, so a return to the foreground restarts the timer just
    // while this screen is in use. Assigning replaces an earlier registration.
    foregroundObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(ui::ApplicationWillEnterForegroundNotification, nullptr, std::weak_ptr<const void>(anchor_),
                                   [this](const fnd::Notification&) { resetHasNewMessagesTimer(); }));
}

void QXRecentViewControllerIndex::viewDidAppear(bool animated)
{
    visible_ = true;
    // Coming back to the list is what allows conversation rows to be tapped again.
    ignoreDidSelectRow_ = false;
    QXModuleTableViewController::viewDidAppear(animated);
    // Taken now so that a rotation to landscape and back can restore the bar as it was.
    if (const auto host = root())
        lastSetNavigationBarVisibility_ = host->isTheNavigationBarVisible();
    if (QXModuleController* module = moduleController())
        module->saveState();
    const auto& profileContext = context();
    // Fetches only if no fetch is running, one is still needed and there is a token. A failed
    // fetch leaves the need set, so the next appearance tries again.
    if (!loadingDataSource_ && shouldReloadConversations_ && profileContext && !profileContext->profileAccessToken().isEmpty())
        loadLastConversations();
    // The user has the notifications in front of them now, so they count as viewed.
    if (profileContext)
        if (const auto messages = profileContext->messagesController())
            if (const auto& notifications = messages->serverNotifications())
                notifications->markAllNotificationsAsViewed();
    resetHasNewMessagesTimer();
}

// Undoes viewDidAppear and the foreground registration. With visible_ false, the app becoming
// active no longer restarts the timer.
void QXRecentViewControllerIndex::viewDidDisappear(bool animated)
{
    foregroundObservation_.reset();
    destroyHasNewMessagesTimer();
    visible_ = false;
    QXModuleTableViewController::viewDidDisappear(animated);
}

// The table is reloaded after the data is dropped, so the visible rows read it afresh.
void QXRecentViewControllerIndex::didReceiveMemoryWarning()
{
    QXModuleTableViewController::didReceiveMemoryWarning();
    forceFaultChats();
    reloadTable();
}

void QXRecentViewControllerIndex::moduleActivated()
{
    if (const auto host = root())
        host->setBackButtonVisible(false);
}

std::optional<bool> QXRecentViewControllerIndex::shouldIgnoreHeaderTap()
{
    // The tap toggles the module bar: remember where the user left it.
    if (const auto host = root())
        lastSetNavigationBarVisibility_ = !host->isTheNavigationBarVisible();
    // The tap is observed, never swallowed.
    return false;
}

// Landscape hides the bar without changing lastSetNavigationBarVisibility_. Turning back to
// portrait shows it again only if that value is true, so a bar the user had hidden stays hidden.
void QXRecentViewControllerIndex::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration)
{
    QXModuleTableViewController::willRotateToInterfaceOrientationDuration(orientation, duration);
    const auto host = root();
    if (!host)
        return;
    const bool landscape = orientation == ui::InterfaceOrientation::LandscapeLeft
        || orientation == ui::InterfaceOrientation::LandscapeRight;
    if (landscape)
        host->setNavigationBarVisibleAndStatusBarVisibleAnimated(false, false, true);
    else if (lastSetNavigationBarVisibility_)
        host->setNavigationBarVisibleAndStatusBarVisibleAnimated(true, false, true);
}

// ---- Fetch ----

void QXRecentViewControllerIndex::loadLastConversations()
{
    // Set before the request, so that viewDidAppear and reloadActiveChat don't start a second one
    // meanwhile.
    loadingDataSource_ = true;
    // The loading text is for an empty list; rows already present stay visible during the fetch.
    if (!hasChats())
        showLoadingChatsView();
    if (conversationsAPI_)
        conversationsAPI_->lastConversationsRequest();
    else
        loadingDataSource_ = false; // no view yet: the next viewDidLoad makes the client
}

// Fetches the list again unless a fetch is already running, then marks the open chats for
// reloading. The marking happens in either case.
void QXRecentViewControllerIndex::reloadActiveChat()
{
    if (!loadingDataSource_) {
        loadingDataSource_ = true;
        shouldReloadConversations_ = true;
        loadLastConversations();
    }
    // Limited to stored chats that are active and have messages; the others are not marked.
    for (const Chat& chat : latestChats_)
        if (const auto stored = std::dynamic_pointer_cast<QXChatsChat>(chat))
            if (stored->isActive() && stored->messagesCount() > 0)
                stored->setShouldBeReloaded(true);
}

// An empty answer still counts as a successful fetch: the need is cleared, while the rows already
// in latestChats_ stay as they are.
void QXRecentViewControllerIndex::conversationsDataReceived(const QVariantList& conversations)
{
    shouldReloadConversations_ = false;
    latestSource_ = conversations;
    if (!latestSource_.isEmpty()) {
        reloadChats();
        reloadTable();
    }
    resetHasNewMessagesTimer();
    // Cleared before the empty-list text is decided below, so that the fetch no longer counts as
    // running there.
    loadingDataSource_ = false;
    // The loading text goes with the fetch, also when the answer changed nothing: a
    // notification that arrived meanwhile would stay behind it.
    if (isViewLoaded())
        showOrHideNoChatsView();
}

// Leaves shouldReloadConversations_ and the rows untouched, so the old list stays and the next
// viewDidAppear can fetch again.
void QXRecentViewControllerIndex::conversationsDataNotReceived()
{
    loadingDataSource_ = false;
    if (isViewLoaded())
        showOrHideNoChatsView();
    resetHasNewMessagesTimer();
}
