/*
 * Keeps the record of one file sent or received by ticket and works out the state to show for it.
 * Tickets, file entries, errors and progress are stored by their setters, which get the state from
 * stateForTicket, while setWaiting, setCanceled and setInterrupted impose one directly. Listeners
 * are told through a notification queued on the main thread. The manager is held weakly and does
 * the transfers, the metadata requests and the cache lookups.
 */
#include "modules/edisc/QXEdiscSentFile.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscManager.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

#include <optional>

namespace {

const QString kId = QStringLiteral("id");
const QString kSendStatus = QStringLiteral("send_status");

} // namespace

std::shared_ptr<QXEdiscSentFile> QXEdiscSentFile::sentFileWithTicketManager(const QVariantMap& ticket,
                                                                            const std::shared_ptr<QXEdiscManager>& manager)
{
    // The set-up is kept out of the constructor because setTicket may queue a notice through
    // weak_from_this, which is empty until a shared_ptr owns the record.
    auto record = std::make_shared<QXEdiscSentFile>();
    record->initWithTicketManager(ticket, manager);
    return record;
}

void QXEdiscSentFile::initWithTicketManager(const QVariantMap& ticket, const std::shared_ptr<QXEdiscManager>& manager)
{
    // The manager comes first: setTicket compares the recipient with its logged user and asks it
    // about the cache.
    setManager(manager);
    setTicket(ticket);
}

void QXEdiscSentFile::updateTimestamp()
{
    timestamp_ = fnd::Clock::shared()->now();
}

// True for a file the logged user sent. Only the recipient is looked at: a ticket addressed to
// anyone else counts as outgoing.
bool QXEdiscSentFile::directionForTicket(const QVariantMap& ticket) const
{
    const auto manager = manager_.lock();
    const QString own = manager ? manager->loggedUser() : QString();
    return ticket.value(QStringLiteral("recipient")).toString() != own;
}

// The result is the position in the list plus one, so "in_progress" gives 1 and "expired" 6, while
// an unknown or missing status gives 0. The order of the names has to stay in step with the Send
// constants.
int QXEdiscSentFile::sendStatusForTicket(const QVariantMap& ticket)
{
    static const QStringList names = {QStringLiteral("in_progress"), QStringLiteral("upload_completed"),
                                      QStringLiteral("completed"),   QStringLiteral("canceled"),
                                      QStringLiteral("failed"),      QStringLiteral("expired")};
    return int(names.indexOf(ticket.value(kSendStatus).toString()) + 1);
}

int QXEdiscSentFile::ackStatusForTicket(const QVariantMap& ticket)
{
    const QString ack = ticket.value(QStringLiteral("ack_status")).toString();
    if (ack == QStringLiteral("allowed"))
        return AckAllowed;
    if (ack == QStringLiteral("rejected"))
        return AckRejected;
    return AckUnknown;
}

// The order of the tests is the rule: an error outranks the ticket's statuses, and for a received
// file the cache outranks a rejection.
int QXEdiscSentFile::stateForTicket(const QVariantMap& ticket) const
{
    // A ticket of at most one key, such as a bare id, says nothing of a transfer, so the file
    // entry and the cache decide alone.
    if (ticket.size() <= 1) {
        if (!hasFile())
            return QXEdiscSentFileStateNone;
        return cached() ? QXEdiscSentFileStateCached : QXEdiscSentFileStateReadyToDownload;
    }
    if (error_ != 0)
        return QXEdiscSentFileStateError;
    const int send = sendStatusForTicket(ticket);
    const int ack = ackStatusForTicket(ticket);
    if (sent_) {
        // A rejection no longer cancels once the upload is complete: "rejected" with "in_progress"
        // is canceled, with "upload_completed" it is sent.
        if ((ack == AckRejected && send != SendUploadCompleted) || send == SendExpired)
            return QXEdiscSentFileStateCanceled;
        if (send == SendUploadCompleted || send == SendCompleted || percentDone_ >= 1.0f || cached())
            return QXEdiscSentFileStateSent;
        return send == SendInProgress ? QXEdiscSentFileStateSending : QXEdiscSentFileStatePending;
    }
    if (cached())
        return QXEdiscSentFileStateCached;
    if (ack == AckRejected)
        return QXEdiscSentFileStateCanceled;
    if (ack != AckAllowed)
        return QXEdiscSentFileStateAwaitingDecision;
    if (send != SendCompleted)
        return QXEdiscSentFileStateAwaitingUpload;
    // Any progress above zero counts as begun: an allowed, completed ticket is ready at 0 and
    // downloading at 0.001.
    return percentDone_ > 0 ? QXEdiscSentFileStateDownloading : QXEdiscSentFileStateReadyToDownload;
}

void QXEdiscSentFile::notifyStateChange()
{
    // Queued even on the main thread: listeners read the record as it is when the notice runs.
    std::weak_ptr<QXEdiscSentFile> weakSelf = weak_from_this();
    // The weak pointer lets a record die before its turn; the notice is then not posted.
    fnd::dispatchMain([weakSelf] {
        if (const auto self = weakSelf.lock())
            self->doNotifyStateChange();
    });
}

void QXEdiscSentFile::doNotifyStateChange()
{
    fnd::NotificationCenter::defaultCenter().post(kQXEdiscFileChangedNotification, this);
}

void QXEdiscSentFile::clearError()
{
    error_ = 0;
    state_ = stateForTicket(ticket_);
    notifyStateChange();
}

// Only asks the manager to stop a running transfer; the state is not changed here.
void QXEdiscSentFile::cancel()
{
    updateTimestamp();
    if (hasFile() && (state_ == QXEdiscSentFileStateSending || state_ == QXEdiscSentFileStateDownloading))
        if (const auto manager = manager_.lock())
            manager->cancelDownloadOfFile(file_);
}

void QXEdiscSentFile::setWaiting(bool)
{
    updateTimestamp();
    state_ = QXEdiscSentFileStateWaiting;
    notifyStateChange();
}

void QXEdiscSentFile::setCanceled(bool)
{
    updateTimestamp();
    state_ = QXEdiscSentFileStateCanceled;
    notifyStateChange();
}

void QXEdiscSentFile::setInterrupted()
{
    updateTimestamp();
    state_ = QXEdiscSentFileStateInterrupted;
    notifyStateChange();
}

void QXEdiscSentFile::setPercentDone(float percentDone)
{
    const float before = percentDone_;
    percentDone_ = percentDone;
    // Below 1 the state stays as it is; at 1 it is worked out again, which can turn a sending file
    // into a sent one. Repeating the same value sends no notice.
    if (percentDone >= 1.0f)
        state_ = stateForTicket(ticket_);
    if (percentDone != before) {
        updateTimestamp();
        notifyStateChange();
    }
}

QString QXEdiscSentFile::fileURL() const
{
    if (const auto path = QXEDiscFile::path(file_))
        return path->url();
    return file_.value(QStringLiteral("path")).toString();
}

// Answers a tap on the file. A running transfer and a broken-off outgoing file are left alone;
// with a file entry the preview opens and the file is requested, without one the manager is asked
// for it by ticket.
void QXEdiscSentFile::showInViewController(const std::shared_ptr<ui::ViewController>& viewController)
{
    updateTimestamp();
    if (state_ == QXEdiscSentFileStateSending || state_ == QXEdiscSentFileStateDownloading)
        return;
    if (sent_ && (state_ == QXEdiscSentFileStateCanceled || state_ == QXEdiscSentFileStateInterrupted))
        return;
    const auto manager = manager_.lock();
    if (!manager)
        return;
    const auto keep = shared_from_this();
    if (hasFile()) {
        const bool atHand = state_ == QXEdiscSentFileStateSent || state_ == QXEdiscSentFileStateCached;
        if (!atHand) {
            // Marks the download as begun: an accepted, complete file shows as downloading.
            percentDone_ = 0.001f;
            state_ = stateForTicket(ticket_);
            notifyStateChange();
        }
        // The tap that starts a download shows it too, so the file appears once it is in.
        manager->showDownloadViewInViewController(file_, viewController, QXEdiscManager::PreviewParent::Conversation);
        std::optional<QVariantMap> ticket = ticket_;
        if (ticket_.isEmpty())
            ticket = QVariantMap{{kId, QStringLiteral("drive://%1").arg(qxStringByReplacingPercentEscapes(fileURL()))}};
        // When the request returns false the record shows as downloading whatever the ticket says,
        // unless it is in error by then.
        if (!manager->requestFileForTicket(file_, ticket) && state_ != QXEdiscSentFileStateError) {
            state_ = QXEdiscSentFileStateDownloading;
            notifyStateChange();
        }
        return;
    }
    manager->requestSentFileWithTicketModeOnlyMetadata(ticket_.value(QStringLiteral("file_name")).toString(), ticketId(),
                                                       sent_ ? QStringLiteral("sent") : QStringLiteral("received"), false);
}

void QXEdiscSentFile::setTicket(const QVariantMap& ticket)
{
    updateTimestamp();
    sent_ = directionForTicket(ticket);
    // Worked out before ticket_ is replaced, because the old ticket is still needed for the
    // comparison of send statuses. An empty old ticket never counts as the same, so the first
    // ticket stored is announced unless an error stands.
    const int newState = stateForTicket(ticket);
    const bool sameSendStatus = !ticket_.isEmpty() && ticket_.contains(kSendStatus) == ticket.contains(kSendStatus)
                                && ticket_.value(kSendStatus).toString() == ticket.value(kSendStatus).toString();
    // A cancel or wait set here outlasts a ticket that still reports sending; that ticket is not
    // stored at all.
    if ((state_ == QXEdiscSentFileStateCanceled || state_ == QXEdiscSentFileStateWaiting)
        && newState == QXEdiscSentFileStateSending)
        return;
    // The service still calls a broken-off upload in progress: no bytes will come.
    if (state_ == QXEdiscSentFileStateInterrupted && sendStatusForTicket(ticket) == SendInProgress)
        return;
    ticket_ = ticket;
    // During an error the new ticket is kept but the state stands; clearError later works from the
    // stored ticket.
    if (state_ == QXEdiscSentFileStateError)
        return;
    // A ticket that differs only in other fields is stored without a notice.
    const bool changed = !sameSendStatus || newState != state_;
    state_ = newState;
    if (!changed)
        return;
    // The comparison relies on the numeric order of the states: canceled and those numbered above
    // it. A completed transfer that has no file entry yet has it requested here.
    if (state_ >= QXEdiscSentFileStateCanceled && !hasFile()
        && ticket_.value(kSendStatus).toString() == QStringLiteral("completed"))
        if (const auto manager = manager_.lock())
            manager->requestSentFileWithTicketModeOnlyMetadata(
                ticket_.value(QStringLiteral("file_name")).toString(), ticket_.value(kId).toString(),
                sent_ ? QStringLiteral("sent") : QStringLiteral("received"), true);
    notifyStateChange();
}

void QXEdiscSentFile::setError(int status)
{
    updateTimestamp();
    // An error counts only where a transfer is running or still to come; a sent file is included
    // as long as it is not in the cache. In other states the status is ignored.
    const bool transferDue = state_ == QXEdiscSentFileStateSending || state_ == QXEdiscSentFileStateDownloading
                             || state_ == QXEdiscSentFileStateReadyToDownload || state_ == QXEdiscSentFileStatePending
                             || (state_ == QXEdiscSentFileStateSent && !cached());
    if (!transferDue)
        return;
    error_ = status;
    state_ = stateForTicket(ticket_);
    notifyStateChange();
}

void QXEdiscSentFile::setFile(const QVariantMap& file)
{
    updateTimestamp();
    file_ = file;
    // A new file entry wipes an earlier error, and both are set before the state is worked out,
    // since stateForTicket reads them.
    error_ = 0;
    state_ = stateForTicket(ticket_);
    notifyStateChange();
}

// Without a file entry or a living manager the file counts as not cached.
bool QXEdiscSentFile::cached() const
{
    const auto manager = manager_.lock();
    return hasFile() && manager && manager->isFileCached(file_);
}
