/*
 * Builds a row of views from bar items, places them across the bar and paints a shaded background
 * behind them. A change of the items, style, tint or an observed item property discards the views
 * and makes them anew, then asks for layout and drawing. Layout depends on the item list and the
 * list of shown views having matching indexes. Views the toolbar owns are deleted, while others
 * are only taken out.
 */
#include "platform/ui/Toolbar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/GraphicsContext.h"

#include <QPointer>

#include <utility>

namespace ui {

namespace {
constexpr qreal kToolbarSpacing = 10;
constexpr qreal kToolbarMargin = 6;
}

Toolbar::Toolbar(const QRectF& frame) : View(frame)
{
    setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
}

Toolbar::~Toolbar()
{
    // Observations go first, so no item change can start a rebuild while the views are being
    // removed.
    observations_.clear();
    for (Shown& shown : shown_) {
        if (!shown.view)
            continue;
        // A view that is not owned may have moved to another superview by now, and is then left
        // where it is.
        if (shown.owned)
            delete shown.view;
        else if (shown.view->superview() == this)
            shown.view->removeFromSuperview();
    }
}

void Toolbar::setBarStyle(BarStyle style)
{
    barStyle_ = style;
    rebuild();
}

void Toolbar::setTintColor(const Color& color)
{
    tintColor_ = color;
    rebuild();
}

Color Toolbar::effectiveTint() const
{
    // An explicit tint wins over the bar style; without one, any style but the default gives near
    // black.
    if (tintColor_.isValid())
        return tintColor_;
    if (barStyle_ != BarStyle::Default)
        return Color::colorWithWhiteAlpha(0.1, 1);
    return Color::rgb255(109, 132, 162);
}

void Toolbar::setItemsAnimated(std::vector<std::shared_ptr<BarButtonItem>> items, bool)
{
    // The replaced items live until their observations and views are gone: the replacing may
    // come from one of their own actions, and nothing else may hold them.
    const auto replaced = std::exchange(items_, std::move(items));
    rebuild();
}

View* Toolbar::viewForItemAtIndex(qsizetype index) const
{
    // An index outside the shown entries, negative ones included, gives null.
    if (index < 0 || index >= qsizetype(shown_.size()))
        return nullptr;
    return shown_[size_t(index)].view;
}

void Toolbar::rebuild()
{
    observations_.clear();
    for (Shown& shown : shown_) {
        if (!shown.view)
            continue;
        if (shown.owned)
            delete shown.view;
        else if (shown.view->superview() == this)
            shown.view->removeFromSuperview();
    }
    shown_.clear();
    // The callback holds a guarded pointer, so it does nothing once the toolbar is gone.
    QPointer<Toolbar> self(this);
    auto refresh = [self](const fnd::KeyValueChange&) {
        if (self)
            self->rebuild();
    };
    for (const auto& item : items_) {
        Shown shown;
        if (item && !item->isFlexibleSpace() && !item->isFixedSpace()) {
            shown.view = BarItemButton::viewForItem(item, effectiveTint(), shown.owned);
            addSubview(shown.view);
        }
        if (item)
            for (const char* key : {"title", "image", "style", "enabled", "width", "customView"})
                observations_.push_back(item->observe(QString::fromLatin1(key), {}, refresh));
        // Spaces and null items get an entry with no view, so that shown_[i] always belongs to
        // items_[i].
        shown_.push_back(shown);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

// Measures first, then places. With a width of 320 and a flexible space between two buttons of 50,
// fixed is 100 and gaps 10, so the space gets 320 - 12 - 100 - 10 = 198. The buttons land at 6 and
// 264, the second ending 6 short of the edge.
void Toolbar::layoutSubviews()
{
    const QRectF b = bounds();
    qreal fixed = 0;
    int flexible = 0;
    int placed = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        if (!item)
            continue;
        if (item->isFlexibleSpace()) {
            ++flexible;
            continue;
        }
        fixed += item->isFixedSpace() ? item->width() : (shown_[i].view ? shown_[i].view->frame().width() : 0);
        ++placed;
    }
    const qreal gaps = placed > 1 ? kToolbarSpacing * (placed - 1) : 0;
    // When the items need more than the bar offers, spare is 0 and they run on past the right
    // edge.
    const qreal spare = std::max<qreal>(0, b.width() - 2 * kToolbarMargin - fixed - gaps);
    const qreal share = flexible > 0 ? spare / flexible : 0;
    // Without a flexible space the row is centred: the same two buttons would start at 6 + 99 =
    // 105.
    qreal x = kToolbarMargin + (flexible == 0 ? spare / 2 : 0);
    bool first = true;
    for (size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        if (!item)
            continue;
        if (item->isFlexibleSpace()) {
            x += share;
            continue;
        }
        // Flexible spaces add no gap of their own, but a fixed space counts as a placed item and
        // gets one.
        if (!first)
            x += kToolbarSpacing;
        first = false;
        if (item->isFixedSpace()) {
            x += item->width();
            continue;
        }
        if (View* view = shown_[i].view) {
            QRectF f = view->frame();
            f.moveLeft(std::round(x));
            f.moveTop(std::round((b.height() - f.height()) / 2));
            view->setFrame(f);
            x += f.width();
        }
    }
}

void Toolbar::drawRect(const QRectF&)
{
    QPainter* painter = graphicsGetCurrentContext();
    if (!painter)
        return;
    const QRectF b = bounds();
    const QColor base = effectiveTint().qColor();
    QLinearGradient fill(b.topLeft(), b.bottomLeft());
    fill.setColorAt(0, base.lighter(125));
    fill.setColorAt(0.5, base.lighter(105));
    // Two stops almost at the same point make a sharp edge across the middle instead of a smooth
    // blend.
    fill.setColorAt(0.5001, base);
    fill.setColorAt(1, base.darker(105));
    painter->save();
    if (isTranslucent())
        painter->setOpacity(painter->opacity() * 0.8);
    // Filled under the reduced opacity, which restore takes back so that later drawing is
    // unaffected.
    painter->fillRect(b, fill);
    painter->fillRect(QRectF(b.left(), b.top(), b.width(), 1), base.darker(160));
    painter->restore();
}

QSizeF Toolbar::sizeThatFits(const QSizeF& size) const
{
    // A width of zero or less keeps the current width; the height is fixed at 44.
    return QSizeF(size.width() > 0 ? size.width() : bounds().width(), 44);
}

} // namespace ui
