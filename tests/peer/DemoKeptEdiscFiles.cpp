#include "tests/peer/DemoKeptEdiscFiles.h"

#include "platform/foundation/WholeFile.h"
#include "tests/peer/DemoEdiscTraces.h"
#include "tests/peer/DemoKeptNumbers.h"
#include "tests/peer/DemoStoredFile.h"
#include "tests/peer/DemoUploadStore.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/Sha256Digest.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace peer {

namespace {

const QString kOwnFiles = QStringLiteral("/me/file/");
const QString kNodes = QStringLiteral("nodes");
const QString kTickets = QStringLiteral("tickets");
const QString kPublicLinks = QStringLiteral("publicLinks");
const QString kPath = QStringLiteral("path");
const QString kEntry = QStringLiteral("entry");
const QString kFile = QStringLiteral("file");
const QString kId = QStringLiteral("id");
const QString kIndexNextTicket = QStringLiteral("nextTicket");
const QString kIndexNextPublicLink = QStringLiteral("nextPublicLink");

QString nodeType(const QJsonObject& entry)
{
    return entry.value(QStringLiteral("node_type")).toString();
}

// A node of the own files the keeper holds: below one of the roots ("/me/file/user", "outbox"…,
// which every run makes), and no link to a share (kept with the record).
bool isKept(const QString& path, const EdiscService::Node& node)
{
    return path.startsWith(kOwnFiles) && path.indexOf(QLatin1Char('/'), kOwnFiles.size()) > 0
           && nodeType(node.entry) != QStringLiteral("symlink");
}

// A kept path as one below a root of the own files, each segment a name of its own: no empty
// one, none that climbs ("..") or stays (".") once decoded.
bool isCheckedPath(const QString& path)
{
    if (!path.startsWith(kOwnFiles))
        return false;
    const QStringList segments = path.mid(kOwnFiles.size()).split(QLatin1Char('/'));
    if (segments.size() < 2)
        return false;
    for (const QString& segment : segments) {
        const QString name = QUrl::fromPercentEncoding(segment.toUtf8());
        if (segment.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
            return false;
    }
    return true;
}

// A ticket's or a public link's id: a number as the service gives them, up to `most`.
bool isNumberId(const QString& id, int most = EdiscService::kMostTickets)
{
    const auto number = keptId(QJsonValue(id));
    return number && *number >= 1 && *number <= std::uint64_t(most) && keptIdText(*number) == id;
}

bool isStoredName(const QString& name)
{
    static const QRegularExpression kHex(QStringLiteral("^[0-9a-f]{64}$"));
    return kHex.match(name).hasMatch();
}

QJsonObject ticketRecord(const EdiscService::Ticket& ticket, const QString& file)
{
    QJsonObject record{{kId, ticket.id},
                       {QStringLiteral("sender"), ticket.sender},
                       {QStringLiteral("fields"), ticket.fields},
                       {QStringLiteral("sendStatus"), ticket.sendStatus},
                       {QStringLiteral("ackStatus"), ticket.ackStatus},
                       {QStringLiteral("uploadedAt"), ticket.uploadedAt},
                       {QStringLiteral("offerTaken"), ticket.offerTaken}};
    if (ticket.copyOwed)
        record.insert(QStringLiteral("copyOwed"), true);
    if (!file.isEmpty())
        record.insert(kFile, file);
    return record;
}

} // namespace

DemoKeptEdiscFiles::DemoKeptEdiscFiles(const QString& folder, EdiscService& edisc) : folder_(folder), edisc_(edisc)
{
}

DemoKeptEdiscFiles::~DemoKeptEdiscFiles()
{
    edisc_.onChanged = nullptr;
    edisc_.storeUpload = nullptr;
    edisc_.keepChanges = nullptr;
    flush();
}

QString DemoKeptEdiscFiles::filesFolder() const
{
    return folder_ + QStringLiteral("/files");
}

void DemoKeptEdiscFiles::takeKeptFiles()
{
    if (folder_.isEmpty())
        return;
    if (!QDir().mkpath(filesFolder()))
        std::fprintf(stderr, "qx-demo-server: cannot make %s\n", qPrintable(filesFolder()));
    // What a run stopped while writing a file left beside it goes; the files named stay.
    const QDir files(filesFolder());
    for (const QString& name : files.entryList(QDir::Files | QDir::Hidden)) {
        if (isStoredName(name))
            onDisk_.insert(name);
        else
            QFile::remove(files.filePath(name));
    }
    const QString indexPath = folder_ + QStringLiteral("/index.json");
    QFile index(indexPath);
    if (index.exists()) {
        QJsonParseError error{};
        const QJsonDocument document = index.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(index.readAll(), &error) : QJsonDocument();
        index.close();
        if (document.isObject()) {
            restore(document.object());
        } else {
            const QString aside = indexPath + QStringLiteral(".bad");
            QFile::remove(aside);
            const bool keptAside = QFile::rename(indexPath, aside);
            std::fprintf(stderr, "qx-demo-server: %s cannot be read, the demo's e-disc starts afresh%s%s\n", qPrintable(indexPath),
                         keptAside ? "; it is kept as " : "", keptAside ? qPrintable(aside) : "");
        }
    }
    edisc_.onChanged = [this] { changed(); };
    edisc_.keepChanges = [this] {
        dirty_ = true;
        return flush();
    };
    edisc_.storeUpload = [this] { return uploadStore(); };
    // The first run's files (or those left after damage) are on disk before anybody signs in,
    // with the dates they have now.
    dirty_ = true;
    flush();
}

void DemoKeptEdiscFiles::restore(const QJsonObject& index)
{
    bool readable = index.value(kNodes).isArray() && index.value(kTickets).isArray() && index.value(kPublicLinks).isArray();
    // Its files stay until another index is written, whatever of it can be read.
    for (const QString& list : {kNodes, kTickets})
        for (const QJsonValue& value : index.value(list).toArray())
            if (const QString name = value.toObject().value(kFile).toString(); isStoredName(name))
                indexNamed_.insert(name);
    // The kept tree takes the place of the demo's own: what the user deleted stays deleted.
    QStringList made;
    for (auto it = edisc_.nodes().cbegin(); it != edisc_.nodes().cend(); ++it)
        if (isKept(it.key(), it.value()))
            made << it.key();
    for (const QString& path : made)
        if (edisc_.nodes().contains(path))
            edisc_.removeNode(path);
    // Parents before children: a node whose folder is not there is left out.
    QMap<QString, QJsonObject> nodes;
    for (const QJsonValue& value : index.value(kNodes).toArray()) {
        const QString path = value.toObject().value(kPath).toString();
        if (isCheckedPath(path))
            nodes.insert(path, value.toObject());
        else
            readable = false;
    }
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        const QJsonObject entry = it->value(kEntry).toObject();
        const QString type = nodeType(entry);
        const auto parent = edisc_.nodes().constFind(it.key().left(it.key().lastIndexOf(QLatin1Char('/'))));
        if ((type != QStringLiteral("file") && type != QStringLiteral("folder")) || parent == edisc_.nodes().cend()
            || nodeType(parent->entry) != QStringLiteral("folder")) {
            readable = false;
            continue;
        }
        std::shared_ptr<const EdiscService::StoredBytes> bytes;
        if (type == QStringLiteral("file") && !(bytes = storedBytes(it->value(kFile).toString()))) {
            readable = false;
            continue;
        }
        edisc_.restoreNode(it.key(), entry, std::move(bytes));
    }
    for (const QJsonValue& value : index.value(kTickets).toArray()) {
        const QJsonObject record = value.toObject();
        EdiscService::Ticket ticket;
        ticket.id = record.value(kId).toString();
        ticket.sender = record.value(QStringLiteral("sender")).toString();
        ticket.fields = record.value(QStringLiteral("fields")).toObject();
        ticket.sendStatus = record.value(QStringLiteral("sendStatus")).toString();
        ticket.ackStatus = record.value(QStringLiteral("ackStatus")).toString();
        // A record from before offers were kept had each one taken already.
        ticket.offerTaken = record.value(QStringLiteral("offerTaken")).toBool(true);
        ticket.copyOwed = record.value(QStringLiteral("copyOwed")).toBool(false);
        const auto uploadedAt = keptTime(record.value(QStringLiteral("uploadedAt")));
        if (!isNumberId(ticket.id) || ticket.sender.isEmpty() || ticket.sendStatus.isEmpty()
            || ticket.ackStatus.isEmpty() || !uploadedAt) {
            readable = false;
            continue;
        }
        ticket.uploadedAt = *uploadedAt;
        // Bytes, even none: the upload came.
        if (record.contains(kFile) && !(ticket.storedFile = storedBytes(record.value(kFile).toString()))) {
            readable = false;
            continue;
        }
        edisc_.restoreTicket(ticket);
    }
    for (const QJsonValue& value : index.value(kPublicLinks).toArray()) {
        const QString id = value.toObject().value(kId).toString();
        const QString path = value.toObject().value(kPath).toString();
        if (!isNumberId(id, kMostPublicLinks) || !isCheckedPath(path)) {
            readable = false;
            continue;
        }
        edisc_.restorePublicLink(id, path);
    }
    // Numbers a lost record would give again: those of tickets and links deleted since, too.
    edisc_.setNextNumbers(
        std::max(edisc_.nextTicketNumber(), keptNumber<int>(index.value(kIndexNextTicket), 1).value_or(0)),
        std::max(edisc_.nextPublicLinkNumber(), keptNumber<int>(index.value(kIndexNextPublicLink), 1, kMostPublicLinks + 1).value_or(0)));
    if (!readable)
        std::fprintf(stderr, "qx-demo-server: some kept e-disc files cannot be read and are left out\n");
}

std::shared_ptr<const EdiscService::StoredBytes> DemoKeptEdiscFiles::storedBytes(const QString& name)
{
    // Only looked at here: a start does not read the user's files, however many and large.
    const QString path = filesFolder() + QLatin1Char('/') + name;
    const QFileInfo info(path);
    if (!isStoredName(name) || !onDisk_.contains(name) || !info.isFile())
        return nullptr;
    std::shared_ptr<DemoStoredFile>& file = files_[name];
    if (!file)
        file = std::make_shared<DemoStoredFile>(path, name, info.size());
    auto bytes = std::make_shared<EdiscService::StoredBytes>();
    bytes->name = name;
    bytes->size = file->size();
    bytes->read = [file] { return file->readAll(); };
    bytes->stream = [file] { return file->body(); };
    return bytes;
}

std::shared_ptr<EdiscService::UploadStore> DemoKeptEdiscFiles::uploadStore()
{
    const std::weak_ptr<int> alive = alive_;
    return std::make_shared<DemoUploadStore>(filesFolder(), [this, alive](const DemoUploadStore::Outcome& outcome)
                                                                  -> std::optional<std::shared_ptr<const EdiscService::StoredBytes>> {
        // The demo is ending: nobody waits for the answer any longer.
        if (alive.expired())
            return std::nullopt;
        // What a large body took on its way is gone once its request is over: that memory goes
        // back to the system, not kept for the rest of the run.
        if (outcome.size >= kLargeUpload)
            QTimer::singleShot(0, [] { malloc_trim(0); });
        // A full disk refuses every upload until it has room: one line when uploads start
        // failing and one when one is stored again, not one for each upload refused.
        if (QString error = outcome.error; outcome.name.isEmpty() || !name(outcome, &error)) {
            if (!std::exchange(uploadsFailing_, true))
                std::fprintf(stderr, "qx-demo-server: %s; uploads are refused until they can be stored again\n", qPrintable(error));
            return std::shared_ptr<const EdiscService::StoredBytes>();
        }
        if (std::exchange(uploadsFailing_, false))
            std::fprintf(stderr, "qx-demo-server: uploads are stored again\n");
        const auto stored = storedBytes(outcome.name);
        if (stored)
            files_.value(outcome.name)->markChecked();
        return stored;
    }, startWriter);
}

bool DemoKeptEdiscFiles::name(const DemoUploadStore::Outcome& outcome, QString* error)
{
    // Named here, on the main thread, where files go too: a file of the same bytes being deleted
    // is either gone already or replaced by these, which the upload's node names from now on.
    const QString path = filesFolder() + QLatin1Char('/') + outcome.name;
    if (::rename(QFile::encodeName(outcome.copy).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = QStringLiteral("cannot name %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    onDisk_.insert(outcome.name);
    // The renamed file's entry reaches the disk with its folder.
    if (const int folder = ::open(QFile::encodeName(filesFolder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void DemoKeptEdiscFiles::changed()
{
    dirty_ = true;
    // One request often changes several things (an upload: the ticket, then its node): they
    // are written together once it is over.
    if (flushQueued_)
        return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(&flushContext_, [this] { flush(); }, Qt::QueuedConnection);
}

bool DemoKeptEdiscFiles::flush()
{
    flushQueued_ = false;
    if (folder_.isEmpty() || !std::exchange(dirty_, false))
        return true;
    if (write()) {
        retry_.reset();
        return true;
    }
    retryLater();
    return false;
}

void DemoKeptEdiscFiles::retryLater()
{
    if (retry_)
        return;
    // Once writing works again, what waits is written without waiting for the next change.
    retry_ = fnd::Timer::scheduled(fnd::seconds(kRetrySeconds), true, std::weak_ptr<const void>(alive_), [this](fnd::Timer&) {
        flush();
    });
}

QString DemoKeptEdiscFiles::stored(const QString& key, const QByteArray& content, bool* failed)
{
    auto known = stored_.find(key);
    if (known == stored_.end() || !known->content.isSharedWith(content))
        known = stored_.insert(key, {content, Sha256Digest::hexOf(content)});
    const QString name = known->name;
    if (!onDisk_.contains(name)) {
        const QString path = filesFolder() + QLatin1Char('/') + name;
        if (QString error; !fnd::WholeFile::write(path, content, &error)) {
            sayWriteFailed(error);
            *failed = true;
            return {};
        }
        onDisk_.insert(name);
    }
    return name;
}

bool DemoKeptEdiscFiles::write()
{
    bool failed = false;
    QSet<QString> named;
    QJsonArray nodes;
    for (auto it = edisc_.nodes().cbegin(); it != edisc_.nodes().cend(); ++it) {
        if (!isKept(it.key(), it.value()))
            continue;
        QJsonObject record{{kPath, it.key()}, {kEntry, it->entry}};
        if (nodeType(it->entry) == QStringLiteral("file")) {
            const QString name = it->stored ? it->stored->name : stored(it.key(), it->content, &failed);
            record.insert(kFile, name);
            named.insert(name);
        }
        nodes.append(record);
    }
    QJsonArray tickets;
    for (const EdiscService::Ticket& ticket : edisc_.tickets()) {
        QString name;
        if (ticket.storedFile) {
            name = ticket.storedFile->name;
            named.insert(name);
        } else if (!ticket.file.isNull()) {
            name = stored(QStringLiteral("ticket ") + ticket.id, ticket.file, &failed);
            named.insert(name);
        }
        tickets.append(ticketRecord(ticket, name));
    }
    QJsonArray links;
    for (auto it = edisc_.publicLinks().cbegin(); it != edisc_.publicLinks().cend(); ++it)
        links.append(QJsonObject{{kId, it.key()}, {kPath, it.value()}});
    // An index naming a file that could not be written would lose it at the next start: the
    // last index stays until the file can be written.
    const bool written = !failed && writeIndex(nodes, tickets, links);
    if (written)
        indexNamed_ = named;
    else
        dirty_ = true;
    // A file that neither the index on the disk nor the next one names goes at once, whether or
    // not the index could be written: a refused upload's file gives its room back on a full disk.
    QSet<QString> gone = onDisk_;
    gone.subtract(named);
    gone.subtract(indexNamed_);
    for (const QString& name : gone)
        if (QFile::remove(filesFolder() + QLatin1Char('/') + name)) {
            onDisk_.remove(name);
            files_.remove(name);
        }
    if (!written)
        return false;
    // The bytes of what is gone are not held for it either.
    for (auto it = stored_.begin(); it != stored_.end();)
        it = named.contains(it->name) ? std::next(it) : stored_.erase(it);
    return true;
}

bool DemoKeptEdiscFiles::writeIndex(const QJsonArray& nodes, const QJsonArray& tickets, const QJsonArray& links)
{
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{kNodes, nodes},
                                  {kTickets, tickets},
                                  {kPublicLinks, links},
                                  // Tickets and links deleted since leave no entry: the numbers
                                  // still go on past them when the record is lost.
                                  {kIndexNextTicket, edisc_.nextTicketNumber()},
                                  {kIndexNextPublicLink, edisc_.nextPublicLinkNumber()}})
            .toJson(QJsonDocument::Indented);
    const QString path = folder_ + QStringLiteral("/index.json");
    if (QString error; !fnd::WholeFile::write(path, bytes, &error)) {
        sayWriteFailed(error);
        return false;
    }
    if (std::exchange(failing_, false))
        std::fprintf(stderr, "qx-demo-server: the e-disc's index is written again\n");
    return true;
}

void DemoKeptEdiscFiles::sayWriteFailed(const QString& error)
{
    if (!std::exchange(failing_, true))
        std::fprintf(stderr, "qx-demo-server: %s; the e-disc's index is tried again every %d seconds\n", qPrintable(error),
                     kRetrySeconds);
}

} // namespace peer
