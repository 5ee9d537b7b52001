/*
 * Takes the image from the controller once a fetch is reported finished, and resizes itself if
 * asked to.
 */
#include "Framework/QXFramework/QXAvatarView/QXImageView.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerInterface.h"

QXImageView::QXImageView(const QRectF& frame) : ui::ImageView(frame)
{
}

QXImageView::~QXImageView()
{
    // The controller knows this listener by raw pointer, so the view withdraws before it is gone.
    if (auto controller = QXImageControllerInterface::sharedImageController())
        controller->unregisterListener(this);
}

void QXImageView::imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                                  const std::shared_ptr<QXImageRequest>& request)
{
    if (!controller)
        return;
    const ui::Image image = controller->imageForRequest(request);
    setImage(image);
    if (shouldUpdateFrameToImageSize_) {
        // Only the size changes; the frame's origin stays where it was.
        QRectF f = frame();
        f.setSize(image.size());
        setFrame(f);
    }
}
