/*
 * Measures, breaks and paints text with Qt's font metrics and text layout. Single-line text is
 * flattened by singleLine and, where a width is given, cut by fitOneLine; multi-line text is
 * broken by linesWithFontConstrainedToSizeLineBreakMode, which measuring and drawing both call, so
 * they agree on the breaks for the same size. Painting ends in drawLine. The drawing functions
 * return a size even when there is no graphics context to paint into, and a null font gives a zero
 * size.
 */
#include "platform/ui/StringDrawing.h"

#include "platform/ui/GraphicsContext.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace ui {

namespace {

// ElideNone tells the callers that the mode wraps or clips, which they then handle themselves.
Qt::TextElideMode elideModeFor(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::HeadTruncation:
        return Qt::ElideLeft;
    case LineBreakMode::MiddleTruncation:
        return Qt::ElideMiddle;
    case LineBreakMode::TailTruncation:
        return Qt::ElideRight;
    default:
        return Qt::ElideNone;
    }
}

// Each break character becomes a space of its own, so a CR LF pair leaves two.
QString singleLine(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// The part of `text` that one line of `width` shows without wrapping.
QString fitOneLine(const QString& text, const QFont& qfont, qreal width, LineBreakMode mode)
{
    const QFontMetricsF metrics(qfont);
    const QString line = singleLine(text);
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    const Qt::TextElideMode elide = elideModeFor(mode);
    if (elide != Qt::ElideNone)
        return metrics.elidedText(line, elide, width);
    // The whole line is returned although it is too wide; the drawing function hides the excess
    // with a clip rectangle.
    if (mode == LineBreakMode::Clip)
        return line;
    // For the wrapping modes the result is the first line of a wrapped layout. A word wider than
    // the line is broken inside rather than dropped.
    QTextLayout layout(line, qfont);
    QTextOption option;
    option.setWrapMode(mode == LineBreakMode::CharacterWrap ? QTextOption::WrapAnywhere
                                                            : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    QString shown;
    if (first.isValid()) {
        first.setLineWidth(width);
        shown = line.mid(first.textStart(), first.textLength());
    }
    layout.endLayout();
    // Spaces left at the break would otherwise count in the measured width.
    while (shown.endsWith(QLatin1Char(' ')))
        shown.chop(1);
    return shown;
}

qreal lineAdvance(const QString& line, const QFont& qfont)
{
    return QFontMetricsF(qfont).horizontalAdvance(line);
}

// Gives null for a missing context and for a null font alike, so callers need a single test before
// painting.
QPainter* drawingPainter(const Font& font)
{
    QPainter* painter = graphicsGetCurrentContext();
    if (!painter || font.isNull())
        return nullptr;
    return painter;
}

void drawLine(QPainter& painter, const QString& line, const QPointF& origin, const Font& font)
{
    const QFont qfont = font.qFont();
    painter.save();
    painter.setFont(qfont);
    // drawText paints with the pen, so the fill colour is taken from the brush and turned into a
    // pen.
    QColor color = painter.brush().style() == Qt::NoBrush ? QColor(Qt::black) : painter.brush().color();
    QPen pen(color);
    painter.setPen(pen);
    // drawText expects the baseline, while the origin is the top of the line: a top of 10 and an
    // ascent of 12 put the baseline at 22.
    painter.drawText(QPointF(origin.x(), origin.y() + QFontMetricsF(qfont).ascent()), line);
    painter.restore();
}

} // namespace

// Lays out the whole text before choosing lines, because the last line shown is treated
// differently when more text follows it. Empty text or a null font gives an empty list.
QStringList linesWithFontConstrainedToSizeLineBreakMode(const QString& text, const Font& font, const QSizeF& size,
                                                        LineBreakMode mode, int maximumLines)
{
    QStringList lines;
    if (text.isEmpty() || font.isNull())
        return lines;
    const QFont qfont = font.qFont();
    const qreal lineHeight = font.lineHeight();
    // Counts whole lines: a height of 50 with lines of 20 gives 2. The small addition stops
    // rounding error from losing a line when the height is an exact multiple. A height of zero or
    // less means one line, not an unlimited number.
    int limit = lineHeight > 0 && size.height() > 0 ? int(std::floor(size.height() / lineHeight + 1e-6)) : 1;
    limit = std::max(1, limit);
    if (maximumLines > 0)
        limit = std::min(limit, maximumLines);
    // Without a positive width the line is made so wide that in practice just the text's own line
    // breaks split it.
    const qreal width = size.width() > 0 ? size.width() : 1e9;

    QString prepared = text;
    // CR LF is folded first so that it makes one break. QTextLayout breaks at the line separator
    // character, not at a newline, hence the second replacement.
    prepared.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(prepared, qfont);
    QTextOption option;
    option.setWrapMode(mode == LineBreakMode::CharacterWrap ? QTextOption::WrapAnywhere
                                                            : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Start and length within `prepared`; they need not match positions in `text`, which may have
    // been longer before CR LF was folded.
    std::vector<std::pair<int, int>> spans;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the length is read, as it decides how much text the line
        // takes.
        line.setLineWidth(width);
        spans.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();

    const auto clean = [](QString s) {
        while (!s.isEmpty() && (s.back() == QChar::LineSeparator || s.back() == QLatin1Char(' ')))
            s.chop(1);
        return s;
    };
    const int shown = std::min<int>(limit, int(spans.size()));
    for (int i = 0; i < shown; ++i) {
        QString line = prepared.mid(spans[size_t(i)].first, spans[size_t(i)].second);
        const bool last = i == shown - 1;
        // True on the last line shown when others are left over: with 5 spans and a limit of 2,
        // that is i = 1.
        const bool more = last && shown < int(spans.size());
        if (last && more) {
            // The last line shown carries the rest of the text, truncated or cut.
            QString rest = prepared.mid(spans[size_t(i)].first);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            // Eliding works on all the remaining text, since this span alone already fits the
            // width and would get no ellipsis.
            const Qt::TextElideMode elide = elideModeFor(mode);
            line = elide != Qt::ElideNone ? QFontMetricsF(qfont).elidedText(rest, elide, width) : clean(line);
        }
        lines << clean(line);
    }
    return lines;
}

QSizeF sizeWithFont(const QString& text, const Font& font)
{
    if (font.isNull())
        return QSizeF(0, 0);
    // Empty text keeps the height of one line here, whereas the constrained forms return zero for
    // both sides.
    if (text.isEmpty())
        return QSizeF(0, font.lineHeight());
    return QSizeF(std::ceil(lineAdvance(singleLine(text), font.qFont())), font.lineHeight());
}

QSizeF sizeWithFontForWidthLineBreakMode(const QString& text, const Font& font, qreal width, LineBreakMode mode)
{
    if (font.isNull())
        return QSizeF(0, 0);
    const QString shown = fitOneLine(text, font.qFont(), width, mode);
    // Rounding up could pass the limit, so the width caps it: an advance of 99.2 in a width of
    // 99.5 gives 99.5, not 100.
    return QSizeF(std::min(width, std::ceil(lineAdvance(shown, font.qFont()))), font.lineHeight());
}

QSizeF sizeWithFontConstrainedToSize(const QString& text, const Font& font, const QSizeF& size)
{
    return sizeWithFontConstrainedToSizeLineBreakMode(text, font, size, LineBreakMode::WordWrap);
}

QSizeF sizeWithFontConstrainedToSizeLineBreakMode(const QString& text, const Font& font, const QSizeF& size,
                                                  LineBreakMode mode)
{
    if (font.isNull() || text.isEmpty())
        return QSizeF(0, 0);
    const QStringList lines = linesWithFontConstrainedToSizeLineBreakMode(text, font, size, mode);
    const QFont qfont = font.qFont();
    qreal width = 0;
    for (const QString& line : lines)
        width = std::max(width, lineAdvance(line, qfont));
    if (size.width() > 0)
        width = std::min(width, size.width());
    return QSizeF(std::ceil(width), lines.size() * font.lineHeight());
}

QSizeF sizeWithFontMinFontSizeActualFontSizeForWidthLineBreakMode(const QString& text, const Font& font,
                                                                  qreal minFontSize, qreal* actualFontSize,
                                                                  qreal width, LineBreakMode mode)
{
    Font current = font;
    qreal size = font.pointSize();
    // Goes down a point at a time and stops at the first size that fits: from 17 with a minimum of
    // 15.5 it tries 17, 16 and 15.5. A font already at or below the minimum is left as it is.
    while (size > minFontSize && lineAdvance(singleLine(text), current.qFont()) > width) {
        size = std::max(minFontSize, size - 1);
        current = font.fontWithSize(size);
    }
    if (actualFontSize)
        *actualFontSize = size;
    return sizeWithFontForWidthLineBreakMode(text, current, width, mode);
}

QSizeF drawAtPointWithFont(const QString& text, const QPointF& point, const Font& font)
{
    QPainter* painter = drawingPainter(font);
    const QSizeF size = sizeWithFont(text, font);
    if (painter)
        drawLine(*painter, singleLine(text), point, font);
    return size;
}

QSizeF drawAtPointForWidthWithFontLineBreakMode(const QString& text, const QPointF& point, qreal width,
                                                const Font& font, LineBreakMode mode)
{
    QPainter* painter = drawingPainter(font);
    if (font.isNull())
        return QSizeF(0, 0);
    const QString shown = fitOneLine(text, font.qFont(), width, mode);
    if (painter) {
        painter->save();
        // Intersecting keeps a clip the caller has already set in force.
        if (mode == LineBreakMode::Clip)
            painter->setClipRect(QRectF(point.x(), point.y(), width, font.lineHeight()), Qt::IntersectClip);
        drawLine(*painter, shown, point, font);
        painter->restore();
    }
    return QSizeF(std::min(width, std::ceil(lineAdvance(shown, font.qFont()))), font.lineHeight());
}

QSizeF drawInRectWithFont(const QString& text, const QRectF& rect, const Font& font)
{
    return drawInRectWithFontLineBreakModeAlignment(text, rect, font, LineBreakMode::WordWrap, TextAlignment::Left);
}

QSizeF drawInRectWithFontLineBreakMode(const QString& text, const QRectF& rect, const Font& font, LineBreakMode mode)
{
    return drawInRectWithFontLineBreakModeAlignment(text, rect, font, mode, TextAlignment::Left);
}

QSizeF drawInRectWithFontLineBreakModeAlignment(const QString& text, const QRectF& rect, const Font& font,
                                                LineBreakMode mode, TextAlignment alignment)
{
    if (font.isNull() || text.isEmpty())
        return QSizeF(0, 0);
    const QStringList lines = linesWithFontConstrainedToSizeLineBreakMode(text, font, rect.size(), mode);
    const QFont qfont = font.qFont();
    const qreal lineHeight = font.lineHeight();
    QPainter* painter = drawingPainter(font);
    qreal widest = 0;
    qreal y = rect.y();
    for (const QString& line : lines) {
        // The cap keeps the alignment offset from going negative, so an overlong line starts at
        // the left edge. In a width of 100, an advance of 60 shifts the line by 20 when centred
        // and 40 when right-aligned.
        const qreal advance = std::min(rect.width(), lineAdvance(line, qfont));
        widest = std::max(widest, advance);
        qreal x = rect.x();
        if (alignment == TextAlignment::Center)
            x += (rect.width() - advance) / 2;
        else if (alignment == TextAlignment::Right)
            x += rect.width() - advance;
        if (painter) {
            painter->save();
            if (mode == LineBreakMode::Clip)
                painter->setClipRect(QRectF(rect.x(), y, rect.width(), lineHeight), Qt::IntersectClip);
            drawLine(*painter, line, QPointF(x, y), font);
            painter->restore();
        }
        y += lineHeight;
    }
    return QSizeF(std::ceil(widest), lines.size() * lineHeight);
}

} // namespace ui
