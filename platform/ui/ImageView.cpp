/*
 * Draws one picture in a view: the current animation image while a timer runs, otherwise the
 * highlighted or the plain image. The setters and the animation steps follow one pattern: measure
 * drawnRect(), change the state, then pass the old rectangle to shownDidChange(), which compares
 * it with the new one and asks for drawing. The measurement has to come first, because drawnRect()
 * depends on the state being changed. The animation is a chain of single tasks on the shared
 * clock, each scheduling its successor.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"

#include <QPointer>

namespace ui {

ImageView::ImageView(const QRectF& frame) : View(frame)
{
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ImageView::ImageView(const Image& image) : ImageView(QRectF(QPointF(0, 0), image.size()))
{
    image_ = image;
}

ImageView::ImageView(const Image& image, const Image& highlightedImage) : ImageView(image)
{
    highlightedImage_ = highlightedImage;
}

ImageView::~ImageView()
{
    // Cancels the pending clock task. The body runs before the members and the View base are
    // destroyed, so drawnRect() and layer() can still be used here.
    stopAnimating();
}

void ImageView::setAnimationImages(std::vector<Image> images)
{
    const bool wasAnimating = isAnimating();
    // Stopped before the swap, since animationFrame_ indexes the old list and could lie past the
    // end of a shorter one. A running animation starts over at the first image; an empty list
    // leaves it stopped.
    stopAnimating();
    animationImages_ = std::move(images);
    if (wasAnimating)
        startAnimating();
}

void ImageView::startAnimating()
{
    // The empty check protects the later steps, which divide by the image count and index the
    // list.
    if (isAnimating() || animationImages_.empty())
        return;
    const QRectF drawn = drawnRect();
    animationFrame_ = 0;
    // The clock is kept so that stopAnimating() cancels the task on the same clock that issued its
    // id.
    animationClock_ = fnd::Clock::shared();
    scheduleNextAnimationFrame();
    shownDidChange(drawn);
}

void ImageView::stopAnimating()
{
    if (!isAnimating())
        return;
    const QRectF drawn = drawnRect();
    animationClock_->cancel(animationTimer_);
    // The id doubles as the isAnimating() flag, so from here shownImage() falls back to the still
    // image.
    animationTimer_ = 0;
    animationClock_.reset();
    animationFrame_ = 0;
    shownDidChange(drawn);
}

void ImageView::scheduleNextAnimationFrame()
{
    const qsizetype count = qsizetype(animationImages_.size());
    // The duration is read afresh for each wait, so a change made while animating counts from the
    // next scheduling.
    const double step = animationDuration_ > 0 ? animationDuration_ / double(count) : 1.0 / 30.0;
    // Frames that repeat the picture shown (a long frame is several equal ones) are waited out
    // in one go, and the view is drawn again only when its picture changes: an emoticon of a
    // few pictures a second costs a few small repaints a second.
    const Image& shown = animationImages_[size_t(animationFrame_)];
    // Counts the equal images from the current one, wrapping past the end. With A A A B over 2
    // seconds a step is 0.5 s: A is waited out for 1.5 s, then B for 0.5 s. The limit of one full
    // cycle ends the search when the whole list is the same image.
    qsizetype run = 1;
    while (run < count && animationImages_[size_t((animationFrame_ + run) % count)] == shown)
        ++run;
    // The task may come due after the view is gone, so it holds a guarded pointer that turns null
    // instead of a bare this.
    QPointer<ImageView> self(this);
    animationTimer_ = animationClock_->schedule(fnd::seconds(step * double(run)), [self, run] {
        if (!self || !self->isAnimating())
            return;
        const qsizetype images = qsizetype(self->animationImages_.size());
        const qsizetype before = self->animationFrame_;
        const QRectF drawn = self->drawnRect();
        self->animationFrame_ = (before + run) % images;
        const bool changed = !(self->animationImages_[size_t(self->animationFrame_)] == self->animationImages_[size_t(before)]);
        self->scheduleNextAnimationFrame();
        if (changed)
            self->shownDidChange(drawn);
    });
}

void ImageView::setImage(const Image& image)
{
    if (image == image_)
        return;
    const QRectF drawn = drawnRect();
    image_ = image;
    shownDidChange(drawn);
}

void ImageView::setHighlightedImage(const Image& image)
{
    const QRectF drawn = drawnRect();
    highlightedImage_ = image;
    shownDidChange(drawn);
}

void ImageView::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    const QRectF drawn = drawnRect();
    highlighted_ = highlighted;
    shownDidChange(drawn);
}

// Animation wins over highlighting, and a null highlighted image falls back to the plain one. The
// result refers to a member, so it must not be held across a change of the images.
const Image& ImageView::shownImage() const
{
    return isAnimating() ? animationImages_[size_t(animationFrame_)] : highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

QRectF ImageView::drawnRect() const
{
    // A picture larger than the view under a mode that keeps its size (centred, at an edge,
    // filling by its aspect) is drawn beyond the bounds.
    const Image& shown = shownImage();
    if (!shown)
        return bounds();
    // United with the bounds, so the result never shrinks below them: a 100x40 picture centred in
    // a 60x60 view lies at (-20, 10), which gives (-20, 0) with size 100x60.
    return bounds() | rectForContentMode(contentMode(), shown.size(), bounds());
}

void ImageView::shownDidChange(const QRectF& drawnBefore)
{
    // The screen's scene keeps no index of its items: telling the layer after the change still
    // clears the area drawn before, which the window remembers as painted.
    if (drawnRect() != drawnBefore)
        layer()->drawnRectChanged();
    setNeedsDisplay();
}

QRectF ImageView::rectForContentMode(ContentMode mode, const QSizeF& size, const QRectF& b)
{
    const qreal w = size.width(), h = size.height();
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // An empty picture has no aspect, and the divisions below need sizes above zero.
        if (w <= 0 || h <= 0)
            return b;
        const qreal fx = b.width() / w, fy = b.height() / h;
        // The smaller factor fits, the larger fills. For 200x100 in 100x100 the factors are 0.5
        // and 1: fit gives 100x50 at y 25, fill gives 200x100 at x -50.
        const qreal f = mode == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
        const QSizeF s(w * f, h * f);
        return QRectF(b.x() + (b.width() - s.width()) / 2, b.y() + (b.height() - s.height()) / 2, s.width(), s.height());
    }
    case ContentMode::Center:
        return QRectF(b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h);
    case ContentMode::Top:
        return QRectF(b.x() + (b.width() - w) / 2, b.y(), w, h);
    case ContentMode::Bottom:
        return QRectF(b.x() + (b.width() - w) / 2, b.bottom() - h, w, h);
    case ContentMode::Left:
        return QRectF(b.x(), b.y() + (b.height() - h) / 2, w, h);
    case ContentMode::Right:
        return QRectF(b.right() - w, b.y() + (b.height() - h) / 2, w, h);
    case ContentMode::TopLeft:
        return QRectF(b.x(), b.y(), w, h);
    case ContentMode::TopRight:
        return QRectF(b.right() - w, b.y(), w, h);
    case ContentMode::BottomLeft:
        return QRectF(b.x(), b.bottom() - h, w, h);
    case ContentMode::BottomRight:
        return QRectF(b.right() - w, b.bottom() - h, w, h);
    }
    return b;
}

void ImageView::drawRect(const QRectF&)
{
    const Image& shown = shownImage();
    if (!shown)
        return;
    QPainter* painter = graphicsGetCurrentContext();
    if (!painter)
        return;
    shown.paint(*painter, rectForContentMode(contentMode(), shown.size(), bounds()));
}

// Measures the plain image whatever is shown, so highlighting or animating does not alter the
// preferred size; the offered size is ignored.
QSizeF ImageView::sizeThatFits(const QSizeF&) const
{
    return image_ ? image_.size() : QSizeF(0, 0);
}

} // namespace ui
