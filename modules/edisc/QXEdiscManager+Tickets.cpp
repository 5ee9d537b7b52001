/*
 * Sends a file to another user in two requests and writes the chat message about it. The first
 * request asks for a ticket; its result handler builds the outbox path from the ticket's id and
 * the file name and sends the upload as the second. The bytes, or the path of a temporary copy,
 * ride in the first request's params and are handed on to the second. A sent-file record follows
 * the transfer, filed under a temporary id until the ticket's own id is known, so both the record
 * and the id must be in place before a request is sent. The handlers that end a transfer also
 * remove the temporary copy.
 */
#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscPreviewViewController.h"
#include "modules/edisc/QXEdiscCache.h"
#include "modules/edisc/QXEdiscPath.h"
#include "modules/edisc/QXEdiscSentFile.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSString+DateStyle.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXUtils/QXUtils.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/store/Object.h"
#include "platform/ui/AlertView.h"

#include <QFileInfo>
#include <QUrl>

#include <mutex>

namespace {

const QString kTicketIdKey = QStringLiteral("id");
// The chats module controller listens under this name (it keeps the constant, as the listener
// of the two) and puts the ticket's real id into the stored chat message.
const QString kReceivedTicketNotification = QStringLiteral("kQXEdiscReceivedTicketNotification");

// One sink serves all managers of the process. It is built at the first call, so it can be set
// from other start-up code whatever the order, and it stays empty until then, which is why callers
// test it first.
QXEdiscManager::ChatMessageSink& chatMessageSink()
{
    static QXEdiscManager::ChatMessageSink sink;
    return sink;
}

// Every value of a link is escaped whole: a "&" or "=" in a file name would otherwise end the
// value and start another (a name "a&index_ticketId=9" pointing the tap at another ticket).
QString urlEscaped(const QString& text)
{
    return qxStringByAddingPercentEscapes(text);
}

QString sendingFailedText()
{
    return fnd::localizedString(QStringLiteral("Nieznany błąd wysyłania pliku."));
}

void showSendingFailed()
{
    (new ui::AlertView(QString(), sendingFailedText(), {}, QStringLiteral("OK"), {}))->show();
}

} // namespace

// A cancelled request ends without an alert, since somebody stopped it; any other failure is shown
// with the given texts.
void QXEdiscManager::showFailureOf(const QXAPIDataRequest& request, const QString& title, const QString& message)
{
    if (QXAPIDataOperation::isCancelledError(request.error()))
        return;
    (new ui::AlertView(title, message, {}, fnd::localizedString(QStringLiteral("OK")), {}))->show();
}

// Replaces the sink for all managers at once. An empty function switches the messages off, because
// createMessageForTicket tests the sink before each call.
void QXEdiscManager::setChatMessageSink(ChatMessageSink sink)
{
    chatMessageSink() = std::move(sink);
}

// The cache is made at the first call, for the user logged in at that moment, and reused as long
// as cache_ is set. Code that reads cache_ directly, as isFileCached does, has to expect null
// before that.
QXEdiscCache& QXEdiscManager::cache()
{
    if (!cache_) {
        cache_ = std::make_shared<QXEdiscCache>(loggedUser());
        // Copies left by an earlier run were never uploaded: they would only take space. The
        // area is shared by the profiles, so a profile starting later in this run leaves the
        // copies of the others' running uploads alone.
        static std::once_flag cleared;
        // The lambda runs inside this call or not at all, so the captured this cannot outlive the
        // manager.
        std::call_once(cleared, [this] { cache_->clearTemporaryCache(); });
    }
    return *cache_;
}

// The name comes from the date alone and the extension is fixed, so the caller picks this method
// or the PNG one by the kind of bytes it holds.
QString QXEdiscManager::filenameForJpgPhotoTakenOn(const QDateTime& date)
{
    return QStringLiteral("Obrazek_%1.jpg").arg(stringWithDateAndStyle(date, 2));
}

QString QXEdiscManager::filenameForPngPhotoTakenOn(const QDateTime& date)
{
    return QStringLiteral("Obrazek_%1.png").arg(stringWithDateAndStyle(date, 2));
}

QString QXEdiscManager::filenameForVideoTakenOn(const QDateTime& date)
{
    return QStringLiteral("Film_%1.mov").arg(stringWithDateAndStyle(date, 2));
}

// The first argument, the url, goes unused. The description fills both "desc" and "name", so
// callers pass the file name there, and the size is kept as decimal text.
QVariantMap QXEdiscManager::fileMetadataDescContentTypeFileSize(const QString&, const QString& desc,
                                                               const QString& contentType, const QString& fileSize)
{
    return {{QStringLiteral("content_type"), contentType}, {QStringLiteral("desc"), desc},
            {QStringLiteral("node_type"), QStringLiteral("file")}, {QStringLiteral("mod_revision"), 0},
            {QStringLiteral("mod_type"), QStringLiteral("add")},   {QStringLiteral("name"), desc},
            {QStringLiteral("file_size"), fileSize}};
}

// The bytes are put on the ticket request only to wait there: handleCreateTicketResult takes them
// from its params and hands them to the upload.
void QXEdiscManager::sendFileFileNameToRecipient(const QByteArray& data, const QString& fileName, qint64 recipient)
{
    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXEdiscCreateTicket);
    request->addParamForKey(fileName, kQXEdiscAPINewPath);
    request->addParamForKey(data, kQXEdiscAPIFileData);
    startTicket(request, fileName, recipient, std::uint64_t(data.size()));
}

// Works on a copy in the temporary area, so the source may change or vanish while the ticket is
// being made. If the copy fails, the method ends before a ticket, a record or a chat message
// exists.
void QXEdiscManager::sendFileWithPathFileNameToRecipient(const QString& path, const QString& fileName, qint64 recipient)
{
    const QString copy = cache().saveFileAtPathToTemporaryCacheWithName(path, fileName);
    if (copy.isEmpty()) {
        // Nothing to upload: the user hears of it instead of a transfer that never starts.
        showSendingFailed();
        return;
    }
    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXEdiscCreateTicket);
    request->addParamForKey(fileName, kQXEdiscAPINewPath);
    request->addParamForKey(copy, kQXEDiscAPIReadFromCache);
    // The size is read from the copy, because that is the file the upload will read.
    startTicket(request, fileName, recipient, std::uint64_t(QFileInfo(copy).size()));
}

void QXEdiscManager::startTicket(const std::shared_ptr<QXAPIDataRequest>& request, const QString& fileName,
                                 qint64 recipient, std::uint64_t size)
{
    QVariantMap ticket{{QStringLiteral("recipient"), QString::number(recipient)},
                       {QStringLiteral("file_name"), fileName},
                       {QStringLiteral("file_size"), QString::number(size)}};
    // Added before the id goes in below, so the request's ticket holds recipient, name and size
    // only; the temporary id travels under its own key.
    request->addParamForKey(ticket, kQXEdiscAPITicket);
    // The record goes by the temporary id as its message does until the service names the
    // ticket: a bubble hears only of its own ticket's record, and would not show a ticket that
    // failed before it was made.
    const QString temporaryId = QXUtils::uniqueUID();
    ticket.insert(kTicketIdKey, temporaryId);
    setSentFileForKey(QXEdiscSentFile::sentFileWithTicketManager(ticket, shared_from_this()), temporaryId);
    createMessageForTicket(ticket);
    // handleCreateTicketResult finds the record by this id. Without it the lookup would fail and
    // no upload would start.
    request->addParamForKey(temporaryId, kQXEdiscAPITemporaryTicket);
    // Comes last because a request may already have its result when sendRequest returns; record,
    // message and temporary id have to exist by then.
    sendRequest(request);
}

// Gives an empty string when the context is gone, there is no contacts manager, the text is not a
// number or no contact is found. Of several contacts found the first one counts.
QString QXEdiscManager::knownShowNameForNumber(const QString& number) const
{
    const auto context = context_.lock();
    const auto contacts = context ? context->contactsManager() : nullptr;
    bool isNumber = false;
    const qint64 uin = number.toLongLong(&isNumber);
    if (!contacts || !isNumber)
        return {};
    const auto found = contacts->contactWithUin(uin);
    return found.empty() || !found.front() ? QString() : found.front()->showName();
}

// Falls back to the number itself, so a message about a stranger still says who it is from or for.
QString QXEdiscManager::showNameForNumber(const QString& number) const
{
    const QString name = knownShowNameForNumber(number);
    return name.isEmpty() ? number : name;
}

// The logged user's place in the ticket decides the direction: as recipient he gets a "received"
// link, otherwise a "sent" one. Returns what the sink stored, or null when there is no sink or the
// ticket repeats the last one.
std::shared_ptr<store::Object> QXEdiscManager::createMessageForTicket(const QVariantMap& ticket)
{
    const QString ticketId = ticket.value(kTicketIdKey).toString();
    // Only the last ticket is remembered: ids A, A give one message, while A, B, A give three. The
    // isNull test is needed because two null strings compare equal, and a first ticket without an
    // id would pass for a repeat.
    if (!lastTicketId_.isNull() && ticketId == lastTicketId_)
        return nullptr;
    const QString recipient = ticket.value(QStringLiteral("recipient")).toString();
    const QString sender = ticket.value(QStringLiteral("sender")).toString();
    const QString fileName = ticket.value(QStringLiteral("file_name")).toString();
    const QString size =
        formatSize(unsignedLongLongValueWithAutomaticBase(ticket.value(QStringLiteral("file_size")).toString()));
    const QString own = loggedUser();
    const QDateTime now = fnd::Clock::shared()->now();
    QString link;
    std::shared_ptr<store::Object> line;
    if (recipient == own) {
        const QString body = QStringLiteral("%1 %2 %3").arg(showNameForNumber(sender),
                                                             fnd::localizedString(QStringLiteral("przesyła Ci plik:")), fileName);
        // The five values go in through a single arg call, which fills the marks in one pass. With
        // chained calls the "%20" of an escaped space in a file name would itself be read as a
        // place mark and be overwritten.
        link = QStringLiteral("qx-edisc:///index?index_mode=received&index_sender=%1&index_ticketId=%2&index_fileName=%3"
                              "&index_fileSize=%4&kQXLinkViewLocalNotificationBody=%5")
                   .arg(urlEscaped(sender), urlEscaped(ticketId), urlEscaped(fileName), urlEscaped(size), qxStringByAddingPercentEscapes(body));
        if (chatMessageSink())
            line = chatMessageSink()(context_.lock(), link, sender.toLongLong(), std::nullopt, now);
    } else {
        const QString body = QStringLiteral("%1 %2 %3 %4")
                                 .arg(fnd::localizedString(QStringLiteral("Wysyłasz plik")), fileName,
                                      fnd::localizedString(QStringLiteral("do")), showNameForNumber(recipient));
        // Here the sink gets the user's own number as sender and the other side as recipient; the
        // received branch passes no recipient at all.
        link = QStringLiteral("qx-edisc:///index?index_mode=sent&index_ticketId=%1&index_fileName=%2&index_fileSize=%3"
                              "&kQXLinkViewLocalNotificationBody=%4")
                   .arg(urlEscaped(ticketId), urlEscaped(fileName), urlEscaped(size), qxStringByAddingPercentEscapes(body));
        if (chatMessageSink())
            line = chatMessageSink()(context_.lock(), link, own.toLongLong(), recipient.toLongLong(), now);
    }
    // Noted even when no sink is set, so the same ticket coming again straight afterwards yields
    // no message either.
    lastTicketId_ = ticketId;
    return line;
}

// Each of the three early returns removes the temporary copy, since no upload will follow. Once
// the upload is sent, the copy must stay until that request ends.
void QXEdiscManager::handleCreateTicketResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    const QVariantMap& params = request->params();
    const QString temporaryId = params.value(kQXEdiscAPITemporaryTicket).toString();
    // May be null. The local pointer also keeps the record alive while it is taken out of one key
    // and put under another below.
    const auto record = existingSentFileForKey(temporaryId);
    const auto* result = request->resultAs<QXEdiscAPIResult>();
    const int status = result ? result->status() : QXEdiscAPIResult::Other;
    const QVariantMap object = result ? result->result().toMap() : QVariantMap();
    // A level missing from the answer reads as an empty map, so a malformed answer ends in the
    // empty ticket check below.
    const QVariantMap ticket = object.value(QStringLiteral("result")).toMap().value(QStringLiteral("send_ticket")).toMap();
    const QString ticketId = ticket.value(kTicketIdKey).toString();
    if (status != QXEdiscAPIResult::Success) {
        showFailureOf(*request, QString(), sendingFailedText());
        if (record)
            record->setError(status);
        removeTemporaryCopy(params);
        return;
    }
    if (!record || ticket.isEmpty() || ticketId.isEmpty()) {
        // Without the ticket's id the outbox name cannot be made: nothing is uploaded, and the
        // transfer shows the failure instead of waiting for ever.
        if (record)
            record->setError(QXEdiscAPIResult::Other);
        removeTemporaryCopy(params);
        return;
    }
    // From here on progress, result and cancel look the record up by the id in the ticket, so it
    // has to move to the real id before the upload is sent and before listeners hear of it.
    sentAndReceivedFiles_.remove(temporaryId);
    setSentFileForKey(record, ticketId);
    record->setTicket(ticket);
    fnd::NotificationCenter::defaultCenter().post(kReceivedTicketNotification, record.get(),
                                                  {{QStringLiteral("temporaryTicketId"), temporaryId},
                                                   {QStringLiteral("ticketId"), ticketId}});

    const QString fileName = params.value(kQXEdiscAPINewPath).toString();
    // This is the status inside the answer, apart from result->status(), which has already been
    // found to be Success. Zero or a missing value means the file was accepted. result cannot be
    // null here, as that would have read as Other above.
    if (const int refusal = object.value(QStringLiteral("status")).toInt(); refusal != 0) {
        // The service made the ticket but refused the file in its answer: nothing is uploaded,
        // and the transfer ends in its error wherever it was sent from, the user told of it.
        record->setError(refusal);
        if (const auto listener = client())
            listener->fileSentWithResult(fileName, result->result());
        else
            showFailureOf(*request, QString(), sendingFailedText());
        removeTemporaryCopy(params);
        return;
    }
    QXEdiscPath path = QXEdiscPath::pathForFolderMode(QXEdiscFolderModeOutbox);
    // The outbox name is the id, a comma and the file name, escaped as a whole: ticket 77 and
    // "a.txt" make "77,a.txt" before escaping.
    path.setPath(qxStringByAddingPercentEscapes(QStringLiteral("%1,%2").arg(ticketId, fileName)));
    const QVariantMap metadata = fileMetadataDescContentTypeFileSize(
        path.url(), fileName, QStringLiteral("image/png"), params.value(kQXEdiscAPITicket).toMap().value(QStringLiteral("file_size")).toString());
    // The entry is the metadata plus the path object; the metadata itself stays without the path,
    // and the request carries both under separate keys.
    QVariantMap entry = metadata;
    QXEDiscFile::setPath(entry, path);
    // The record holds the same entry that the upload is listed with below, so a cancel by the
    // record's file meets this upload.
    record->setFile(entry);

    auto upload = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXEdiscFileCreate);
    upload->addParamForKey(QStringLiteral("me"), kQXEdiscAPISlot);
    upload->addParamForKey(entry, kQXEdiscAPIDictionary);
    upload->addParamForKey(QVariant::fromValue(path), KQXEdiscAPIPath);
    upload->setProgressReceiver(weak_from_this());
    // One of the two sources is present, depending on which send method started the transfer.
    // handleCreateFileResult later reads the same keys to choose how to cache the file.
    if (params.contains(kQXEdiscAPIFileData))
        upload->addParamForKey(params.value(kQXEdiscAPIFileData), kQXEdiscAPIFileData);
    if (params.contains(kQXEDiscAPIReadFromCache))
        upload->addParamForKey(params.value(kQXEDiscAPIReadFromCache), kQXEDiscAPIReadFromCache);
    upload->addParamForKey(metadata, kQXEdiscAPIMetadata);
    // This is the service's ticket with its real id, by which progress and result find the record.
    upload->addParamForKey(ticket, kQXEdiscAPITicket);
    // Cancelable like any other transfer: the user's "Przerwij" and the recipient's refusal
    // (cancelDownloadOfFile of the record's file) stop it.
    sendCancelableRequest(upload, entry);
}

// Ends uploads of both kinds: those of a ticket and those into a folder, which have no ticket and
// so no record. While the fate of a lost write is still open it returns at once, leaving record,
// preview and temporary copy as they are.
void QXEdiscManager::handleCreateFileResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (awaitsWordOnLostWrite(request))
        return;
    const QVariantMap& params = request->params();
    // Tells showUploadViewInViewController that the upload ended, should the view be asked for
    // only now.
    cancelPreview_ = true;
    const QString ticketId = params.value(kQXEdiscAPITicket).toMap().value(kTicketIdKey).toString();
    const auto record = ticketId.isEmpty() ? nullptr : existingSentFileForKey(ticketId);
    // The set holds bare addresses, so the entry is taken out whether the upload succeeded or not;
    // a later request at the same address would otherwise count as stopped on purpose.
    const bool stoppedOnPurpose = uploadsStoppedOnPurpose_.remove(request.get());
    if (const auto upload = std::exchange(uploadPreviewController_, nullptr))
        upload->close();
    const auto* result = request->resultAs<QXEdiscAPIResult>();
    const int status = result ? result->status() : QXEdiscAPIResult::Other;
    if (status == QXEdiscAPIResult::Success) {
        QVariantMap entry = result->result().toMap();
        if (!ticketId.isEmpty())
            entry.insert(QStringLiteral("sender"), loggedUser());
        // The type is checked first because a missing param would convert to a default path and
        // overwrite the entry's own.
        if (params.value(KQXEdiscAPIPath).metaType() == QMetaType::fromType<QXEdiscPath>())
            QXEDiscFile::setPath(entry, params.value(KQXEdiscAPIPath).value<QXEdiscPath>());
        const QString copy = params.value(kQXEDiscAPIReadFromCache).toString();
        if (!copy.isEmpty())
            cache().cacheTemporaryFileDictionary(copy, entry);
        else
            cache().cacheFileDictionary(params.value(kQXEdiscAPIFileData).toByteArray(), entry);
        if (record) {
            record->setFile(entry);
            // Despite its name the value is a fraction from 0 to 1.
            record->setPercentDone(1.0f);
        }
    } else if (record) {
        // A transfer stopped on purpose ends canceled: it neither failed nor was sent. One the
        // session's end stopped was broken off, which its bubble says.
        const bool cancelled = QXAPIDataOperation::isCancelledError(request->error());
        // Three endings: a cancel nobody asked for leaves the record interrupted; a cancel on
        // purpose, a record already canceled or a failed connection makes it canceled; any other
        // status, such as a refusal, is kept as the error.
        if (cancelled && !stoppedOnPurpose && !record->canceled())
            record->setInterrupted();
        else if (cancelled || status == QXEdiscAPIResult::ConnectionFailed)
            record->setCanceled(true);
        else
            record->setError(status);
    }
    // Has to follow the success branch, which still needs the copy to fill the cache.
    removeTemporaryCopy(params);
    if (const auto listener = client()) {
        // A refused upload is a failure too, not only a transfer that broke off.
        std::optional<fnd::Error> error = request->error();
        if (!error && status != QXEdiscAPIResult::Success)
            error = fnd::Error(kQXEdiscErrDomain, status, QStringLiteral("e-disc upload refused (%1)").arg(status));
        listener->fileUploaded(error);
    }
}

// Closes the books of an upload without a result: the record is marked interrupted unless it was
// stopped on purpose or is already canceled, and the copy goes. Neither the listener nor the
// preview is told.
void QXEdiscManager::breakOffUpload(const QXAPIDataRequest& request)
{
    const QString ticketId = request.params().value(kQXEdiscAPITicket).toMap().value(kTicketIdKey).toString();
    const auto record = ticketId.isEmpty() ? nullptr : existingSentFileForKey(ticketId);
    if (record && !uploadsStoppedOnPurpose_.remove(&request) && !record->canceled())
        record->setInterrupted();
    removeTemporaryCopy(request.params());
}

// Does nothing for an upload from memory, so the handlers can call it without asking where the
// bytes came from.
void QXEdiscManager::removeTemporaryCopy(const QVariantMap& params)
{
    // The copy has a name of its own in the temporary area, not the file's.
    const QString copy = params.value(kQXEDiscAPIReadFromCache).toString();
    if (!copy.isEmpty())
        cache().removeTemporaryCachedFileWithName(QFileInfo(copy).fileName());
}
