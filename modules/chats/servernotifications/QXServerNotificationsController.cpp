/*
 * Holds the list of server notifications and takes items from arrival to removal. Batches queue in
 * pendingBatches_, may wait for newer templates, and are split into items that are processed one
 * after another on notificationsQueue_; enableNotification then puts an item into the list.
 * Removal takes an item out of the list, the brand-new set and the notification center, and most
 * ways of removing it also report a state to the server. One timer covers the earliest expiry in
 * the list. Changes to the list are wrapped in willChange and didChange calls, so observers of the
 * count key follow them.
 */
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/chats/servernotifications/QXNotificationProcessingOp.h"
#include "modules/status/QXImageController.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "Framework/QXFramework/QXURLConnection/QXURLConnection.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXNotificationModel.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/IndexSet.h"
#include "platform/foundation/Timer.h"
#include "platform/net/HttpConnection.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// Percent-encoding leaves plain ASCII, so the Latin-1 conversion loses nothing. An "&" becomes
// "%26" and cannot start a new form field.
QString formEscaped(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Seconds since 1970 with the fraction kept, so 1500 ms gives 1.5. This is the unit of
// kRealExpiresAt, which the expiry code compares with it.
double nowInSeconds()
{
    return double(fnd::Clock::shared()->now().toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

// Creates a controller ready for use. These steps stay out of the constructor because the template
// request calls weak_from_this, which works once a shared pointer owns the object.
std::shared_ptr<QXServerNotificationsController> QXServerNotificationsController::initWithContext(
    const std::shared_ptr<QXContextMutable>& context)
{
    auto controller = std::make_shared<QXServerNotificationsController>(context);
    controller->clearSystemNotifications();
    // The stored templates are loaded before the server is asked, because an answer is taken over
    // just when its version is higher than the one held.
    controller->readTemplatesFromDisk();
    controller->updateTemplatesFromServerToVersion(true, 0);
    return controller;
}

QXServerNotificationsController::QXServerNotificationsController(const std::shared_ptr<QXContextMutable>& context)
    : context_(context), notificationsQueue_(std::make_unique<fnd::SerialQueue>(QStringLiteral("notifications")))
{
    // The server addresses are read once, here. Without a context or configurator they stay empty,
    // and then templatesURL and iconURLForSize give empty results and downloadDictionary returns
    // without a request.
    if (context)
        if (const auto configurator = context->configurator()) {
            templatesBase_ = configurator->notificationsTemplateServer();
            dictionariesBase_ = configurator->dictionariesServer();
            iconsBase_ = configurator->notificationsIconsServer();
        }
    imageController_ = QXImageController::sharedImageController();
}

QXServerNotificationsController::~QXServerNotificationsController()
{
    // The timer and the connections could otherwise outlive the controller. Work already handed to
    // other threads holds weak pointers and finds the controller gone.
    if (expirationTimer_)
        expirationTimer_->invalidate();
    for (const auto& connection : reportConnections_)
        connection->cancel();
    if (templatesConnection_)
        templatesConnection_->cancel();
}

// ---- The list ----

QXServerNotificationPtr QXServerNotificationsController::notification(qsizetype index) const
{
    // An index outside the list gives null, so notificationForId can pass on the -1 of a failed
    // search.
    return index >= 0 && index < count() ? notifications_[size_t(index)] : nullptr;
}

QXServerNotificationPtr QXServerNotificationsController::notificationForId(const QString& id) const
{
    return notification(indexOfNotificationWithId(id));
}

qsizetype QXServerNotificationsController::indexOfNotificationWithId(const QString& id) const
{
    // A null id belongs to an item without "id". Searching for it would match the first such item,
    // since null equals null, so it is refused.
    if (id.isNull())
        return -1;
    for (qsizetype i = 0; i < count(); ++i)
        if (notifications_[size_t(i)]->idText() == id)
            return i;
    return -1;
}

// Finds the first item whose invitation id equals the given one. Both are compared as text, so the
// number 12 matches "12". An invalid id gives -1 instead of matching items that have no
// invitation.
qsizetype QXServerNotificationsController::notificationIndexForInvitation(const QVariant& invitationId) const
{
    if (!invitationId.isValid())
        return -1;
    for (qsizetype i = 0; i < count(); ++i) {
        const QVariant own = notifications_[size_t(i)]->argForKey(QStringLiteral("invitationId"));
        if (own.isValid() && own.toString() == invitationId.toString())
            return i;
    }
    return -1;
}

QXServerNotificationPtr QXServerNotificationsController::newestNotification() const
{
    if (notifications_.empty())
        return nullptr;
    // Sorts a copy, because the list keeps its own order with the latest arrival in front. The
    // sort is stable and the last element is taken, so among equal release times the one furthest
    // back in the list wins: of 10, 20, 20 it is the second 20.
    std::vector<QXServerNotificationPtr> sorted = notifications_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return QVariant::compare(a->releaseAt(), b->releaseAt()) == QPartialOrdering::Less;
    });
    return sorted.back();
}

QVariant QXServerNotificationsController::valueForKey(const QString& key) const
{
    // The count is computed from the list, so it is answered here, and other keys go to the base
    // class.
    if (key == kCountKey)
        return QVariant::fromValue(count());
    return Observable::valueForKey(key);
}

// ---- Arrival ----

QVariantList QXServerNotificationsController::itemsOfEventData(const QVariantMap& data, bool contentFirst)
{
    // Items can lie directly in the event or inside its content, and contentFirst says which place
    // wins. Presence decides, not size: an empty list in the preferred place hides a filled one in
    // the other.
    const QVariant direct = data.value(kItemsKey);
    const QVariant nested = data.value(kContentKey).toMap().value(kItemsKey);
    if (contentFirst)
        return nested.isValid() ? nested.toList() : direct.toList();
    return direct.isValid() ? direct.toList() : nested.toList();
}

void QXServerNotificationsController::addNotifications(const QVariantMap& data)
{
    // Batches join the end of the queue, so one that arrives during a wait cannot overtake those
    // before it.
    pendingBatches_.push_back(data);
    processPendingBatches();
}

void QXServerNotificationsController::processPendingBatches()
{
    while (!waitingForTemplates_ && !pendingBatches_.empty()) {
        // A copy, because the batch leaves the queue before its items are added.
        const QVariantMap data = pendingBatches_.front();
        // A version that is no 32-bit number announces nothing.
        const std::optional<qint32> announced = qxCheckedNumber<qint32>(data.value(kTemplatesVersionKey));
        // A download is needed when the batch announces a version above the one held. With 4 in
        // memory, 6 asks for version 6 first, while 4 or no announcement lets the items in at
        // once.
        if (announced && *announced > templatesVersion()) {
            if (templatesRequestRunning_) {
                // A download is already on its way: the batch is judged when it ends.
                waitingForTemplates_ = true;
                return;
            }
            // The main thread keeps turning while the templates load on a worker; the batch
            // and those behind it wait until the answer is in.
            waitingForTemplates_ = true;
            templatesRequestRunning_ = true;
            // The worker gets a weak pointer and a ready URL, so it touches no member of the
            // controller while it blocks on the network.
            std::weak_ptr<QXServerNotificationsController> weak = weak_from_this();
            const QUrl url = templatesURL(quint32(*announced));
            fnd::dispatchBackground([weak, url] {
                const net::HttpLoadResult result = net::HttpConnection::sendSynchronousRequest(qxGetRequestWithURL(url));
                // The flags and the queue are handled back on the main thread.
                fnd::dispatchMain([weak, result] {
                    const auto self = weak.lock();
                    if (!self)
                        return;
                    self->templatesRequestRunning_ = false;
                    if (!result.error && result.statusCode() == 200)
                        self->updateTemplatesFromJSON(QJsonDocument::fromJson(result.data).object());
                    self->waitingForTemplates_ = false;
                    // The batch that caused the download is still in front, since nothing is taken
                    // from the queue while waitingForTemplates_ is set.
                    const QVariantMap batch = self->pendingBatches_.front();
                    self->pendingBatches_.pop_front();
                    // Checks again after the download. If the templates still fall short of the
                    // announced version, the batch is dropped rather than asked for again, so a
                    // failing server cannot hold up the batches behind it.
                    if (qxCheckedNumber<qint32>(batch.value(kTemplatesVersionKey)).value_or(0) <= self->templatesVersion())
                        self->addBatchItems(batch);
                    self->processPendingBatches();
                });
            });
            return;
        }
        pendingBatches_.pop_front();
        addBatchItems(data);
    }
}

void QXServerNotificationsController::addBatchItems(const QVariantMap& data)
{
    for (const QVariant& value : itemsOfEventData(data, false)) {
        // Entries that are no maps are skipped, and so are maps with neither a body nor a
        // template, which would have nothing to display.
        if (value.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap item = value.toMap();
        if (item.contains(QXServerNotification::kBody) || item.contains(QXServerNotification::kTemplate))
            addNotification(item);
    }
}

void QXServerNotificationsController::addNotification(const QVariantMap& received)
{
    QVariantMap item = received;
    // Just an item with both times gets a local expiry time here. An item without kRealExpiresAt
    // is passed over by the timer and stays until something else removes it.
    if (item.contains(QXServerNotification::kReleaseAt) && item.contains(QXServerNotification::kExpiresAt)) {
        // A time no clock holds (NaN, an infinity, beyond the milliseconds a date counts) is as
        // unreadable as a word: either expires at once instead of arming a timer it never meets.
        const double expiresAt =
            qxCheckedSecondsSince1970(item.value(QXServerNotification::kExpiresAt).toString()).value_or(0.0);
        const auto context = this->context();
        const double offset = context ? context->serverTimeInterval() : 0.0;
        // Turns the server's time into the local clock's: with expiresAt 1000 and a server offset
        // of 5 the item expires at local time 995.
        item.insert(QXServerNotification::kRealExpiresAt, expiresAt - offset);
    }
    // The operation gets a weak pointer to the controller, and the queued block keeps the
    // operation alive until main has run. The queue is serial, so items are processed in the order
    // they came.
    auto op = QXNotificationProcessingOp::operationWithNotificationInController(QXServerNotification::make(item),
                                                                              weak_from_this());
    notificationsQueue_->async([op] { op->main(); });
}

// Puts a processed item at the front of the list, marks it as brand new, records it in the
// notification center and reports it as received. An item whose id is already listed is ignored,
// but items without an id are not recognised as duplicates.
void QXServerNotificationsController::enableNotification(const QXServerNotificationPtr& item)
{
    if (!item || indexOfNotificationWithId(item->idText()) >= 0)
        return;
    willChangeValueForKey(kCountKey);
    notifications_.insert(notifications_.begin(), item);
    willChangeValueForKey(kBrandNewNotificationsKey);
    brandNewNotifications_.push_back(item);
    didChangeValueForKey(kBrandNewNotificationsKey);
    // Set before the record is made, so the data given to the notification center already holds
    // the end of the brand-new period.
    item->setIsBrandNewTimestamp(fnd::Clock::shared()->now().addMSecs(qint64(kBrandNewSeconds * 1000)));
    if (const auto context = this->context())
        if (const auto center = context->notificationCenter())
            center->addNotificationAndNotificationData(
                QXNotification(QXNotificationCenter::kChatsScheme, systemNotificationURL(*item),
                               QXNotificationCenter::kServerNotificationDescription),
                item->data());
    didChangeValueForKey(kCountKey);
    // The new item may expire before the one the timer is waiting for, so the timer is set anew.
    launchExpireTimer();
    updateStatusAndPost(QXServerNotification::kStateReceived, item);
}

void QXServerNotificationsController::notificationsStatusUpdate(const QVariantMap& data)
{
    // Here the list inside the content wins over a direct one, the other way round from
    // addBatchItems.
    for (const QVariant& value : itemsOfEventData(data, true)) {
        if (value.typeId() != QMetaType::QVariantMap)
            continue;
        const QXServerNotification state(value.toMap());
        if (!state.contains(QXServerNotification::kId) || !state.contains(QXServerNotification::kState))
            continue;
        const QString id = state.idText();
        for (qsizetype i = count() - 1; i >= 0; --i) {
            if (notifications_[size_t(i)]->idText() != id)
                continue;
            // NS_EXPIRED is the one state that has an effect. The item leaves the list through
            // consumeNotification, which reports it as NS_READ.
            if (state.state() == QXServerNotification::kStateExpired)
                consumeNotification(i);
            break;
        }
    }
}

// ---- State changes ----

void QXServerNotificationsController::removeAtIndex(qsizetype index)
{
    // The index must be valid; consumeFromIndexWithReport checks it before calling.
    const fnd::IndexSet indexes = fnd::IndexSet::fromIndex(index);
    willChangeValuesAtIndexesForKey(fnd::KeyValueChange::Kind::Removal, indexes, kCountKey);
    // Holds the item past the erase, because the brand-new set and the system record are cleaned
    // up with it afterwards.
    const QXServerNotificationPtr item = notifications_[size_t(index)];
    notifications_.erase(notifications_.begin() + index);
    didChangeValuesAtIndexesForKey(fnd::KeyValueChange::Kind::Removal, indexes, kCountKey);
    removeFromBrandNew(item);
    removeSystemNotification(*item);
}

void QXServerNotificationsController::removeFromBrandNew(const QXServerNotificationPtr& item)
{
    // Matches the same object or an equal dictionary, since a caller may hold a copy. Observers
    // are told just when something will really be removed.
    const auto isItem = [&](const auto& other) { return other == item || *other == *item; };
    if (std::none_of(brandNewNotifications_.begin(), brandNewNotifications_.end(), isItem))
        return;
    willChangeValueForKey(kBrandNewNotificationsKey);
    std::erase_if(brandNewNotifications_, isItem);
    didChangeValueForKey(kBrandNewNotificationsKey);
}

void QXServerNotificationsController::removeSystemNotification(const QXServerNotification& item)
{
    if (const auto context = this->context())
        if (const auto center = context->notificationCenter())
            center->removeNotificationWithURL(systemNotificationURL(item));
}

// Shared path for removal by index. An index outside the list, such as -1 from a failed search,
// does nothing. An empty state removes the item without a report.
void QXServerNotificationsController::consumeFromIndexWithReport(qsizetype index, const QString& state)
{
    if (index < 0 || index >= count())
        return;
    const QXServerNotificationPtr item = notifications_[size_t(index)];
    removeAtIndex(index);
    if (!state.isEmpty())
        updateStatusAndPost(state, item);
}

void QXServerNotificationsController::consumeNotification(qsizetype index)
{
    consumeFromIndexWithReport(index, QXServerNotification::kStateRead);
}

bool QXServerNotificationsController::consumeNotificationWithId(const QString& id)
{
    // The result says whether the id was in the list; an unknown id changes nothing and sends no
    // report.
    const qsizetype index = indexOfNotificationWithId(id);
    if (index < 0)
        return false;
    consumeNotification(index);
    return true;
}

void QXServerNotificationsController::consumeNotificationWithNotification(const QXServerNotificationPtr& item)
{
    if (!item)
        return;
    // Removes entries that are this object or equal to it. The loop runs from the back, so an
    // erase shifts just the entries already visited. An item that is not listed still gets its
    // report and loses its system record.
    if (indexOfNotificationWithId(item->idText()) >= 0)
        for (qsizetype i = count() - 1; i >= 0; --i)
            if (notifications_[size_t(i)] == item || *notifications_[size_t(i)] == *item) {
                const fnd::IndexSet indexes = fnd::IndexSet::fromIndex(i);
                willChangeValuesAtIndexesForKey(fnd::KeyValueChange::Kind::Removal, indexes, kCountKey);
                notifications_.erase(notifications_.begin() + i);
                didChangeValuesAtIndexesForKey(fnd::KeyValueChange::Kind::Removal, indexes, kCountKey);
            }
    removeFromBrandNew(item);
    // The report goes out on a copy: the caller's item keeps the state it had.
    updateStatusAndPost(QXServerNotification::kStateRead, std::make_shared<QXServerNotification>(*item));
    removeSystemNotification(*item);
}

void QXServerNotificationsController::dismissNotification(qsizetype index)
{
    // Reports NS_DELETED, whereas deleteNotification removes the item without telling the server.
    consumeFromIndexWithReport(index, QXServerNotification::kStateDeleted);
}

void QXServerNotificationsController::deleteNotification(qsizetype index)
{
    consumeFromIndexWithReport(index, QString());
}

void QXServerNotificationsController::deleteNotificationWithNotification(const QXServerNotification& item)
{
    deleteNotification(indexOfNotificationWithId(item.idText()));
}

void QXServerNotificationsController::markNotificationAsRead(const QXServerNotificationPtr& item)
{
    if (!item)
        return;
    // Takes away the system record and has observers of the count look again. The list and the
    // item's state stay as they are, and nothing is reported.
    willChangeValueForKey(kCountKey);
    removeSystemNotification(*item);
    didChangeValueForKey(kCountKey);
}

void QXServerNotificationsController::markAllNotificationsAsViewed()
{
    // Runs over a copy, so a change to the list during a report cannot disturb the loop. Items
    // without a state or still at NS_RECEIVED become NS_VIEWED, while those already read or
    // postponed keep their state.
    for (const auto& item : std::vector<QXServerNotificationPtr>(notifications_)) {
        const QString state = item->state();
        if (!item->contains(QXServerNotification::kState) || state == QXServerNotification::kStateReceived)
            updateStatusAndPost(QXServerNotification::kStateViewed, item);
    }
}

void QXServerNotificationsController::clearBrandNewNotification(const QXServerNotificationPtr& item)
{
    if (!item)
        return;
    // Must come before the state change: if the caller holds a copy, writing the new state first
    // would make its dictionary differ from the stored one, and the match would fail. The item
    // itself stays in the list.
    removeFromBrandNew(item);
    updateStatusAndPost(QXServerNotification::kStatePostponed, item);
    removeSystemNotification(*item);
}

bool QXServerNotificationsController::isBrandNewNotification(const QXServerNotificationPtr& item) const
{
    // Tells membership in the brand-new set and does not look at the item's timestamp.
    return item && std::any_of(brandNewNotifications_.begin(), brandNewNotifications_.end(),
                               [&](const auto& other) { return other == item || *other == *item; });
}

// ---- Reports and records ----

void QXServerNotificationsController::updateStatusAndPost(const QString& state, const QXServerNotificationPtr& item)
{
    if (!item)
        return;
    // The state is written into the item first, because the report reads it from there. Holders of
    // the same shared item see the change too.
    item->setValue(QXServerNotification::kState, state);
    postNotificationStatusUpdate(item);
}

// Sends the item's id and state to the server as a form, such as "id=42&state=NS_READ". Without an
// id, a state, a context or a server address nothing is sent.
void QXServerNotificationsController::postNotificationStatusUpdate(const QXServerNotificationPtr& item)
{
    if (!item || !item->contains(QXServerNotification::kId) || !item->contains(QXServerNotification::kState))
        return;
    const auto context = this->context();
    const QString base = notificationsURL();
    if (!context || base.isEmpty())
        return;
    // The service's ids and states are values of a form body: escaped, so their bytes arrive
    // as they are and no value adds a field.
    const QByteArray body = QStringLiteral("id=%1&state=%2")
                                .arg(formEscaped(item->idText()), formEscaped(item->state()))
                                .toLatin1();
    net::HttpRequest request = qxRequestWithURLMethodBody(QUrl(base), QStringLiteral("POST"), body);
    request.setValueForHTTPHeaderField(QStringLiteral("IMToken %1").arg(context->profile()->accessToken()),
                                       QStringLiteral("Authorization"));
    // Finished connections are cleared out when the next report starts. The vector holds the
    // running ones, which the destructor cancels.
    std::erase_if(reportConnections_, [](const auto& connection) { return !connection->isRunning(); });
    // Every report runs to its end: a later report never cancels an earlier one.
    reportConnections_.push_back(net::HttpConnection::connectionWithRequestDelegate(request, {}));
}

QString QXServerNotificationsController::notificationsURL() const
{
    const auto context = this->context();
    const auto configurator = context ? context->configurator() : nullptr;
    // The server is read from the configurator on each call, unlike the addresses copied in the
    // constructor. A null string tells postNotificationStatusUpdate to send nothing.
    if (!configurator || configurator->notificationsServer().isEmpty())
        return QString();
    return QStringLiteral("%1/state/uin,%2")
        .arg(configurator->notificationsServer(), formEscaped(context->profile()->qxId()));
}

QUrl QXServerNotificationsController::systemNotificationURL(const QXServerNotification& item)
{
    // This URL is the key of the system record. Adding and removing both build it here from the
    // id, so a record can still be found after its item has left the list.
    return QUrl(kSystemNotificationURLFormat.arg(formEscaped(item.idText())));
}

void QXServerNotificationsController::clearSystemNotifications()
{
    const auto context = this->context();
    const auto center = context ? context->notificationCenter() : nullptr;
    if (!center)
        return;
    // At creation the list is still empty, so records with this prefix belong to no item in it and
    // are removed.
    for (const auto& record : center->notificationModels())
        if (record && record->url().contains(kSystemNotificationURLPrefix))
            center->removeNotificationWithURL(QUrl(record->url()));
}

// ---- Expiry ----

void QXServerNotificationsController::launchExpireTimer()
{
    // There is one timer at a time, so the previous one is stopped before the list is searched
    // again.
    if (expirationTimer_) {
        expirationTimer_->invalidate();
        expirationTimer_.reset();
    }
    // Empty means that no item has an expiry time, which differs from an earliest time of 0,
    // meaning at once.
    std::optional<double> earliest;
    for (const auto& item : notifications_) {
        const QVariant value = item->value(QXServerNotification::kRealExpiresAt);
        if (value.isValid() && (!earliest || value.toDouble() < *earliest))
            earliest = value.toDouble();
    }
    if (!earliest)
        return;
    // An expiry at 1060 with the clock at 1000 waits 60 seconds. One already past would give a
    // negative delay, which is raised to 0.
    const double delay = std::max(0.0, *earliest - nowInSeconds());
    std::weak_ptr<QXServerNotificationsController> weak = weak_from_this();
    // Fires once, and expireNotifications sets the next one. The weak pointer keeps a waiting
    // timer from holding the controller alive.
    expirationTimer_ = fnd::Timer::scheduled(fnd::seconds(delay), false, std::weak_ptr<const void>(), [weak](fnd::Timer&) {
        if (const auto self = weak.lock())
            self->expireNotifications();
    });
}

bool QXServerNotificationsController::hasExpirationTimer() const
{
    return expirationTimer_ && expirationTimer_->isValid();
}

void QXServerNotificationsController::expireNotifications()
{
    if (notifications_.empty())
        return;
    const double now = nowInSeconds();
    // Runs from the back because consumeNotification erases the entry, and that moves just the
    // items already checked.
    for (qsizetype i = count() - 1; i >= 0; --i) {
        const QVariant value = notifications_[size_t(i)]->value(QXServerNotification::kRealExpiresAt);
        // An item that expires exactly now is included. If the timer fires a little early, the
        // item stays and the timer set below waits out the rest.
        if (value.isValid() && value.toDouble() - now <= 0)
            consumeNotification(i);
    }
    launchExpireTimer();
}
