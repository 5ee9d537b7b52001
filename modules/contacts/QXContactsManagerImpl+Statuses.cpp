// Statuses from the IM session: live data, buffering around reconnections, the contact list
// sent to the server, logins and disconnections.
#include "modules/contacts/QXContactsManagerImpl.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerDataModel.h"
#include "modules/status/QXContactExternals.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Timer.h"
#include "protocol/QXClient.h"

// Gives the one shared live-data object of a number, made on the first request, so the result is
// never null. Numbers that are not on the contact list get an entry too.
std::shared_ptr<QXContactExternals> QXContactsManagerImpl::contactExternalsWithUin(qint64 uin)
{
    std::lock_guard lock(externalsMutex_);
    // operator[] puts a null entry in the table for a new number. The reference stays good only
    // while the table is unchanged, so the entry is filled and copied out under the same lock.
    auto& live = contactExternals_[uin];
    if (!live)
        live = std::make_shared<QXContactExternals>(uin);
    return live;
}

// Copies the pointers out under the lock, so callers can call setters on the live data without
// holding it. std::mutex is not recursive: a loop under the lock that came back to
// contactExternalsWithUin would deadlock.
std::vector<std::shared_ptr<QXContactExternals>> QXContactsManagerImpl::allExternals()
{
    std::lock_guard lock(externalsMutex_);
    std::vector<std::shared_ptr<QXContactExternals>> all;
    all.reserve(std::size_t(contactExternals_.size()));
    for (const auto& live : std::as_const(contactExternals_))
        all.push_back(live);
    return all;
}

// ---- One status change ----

void QXContactsManagerImpl::applyStatusChange(qint64 uin, quint32 status, quint32 flags, const QString& description,
                                              quint32 capabilities)
{
    // In states 1 and 2 the change goes to the buffer and not to the live data. The buffer is
    // keyed by number, so a later change replaces an earlier one: status 2 followed by status 3
    // leaves only 3.
    if (bufferStatusChangesState_ != 0) {
        statusChangesBuffer_.insert(uin, BufferedStatus{status, description.isEmpty() ? QString() : description, flags,
                                                        capabilities});
        // Once settling, every change restarts the short wait: with the end due at 0.5 s, a change
        // at 0.3 s moves it to 0.8 s. In state 1 there is no deadline yet, as the list has not
        // been sent.
        if (bufferStatusChangesState_ == 2)
            scheduleStatusBufferingTimer(kStatusBufferingSettleWait);
        return;
    }
    const auto live = contactExternalsWithUin(uin);
    live->setCapabilities(capabilities);
    live->setStatusDescription(description.isEmpty() ? QString() : description);
    live->setStatusCode(qint32(status));
    live->setStatusFlags(flags);
    // Status 0 also takes away the gift and the game data, which would otherwise outlive the
    // status they came with.
    if (live->statusCode() == 0) {
        live->setGift(nullptr);
        live->setGameId(0);
        live->setGameState(0);
    }
}

void QXContactsManagerImpl::statusChangeForAllContacts(quint32 status)
{
    // These changes take the usual path and would land in the buffer while buffering is on, so
    // callers make sure the state is 0 first. Contacts without a number are skipped.
    for (const auto& contact : contacts()) {
        if (const auto uin = contact->uin())
            applyStatusChange(*uin, status, 0, QString(), 0);
    }
}

void QXContactsManagerImpl::clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
    QXClient&, quint32 status, quint32 flags, const QString& description, quint32 capabilities, quint32 qxNumber)
{
    applyStatusChange(qint64(qxNumber), status, flags, description, capabilities);
}

// ---- Buffering ----

void QXContactsManagerImpl::bufferStatusChangesUntilNotifingServer()
{
    // Going back from settling to waiting must stop the timer, or it would end the buffering
    // before the next list is sent. Changes already held stay in the buffer.
    if (bufferStatusChangesState_ == 2)
        stopStatusBufferingTimer();
    bufferStatusChangesState_ = 1;
}

void QXContactsManagerImpl::scheduleStatusBufferingTimer(double seconds)
{
    // The pending timer is invalidated before the new one takes its place, so only one deadline
    // counts at a time.
    stopStatusBufferingTimer();
    endStatusChangesBuffering_ = fnd::Timer::scheduled(fnd::seconds(seconds), false, shared_from_this(),
                                                       &QXContactsManagerImpl::endStatusChangesBuffering);
}

void QXContactsManagerImpl::stopStatusBufferingTimer()
{
    if (endStatusChangesBuffering_)
        endStatusChangesBuffering_->invalidate();
    endStatusChangesBuffering_.reset();
}

// Writes the last held change of each number straight to the live data. Going through
// applyStatusChange would put it back in the buffer, because the state is not yet 0.
void QXContactsManagerImpl::endStatusChangesBuffering(fnd::Timer&)
{
    // Looping over a copy keeps the iterators valid even if a setter leads to a new entry in the
    // member table.
    const auto buffered = statusChangesBuffer_;
    for (auto it = buffered.cbegin(); it != buffered.cend(); ++it) {
        const auto live = contactExternalsWithUin(it.key());
        live->setStatusFlags(it->flags);
        live->setCapabilities(it->capabilities);
        live->setStatusDescription(it->description);
        live->setStatusCode(qint32(it->status));
    }
    bufferStatusChangesState_ = 0;
    statusChangesBuffer_.clear();
    endStatusChangesBuffering_.reset();
}

void QXContactsManagerImpl::clearStatuses()
{
    // The state must be 0 before the zeros are applied, otherwise they would be buffered instead
    // of reaching the live data.
    bufferStatusChangesState_ = 0;
    stopStatusBufferingTimer();
    statusChangeForAllContacts(0);
}

// ---- The contact list sent to the server ----

void QXContactsManagerImpl::sendContactListNotification()
{
    const Contacts all = contacts();
    QList<qint64> numbers;
    std::vector<std::shared_ptr<const QXContactListContact>> listed;
    listed.reserve(all.size());
    for (const auto& contact : all) {
        // Contacts without a number are missing from the remembered numbers but are still passed
        // to the client, so the two lists can differ in length.
        if (const auto uin = contact->uin())
            numbers.append(*uin);
        listed.push_back(contact);
    }
    cliNotifyContactsLists_.push_back(numbers);
    if (const auto owner = context()) {
        if (const auto client = owner->client())
            client->sendContactListNotification(listed);
    }
    // The wait starts only now that the list has been handed over. Without changes it ends after 5
    // s; a change after 1 s replaces it with the short wait, ending at 1.5 s. A further call in
    // state 2 leaves the running timer alone.
    if (bufferStatusChangesState_ == 1) {
        bufferStatusChangesState_ = 2;
        scheduleStatusBufferingTimer(kStatusBufferingFirstWait);
    }
}

// ---- Session events ----

void QXContactsManagerImpl::clientDidLoginWithQXNumber(QXClient&, qint32)
{
    // Runs over all live data, not just the contacts, so numbers outside the list lose their old
    // game data too.
    for (const auto& live : allExternals()) {
        live->setGameId(0);
        live->setGameState(0);
    }
    resetAvatarDumpBookkeeping();
    sendContactListNotification();
}

void QXContactsManagerImpl::clientDidDisconnect(QXClient&)
{
    // While buffering the list keeps the last statuses it knew through the reconnection.
    if (bufferStatusChangesState_ == 0)
        statusChangeForAllContacts(0);
}

void QXContactsManagerImpl::clientDidReceiveDisconnect(QXClient& client)
{
    clientDidDisconnect(client);
}

void QXContactsManagerImpl::clientDidNotLogin(QXClient& client)
{
    // Buffering is given up before clientDidDisconnect is called, since that sets the statuses to
    // 0 only in state 0. In the other order the contacts would keep their old statuses after a
    // failed login.
    bufferStatusChangesState_ = 0;
    statusChangesBuffer_.clear();
    stopStatusBufferingTimer();
    clientDidDisconnect(client);
}

void QXContactsManagerImpl::clientDidNotConnectWithError(QXClient& client, const QString&)
{
    clientDidNotLogin(client);
}

void QXContactsManagerImpl::clientDidReceiveContactListNotification(QXClient&)
{
    // Contacts whose live status is still 0 once the server has answered are moved to status 1,
    // without flags or description. The others keep what they have.
    for (const auto& contact : contacts()) {
        const auto uin = contact->uin();
        if (uin && contactExternalsWithUin(*uin)->statusCode() == 0)
            applyStatusChange(*uin, 1, 0, QString(), 0);
    }
}

void QXContactsManagerImpl::clientDidReceiveContactListChangeVersion(QXClient&, quint32 version)
{
    // Imports only when no version is known or the server's is higher: stored 7 against 7 does
    // nothing, 7 against 8 imports. A list reset to version 0 is therefore fetched at the next
    // report of 1 or more.
    const auto stored = listVersion();
    if (!stored || *stored < qint64(version))
        importContactList();
}

void QXContactsManagerImpl::clientDidReceiveAccessToken(QXClient&, const QString& accessToken)
{
    if (accessToken.isEmpty())
        return;
    // The profile takes the token from the same event, after this observer: the import starts
    // once the event has been delivered to everybody.
    const std::weak_ptr<QXContactsManagerImpl> weak = weak_from_this();
    // The weak pointer keeps the queued call from prolonging the manager's life; if the manager is
    // gone by then, nothing is imported.
    fnd::dispatchMain([weak] {
        if (const auto manager = weak.lock())
            manager->importContactList();
    });
}
