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
    qreal lineHeight() const { return lineHeight_; }
    const ui::Font& font() const { return font_; }

private:
    ui::Font font_;
    QFontMetricsF metrics_;
    qreal lineHeight_;
};
