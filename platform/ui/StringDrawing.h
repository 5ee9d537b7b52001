#pragma once

#include "platform/ui/Font.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace ui {

enum class LineBreakMode { WordWrap = 0, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };
enum class TextAlignment { Left = 0, Center, Right };
enum class BaselineAdjustment { AlignBaselines = 0, AlignCenters, None };

// Measuring and drawing text, the operations the phone adds to its string class. Sizes are
// whole points (rounded up). Multi-line forms wrap at words (or characters) and honour line
// breaks, show as many whole lines as the height allows (at least one) and apply a
// truncation mode to the last line shown. Single-line forms never wrap. Drawing goes into the
// current graphics context in its fill colour (black when none is set).

QSizeF sizeWithFont(const QString& text, const Font& font);
QSizeF sizeWithFontForWidthLineBreakMode(const QString& text, const Font& font, qreal width, LineBreakMode mode);
QSizeF sizeWithFontConstrainedToSize(const QString& text, const Font& font, const QSizeF& size);
QSizeF sizeWithFontConstrainedToSizeLineBreakMode(const QString& text, const Font& font, const QSizeF& size,
                                                  LineBreakMode mode);
// The size at the largest font size, down to `minFontSize`, at which the text fits `width` on
// one line (truncated at the minimum when it still does not fit); `actualFontSize` receives it.
QSizeF sizeWithFontMinFontSizeActualFontSizeForWidthLineBreakMode(const QString& text, const Font& font,
                                                                  qreal minFontSize, qreal* actualFontSize,
                                                                  qreal width, LineBreakMode mode);

QSizeF drawAtPointWithFont(const QString& text, const QPointF& point, const Font& font);
QSizeF drawAtPointForWidthWithFontLineBreakMode(const QString& text, const QPointF& point, qreal width,
                                                const Font& font, LineBreakMode mode);
QSizeF drawInRectWithFont(const QString& text, const QRectF& rect, const Font& font);
QSizeF drawInRectWithFontLineBreakMode(const QString& text, const QRectF& rect, const Font& font, LineBreakMode mode);
QSizeF drawInRectWithFontLineBreakModeAlignment(const QString& text, const QRectF& rect, const Font& font,
                                                LineBreakMode mode, TextAlignment alignment);

// The lines a multi-line text takes in `size` (for views that lay text out themselves).
QStringList linesWithFontConstrainedToSizeLineBreakMode(const QString& text, const Font& font, const QSizeF& size,
                                                        LineBreakMode mode, int maximumLines = 0);

} // namespace ui
