#pragma once

#include "platform/ui/Font.h"

#include <QString>
#include <QStringView>

class QXTextMeasure;

// stringClippedToWidth:withFont: the longest prefix of `text` that fits `width` on one line;
// empty when not even the first character fits. The length is halved while too wide, then
// trimmed one character at a time from the last length that was too wide, so a long word costs
// few measurements. A prefix never ends between the two halves of a surrogate pair.
QString stringClippedToWidthWithFont(const QString& text, qreal width, const ui::Font& font);
// The same with the measure of a font; `clippedWidth`, when given, receives the prefix's width.
QString stringClippedToWidthWithMeasure(QStringView text, qreal width, const QXTextMeasure& measure,
                                        qreal* clippedWidth = nullptr);
