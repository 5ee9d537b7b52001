/*
 * Draws a view tree into a picture and looks for labels whose text colour is close to the colour
 * behind them. faintTexts() renders the root once and hands the picture to collect(), which walks
 * the tree, takes the commonest colour in each shown label's area as its background and compares
 * the two with contrastRatio(). The text colour comes from the label itself, not from the picture.
 * dominantColourOf() applies the same area and colour steps to one view.
 */
#include "tests/support/TextContrast.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/View.h"

#include <QHash>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qxtest {

namespace {

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

bool shown(const ui::View* view, const ui::View* root)
{
    for (const ui::View* v = view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() < 0.01)
            return false;
        if (v == root)
            return true;
    }
    // The walk passed the top without meeting `root`, so the view is not under it.
    return false;
}

// Where `view` lies in the picture of `root` (which starts at the root's bounds' origin, its
// scroll offset for a table).
QRect shownArea(const ui::View* view, const ui::View* root)
{
    QRectF area = view->convertRectToView(view->bounds(), root);
    // What a clipping ancestor (a scrolled table) cuts off is not seen.
    for (const ui::View* v = view->superview(); v && v != root; v = v->superview())
        if (v->clipsToBounds())
            area &= v->convertRectToView(v->bounds(), root);
    // With the root scrolled to y 300, a row at y 320 lies at y 20 in the picture.
    return area.translated(-root->bounds().topLeft()).toAlignedRect();
}

// The colour of most pixels of `area` in `picture`.
QColor dominantColour(const QImage& picture, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    // An empty area would leave this at black, so both callers rule one out first.
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

void collect(ui::View* view, ui::View* root, const QImage& picture, double minimumRatio, std::vector<FaintText>& faint)
{
    // A button's title stands on the button's own picture, whose colours tell nothing here.
    if (dynamic_cast<ui::Button*>(view))
        return;
    if (auto* label = dynamic_cast<ui::Label*>(view); label && !label->text().trimmed().isEmpty() && shown(label, root)
                                                      && !label->isHighlighted() && label->textColor().isValid()) {
        const QRect area = shownArea(label, root) & picture.rect();
        if (area.width() > 2 && area.height() > 2) {
            const QColor background = dominantColour(picture, area);
            const QColor text = label->textColor().qColor();
            const double ratio = contrastRatio(text, background);
            if (ratio < minimumRatio)
                faint.push_back({label->text(), text, background, ratio});
        }
    }
    // Goes into hidden views too; shown() climbs from each label to the root and drops those under
    // a hidden ancestor.
    for (ui::View* child : view->subviews())
        collect(child, root, picture, minimumRatio, faint);
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21. The order of
    // the colours does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<FaintText> faintTexts(ui::View* root, double minimumRatio)
{
    std::vector<FaintText> faint;
    if (!root)
        return faint;
    // shownArea() gives view units without scaling, so the picture must have one pixel for each.
    const QImage picture = ui::TestDriver::renderView(root, 1).convertToFormat(QImage::Format_RGB32);
    collect(root, root, picture, minimumRatio, faint);
    return faint;
}

QColor dominantColourOf(ui::View* view, ui::View* root)
{
    if (!view || !root)
        return {};
    const QImage picture = ui::TestDriver::renderView(root, 1).convertToFormat(QImage::Format_RGB32);
    const QRect area = shownArea(view, root) & picture.rect();
    return area.isEmpty() ? QColor() : dominantColour(picture, area);
}

QString describe(const std::vector<FaintText>& faint)
{
    QStringList lines;
    for (const FaintText& f : faint)
        lines << QStringLiteral("\"%1\": %2 on %3 (%4:1)")
                     .arg(f.text, f.textColor.name(), f.background.name())
                     .arg(f.ratio, 0, 'f', 2);
    return lines.join(QLatin1Char('\n'));
}

} // namespace qxtest
