#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

// Shows an image (or its highlighted image while highlighted) laid out by the content mode;
// stretchable images stretch between their caps. Takes no touches unless told otherwise.
class ImageView : public View {
public:
    explicit ImageView(const QRectF& frame = QRectF());
    explicit ImageView(const Image& image); // frame: the image's size at the origin
    ImageView(const Image& image, const Image& highlightedImage);

    Image image() const { return image_; }
    void setImage(const Image& image);
    Image highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const Image& image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

    // Where content of `contentSize` goes in `bounds` under `mode`.
    static QRectF rectForContentMode(ContentMode mode, const QSizeF& contentSize, const QRectF& bounds);

private:
    Image image_;
    Image highlightedImage_;
    bool highlighted_ = false;
};

} // namespace ui
