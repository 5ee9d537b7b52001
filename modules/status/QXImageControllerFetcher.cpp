/*
 * Carries out one picture download for the requests waiting on it and tells their listeners how it
 * ended. scheduleStart sets a timer that leads to start or startForAvatar, and both hand the load
 * to QXImageDownload. Its outcome arrives in downloadDidFinish or downloadDidFail, which go
 * through finishWithController before any listener is called. A good body is written to disk
 * before success is announced. Timer and load refer to the fetcher weakly, so an owner must keep
 * it alive; keepAlive_ takes that part for a withdrawn avatar download.
 */
#include "modules/status/QXImageControllerFetcher.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "modules/status/QXImageController.h"
#include "modules/status/QXImageDownload.h"
#include "modules/status/QXImageFiles.h"
#include "platform/foundation/NotificationCenter.h"

#include <chrono>

QXImageControllerFetcher::QXImageControllerFetcher(const QXImageControllerRequestDesc& desc,
                                                   std::weak_ptr<QXImageController> controller, bool forAvatar)
    : QXImageControllerRequestDesc(desc), controller_(std::move(controller)), forAvatar_(forAvatar)
{
}

QXImageControllerFetcher::~QXImageControllerFetcher()
{
    if (startTask_)
        fnd::Clock::shared()->cancel(startTask_);
}

void QXImageControllerFetcher::addRequest(const std::shared_ptr<QXImageRequest>& request)
{
    if (!requests_.contains(request))
        requests_.append(request);
}

void QXImageControllerFetcher::removeRequest(const std::shared_ptr<QXImageRequest>& request)
{
    // Taking a request out also silences it while results are being delivered, because the
    // delivery loops look in this list before each call.
    requests_.removeAll(request);
}

void QXImageControllerFetcher::scheduleStart(double delay)
{
    // weak_from_this works only once a shared_ptr owns the fetcher; before that, lock would yield
    // null and the download would not start.
    std::weak_ptr<QXImageControllerFetcher> weak = weak_from_this();
    startTask_ = fnd::Clock::shared()->schedule(fnd::seconds(delay), [weak] {
        if (auto fetcher = weak.lock()) {
            // The task has fired, so its id is forgotten before anything else; cancel and the
            // destructor would otherwise try to withdraw a task that is over.
            fetcher->startTask_ = 0;
            if (fetcher->forAvatar_)
                fetcher->startForAvatar();
            else
                fetcher->start();
        }
    });
}

void QXImageControllerFetcher::start()
{
    started_ = true;
    net::HttpRequest request(URL());
    // HTTPFields() creates the map when there is none, and even an empty map changes the key.
    // Asking hasHTTPFields first leaves a description without fields as it was.
    if (hasHTTPFields())
        for (auto it = HTTPFields().cbegin(); it != HTTPFields().cend(); ++it)
            request.setValueForHTTPHeaderField(it.value(), it.key());
    std::weak_ptr<QXImageControllerFetcher> weak = weak_from_this();
    download_ = QXImageDownload::start(
        request, [](int status) { return status == 200; },
        [weak](const QXImageDownload::Outcome& outcome) {
            if (auto fetcher = weak.lock())
                outcome.error ? fetcher->downloadDidFail(*outcome.error) : fetcher->downloadDidFinish(outcome.body);
        },
        qximages::kMaxPictureBytes);
}

void QXImageControllerFetcher::startForAvatar()
{
    const auto controller = controller_.lock();
    // The number and size come from a waiting request, so without one there is nothing to ask for,
    // and started_ stays false.
    if (!controller || requests_.isEmpty())
        return;
    started_ = true;
    const auto& any = requests_.first();
    const QSize size = any->requestedAvatarSize();
    const QString url = controller->avatarURLWithUinAndSize(any->requestedAvatarUin(), size);
    // Worked out now because the requests may be withdrawn before the body arrives. For a size of
    // 100 by 100 the file is 100x100.png in the folder of that number; a missing number counts as
    // 0.
    avatarPath_ = QStringLiteral("%1/%2x%3.png")
                      .arg(controller->avatarFolderForUin(any->requestedAvatarUin().value_or(0)))
                      .arg(size.width())
                      .arg(size.height());
    net::HttpRequest request = qxGetRequestWithURL(QUrl(url));
    request.setTimeoutInterval(QXImageController::kAvatarTimeout);
    std::weak_ptr<QXImageControllerFetcher> weak = weak_from_this();
    download_ = QXImageDownload::start(
        request, [](int status) { return status == 200; },
        [weak](const QXImageDownload::Outcome& outcome) {
            if (auto fetcher = weak.lock()) {
                // A refused status is passed on as the HTTP status itself: a 404 reaches the
                // listener as code 404 in the avatar domain, not as RefusedStatus. Transport
                // errors and oversized bodies keep their own domain and code.
                if (outcome.error && outcome.error->domain == QXImageDownload::kErrorDomain
                    && outcome.error->code == QXImageDownload::RefusedStatus)
                    fetcher->downloadDidFail(fnd::Error(kQXAvatarAPIErrorDomain, outcome.statusCode));
                else if (outcome.error)
                    fetcher->downloadDidFail(*outcome.error);
                else
                    fetcher->downloadDidFinish(outcome.body);
            }
        },
        qximages::kMaxPictureBytes);
}

void QXImageControllerFetcher::cancel()
{
    if (startTask_)
        fnd::Clock::shared()->cancel(startTask_);
    startTask_ = 0;
    if (!download_)
        return;
    if (forAvatar_) {
        // A deliberate cycle: once the owners let go, this reference alone keeps the fetcher, and
        // so its download, from being destroyed, which would cancel the load. finishWithController
        // breaks it.
        keepAlive_ = shared_from_this();
        return;
    }
    download_->cancel();
    download_.reset();
}

std::shared_ptr<QXImageController> QXImageControllerFetcher::finishWithController()
{
    // With download_ gone, a cancel from here on returns early and cannot set keepAlive_ again.
    download_.reset();
    keepAlive_.reset(); // the callers hold this fetcher until they return
    const auto controller = controller_.lock();
    if (controller)
        controller->fetcherDidFinish(*this);
    return controller;
}

void QXImageControllerFetcher::downloadDidFail(const fnd::Error& error)
{
    // Once keepAlive_ is cleared and the controller has let go, this may be the last reference,
    // and the members are still needed below.
    const auto self = shared_from_this();
    const auto controller = finishWithController();
    if (!controller)
        return;
    // Listeners may add or remove requests while being told, so the loop runs over a copy and
    // checks the live list. With A, B and C waiting, if A's listener removes B, then B is skipped
    // and C is still told.
    const auto requests = requests_;
    for (const auto& request : requests) {
        QXImageControllerListener* listener = request->listener();
        if (!listener || !requests_.contains(request))
            continue;
        if (forAvatar_)
            listener->imageControllerDidFailRequestWithError(controller.get(), request, error);
        else
            listener->imageControllerDidFailRequest(controller.get(), request);
    }
}

void QXImageControllerFetcher::downloadDidFinish(const QByteArray& body)
{
    // Bytes that are no picture are never cached: a later ask downloads again.
    if (qximages::decodeImage(body).isNull()) {
        // This comes before finishWithController because downloadDidFail calls it itself; the
        // controller is thus told once.
        downloadDidFail(fnd::Error(QXImageDownload::kErrorDomain, QXImageDownload::RefusedStatus,
                                   QStringLiteral("not a picture")));
        return;
    }
    const auto self = shared_from_this();
    const auto controller = finishWithController();
    if (!controller)
        return;
    qximages::ensurePlainFolder(QXImageControllerRequestDesc::cachesDirectoryPath());
    // The section drops the last path part, so a/b/100x100.png gives a/b. That folder has to be
    // made here, as the call above only prepares the common cache folder.
    if (forAvatar_)
        qximages::writeFileInFolder(avatarPath_.section(QLatin1Char('/'), 0, -2), avatarPath_, body);
    else
        qximages::writeFileAtomically(cachesPathWithModifier(), body);
    // Posted after the write, since an observer may react by reading the file.
    fnd::NotificationCenter::defaultCenter().post(kQXAvatarFetchedNotification, this);
    const auto requests = requests_;
    for (const auto& request : requests)
        if (QXImageControllerListener* listener = request->listener(); listener && requests_.contains(request))
            listener->imageControllerDidFinishRequest(controller.get(), request);
}
