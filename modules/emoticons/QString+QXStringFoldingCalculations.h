#pragma once

#include "platform/ui/Font.h"

#include <QString>
#include <QStringView>

class QXTextMeasure;

// stringClippedToWidth:withFont: the longest prefix of `text` that fits `width` on one line;
// empty when not even the first character fits. A prefix never ends between the two halves of a
// surrogate pair. Only prefixes near the answer are measured (grown at most twofold from a first
// guess, then narrowed by interpolation with a bisection whenever that stalls), so cutting a long
// word into lines costs time linear in the word, never in the rest of it per line.
QString stringClippedToWidthWithFont(const QString& text, qreal width, const ui::Font& font);
// The same with the measure of a font; `clippedWidth`, when given, receives the prefix's width.
// `lengthHint` is a first guess of the answer's length (the last piece's, when a word is cut into
// several); 0 for none.
QString stringClippedToWidthWithMeasure(QStringView text, qreal width, const QXTextMeasure& measure,
                                        qreal* clippedWidth = nullptr, qsizetype lengthHint = 0);
