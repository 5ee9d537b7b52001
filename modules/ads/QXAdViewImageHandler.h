#pragma once

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "platform/ui/Image.h"

#include <QUrl>

#include <memory>

class QXImageRequest;

// Told how a banner's image load ended.
class QXAdViewImageHandlerDelegate {
public:
    virtual ~QXAdViewImageHandlerDelegate() = default;
    // The image changed (taken, or cleared).
    virtual void imageHandlerDidChangeImage(class QXAdViewImageHandler*) {}
    virtual void imageFailedToLoadForHandler(class QXAdViewImageHandler*) {}
};

// One of a banner's four images (banner or pre-landing, portrait or landscape): asks the shared
// image controller for it at the width the banner expects, in pixels, and keeps it only when it
// comes at exactly that width.
class QXAdViewImageHandler : public QXImageControllerListener {
public:
    static inline const QString kParamsHeader = QStringLiteral("X-MMP-Params");

    enum State { NothingAsked = 0, Loading = 1, Loaded = 2, Failed = 3 };

    // orientation 1 portrait, 4 landscape; width in points.
    QXAdViewImageHandler(int orientation, QXAdViewImageHandlerDelegate* delegate, qreal width);
    ~QXAdViewImageHandler() override;

    int orientation() const { return orientation_; }
    qreal width() const { return width_; }
    void setWidth(qreal width) { width_ = width; }
    int state() const { return state_; }
    void setState(int state) { state_ = state; }

    // Starts the load of a URL (a URL of at least one character; else the image is cleared).
    void setImageWithURL(const QUrl& url);
    const ui::Image& image() const { return image_; }
    void setImage(const ui::Image& image);
    const std::shared_ptr<QXImageRequest>& request() const { return request_; }
    void setRequest(std::shared_ptr<QXImageRequest> request);
    // The width test: the image's width in points equals the expected width.
    bool hasExpectedWidth(const ui::Image& image) const;
    // The delegate hears nothing more (the banner is going away).
    void detach() { delegate_ = nullptr; }

    void imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                         const std::shared_ptr<QXImageRequest>& request) override;
    void imageControllerDidFailRequest(QXImageControllerInterface* controller,
                                       const std::shared_ptr<QXImageRequest>& request) override;

private:
    void takeOrFail(const ui::Image& image);
    void cancelRunningRequest();

    int orientation_;
    QXAdViewImageHandlerDelegate* delegate_;
    qreal width_;
    int state_ = NothingAsked;
    std::shared_ptr<QXImageRequest> request_;
    ui::Image image_;
};
