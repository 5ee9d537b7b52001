/*
 * Finds and fills the records of files reached through a ticket or a link. A lookup returns a
 * stored record at once, creating one if needed, and asks the service in the background; the
 * answer handler finds the same record through the key carried in the request and fills it, so
 * screens holding the record see the change. Ticket ids and links share one map of records, which
 * is pruned before each lookup. Two further collections remember which tickets and links still
 * await an answer, so that repeated lookups do not repeat the question.
 */
#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscPath.h"
#include "modules/edisc/QXEdiscSentFile.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include <algorithm>
#include <vector>

namespace {

const QString kReceivedTicketIdKey = QStringLiteral("id");
// Pruning starts at 100 keys and drops up to 20 distinct records. With 100 keys on 100 records, 80
// remain; a dropped record stored under two keys takes both with it.
constexpr qsizetype kMaxRecords = 100;
constexpr qsizetype kRecordsDropped = 20;

// An answer without a result of the expected type reads as Other, so it can pass neither for a
// success nor for a lasting refusal.
int receivedStatusOf(const QXAPIDataRequest& request)
{
    const auto* result = request.resultAs<QXEdiscAPIResult>();
    return result ? result->status() : QXEdiscAPIResult::Other;
}

QVariant receivedResultObject(const QXAPIDataRequest& request)
{
    const auto* result = request.resultAs<QXEdiscAPIResult>();
    return result ? result->result() : QVariant();
}

// The service's word that the ticket is not there for this account, now or later.
bool isRefusedForGood(int status)
{
    return status == QXEdiscAPIResult::BadRequest || status == QXEdiscAPIResult::NotFound
           || status == QXEdiscAPIResult::Forbidden;
}

} // namespace

// Gives the record for a ticket at once, or null for an empty id. A record past state None is
// returned as it stands, without a request and whatever createMessage says; one still in None is
// asked for again, unless the same question is already open.
std::shared_ptr<QXEdiscSentFile> QXEdiscManager::sentFileForTicketIdShouldCreateMessage(const QString& ticketId,
                                                                                        bool createMessage)
{
    if (ticketId.isEmpty())
        return {};
    // Pruning comes before the lookup, so the record found or added below is still in the map when
    // the caller gets it.
    checkForOldSentAndReceivedFilesAndClearIfNeeded();
    auto record = existingSentFileForKey(ticketId);
    if (record && record->state() != QXEdiscSentFileStateNone)
        return record;
    // Until the service answers, the record stands on the placeholder ticket {"id": …}, so that
    // every screen asking meanwhile watches the one record the answer fills.
    if (!record) {
        record = QXEdiscSentFile::sentFileWithTicketManager({{kReceivedTicketIdKey, ticketId}}, shared_from_this());
        // The record must be stored before the request goes out: when no sign-in can start,
        // sendRequest runs the answer handler before it returns, and that handler looks the record
        // up by this key.
        setSentFileForKey(record, ticketId);
    }
    requestTicketShouldCreateMessage(ticketId, createMessage);
    return record;
}

// The map holds, for each open question, whether it asked for the chat message. A stored true
// blocks every further question for the ticket; a stored false blocks another false but lets a
// true through, which then replaces it.
void QXEdiscManager::requestTicketShouldCreateMessage(const QString& ticketId, bool createMessage)
{
    // Links are drawn and events arrive many times over: one question per ticket is enough,
    // and the one that wants the chat message wins.
    const auto asked = ticketsAskedFor_.constFind(ticketId);
    if (asked != ticketsAskedFor_.constEnd() && (*asked || !createMessage))
        return;
    // Marked before sending, because a request that fails at once clears the mark inside
    // sendRequest. Marking afterwards would leave the ticket as asked for with no answer to come.
    ticketsAskedFor_.insert(ticketId, createMessage);
    auto request = newRequest(kQXEdiscGetTicket, profileAlias());
    request->addParamForKey(ticketId, kQXEdiscAPITicketId);
    // Left out when false; the handler reads a missing parameter as false.
    if (createMessage)
        request->addParamForKey(true, kQXEDiscAPIShouldCreateMessage);
    sendRequest(request);
}

// Takes the answer in three ways: a ticket fills the record, a lasting refusal cancels it, and
// anything else leaves the record alone and concerns only the offer behind a message request.
void QXEdiscManager::handleGetTicketResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    const QVariantMap& params = request->params();
    const QString ticketId = params.value(kQXEdiscAPITicketId).toString();
    const bool forMessage = params.value(kQXEDiscAPIShouldCreateMessage).toBool();
    // Only the answer to the question now on the map clears the mark. If a plain question was
    // followed by one for the message, the map holds true: the plain answer leaves it there, and
    // the message answer removes it.
    if (ticketsAskedFor_.value(ticketId) == forMessage)
        ticketsAskedFor_.remove(ticketId);
    const int status = receivedStatusOf(*request);
    // Each toMap gives an empty map when a level is missing or of another type, so a malformed
    // answer ends as an empty ticket and is not taken as success.
    const QVariantMap ticket = receivedResultObject(*request)
                                   .toMap()
                                   .value(QStringLiteral("result"))
                                   .toMap()
                                   .value(QStringLiteral("send_ticket"))
                                   .toMap();
    auto record = existingSentFileForKey(ticketId);
    if (status == QXEdiscAPIResult::Success && !ticket.isEmpty()) {
        if (record) {
            // Keys in the answer replace the stored ones, while keys it does not mention keep
            // their old value.
            QVariantMap merged = record->ticket();
            for (auto it = ticket.cbegin(); it != ticket.cend(); ++it)
                merged.insert(it.key(), it.value());
            record->setTicket(merged);
        } else {
            // The record may have been pruned while the question was open. It is stored under the
            // id that was asked for, so the next lookup finds it.
            record = QXEdiscSentFile::sentFileWithTicketManager(ticket, shared_from_this());
            setSentFileForKey(record, ticketId);
        }
        // An own upload the service still calls in progress that no request of this run
        // carries was broken off by an earlier session's end (a sign-out, a restart).
        if (record->state() == QXEdiscSentFileStateSending && !uploadRunsForTicket(ticketId))
            record->setInterrupted();
        // The chat line is recorded before the offer is settled, and it is built from the
        // service's own ticket rather than the merged one.
        if (forMessage) {
            offers_.lineMade(ticketId, createMessageForTicket(ticket));
            offers_.settle(ticketId);
        }
        return;
    }
    if (isRefusedForGood(status)) {
        // The ticket can never be had: a line of it already in a chat says the file is gone,
        // and the offer ends rather than coming again at every sign-in.
        if (record)
            record->setCanceled(true);
        if (forMessage)
            offers_.refused(ticketId);
        return;
    }
    if (!forMessage)
        return;
    // Not sent or cancelled means the service gave no verdict on the ticket, so this is kept apart
    // from an answer that came back as a failure.
    if (status == QXEdiscAPIResult::NotSent || QXAPIDataOperation::isCancelledError(request->error()))
        offers_.giveUp(ticketId);
    else
        offers_.failed(ticketId);
}

// Sends the user's yes or no for an offered file. handleResult has no branch for this request
// type, so the answer updates no record here.
void QXEdiscManager::shouldReceiveFileForTicket(bool receive, const QString& ticketId)
{
    auto request = newRequest(kQXEdiscReceiveFileDecision, profileAlias());
    request->addParamForKey(receive, kQXEdiscAPIReceiveFileDecision);
    request->addParamForKey(ticketId, kQXEdiscAPITicketId);
    sendRequest(request);
}

// Asks for the entry of a ticket's file and opens it when the answer comes, unless only the
// metadata is wanted. Exactly "received" selects the inbox; every other mode, an empty one
// included, selects the outbox.
void QXEdiscManager::requestSentFileWithTicketModeOnlyMetadata(const QString& fileName, const QString& ticketId,
                                                               const QString& mode, bool onlyMetadata)
{
    QXEdiscPath path = QXEdiscPath::pathForFolderMode(mode == QStringLiteral("received") ? QXEdiscFolderModeInbox
                                                                                         : QXEdiscFolderModeOutbox);
    // The stored name is the ticket id, a comma and the file name: T7 and a.txt give "T7,a.txt"
    // before escaping. Both are filled in by one arg call, so a "%1" inside a file name is not
    // replaced.
    const QString name = qxStringByAddingPercentEscapes(QStringLiteral("%1,%2").arg(ticketId, fileName));
    path.setPath(name);
    path.setName(name);
    const QVariantMap entry = QXEDiscFile::dictionaryWithPath(path);
    auto request = newRequest(kQXEdiscFileMetadata, profileAlias());
    request->addParamForKey(true, kQXEdiscAPIShouldOpen);
    request->addParamForKey(entry, kQXEdiscAPIDictionary);
    // The path also travels beside the entry, because the answer handler falls back to it when the
    // entry yields no path.
    request->addParamForKey(QVariant::fromValue(path), KQXEdiscAPIPath);
    request->addParamForKey(ticketId, kQXEdiscAPITicketId);
    request->setProgressReceiver(weak_from_this());
    if (onlyMetadata)
        request->addParamForKey(true, kQXEdiscAPIMetadata);
    sendRequest(request);
}

// Fills a record with the file entry the service returned. The ticket id parameter is simply the
// record's key: it holds a ticket id or, from sentFileForUrl, a whole link.
void QXEdiscManager::handleFileMetadataResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (settleLostWrite(request))
        return;
    const QVariantMap& params = request->params();
    const bool keyed = params.contains(kQXEdiscAPITicketId);
    // The mark goes on failure as well as success, so a later lookup can ask again.
    if (keyed)
        filesAskedFor_.remove(params.value(kQXEdiscAPITicketId).toString());
    auto record = keyed ? existingSentFileForKey(params.value(kQXEdiscAPITicketId).toString()) : nullptr;
    const QVariant object = receivedResultObject(*request);
    // Anything but a map counts as failure, and the status is kept on the record as its error.
    // Without a record there is nowhere to show it.
    if (object.typeId() != QMetaType::QVariantMap) {
        if (record)
            record->setError(receivedStatusOf(*request));
        return;
    }
    QVariantMap entry = object.toMap();
    // The entry gets back the path it was asked by, first from the entry sent and otherwise from
    // the separate path parameter.
    const auto requestedPath = QXEDiscFile::path(params.value(kQXEdiscAPIDictionary).toMap());
    if (requestedPath)
        QXEDiscFile::setPath(entry, requestedPath);
    else if (params.value(KQXEdiscAPIPath).metaType() == QMetaType::fromType<QXEdiscPath>())
        QXEDiscFile::setPath(entry, params.value(KQXEdiscAPIPath).value<QXEdiscPath>());
    // An entry with a recipient is named with its ticket id in front. Only the first comma
    // separates: "T7,a,b.txt" is shown as "a,b.txt", and a name with no comma is shown whole.
    if (entry.contains(QStringLiteral("recipient"))) {
        const QString name = QXEDiscFile::name(entry);
        const qsizetype comma = name.indexOf(QLatin1Char(','));
        QXEDiscFile::setDisplayName(entry, comma >= 0 ? name.mid(comma + 1) : name);
    }
    if (!params.value(kQXEdiscAPIShouldOpen).toBool())
        return;
    // A record made here is not stored under any key, so later lookups do not find it.
    if (!record)
        record = QXEdiscSentFile::sentFileWithTicketManager({}, shared_from_this());
    record->setFile(entry);
    // The presence of the metadata parameter decides, not its value; callers that want the file
    // opened must leave it out entirely.
    if (!params.contains(kQXEdiscAPIMetadata))
        record->showInViewController(nullptr);
}

// The link counterpart of the ticket lookup: the whole link is the record's key, and the request
// asks for metadata only, so the answer fills the record without opening it.
std::shared_ptr<QXEdiscSentFile> QXEdiscManager::sentFileForUrl(const QString& url)
{
    if (url.isEmpty())
        return {};
    checkForOldSentAndReceivedFilesAndClearIfNeeded();
    if (auto record = existingSentFileForKey(url); record && record->state() != QXEdiscSentFileStateNone)
        return record;
    auto record = existingSentFileForKey(url);
    if (!record) {
        record = QXEdiscSentFile::sentFileWithTicketManager({}, shared_from_this());
        setSentFileForKey(record, url);
    }
    // A link is drawn many times over while its entry is on its way: it is asked for once.
    if (filesAskedFor_.contains(url))
        return record;
    // Like the ticket mark, this is set before sending, since a request failing at once removes it
    // again.
    filesAskedFor_.insert(url);
    // "drive://me/file/…" as the links write it; the path reads one slash after "drive:".
    QString address = url;
    if (address.startsWith(QStringLiteral("drive://")))
        address.remove(QStringLiteral("drive:").size(), 1);
    const QXEdiscPath path = QXEdiscPath::pathForURLString(address);
    const QVariantMap entry = QXEDiscFile::dictionaryWithPath(path);
    auto request = newRequest(kQXEdiscFileMetadata, profileAlias());
    request->addParamForKey(true, kQXEdiscAPIShouldOpen);
    request->addParamForKey(entry, kQXEdiscAPIDictionary);
    request->addParamForKey(QVariant::fromValue(path), KQXEdiscAPIPath);
    request->addParamForKey(url, kQXEdiscAPITicketId);
    request->setProgressReceiver(weak_from_this());
    request->addParamForKey(true, kQXEdiscAPIMetadata);
    sendRequest(request);
    return record;
}

// Drops the records with the lowest timestamps once the map is full. A screen still holding a
// dropped record keeps it alive, but a later lookup makes a new one.
void QXEdiscManager::checkForOldSentAndReceivedFilesAndClearIfNeeded()
{
    if (sentAndReceivedFiles_.size() < kMaxRecords)
        return;
    std::vector<std::shared_ptr<QXEdiscSentFile>> records;
    records.reserve(std::size_t(sentAndReceivedFiles_.size()));
    // One record can sit under several keys. Each is listed once, so that a shared record does not
    // use up more than one of the places to be dropped.
    for (const auto& record : std::as_const(sentAndReceivedFiles_))
        if (std::find(records.begin(), records.end(), record) == records.end())
            records.push_back(record);
    // The oldest come first, so cutting the list to its first 20 keeps exactly the records to
    // drop.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a->timestamp() < b->timestamp(); });
    records.resize(std::min<std::size_t>(records.size(), kRecordsDropped));
    // Every key of an old record goes, whatever it was stored under.
    sentAndReceivedFiles_.removeIf([&records](const auto& item) {
        return std::find(records.begin(), records.end(), item.value()) != records.end();
    });
}

// Packs name, size and location into one link. The drive prefix is written already escaped and the
// escaped path follows it; a file without a path leaves nothing after the prefix.
QString QXEdiscManager::urlStringForFile(const QVariantMap& file)
{
    const auto path = QXEDiscFile::path(file);
    // The name is escaped too: a "&" or "=" in it would end the name and start another value.
    return QStringLiteral("qx-archiveedisc://fileName=") + qxStringByAddingPercentEscapes(QXEDiscFile::name(file))
           + QStringLiteral("&fileSize=") + QString::number(QXEDiscFile::fileSize(file))
           + QStringLiteral("&fileUrl=drive%3A%2F%2F") + qxStringByAddingPercentEscapes(path ? path->url() : QString());
}

// Tells whether an upload for this ticket is sent, waiting for a sign-in, or without a known
// outcome. handleGetTicketResult relies on it to tell a live upload from an interrupted one, so a
// new place where uploads can wait must be searched here too.
bool QXEdiscManager::uploadRunsForTicket(const QString& ticketId) const
{
    const auto carries = [&ticketId](const std::shared_ptr<QXAPIDataRequest>& request) {
        return request->requestType() == kQXEdiscFileCreate
               && request->params().value(kQXEdiscAPITicket).toMap().value(QStringLiteral("id")).toString() == ticketId;
    };
    // One whose answer was lost runs on until the service's word on it comes.
    return std::any_of(sentRequests_.cbegin(), sentRequests_.cend(), carries)
           || std::any_of(deferredRequestsQueue_.cbegin(), deferredRequestsQueue_.cend(), carries)
           || std::any_of(lostWrites_.cbegin(), lostWrites_.cend(), carries);
}
