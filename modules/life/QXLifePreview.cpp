/*
 * Draws an attachment's thumbnail, badge, title and description by hand in drawRect(); only the
 * spinner is a real subview. The setters store a value and ask for a redraw, and thumbnailRect()
 * then decides how much room the picture side takes, which in turn fixes where the text begins. A
 * thumbnail wins over the placeholder, and with neither the text takes the whole width and is
 * centred vertically.
 */
#include "modules/life/QXLifePreview.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/StringDrawing.h"

#include <QPointer>

#include <cmath>

namespace {

// Only ever shrinks, and keeps the proportions by dividing both sides by the larger ratio. An
// image of 192 x 256 in 96 x 64 has ratios 2 and 4, so it becomes 48 x 64; one of 40 x 40 is left
// as it is.
QSizeF scaledToFit(const QSizeF& size, const QSizeF& maximum)
{
    if (size.width() <= maximum.width() && size.height() <= maximum.height())
        return size;
    const qreal factor = std::max(size.width() / maximum.width(), size.height() / maximum.height());
    return QSizeF(size.width() / factor, size.height() / factor);
}

} // namespace

QXLifePreview::QXLifePreview(const QRectF& frame) : QXLifeDimmingButton(frame, kUndimDelay)
{
    // Redraw makes a change of size draw the content anew instead of stretching it, which matters
    // because the text positions depend on the width and height.
    setContentMode(ui::ContentMode::Redraw);
    setShouldShowThumbnailPlaceholder(true);
}

// Leaves the spinner alone; the redraw asked for here stops it once there is an image.
void QXLifePreview::setThumbnail(const ui::Image& thumbnail)
{
    thumbnail_ = thumbnail;
    setNeedsDisplay();
}

void QXLifePreview::setTitle(const QString& title)
{
    title_ = title;
    setNeedsDisplay();
}

void QXLifePreview::setDescription(const QString& description)
{
    description_ = description;
    setNeedsDisplay();
}

void QXLifePreview::setBadge(const ui::Image& badge)
{
    badge_ = badge;
    setNeedsDisplay();
}

ui::ActivityIndicatorView* QXLifePreview::spinner()
{
    if (!spinner_) {
        spinner_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
        spinner_->setHidesWhenStopped(true);
        addSubview(spinner_);
    }
    return spinner_;
}

void QXLifePreview::setShouldShowThumbnailPlaceholder(bool show)
{
    shouldShowThumbnailPlaceholder_ = show;
    if (show)
        spinner()->startAnimating();
    else
        spinner()->stopAnimating();
}

ui::Color QXLifePreview::descriptionColor() const
{
    // The default grey is filled in on first reading, hence the mutable field. Setting an invalid
    // colour brings the default back the same way.
    if (!descriptionColor_.isValid())
        descriptionColor_ = ui::Color::colorWithWhiteAlpha(0.4, 1);
    return descriptionColor_;
}

void QXLifePreview::setDescriptionColor(const ui::Color& color)
{
    descriptionColor_ = color;
    setNeedsDisplay();
}

QRectF QXLifePreview::thumbnailRect() const
{
    if (!thumbnail_.isNull()) {
        const QSizeF size = scaledToFit(thumbnail_.size(), QSizeF(kThumbnailWidth, kThumbnailHeight));
        return QRectF(2, 2, size.width(), size.height());
    }
    if (shouldShowThumbnailPlaceholder_)
        return QRectF(2, 2, kThumbnailWidth, kThumbnailHeight);
    // No width but still the margin of 2, so the text in drawRect() starts at x = 2.
    return QRectF(2, 2, 0, 0);
}

QSizeF QXLifePreview::sizeThatFits(const QSizeF& size) const
{
    return QSizeF(size.width(), kHeight);
}

void QXLifePreview::drawRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    const QRectF thumb = thumbnailRect();
    if (!thumbnail_.isNull()) {
        thumbnail_.drawInRect(thumb);
        if (!badge_.isNull())
            badge_.drawInRect(QRectF(thumb.left() + 5, thumb.bottom() - 35, 30, 30));
    } else if (shouldShowThumbnailPlaceholder_) {
        painter->fillRect(thumb, ui::Color::colorWithWhiteAlpha(205.0 / 255.0, 1).qColor());
    }

    ui::ActivityIndicatorView* indicator = spinner();
    // Decided again on each draw, since setShouldShowThumbnailPlaceholder() starts the spinner
    // even when an image is already there.
    if (shouldShowThumbnailPlaceholder_ && thumbnail_.isNull()) {
        const QSizeF size = indicator->sizeThatFits(QSizeF());
        // The 2 added is the origin of the thumbnail area. A spinner of 20 x 20 in 96 x 64 lands
        // at 40, 24; rounding keeps it on whole coordinates.
        indicator->setFrame(QRectF(std::round((thumb.width() - size.width()) / 2 + 2),
                                   std::round((thumb.height() - size.height()) / 2 + 2), size.width(), size.height()));
        indicator->startAnimating();
    } else {
        indicator->stopAnimating();
    }

    const bool hasThumbnailArea = !thumbnail_.isNull() || shouldShowThumbnailPlaceholder_;
    const qreal x = thumb.right() + (hasThumbnailArea ? 5 : 0);
    // In a box 300 wide, a full thumbnail ends at 98, so the text starts at 103 and is 195 wide;
    // with no picture it starts at 2 and is 296 wide.
    const qreal w = rect.width() - x - 2;
    const ui::Font titleFont = ui::Font::boldSystemFontOfSize(14);
    const ui::Font descriptionFont = ui::Font::systemFontOfSize(11);
    const qreal titleLine = titleFont.lineHeight();
    const qreal descriptionLine = descriptionFont.lineHeight();
    const QSizeF wrapped = ui::sizeWithFontConstrainedToSizeLineBreakMode(title_, titleFont, QSizeF(w, 20000),
                                                                          ui::LineBreakMode::WordWrap);
    // The title gets one line or two, never more; what does not fit is cut off with an ellipsis.
    const qreal titleHeight = wrapped.height() > titleLine ? 2 * titleLine : titleLine;
    qreal y = 0;
    if (!hasThumbnailArea)
        y = std::round((rect.height() - (titleHeight + descriptionLine)) / 2);
    ui::Color::rgb255(74, 125, 219).setFill();
    ui::drawInRectWithFontLineBreakMode(title_, QRectF(x, y, w, titleHeight), titleFont, ui::LineBreakMode::TailTruncation);
    descriptionColor().setFill();
    ui::drawInRectWithFontLineBreakMode(description_, QRectF(x, y + titleHeight, w, descriptionLine), descriptionFont,
                                        ui::LineBreakMode::TailTruncation);
    // Comes last so that the shade, black at 51 of 255 or one fifth, lies over the picture and
    // text alike.
    if (isDimmed())
        painter->fillRect(rect, QColor(0, 0, 0, 51));
}

