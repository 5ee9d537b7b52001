#pragma once

#include "platform/ui/Font.h"

#include <QFontMetricsF>
#include <QString>

// Widths of single lines of text in one font, as string drawing reports them (whole points,
// rounded up), with the font's metrics made once rather than per measurement.
class QXTextMeasure {
public:
    explicit QXTextMeasure(const ui::Font& font);

    qreal widthOf(const QString& text) const;
    // A refactored-text piece's width: the one measured while cutting it when it was cut in
    // this font, else measured now.
    qreal widthOfPiece(const QString& text, qreal knownWidth, const ui::Font& cutFont) const
    {
        return knownWidth >= 0 && cutFont == font_ ? knownWidth : widthOf(text);
    }
    qreal lineHeight() const { return lineHeight_; }
    const ui::Font& font() const { return font_; }

private:
    ui::Font font_;
    QFontMetricsF metrics_;
    qreal lineHeight_;
};
