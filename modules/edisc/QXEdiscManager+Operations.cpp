/*
 * Sends the changes a user makes on the drive and reports each outcome to the client. A request
 * carries the entry and paths it is about, and its handler reads them back from there, so answers
 * need no separate bookkeeping. The handlers of writes first ask awaitsWordOnLostWrite; if it
 * returns true they stay silent, and settleLostWrite calls the same handler again once the drive
 * has been checked. Where noteTargetAtSend is used it has to run before sendRequest, since it
 * records what the listing showed at the target until then. The clipboard links putOnClipboard,
 * pasteFile and handleMoveCopyResult.
 */
#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscCache.h"
#include "modules/edisc/QXEdiscPath.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

// The manager's own codes, reported where a status stands.
constexpr int kEmptyClipboard = 7;
constexpr int kBlankFolderName = 10;

// A request that ended without a result reads as Other, so it cannot pass for a success.
int operationStatus(const QXAPIDataRequest& request)
{
    const auto* result = request.resultAs<QXEdiscAPIResult>();
    return result ? result->status() : QXEdiscAPIResult::Other;
}

// Without a result this is an invalid QVariant, which the callers' toMap() turns into an empty
// map.
QVariant resultObject(const QXAPIDataRequest& request)
{
    const auto* result = request.resultAs<QXEdiscAPIResult>();
    return result ? result->result() : QVariant();
}

std::optional<QXEdiscPath> pathParam(const QXAPIDataRequest& request, const QString& key)
{
    const QVariant value = request.params().value(key);
    // value() alone would turn a missing parameter into a default path; the type check keeps "no
    // path" apart from it.
    if (value.metaType() != QMetaType::fromType<QXEdiscPath>())
        return std::nullopt;
    return value.value<QXEdiscPath>();
}

} // namespace

std::shared_ptr<QXAPIDataRequest> QXEdiscManager::newRequest(const QString& type, const QString& user) const
{
    // The manager must already be owned by a shared_ptr, so this cannot be called from its
    // constructor. The cast is needed because this method is const.
    auto request = std::make_shared<QXAPIDataRequest>(std::const_pointer_cast<QXEdiscManager>(shared_from_this()), type);
    // A null user leaves the parameter out altogether, while an empty but non-null one is still
    // set.
    if (!user.isNull())
        request->addParamForKey(user, kQXEdiscAPIUser);
    return request;
}

QVariantMap QXEdiscManager::folderMetadataDesc(const QString& url, const QString& desc)
{
    // The characters passed to toPercentEncoding stay as they are, so slashes still separate the
    // parts: "/a b" becomes "/a%20b". The encoded text is plain ASCII, so fromLatin1 loses
    // nothing.
    return {{QStringLiteral("desc"), desc},
            {QStringLiteral("node_type"), QStringLiteral("folder")},
            {QStringLiteral("mod_type"), QStringLiteral("add")},
            {QStringLiteral("name"), QString::fromLatin1(QUrl::toPercentEncoding(url, "!$&'()*+,;=:@/?~"))}};
}

QVariantMap QXEdiscManager::symlinkMetadataSymlinkMetadata(const QString&, const QVariantMap& metadata)
{
    return {{QStringLiteral("node_type"), QStringLiteral("symlink")}, {QStringLiteral("symlink_metadata"), metadata}};
}

// Makes a folder inside the current one. Given metadata makes the entry a link; without it, the
// link of the current folder is inherited, and a plain folder has no dictionary at all, so its
// result is reported with an empty map.
void QXEdiscManager::createFolderWithNameSymlinkMetadata(const QString& name, const std::optional<QVariantMap>& given)
{
    std::optional<QVariantMap> metadata = given;
    const auto current = folder();
    QVariantMap dictionary;
    if (given) {
        dictionary = {{QXEDiscFile::kSymlinkMetadataKey, *given}, {QXEDiscFile::kNodeTypeKey, QStringLiteral("symlink")}};
    } else if (current && current->contains(QXEDiscFile::kSymlinkMetadataKey)) {
        // Inside a shared or linked folder the new folder is made in the link's target.
        QVariantMap inherited = QXEDiscFile::symlinkMetadata(*current);
        const QString base = inherited.value(QStringLiteral("path")).toString();
        // The new name is added to the link's own path, which counts as "/" when the link has
        // none.
        inherited.insert(QStringLiteral("path"), QXEdiscPath::pathJoin(base.isEmpty() ? QStringLiteral("/") : base, name));
        metadata = inherited;
        dictionary = {{QXEDiscFile::kSymlinkMetadataKey, inherited}};
    }
    // An empty name counts as blank too, since all_of is true for no characters; only plain spaces
    // are tested. The client hears of it before this call returns, and no request is sent.
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == QLatin1Char(' '); })) {
        if (const auto listener = client())
            listener->folderCreatedWithResult(dictionary, kBlankFolderName);
        return;
    }
    const QXEdiscPath base = current ? QXEDiscFile::path(*current).value_or(QXEdiscPath()) : QXEdiscPath();
    const QXEdiscPath newPath = base.pathByAppendingName(name);
    auto request = newRequest(kQXEdiscFolderCreate, profileAlias());
    if (metadata)
        request->addParamForKey(dictionary, kQXEdiscAPIDictionary);
    request->addParamForKey(QVariant::fromValue(newPath), kQXEdiscAPINewPath);
    request->addParamForKey(folderMetadataDesc(newPath.url(), QLatin1String("")), kQXEdiscAPIMetadata);
    noteTargetAtSend(*request);
    sendRequest(request);
}

// Takes a finished path instead of a name in the current folder. The request type is the same, so
// handleCreateFolderResult reports this one as well.
void QXEdiscManager::createFolderWithPathSymlinkMetadata(const QXEdiscPath& path, const std::optional<QVariantMap>& metadata)
{
    auto request = newRequest(kQXEdiscFolderCreate, profileAlias());
    if (metadata)
        request->addParamForKey(QVariantMap{{QXEDiscFile::kSymlinkMetadataKey, *metadata},
                                            {QXEDiscFile::kNodeTypeKey, QStringLiteral("symlink")}},
                                kQXEdiscAPIDictionary);
    request->addParamForKey(QVariant::fromValue(path), kQXEdiscAPINewPath);
    request->addParamForKey(symlinkMetadataSymlinkMetadata(path.url(), metadata.value_or(QVariantMap())), kQXEdiscAPIMetadata);
    noteTargetAtSend(*request);
    sendRequest(request);
}

void QXEdiscManager::handleCreateFolderResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    // The handler may run twice for one request: here when the answer was lost, and again from
    // settleLostWrite, when this returns false and the outcome is reported.
    if (awaitsWordOnLostWrite(request))
        return;
    if (const auto listener = client())
        listener->folderCreatedWithResult(request->params().value(kQXEdiscAPIDictionary).toMap(), operationStatus(*request));
}

void QXEdiscManager::renameFileToName(const QVariantMap& entry, const QString& name)
{
    const QXEdiscPath path = QXEDiscFile::path(entry).value_or(QXEdiscPath());
    QVariantMap sent = entry;
    // Only the copy that is sent loses its link data. The client gets this copy back as the old
    // entry, so it has no link data there either.
    sent.remove(QXEDiscFile::kSymlinkMetadataKey);
    auto request = newRequest(kQXEdiscRename, profileAlias());
    request->addParamForKey(sent, kQXEdiscAPIDictionary);
    request->addParamForKey(QVariant::fromValue(path), KQXEdiscAPIPath);
    request->addParamForKey(QVariant::fromValue(path.pathByReplacingLastComponentWithName(name)), kQXEdiscAPINewPath);
    sendRequest(request);
}

// The renamed entry comes from "file" in the answer. If the answer was lost and the rename then
// found done, there is no such entry, and the client gets an empty map with Success.
void QXEdiscManager::handleRenameResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (awaitsWordOnLostWrite(request))
        return;
    if (const auto listener = client())
        listener->fileRenamedToFileWithResult(request->params().value(kQXEdiscAPIDictionary).toMap(),
                                              resultObject(*request).toMap().value(QStringLiteral("file")).toMap(),
                                              operationStatus(*request));
}

// The entry leaves the cache and the list before the service answers, so the screen changes at
// once; the real outcome reaches the client later as a status.
void QXEdiscManager::deleteFile(const QVariantMap& entry)
{
    cache().removeFile(entry);
    const auto path = QXEDiscFile::path(entry);
    // An entry's place names it within the folder; one without a place, its name.
    fileList_.removeIf([&](const QVariantMap& listed) {
        const auto listedPath = QXEDiscFile::path(listed);
        if (path && listedPath)
            return listedPath->actionURL() == path->actionURL() && listedPath->url() == path->url();
        // If just one of the two has a path they do not match, even when the names are equal.
        return !path && !listedPath && QXEDiscFile::name(listed) == QXEDiscFile::name(entry);
    });
    notifyFileListChanged();
    auto request = newRequest(kQXEdiscDelete, profileAlias());
    request->addParamForKey(entry, kQXEdiscAPIDictionary);
    // Without a path a lost deletion cannot be looked up on the drive, so it is then reported with
    // the status it ended with.
    if (path)
        request->addParamForKey(QVariant::fromValue(*path), KQXEdiscAPIPath);
    sendRequest(request);
}

void QXEdiscManager::handleDeleteResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (awaitsWordOnLostWrite(request))
        return;
    if (const auto listener = client())
        listener->fileDeletedWithResult(request->params().value(kQXEdiscAPIDictionary).toMap(), operationStatus(*request));
}

// Nothing is sent until pasteFile. Operation 1 is a move and other values are copies; an entry
// without a path leaves the clipboard empty.
void QXEdiscManager::putOnClipboard(const QVariantMap& entry, int operation)
{
    copyOperation_ = operation;
    const auto path = QXEDiscFile::path(entry);
    if (path && QXEDiscFile::isSymlink(entry))
        // The link itself, not the folder it leads to.
        clipboard_ = path->pathByReplacingLastComponentWithName(QXEDiscFile::name(entry));
    else
        clipboard_ = path;
}

void QXEdiscManager::pasteFile()
{
    if (!clipboard_) {
        // The client may implement either callback or neither, so each is asked for before it is
        // called.
        if (const auto listener = client()) {
            if (copyOperation_ == 1 && listener->respondsToFileAtPathMovedWithResult())
                listener->fileAtPathMovedWithResult(std::nullopt, kEmptyClipboard);
            else if (copyOperation_ != 1 && listener->respondsToFileAtPathCopiedWithResult())
                listener->fileAtPathCopiedWithResult(std::nullopt, kEmptyClipboard);
        }
        return;
    }
    QString name = clipboard_->path().section(QLatin1Char('/'), -1);
    if (clipboard_->isInboxFolder() || clipboard_->isOutboxFolder()) {
        // A file that came through a send ticket is named "<ticket>,<name>", the comma escaped.
        const qsizetype prefix = name.indexOf(QStringLiteral("%2C"), 0, Qt::CaseInsensitive);
        // In "T1%2Cphoto.jpg" the comma is found at 2, and cutting from 5 leaves "photo.jpg".
        if (prefix >= 0)
            name = name.mid(prefix + 3);
    }
    const auto current = folder();
    const QXEdiscPath base = current ? QXEDiscFile::path(*current).value_or(QXEdiscPath()) : QXEdiscPath();
    // Unescaped only after the cut, because the prefix is searched for in its escaped form and
    // pathByAppendingName is given plain names, as when a folder is created.
    const QXEdiscPath target = base.pathByAppendingName(qxStringByReplacingPercentEscapes(name));
    auto request = newRequest(kQXEdiscMoveCopy, profileAlias());
    // The operation goes with the request, so a later putOnClipboard does not change how this
    // answer is read.
    request->addParamForKey(copyOperation_, kQXEdiscAPICopyOperation);
    request->addParamForKey(QVariant::fromValue(*clipboard_), KQXEdiscAPIPath);
    request->addParamForKey(QVariant::fromValue(target), kQXEdiscAPINewPath);
    noteTargetAtSend(*request);
    sendRequest(request);
}

void QXEdiscManager::handleMoveCopyResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (awaitsWordOnLostWrite(request))
        return;
    const auto path = pathParam(*request, KQXEdiscAPIPath);
    const int status = operationStatus(*request);
    const auto listener = client();
    if (request->params().value(kQXEdiscAPICopyOperation).toInt() == 1) {
        if (listener && listener->respondsToFileAtPathMovedWithResult())
            listener->fileAtPathMovedWithResult(path, status);
        // After a move the source is gone, so pasting it again would fail. A copy, or a move that
        // failed, stays on the clipboard for another try.
        if (status == QXEdiscAPIResult::Success)
            clipboard_.reset();
    } else if (listener && listener->respondsToFileAtPathCopiedWithResult()) {
        listener->fileAtPathCopiedWithResult(path, status);
    }
}

void QXEdiscManager::createPublink(const QVariantMap& entry)
{
    auto request = newRequest(kQXEdiscCreatePublink, signedInUser_);
    request->addParamForKey(entry, kQXEdiscAPIDictionary);
    if (const auto path = QXEDiscFile::path(entry))
        request->addParamForKey(QVariant::fromValue(*path), KQXEdiscAPIPath);
    request->setProgressReceiver(weak_from_this());
    sendRequest(request);
}

// Only the link's map is passed on, with no status: a failure without a result arrives as an empty
// map. A lost answer is not looked up, since this request type is not among those writtenPathOf
// knows.
void QXEdiscManager::handleCreatePublinkResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (const auto listener = client())
        listener->publinkReceived(resultObject(*request).toMap());
}
