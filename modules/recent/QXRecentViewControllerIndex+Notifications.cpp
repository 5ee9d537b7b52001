/*
 * Handles the notification rows of the recent list: it fills their cells, follows changes in the
 * server notification list and answers taps. The list is fetched again from the context at each
 * use, and a row number serves directly as an index into it. When a notification is about to leave
 * the list, its line is deleted from its chat and the change is announced through the notification
 * centre. Taps are sorted by kind and passed to one lazily built action object, which reaches back
 * for a view and a presenter through closures guarded by the controller's anchor.
 */
#include "modules/recent/QXRecentViewControllerIndex.h"

#include "modules/recent/QXChatsListTableViewCell.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/list/QXChatsNotificationLinkActions.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/invitations/QXInvitationsAPI.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/KeyValueChange.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleHost.h"

#include <QStringList>

namespace {

// Yields null when either the context or its messages controller is absent, so callers test one
// pointer instead of each step on the way.
std::shared_ptr<QXServerNotificationsController> notificationListOf(const std::shared_ptr<QXContextMutable>& context)
{
    const auto messages = context ? context->messagesController() : nullptr;
    return messages ? messages->serverNotifications() : nullptr;
}

// Game results and web-application notes never become chat lines of their own.
bool leavesNoChatLine(const QXServerNotification& notification)
{
    const QString subtype = notification.subtype();
    // This is a substring test, so a longer subtype with one of these inside it matches too.
    // "invitations/p2p-games" contains none of the three, so this loop lets a game invitation
    // through.
    for (const QString& kind : {QStringLiteral("p2p-games/loss"), QStringLiteral("p2p-games/move"), QStringLiteral("p2p-games/reject")})
        if (subtype.contains(kind))
            return true;
    return notification.isExternalApp();
}

} // namespace

QXChatsNotificationLinkActions& QXRecentViewControllerIndex::notificationActions()
{
    if (!notificationActions_) {
        // The closures below hold a bare this and may be called late. They test the weak anchor
        // first, so no member is touched once it has expired, and the caller gets null instead.
        const std::weak_ptr<int> alive = anchor_;
        notificationActions_ = QXChatsNotificationLinkActions::initWithContextCallerViewAndPresenter(
            context(), QXChatsNotificationLinkActions::Caller::RecentList,
            [this, alive]() -> ui::View* { return !alive.expired() && isViewLoaded() ? view() : nullptr; },
            [this, alive]() -> ui::ViewController* { return alive.expired() ? nullptr : modalPresenter(); });
    }
    return *notificationActions_;
}

// Picks the controller that modal screens are presented from: this one when it has no module,
// otherwise the module's root if that is a view controller, otherwise the module itself.
ui::ViewController* QXRecentViewControllerIndex::modalPresenter()
{
    QXModuleController* module = moduleController();
    if (!module)
        return this;
    // The shared pointer ends with this block and a raw pointer is returned, so the root must be
    // kept alive by another owner while the caller uses it.
    if (const auto root = std::dynamic_pointer_cast<ui::ViewController>(module->rootViewController()))
        return root.get();
    return module;
}

// ---- Rows ----

void QXRecentViewControllerIndex::configureCellWithServerNotification(QXChatsListTableViewCell* cell,
                                                                      const QXServerNotificationPtr& notification)
{
    // With a null notification the cell is left exactly as it was, including what an earlier row
    // put there.
    if (!cell || !notification)
        return;
    // A game invitation gets its text composed from the notification's data; the other subtypes
    // show their message as it stands.
    const bool gameInvitation = notification->subtype().contains(QStringLiteral("invitations/p2p-games"));
    cell->setName(gameInvitation ? QXInvitationsAPI::composeRightMessageBodyForNotification(notification->data()).toString()
                                 : notification->message());
    // Cells are reused, so the fields that a notification does not fill are emptied here;
    // otherwise an earlier row's values could remain visible.
    cell->setUserbar(ui::Image());
    cell->setBadge(QString());
    cell->setStatus(QString());
    cell->setStatusIcon(ui::Image());
    cell->setTimestamp(QString());
    cell->setDisplayActivityIndicator(false);
    cell->setContextIcon(notification->icon());
    cell->setDisplayClose(true);
    const auto notifications = notificationListOf(context());
    cell->setNewMessagesMarkON(notifications && notifications->isBrandNewNotification(notification));
}

// ---- Following the controller ----

void QXRecentViewControllerIndex::serverNotificationsCountChanged(const fnd::KeyValueChange& change)
{
    const auto notifications = notificationListOf(context());
    // The prior call arrives while the leaving item still sits at its index. After the removal the
    // same index would give its successor or nothing, so the chat line has to be dealt with now.
    if (change.isPrior && change.kind == fnd::KeyValueChange::Removal && notifications)
        if (const auto leaving = notifications->notification(change.indexes.firstIndex()); leaving && !leavesNoChatLine(*leaving))
            removeChatLineOfNotification(*leaving);
    // This part runs for prior calls and for changes other than removals too. The reload is
    // requested before the marking below because the cells ask isBrandNewNotification when they
    // are filled.
    reloadTable();
    resetHasNewMessagesTimerForNotifications();
    if (notifications)
        notifications->markAllNotificationsAsViewed();
}

// Deletes the line by the notification's id text and, if a chat comes back, tells observers which
// chat lost it. Without a context or a chat nothing is posted.
void QXRecentViewControllerIndex::removeChatLineOfNotification(const QXServerNotification& notification)
{
    const auto& profileContext = context();
    if (!profileContext)
        return;
    const auto chat = QXChatsChat::deleteServerNotificationLineInContext(notification.idText(), *profileContext);
    if (!chat)
        return;
    // The line's time stays with its partner: the row keeps it.
    readKeptTimeOf(*chat);
    // Posted after the kept time has been read, so observers that react at once run after that
    // step.
    fnd::NotificationCenter::defaultCenter().post(kQXMessageWasRemovedNotification, this,
                                                  QVariantMap{{QStringLiteral("chat"), fnd::variantFromObject(chat)}});
}

// ---- Taps ----

void QXRecentViewControllerIndex::tableViewDidSelectNotificationRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath)
{
    // Looks up the tapped item and hands it to the handler for its kind. If the list is gone or
    // gives no item, the tap does nothing except clear the row's selection.
    const auto notifications = notificationListOf(context());
    const QXServerNotificationPtr notification = notifications ? notifications->notification(indexPath.row()) : nullptr;
    if (notification) {
        // The first matching test wins, so the order decides for an item that answers yes to
        // several: one that is both a game move and an external app goes to the game handler.
        if (notification->isInvitationToGame() || notification->isInvitationToContacts() || notification->isGameMove())
            tableViewDidSelectGameOrInvitatioNotificationAtIndexPath(table, notification, indexPath);
        else if (notification->isEdisc())
            tableViewDidSelectEdiscNotificationAtIndexPath(table, notification, indexPath);
        else if (notification->isExternalApp())
            tableViewDidSelectExternalAppNotificationAtIndexPath(table, notification, indexPath);
        else if (notification->isLife())
            tableViewDidSelectLifeNotificationAtIndexPath(table, notification, indexPath);
        else
            displayNotificationWithMessageAndNotificationIndex(notification->message(), indexPath.row());
    }
    // Stands outside the lookup so that the highlight is also cleared when no notification was
    // found.
    if (table)
        table->deselectRowAtIndexPathAnimated(indexPath, true);
}

// The row travels along as the notification's index in the list, so it must be passed on before
// the list changes. The life and edisc handlers below pass no index.
void QXRecentViewControllerIndex::tableViewDidSelectGameOrInvitatioNotificationAtIndexPath(
    ui::TableView*, const QXServerNotificationPtr& notification, const ui::IndexPath& indexPath)
{
    notificationActions().gameOrInvitationTapped(notification, indexPath.row());
}

void QXRecentViewControllerIndex::tableViewDidSelectExternalAppNotificationAtIndexPath(
    ui::TableView*, const QXServerNotificationPtr& notification, const ui::IndexPath& indexPath)
{
    notificationActions().externalAppTapped(notification, indexPath.row());
}

void QXRecentViewControllerIndex::tableViewDidSelectLifeNotificationAtIndexPath(ui::TableView*,
                                                                               const QXServerNotificationPtr& notification,
                                                                               const ui::IndexPath&)
{
    notificationActions().lifeTapped(notification);
}

void QXRecentViewControllerIndex::tableViewDidSelectEdiscNotificationAtIndexPath(ui::TableView*,
                                                                                const QXServerNotificationPtr& notification,
                                                                                const ui::IndexPath&)
{
    notificationActions().ediscTapped(notification);
}

// Fallback for kinds without a handler of their own: the action object gets the plain message text
// and the row index.
void QXRecentViewControllerIndex::displayNotificationWithMessageAndNotificationIndex(const QString& message, qsizetype index)
{
    notificationActions().displayNotificationWithMessageAndNotificationIndex(message, index);
}
