#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <vector>

namespace ui {

// Shows an image (or its highlighted image while highlighted) laid out by the content mode;
// stretchable images stretch between their caps. Takes no touches unless told otherwise.
class ImageView : public View {
public:
    explicit ImageView(const QRectF& frame = QRectF());
    explicit ImageView(const Image& image); // frame: the image's size at the origin
    ImageView(const Image& image, const Image& highlightedImage);
    ~ImageView() override;

    Image image() const { return image_; }
    void setImage(const Image& image);
    Image highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const Image& image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // Animation: while animating, the view shows the animation images in turn, each for an
    // equal share of the duration (1/30 s each when the duration is 0), over and over, on the
    // shared clock; stopped, it shows its image again.
    const std::vector<Image>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<Image> images);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animationTimer_ != 0; }
    // The animation image shown now (0 when not animating).
    qsizetype animationFrameIndex() const { return animationFrame_; }

    void drawRect(const QRectF& rect) override;
    QRectF drawnRect() const override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

    // Where content of `contentSize` goes in `bounds` under `mode`.
    static QRectF rectForContentMode(ContentMode mode, const QSizeF& contentSize, const QRectF& bounds);

private:
    void scheduleNextAnimationFrame();
    const Image& shownImage() const;
    // Asks for drawing after a change of what is shown, telling the layer first when the change
    // moved the picture's edges beyond the bounds (drawnRect() as it was before the change).
    void shownDidChange(const QRectF& drawnBefore);

    Image image_;
    Image highlightedImage_;
    bool highlighted_ = false;
    std::vector<Image> animationImages_;
    double animationDuration_ = 0;
    qsizetype animationFrame_ = 0;
    fnd::Clock::TaskId animationTimer_ = 0;
    std::shared_ptr<fnd::Clock> animationClock_;
};

} // namespace ui
