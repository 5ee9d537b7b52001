/*
 * Loads one banner picture of a given width through the shared image controller and reports to a
 * delegate. setImageWithURL answers from the controller's caches or leaves a request running in
 * request_; the controller's callbacks finish it. A picture is accepted only in the expected
 * width.
 */
#include "modules/ads/QXAdViewImageHandler.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "modules/status/QXImageController.h"
#include "modules/status/QXImageControllerRequest.h"
#include "platform/ui/Screen.h"

#include <cmath>

QXAdViewImageHandler::QXAdViewImageHandler(int orientation, QXAdViewImageHandlerDelegate* delegate, qreal width)
    : orientation_(orientation), delegate_(delegate), width_(width)
{
}

QXAdViewImageHandler::~QXAdViewImageHandler()
{
    // Cleared first, so nothing that happens during the cancel can reach the delegate.
    delegate_ = nullptr;
    cancelRunningRequest();
}

void QXAdViewImageHandler::cancelRunningRequest()
{
    if (!request_)
        return;
    // request_ is emptied before the cancel, so a callback for this request would no longer match
    // and would be ignored.
    const auto request = std::move(request_);
    request_.reset();
    QXImageController::sharedImageController()->cancelRequest(request);
}

void QXAdViewImageHandler::setRequest(std::shared_ptr<QXImageRequest> request)
{
    cancelRunningRequest();
    request_ = std::move(request);
}

void QXAdViewImageHandler::setImage(const ui::Image& image)
{
    cancelRunningRequest();
    image_ = image;
    if (delegate_)
        delegate_->imageHandlerDidChangeImage(this);
}

bool QXAdViewImageHandler::hasExpectedWidth(const ui::Image& image) const
{
    // With a width of 320, a picture of 319.6 passes and one of 321 does not; an empty image never
    // does.
    return image && std::abs(image.size().width() - width_) < 0.5;
}

void QXAdViewImageHandler::setImageWithURL(const QUrl& url)
{
    // An unusable address clears the picture and reports a change, not a failure.
    if (url.isEmpty() || !QXImageRequest::isUsableURL(url)) {
        setImage(ui::Image());
        return;
    }
    auto request = std::make_shared<QXImageRequest>(url, url);
    request->setListener(this);
    // Points become pixels: 320 at scale 2 asks for "fs=640x0".
    const int pixels = int(width_ * ui::Screen::mainScreen().scale());
    request->HTTPFields().insert(kParamsHeader, QString::asprintf("fs=%dx0", pixels));
    request->HTTPFields().insert(QStringLiteral("User-Agent"), qxUserAgent());
    const ui::Image cached = QXImageController::sharedImageController()->imageForRequest(request);
    if (cached) {
        // Needed here because takeOrFail cancels the older request only when it accepts the
        // picture.
        cancelRunningRequest();
        takeOrFail(cached);
        return;
    }
    setRequest(std::move(request));
}

void QXAdViewImageHandler::takeOrFail(const ui::Image& image)
{
    if (hasExpectedWidth(image)) {
        setImage(image);
    } else if (delegate_) {
        delegate_->imageFailedToLoadForHandler(this);
    }
}

void QXAdViewImageHandler::imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                                           const std::shared_ptr<QXImageRequest>& request)
{
    // Compared by identity, so a late answer to a replaced request is dropped.
    if (!request_ || request.get() != request_.get())
        return;
    const auto finished = std::move(request_);
    request_.reset();
    // The controller answers a finished request from its caches.
    // The controller answers a finished request from its caches; the copy asks without a
    // listener, so a picture gone from the caches starts nothing new.
    auto probe = std::make_shared<QXImageRequest>(*finished);
    probe->setListener(nullptr);
    const ui::Image image = controller ? controller->imageForRequest(probe) : ui::Image();
    if (image)
        takeOrFail(image);
    else if (delegate_)
        delegate_->imageFailedToLoadForHandler(this);
}

void QXAdViewImageHandler::imageControllerDidFailRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>& request)
{
    if (!request_ || request.get() != request_.get())
        return;
    // Forgets the request before telling the delegate, which may start another; image_ keeps its
    // earlier picture.
    request_.reset();
    if (delegate_)
        delegate_->imageFailedToLoadForHandler(this);
}
