#pragma once

#include <QColor>
#include <QString>

#include <vector>

namespace ui {
class View;
}

namespace qxtest {

// A label on screen whose text hardly stands out from what is drawn behind it.
struct FaintText {
    QString text;
    QColor textColor;
    QColor background;
    double ratio = 0;
};

// The contrast of two colours as readers of a screen perceive it: 1 for the same colour, 21 for
// black on white (relative luminance, as accessibility guidelines measure it).
double contrastRatio(const QColor& a, const QColor& b);

// Every shown label with text under `root` whose text colour stands out less than
// `minimumRatio` from the colour that covers most of its frame in `root` as drawn now: white
// text on a white row, grey on dark grey. A label wholly outside the root and the titles of
// buttons (drawn on the button's own picture) are passed over.
std::vector<FaintText> faintTexts(ui::View* root, double minimumRatio = 3.0);

// The colour that covers most of `view`'s frame in `root` as drawn now (the row's own colour,
// not its text's); invalid when the view lies outside the root.
QColor dominantColourOf(ui::View* view, ui::View* root);

// The faint texts as lines for a failure message.
QString describe(const std::vector<FaintText>& faint);

} // namespace qxtest
