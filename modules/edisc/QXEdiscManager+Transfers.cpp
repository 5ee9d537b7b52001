/*
 * Uploads files into the open folder, downloads files into the local cache and runs the preview
 * views that go with both. Transfers go out through sendCancelableRequest, which lists for each
 * running one the action that stops it. A download is answered from the cache when the copy there
 * is current; otherwise it goes to a partial file that is checked and then renamed into place.
 * Results reach the client listener and, for transfers with a ticket, the sent-file record found
 * by the ticket's id. cancelPreview_ links transfers and views: a transfer's end sets it, and it
 * must be cleared before the next one starts.
 */
#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscCache.h"
#include "modules/edisc/QXEdiscPath.h"
#include "modules/edisc/QXEdiscPreviewViewController.h"
#include "modules/edisc/QXEdiscSentFile.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

const QString kTransferTicketIdKey = QStringLiteral("id");
// Where a download's final place in the cache is kept on its request.
const QString kDownloadTargetKey = QStringLiteral("qxDownloadTarget");
// The cache could not take a downloaded file (or had no place for it).
constexpr int kNotCached = -1;

// A request that ended without a result reads as Other, so it cannot pass for a success.
int transferStatusOf(const QXAPIDataRequest& request)
{
    const auto* result = request.resultAs<QXEdiscAPIResult>();
    return result ? result->status() : QXEdiscAPIResult::Other;
}

// Empty for a transfer that belongs to no ticket, such as an upload into a folder.
QString transferTicketIdOf(const QXAPIDataRequest& request)
{
    return request.params().value(kQXEdiscAPITicket).toMap().value(kTransferTicketIdKey).toString();
}

// A download is written beside its place in the cache and moved there only once it is whole.
// The partial file has a short name of its own: the final name plus a suffix could pass the
// file system's 255 bytes and be cut back to the final name itself.
QString partialPathFor(const QString& target)
{
    const QFileInfo info(target);
    // The name has 49 characters however long the final one is: 9 for the prefix and 40 for the
    // SHA-1 in hex. Staying in the target's own folder lets the finished file be moved by a plain
    // rename.
    return info.path() + QStringLiteral("/.partial-") + fnd::sha1Hex(info.fileName());
}

fnd::Error transferError(int code)
{
    return fnd::Error(kQXEdiscErrDomain, code, QStringLiteral("e-disc transfer failed (%1)").arg(code));
}

// Text that is missing or no number gives nullopt instead of 0, so the caller can tell an unknown
// length from an empty file.
std::optional<std::uint64_t> decimalNumber(const QVariant& value)
{
    bool ok = false;
    const qulonglong parsed = value.toString().toULongLong(&ok);
    return ok ? std::optional<std::uint64_t>(parsed) : std::nullopt;
}

} // namespace

// ---- Uploads into the current folder ----

void QXEdiscManager::uploadIntoCurrentFolder(const std::shared_ptr<QXAPIDataRequest>& request, const QString& fileName,
                                             const QString& contentType, const QString& fileSize, QVariantMap& entry)
{
    // Cleared before the request is sent. A flag left from an earlier transfer would suppress this
    // upload's view, and clearing it after sending could wipe out the news that this upload has
    // already ended.
    cancelPreview_ = false;
    const auto current = folder();
    // Without an open folder, or when its entry has no path, the file name is appended to a
    // default path.
    const QXEdiscPath base = current ? QXEDiscFile::path(*current).value_or(QXEdiscPath()) : QXEdiscPath();
    const QXEdiscPath path = base.pathByAppendingName(fileName);
    std::optional<QVariantMap> linked;
    if (current && current->contains(QXEDiscFile::kSymlinkMetadataKey)) {
        // Inside a linked or shared folder the file goes into the link's target.
        QVariantMap target = QXEDiscFile::symlinkMetadata(*current);
        // An empty target path is read as "/", so the file name is joined to that and not to
        // nothing.
        const QString targetPath = target.value(QStringLiteral("path")).toString();
        target.insert(QStringLiteral("path"),
                      QXEdiscPath::pathJoin(targetPath.isEmpty() ? QStringLiteral("/") : targetPath, fileName));
        linked = target;
    }
    const QVariantMap metadata = fileMetadataDescContentTypeFileSize(path.url(), fileName, contentType, fileSize);
    // The caller gets this entry back at once. It extends the metadata with name, path and link
    // target, while the metadata goes on the request without them.
    entry = metadata;
    QXEDiscFile::setName(entry, fileName);
    if (linked)
        QXEDiscFile::setSymlinkMetadata(entry, *linked);
    QXEDiscFile::setPath(entry, path);
    request->addParamForKey(profileAlias(), kQXEdiscAPIUser);
    request->addParamForKey(entry, kQXEdiscAPIDictionary);
    request->addParamForKey(QVariant::fromValue(path), KQXEdiscAPIPath);
    request->addParamForKey(metadata, kQXEdiscAPIMetadata);
    request->setProgressReceiver(weak_from_this());
    // A file of the same name and size listed there may be what a lost refusal leaves to be found.
    noteTargetAtSend(*request);
    sendCancelableRequest(request, entry);
}

// The returned entry only describes the file as it is being sent; whether the upload worked is
// told later through fileUploaded. The description argument is unused, and the file name takes its
// place in the metadata.
QVariantMap QXEdiscManager::uploadFileFileNameDescContentType(const QByteArray& data, const QString& fileName,
                                                              const QString&, const QString& contentType)
{
    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXEdiscFileCreate);
    request->addParamForKey(data, kQXEdiscAPIFileData);
    QVariantMap entry;
    uploadIntoCurrentFolder(request, fileName, contentType, QString::number(data.size()), entry);
    return entry;
}

QVariantMap QXEdiscManager::uploadFileWithPathFileNameDescContentType(const QString& path, const QString& fileName,
                                                                      const QString&, const QString& contentType)
{
    const QString copy = cache().saveFileAtPathToTemporaryCacheWithName(path, fileName);
    // No request exists yet, so no handler would report the failure: the listener is told right
    // here, and the empty map tells the caller that nothing was started.
    if (copy.isEmpty()) {
        if (const auto listener = client())
            listener->fileUploaded(transferError(kNotCached));
        return {};
    }
    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXEdiscFileCreate);
    request->addParamForKey(copy, kQXEDiscAPIReadFromCache);
    QVariantMap entry;
    uploadIntoCurrentFolder(request, fileName, contentType, QString::number(QFileInfo(copy).size()), entry);
    return entry;
}

// Sends the request and then lists it together with the action that stops it. The file is what a
// listed request is told apart by, so callers pass the entry they also hand out or keep.
void QXEdiscManager::sendCancelableRequest(const std::shared_ptr<QXAPIDataRequest>& request, const QVariantMap& file)
{
    sendRequest(request);
    if (request->result().has_value())
        return; // already ended (not sent)
    // A request still waiting for the sign-in is stopped too: the user's cancel must not be
    // lost because the session was being opened.
    const std::weak_ptr<QXEdiscManager> weak = weak_from_this();
    // Both pointers are weak because the manager owns the list that holds this action: a strong
    // one to the manager would keep it alive through its own member, and a strong one to the
    // request would hold it after its end.
    const std::weak_ptr<QXAPIDataRequest> weakRequest = request;
    cancelableRequests_.append({file,
                                [weak, weakRequest] {
                                    const auto self = weak.lock();
                                    const auto running = weakRequest.lock();
                                    if (!self || !running)
                                        return;
                                    // An upload stopped here was stopped on purpose; one the
                                    // session's end stops was broken off.
                                    if (running->requestType() == kQXEdiscFileCreate)
                                        self->uploadsStoppedOnPurpose_.insert(running.get());
                                    // Anything removed here was still waiting and had not reached
                                    // the engine, so no answer will come for it and its end has to
                                    // be played out by hand.
                                    if (self->deferredRequestsQueue_.removeAll(running) > 0) {
                                        // Ended here, not through handleResult: that would release
                                        // another waiting request before the session is open.
                                        running->setResult(QXEdiscAPIResult({}, std::nullopt));
                                        running->setError(QXAPIDataOperation::cancelledError());
                                        // The entry removed here owns this very action and what it
                                        // captured. The lines after it may therefore use only the
                                        // locals self and running, not weak or weakRequest.
                                        self->cancelableRequests_.removeIf([&running](const CancelableRequest& entry) {
                                            return entry.request.lock() == running;
                                        });
                                        // Anything but a file get is treated as an upload, so a
                                        // further request type sent through here would need a
                                        // branch of its own.
                                        if (running->requestType() == kQXEdiscFileGet)
                                            self->handleFileGetResult(running);
                                        else
                                            self->handleCreateFileResult(running);
                                        return;
                                    }
                                    const auto context = self->context_.lock();
                                    // A request already handed over is cancelled by its id; the
                                    // context may be gone by now, and then there is no engine to
                                    // ask.
                                    if (const auto engine = context ? context->apiDataEngine() : nullptr)
                                        engine->cancelRequestWithId(running->requestId());
                                },
                                request});
}

// ---- Downloads ----

bool QXEdiscManager::isFileCached(const QVariantMap& file) const
{
    // Reads cache_ directly, since a const method cannot make the cache; one not made yet counts
    // as holding nothing.
    if (!cache_)
        return false;
    const QString nodeId = QXEDiscFile::nodeId(file).toString();
    if (nodeId.isEmpty())
        return false;
    const QString cached = cache_->cachedFilePath(nodeId);
    if (cached.isEmpty())
        return false;
    // The copy is current when made from the revision the entry tells (a missing one reads 0).
    if (std::max<qint64>(cache_->localFileOrFolderVersion(nodeId), 0) < QXEDiscFile::revision(file))
        return false;
    // The length has to agree as well as the revision. With an entry at revision 5 and 1000 bytes,
    // a copy from revision 4 is turned down above, and one from revision 5 with 600 bytes is
    // turned down here.
    return QXEdiscCache::cachedFileSize(cached) == QXEDiscFile::fileSize(file);
}

// Returns true when the cache had the file, in which case preview and listener have been served
// before the return. False means the outcome comes through handleFileGetResult, a missing place in
// the cache included.
bool QXEdiscManager::requestFileForTicket(const QVariantMap& file, const std::optional<QVariantMap>& ticket)
{
    if (isFileCached(file)) {
        const QString nodeId = QXEDiscFile::nodeId(file).toString();
        const QString cached = cache().cachedFilePath(nodeId);
        if (previewController_) {
            previewController_->hideSpinnerView();
            previewController_->showPreview(QUrl::fromLocalFile(cached));
        }
        // The dictionary stored with the copy is preferred; the caller's entry stands in when
        // there is none.
        if (const auto listener = client())
            listener->fileDownloadedWithError(cache().cachedFileOrFolderDictionary(nodeId).value_or(file), std::nullopt);
        return true;
    }
    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXEdiscFileGet);
    request->addParamForKey(profileAlias(), kQXEdiscAPIUser);
    request->addParamForKey(file, kQXEdiscAPIDictionary);
    if (const auto path = QXEDiscFile::path(file))
        request->addParamForKey(QVariant::fromValue(*path), KQXEdiscAPIPath);
    request->setProgressReceiver(weak_from_this());
    // The ticket lets progress and result find the sent-file record; without one only the listener
    // and the preview follow the download.
    if (ticket)
        request->addParamForKey(*ticket, kQXEdiscAPITicket);
    const QString target = cache().cacheFilePathForDictionary(file);
    if (target.isEmpty()) {
        // Without a place in the cache the bytes would pile up in memory, whatever their size.
        QXEdiscAPIResult result;
        result.setStatus(kNotCached);
        request->setResult(result);
        request->setError(transferError(kNotCached));
        // Takes the same way as any failed download, so record, preview and listener are treated
        // alike. The weak pointer drops the call if the manager is gone by then.
        fnd::dispatchMain([weak = weak_from_this(), request] {
            if (const auto self = weak.lock())
                self->handleFileGetResult(request);
        });
        return false;
    }
    // The final place needs a param of its own because the request's download path names the
    // partial file.
    request->addParamForKey(target, kDownloadTargetKey);
    request->setPathOfFileToDownloadTo(partialPathFor(target));
    sendCancelableRequest(request, file);
    return false;
}

// A good download leaves by the return inside the first branch. Everything else, including a
// download whose bytes could not be kept, runs on into the failure steps at the end.
void QXEdiscManager::handleFileGetResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    const QVariantMap& params = request->params();
    QVariantMap file = params.value(kQXEdiscAPIDictionary).toMap();
    const QString ticketId = transferTicketIdOf(*request);
    const auto record = ticketId.isEmpty() ? nullptr : existingSentFileForKey(ticketId);
    const QString partial = request->pathOfFileToDownloadTo();
    const QString target = params.value(kDownloadTargetKey).toString();
    int status = transferStatusOf(*request);
    std::optional<fnd::Error> error = request->error();

    if (!error && status == QXEdiscAPIResult::Success) {
        // Only bytes that add up are kept: a reset, short or over-long answer must never be
        // shown as the file.
        const auto* result = request->resultAs<QXEdiscAPIResult>();
        const auto announced = result ? decimalNumber(result->result().toMap().value(QStringLiteral("Content-Length")))
                                      : std::nullopt;
        const std::uint64_t received = QXEdiscCache::cachedFileSize(partial);
        // For an entry of 1000 bytes the partial file must hold exactly 1000, and an announced
        // length, if there is one, must be 1000 too. An answer without a readable length is judged
        // by the entry's size alone.
        const bool whole = !target.isEmpty() && partial != target && QFileInfo(partial).isFile() && (!announced || *announced == received)
                           && received == QXEDiscFile::fileSize(file);
        std::optional<fnd::Error> cacheError;
        if (!whole) {
            cacheError = transferError(kNotCached);
        } else {
            // QFile::rename does not overwrite an existing file, so an older copy has to go first,
            // and it goes only once the new file is known to be whole.
            QFile::remove(target);
            // The dictionary is stored only after the rename has worked, so it is not written for
            // a file that failed to reach its place.
            if (!QFile::rename(partial, target) || !cache().cacheNamedFileDictionary(target, file))
                cacheError = transferError(kNotCached);
        }
        if (!cacheError) {
            if (record)
                record->setFile(file);
            if (previewController_) {
                previewController_->hideSpinnerView();
                previewController_->showPreview(QUrl::fromLocalFile(target));
            }
            if (const auto listener = client())
                listener->fileDownloadedWithError(file, std::nullopt);
            return;
        }
        // Handled as a failed download below: nothing of it stays in the cache.
        cancelPreview_ = true;
        error = cacheError;
        status = kNotCached;
    }
    // A failed or cancelled download leaves no partial file behind, and the next attempt starts
    // from the beginning.
    if (!partial.isEmpty())
        QFile::remove(partial);
    // From here on the error is set, which the access to error->code below relies on.
    if (!error)
        error = transferError(status);
    // A transfer cut off after a good head still failed: the record must not read it as 0.
    if (status == QXEdiscAPIResult::Success)
        status = QXEdiscAPIResult::Other;
    if (record) {
        // Code -2 ends the record as canceled; other codes leave it with the status as its error.
        if (error->code == -2)
            record->setCanceled(true);
        else
            record->setError(status);
        if (record->hasFile())
            cache().removeFile(record->file());
    }
    // The listener below is told at once, while the preview closes half a second later. The
    // manager may be gone by then, hence the weak pointer.
    fnd::dispatchAfter(std::chrono::milliseconds(500), [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->dismissPreview();
    });
    if (const auto listener = client())
        listener->fileDownloadedWithError(file, error);
}

// Goes out through sendRequest alone, so it is not in the list of cancelable requests and has no
// stop action.
void QXEdiscManager::requestMetadata(const QXEdiscPath& path)
{
    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXEdiscFileMetadata);
    request->addParamForKey(profileAlias(), kQXEdiscAPIUser);
    request->addParamForKey(QVariant::fromValue(path), KQXEdiscAPIPath);
    request->addParamForKey(true, kQXEdiscAPIShouldOpen);
    request->setProgressReceiver(weak_from_this());
    sendRequest(request);
}

// ---- Progress ----

void QXEdiscManager::dataRequestDidSendDataOfTotal(QXAPIDataRequest& request, std::uint64_t sent, std::uint64_t total)
{
    // Sending 256 of 1024 bytes gives 0.25. A total of 0 means there is nothing to divide by:
    // record and preview then keep their last value, and the listener still gets the two numbers.
    const float done = total > 0 ? float(double(sent) / double(total)) : 0.0f;
    if (const auto record = existingSentFileForKey(transferTicketIdOf(request)); record && total > 0)
        record->setPercentDone(done);
    // The listener has one progress method for both directions, so uploads report through the
    // download's name.
    if (const auto listener = client())
        listener->fileDownloadProgressContentLength(qint32(sent), qint32(total));
    if (uploadPreviewController_ && total > 0)
        uploadPreviewController_->setProgress(done);
}

void QXEdiscManager::dataRequestDidReceiveDataOfTotal(QXAPIDataRequest& request, std::uint64_t received,
                                                      std::uint64_t total)
{
    const float done = total > 0 ? float(double(received) / double(total)) : 0.0f;
    if (const auto record = existingSentFileForKey(transferTicketIdOf(request)); record && total > 0)
        record->setPercentDone(done);
    // Received bytes move the download preview, sent bytes the upload one; the two views are
    // separate members and can exist side by side.
    if (previewController_ && total > 0)
        previewController_->setProgress(done);
    if (const auto listener = client())
        listener->fileDownloadProgressContentLength(qint32(received), qint32(total));
}

// ---- The views ----

std::shared_ptr<QXEdiscPreviewViewController> QXEdiscManager::makePreview(const QVariantMap& file, bool download,
                                                                          PreviewParent parent)
{
    auto preview = std::make_shared<QXEdiscPreviewViewController>();
    // shared_from_this needs the manager to be owned by a shared_ptr already, so a preview cannot
    // be made from its constructor.
    preview->setDelegate(std::static_pointer_cast<QXEdiscPreviewControllerDelegate>(shared_from_this()));
    if (!download)
        preview->setDownload(false);
    // Decided by who opens the preview, not by the browsing state: that is left as the user
    // last saw it and says nothing about a file tapped in a chat.
    QString parentName;
    if (parent == PreviewParent::Conversation)
        parentName = fnd::localizedString(QStringLiteral("Rozmowa"));
    else if (const auto current = folder())
        parentName = labelForEntry(*current);
    // Catches both a missing folder and a folder whose label is empty, so that the preview has a
    // parent name to show.
    if (parentName.isEmpty())
        parentName = fnd::localizedString(QStringLiteral("Wróć"));
    preview->setParentName(parentName);
    preview->setFileName(QXEDiscFile::displayName(file));
    return preview;
}

namespace {

// Falls back to the key window's root controller. It can still return null when there is no key
// window; the callers then keep the preview but do not present it.
std::shared_ptr<ui::ViewController> presenterOr(const std::shared_ptr<ui::ViewController>& given)
{
    if (given)
        return given;
    const ui::Window* window = ui::Window::keyWindow();
    return window ? window->rootViewController() : nullptr;
}

// Does nothing for a null preview or one that is not on screen, so callers need not check either.
void dismissByPresenter(const std::shared_ptr<QXEdiscPreviewViewController>& preview)
{
    if (!preview)
        return;
    if (ui::ViewController* presenter = preview->presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
}

} // namespace

void QXEdiscManager::showDownloadViewInViewController(const QVariantMap& file,
                                                      const std::shared_ptr<ui::ViewController>& viewController,
                                                      PreviewParent parent)
{
    // A flag left by an earlier transfer would make previewPresented close the new view as soon as
    // it appears.
    cancelPreview_ = false;
    // The member is emptied before the old view is dismissed, so code that runs during the
    // dismissal does not find the outgoing preview there.
    dismissByPresenter(std::exchange(previewController_, nullptr));
    // Stored before it is presented, because previewPresented works on the member.
    previewController_ = makePreview(file, true, parent);
    if (const auto presenter = presenterOr(viewController))
        presenter->presentModalViewControllerAnimated(previewController_, true);
    previewController_->showSpinnerView();
}

// A short upload can end before its view is asked for. handleCreateFileResult has then set the
// flag and found no view to close, so opening one now would leave a spinner with nothing to end
// it. The flag is used up here, and the next call shows its view.
void QXEdiscManager::showUploadViewInViewController(const QVariantMap& file,
                                                    const std::shared_ptr<ui::ViewController>& viewController)
{
    if (cancelPreview_) {
        // The upload has already ended.
        cancelPreview_ = false;
        return;
    }
    dismissByPresenter(std::exchange(uploadPreviewController_, nullptr));
    uploadPreviewController_ = makePreview(file, false, PreviewParent::OpenFolder);
    if (const auto presenter = presenterOr(viewController))
        presenter->presentModalViewControllerAnimated(uploadPreviewController_, true);
    uploadPreviewController_->showSpinnerView();
}

// Closes the download preview only and lets go of it; the upload preview is closed by
// handleCreateFileResult.
void QXEdiscManager::dismissPreview()
{
    dismissByPresenter(std::exchange(previewController_, nullptr));
}

// Closes a view whose transfer failed while it was still being presented. The flag is cleared
// first, so it acts once. Unlike dismissPreview this keeps previewController_ set, and the next
// dismissal or download view releases it.
void QXEdiscManager::previewPresented()
{
    if (!cancelPreview_)
        return;
    cancelPreview_ = false;
    dismissByPresenter(previewController_);
}
