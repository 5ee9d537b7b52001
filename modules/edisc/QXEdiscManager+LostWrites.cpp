#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscPath.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"

#include <cstdint>
#include <optional>

namespace {

// Set on a write once the service's word on it came: it is reported as that word says.
const QString kQXEdiscAPILostWriteSettled = QStringLiteral("kQXEdiscAPILostWriteSettled");
// Set on a lost move or rename once its target was found: what is asked next is its source.
const QString kQXEdiscAPILostWriteTargetFound = QStringLiteral("kQXEdiscAPILostWriteTargetFound");
// The node the listing showed at a write's target when it was sent (empty for none): an entry
// there now that is the same node was there before, and only a refusal can have met it.
const QString kQXEdiscAPITargetAtSend = QStringLiteral("kQXEdiscAPITargetAtSend");

// The path whose presence tells whether the write was done, and whether it is to be there; a
// shared folder accepted is there as the link to its share, not as any entry of its name; a file
// uploaded is there with the size sent, not as another file of its name that refused it; what a
// move or a rename took away is gone from its source, which a refusal leaves in place.
struct WrittenPath {
    QXEdiscPath path;
    bool present = true;
    QString linkedSlot;
    std::optional<std::uint64_t> size;
    std::optional<QXEdiscPath> movedFrom;
};

std::optional<std::uint64_t> sizeSent(const QXAPIDataRequest& request)
{
    bool ok = false;
    const qulonglong size =
        request.params().value(kQXEdiscAPIMetadata).toMap().value(QStringLiteral("file_size")).toString().toULongLong(&ok);
    return ok ? std::optional<std::uint64_t>(size) : std::nullopt;
}

std::optional<WrittenPath> writtenPathOf(const QXAPIDataRequest& request)
{
    const QString& type = request.requestType();
    const bool deleted = type == kQXEdiscDelete;
    const bool accepted = type == kQXEdiscShareAccept;
    const bool uploaded = type == kQXEdiscFileCreate;
    if (!deleted && !accepted && !uploaded && type != kQXEdiscFolderCreate && type != kQXEdiscRename
        && type != kQXEdiscMoveCopy)
        return std::nullopt;
    const QVariant path = request.params().value(deleted || accepted || uploaded ? KQXEdiscAPIPath : kQXEdiscAPINewPath);
    if (path.metaType() != QMetaType::fromType<QXEdiscPath>())
        return std::nullopt;
    const QString slot =
        accepted ? QStringLiteral("share,") + request.params().value(kQXEdiscAPIShareInvitationId).toString() : QString();
    const QVariant source = request.params().value(KQXEdiscAPIPath);
    const bool moved = type == kQXEdiscRename
                       || (type == kQXEdiscMoveCopy && request.params().value(kQXEdiscAPICopyOperation).toInt() == 1);
    return WrittenPath{path.value<QXEdiscPath>(), !deleted, slot, uploaded ? sizeSent(request) : std::nullopt,
                       moved && source.metaType() == QMetaType::fromType<QXEdiscPath>()
                           ? std::optional<QXEdiscPath>(source.value<QXEdiscPath>())
                           : std::nullopt};
}

// Whether the entry found at the target is one the listing showed there at the send.
bool wasThereAtSend(const QXAPIDataRequest& write, const QVariant& found)
{
    const QString before = write.params().value(kQXEdiscAPITargetAtSend).toString();
    return !before.isEmpty() && found.toMap().value(QXEDiscFile::kInodeKey).toString() == before;
}

bool isLinkTo(const QVariant& entry, const QString& slot)
{
    return entry.toMap().value(QStringLiteral("symlink_metadata")).toMap().value(QStringLiteral("name_slot")).toString() == slot;
}

} // namespace

void QXEdiscManager::noteTargetAtSend(QXAPIDataRequest& write) const
{
    const std::optional<WrittenPath> written = writtenPathOf(write);
    if (!written || !written->present)
        return;
    const QXEdiscPath& path = written->path;
    QString inode;
    for (const QVariantMap& listed : fileList_) {
        const auto listedPath = QXEDiscFile::path(listed);
        if (listedPath && listedPath->actionURL() == path.actionURL() && listedPath->url() == path.url()) {
            inode = listed.value(QXEDiscFile::kInodeKey).toString();
            break;
        }
    }
    write.addParamForKey(inode, kQXEdiscAPITargetAtSend);
}

bool QXEdiscManager::awaitsWordOnLostWrite(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (request->params().contains(kQXEdiscAPILostWriteSettled) || QXAPIDataOperation::isCancelledError(request->error()))
        return false;
    const auto* result = request->resultAs<QXEdiscAPIResult>();
    if (result && (result->answered() || result->status() == QXEdiscAPIResult::NotSent))
        return false;
    const std::optional<WrittenPath> written = writtenPathOf(*request);
    if (!written)
        return false;
    auto check = newRequest(kQXEdiscFileMetadata, profileAlias());
    check->addParamForKey(QVariant::fromValue(written->path), KQXEdiscAPIPath);
    lostWrites_.insert(check.get(), request);
    sendRequest(check);
    return true;
}

bool QXEdiscManager::settleLostWrite(const std::shared_ptr<QXAPIDataRequest>& check)
{
    const std::shared_ptr<QXAPIDataRequest> write = lostWrites_.take(check.get());
    if (!write)
        return false;
    const QString& type = write->requestType();
    // Ended with the session: nobody is told; an upload's transfer shows it broken off.
    if (QXAPIDataOperation::isCancelledError(check->error())) {
        if (type == kQXEdiscFileCreate)
            breakOffUpload(*write);
        return true;
    }
    const auto* result = check->resultAs<QXEdiscAPIResult>();
    const int status = result && result->answered() ? result->status() : QXEdiscAPIResult::Other;
    const std::optional<WrittenPath> written = writtenPathOf(*write);
    const bool sourceAsked = write->params().contains(kQXEdiscAPILostWriteTargetFound);
    const QVariant found = status == QXEdiscAPIResult::Success && !sourceAsked ? result->result() : QVariant();
    const bool done = written
                      && (sourceAsked ? status == QXEdiscAPIResult::NotFound
                                      : (written->present && status == QXEdiscAPIResult::Success
                                         && (written->linkedSlot.isEmpty() || isLinkTo(found, written->linkedSlot))
                                         && (!written->size || QXEDiscFile::fileSize(found.toMap()) == *written->size)
                                         && !wasThereAtSend(*write, found))
                                            || (!written->present && status == QXEdiscAPIResult::NotFound));
    if (done && !sourceAsked && written->movedFrom) {
        // An entry at the target may be one that refused the move for its name: the move was
        // done only if its source is gone.
        write->addParamForKey(true, kQXEdiscAPILostWriteTargetFound);
        auto source = newRequest(kQXEdiscFileMetadata, profileAlias());
        source->addParamForKey(QVariant::fromValue(*written->movedFrom), KQXEdiscAPIPath);
        lostWrites_.insert(source.get(), write);
        sendRequest(source);
        return true;
    }
    write->addParamForKey(true, kQXEdiscAPILostWriteSettled);
    if (done) {
        // The service shows the write done: as good as the answer that was lost, which for an
        // upload was the entry it made.
        QXEdiscAPIResult taken(type == kQXEdiscFileCreate ? found : QVariant(), std::nullopt);
        taken.setStatus(QXEdiscAPIResult::Success);
        write->setResult(taken);
        write->setError(std::nullopt);
    }
    if (type == kQXEdiscFolderCreate)
        handleCreateFolderResult(write);
    else if (type == kQXEdiscRename)
        handleRenameResult(write);
    else if (type == kQXEdiscDelete)
        handleDeleteResult(write);
    else if (type == kQXEdiscShareAccept)
        handleAcceptShareResult(write);
    else if (type == kQXEdiscFileCreate)
        handleCreateFileResult(write);
    else
        handleMoveCopyResult(write);
    return true;
}
