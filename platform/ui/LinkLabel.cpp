/*
 * Draws text with its addresses marked as links and turns a tap on one into a URL for the handler.
 * setTextAndFindLinks() stores the ranges that drawing and hit testing both read. Each of those
 * builds its own QTextLayout through layOut(), so font, width and wrapping have to agree between
 * them for a tap to find the address drawn there.
 */
#include "platform/ui/LinkLabel.h"

#include "platform/ui/AddressScanner.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

#include <QTextLayout>

namespace ui {

namespace {

// The lines of `text` laid out by words in `width`, from the top of `rect`.
void layOut(QTextLayout& layout, qreal width)
{
    QTextOption option;
    // A word wider than the line, such as a long address, is broken inside instead of running past
    // the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

} // namespace

LinkLabel::LinkLabel(const QRectF& frame) : Label(frame)
{
    // Label switches touches off, and without them no tap would arrive.
    setUserInteractionEnabled(true);
    setNumberOfLines(0);
}

QList<Range> LinkLabel::linkRangesInText(const QString& text)
{
    return AddressScanner::rangesInText(text);
}

QUrl LinkLabel::urlForAddress(const QString& address)
{
    if (AddressScanner::beginsWithScheme(address))
        return QUrl(address);
    return QUrl(QStringLiteral("http://") + address);
}

void LinkLabel::setLinkColor(const Color& color)
{
    linkColor_ = color;
    setNeedsDisplay();
}

void LinkLabel::setTextAndFindLinks(const QString& text)
{
    // The ranges are positions in exactly this text, so the two are set together.
    linkRanges_ = linkRangesInText(text);
    setText(text);
}

void LinkLabel::drawTextInRect(const QRectF& rect)
{
    // Without links it draws as any label: its number of lines, truncation and shadow hold.
    if (linkRanges_.isEmpty())
        return Label::drawTextInRect(rect);
    QPainter* painter = graphicsGetCurrentContext();
    if (!painter)
        return;
    QTextLayout layout(text(), font().qFont());
    QList<QTextLayout::FormatRange> formats;
    for (const Range& range : linkRanges_) {
        QTextLayout::FormatRange format;
        format.start = int(range.location);
        format.length = int(range.length);
        // Colour and underline leave the character widths alone, so linkRangeAtPoint() can lay out
        // without these formats and get the same line breaks.
        format.format.setForeground(linkColor_.qColor());
        format.format.setFontUnderline(true);
        formats.append(format);
    }
    layout.setFormats(formats);
    layOut(layout, rect.width());
    painter->save();
    // A label of limited lines never draws past its last line.
    if (numberOfLines() > 0 && layout.lineCount() > numberOfLines()) {
        const QTextLine last = layout.lineAt(numberOfLines() - 1);
        painter->setClipRect(QRectF(rect.left(), rect.top(), rect.width(), last.y() + last.height()), Qt::IntersectClip);
    }
    painter->setPen(textColor().qColor());
    layout.draw(painter, rect.topLeft());
    painter->restore();
}

std::optional<Range> LinkLabel::linkRangeAtPoint(const QPointF& point) const
{
    QTextLayout layout(text(), font().qFont());
    layOut(layout, bounds().width());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (point.y() < line.y() || point.y() >= line.y() + line.height())
            continue;
        // The empty space after the end of a line is no link, even if the line ends with one.
        if (point.x() > line.naturalTextWidth())
            return std::nullopt;
        // CursorOnCharacter gives the character under the point, not the nearest gap between two.
        // A range at 5 of length 10 then covers positions 5 to 14.
        const int at = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        for (const Range& range : linkRanges_)
            if (at >= range.location && at < range.location + range.length)
                return range;
    }
    return std::nullopt;
}

void LinkLabel::touchesEndedWithEvent(const TouchSet& touches, Event* event)
{
    // Without a handler the touch is treated as on a plain label. With one, only the first touch
    // counts, and a tap beside the links does nothing.
    if (touches.empty() || !linkTapped_)
        return Label::touchesEndedWithEvent(touches, event);
    if (const auto range = linkRangeAtPoint(touches.front()->locationInView(this)))
        linkTapped_(urlForAddress(text().mid(range->location, range->length)));
}

} // namespace ui
