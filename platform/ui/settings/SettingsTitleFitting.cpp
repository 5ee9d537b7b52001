/*
 * Decides between one line and two for a title by measuring its text against the label's present
 * width, so the label needs its frame before the call. The measured size serves only that
 * decision: on one line the label gets the full font and is told to shrink the text itself.
 */
#include "platform/ui/settings/SettingsTitleFitting.h"

#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"

namespace ui {

void fitSettingsTitle(Label& label, const Font& font)
{
    const qreal width = label.bounds().width();
    qreal fitted = font.pointSize();
    if (width > 0 && !label.text().isEmpty())
        sizeWithFontMinFontSizeActualFontSizeForWidthLineBreakMode(label.text(), font, kSettingsTitleSmallestSize, &fitted,
                                                                   width, LineBreakMode::TailTruncation);
    // Without a width or a text there is nothing to measure, and one line is assumed. Otherwise
    // the text is measured again, as it may be too wide even at the smallest size.
    const bool oneLine = width <= 0 || label.text().isEmpty()
                         || sizeWithFont(label.text(), font.fontWithSize(fitted)).width() <= width;
    // Laid out again and again while the row lives: only a change is set, so nothing is redrawn
    // for nothing.
    const Font wanted = oneLine ? font : font.fontWithSize(kSettingsTitleSmallestSize);
    const int lines = oneLine ? 1 : 2;
    if (label.font() != wanted)
        label.setFont(wanted);
    if (label.numberOfLines() != lines)
        label.setNumberOfLines(lines);
    if (label.lineBreakMode() != LineBreakMode::TailTruncation)
        label.setLineBreakMode(LineBreakMode::TailTruncation);
    if (label.adjustsFontSizeToFitWidth() != oneLine)
        label.setAdjustsFontSizeToFitWidth(oneLine);
    if (label.minimumFontSize() != kSettingsTitleSmallestSize)
        label.setMinimumFontSize(kSettingsTitleSmallestSize);
}

} // namespace ui
