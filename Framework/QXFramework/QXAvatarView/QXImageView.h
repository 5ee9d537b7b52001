#pragma once

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"

#include "platform/ui/ImageView.h"

// An image view that shows the picture of an image request once the shared image controller
// reports it fetched, optionally taking the picture's size.
class QXImageView : public ui::ImageView, public QXImageControllerListener {
public:
    explicit QXImageView(const QRectF& frame = QRectF());
    ~QXImageView() override;

    bool shouldUpdateFrameToImageSize() const { return shouldUpdateFrameToImageSize_; }
    void setShouldUpdateFrameToImageSize(bool update) { shouldUpdateFrameToImageSize_ = update; }

    void imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                         const std::shared_ptr<QXImageRequest>& request) override;

private:
    bool shouldUpdateFrameToImageSize_ = false;
};
