/*
 * Makes the views that bars show for their items and paints their bordered, done and back shapes.
 * viewForItem either passes on the item's custom view or builds a button whose tap runs the item's
 * sendAction. updateFromItem then copies the item's look and size into that button, and can be run
 * again whenever the item changes. Plain buttons leave the drawing to Button.
 */
#include "platform/ui/BarItemButton.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"

#include <QPainterPath>

namespace ui {

namespace {

// Back is not among the results, since no item style stands for it; updateFromItem relies on this
// when it leaves a back button's kind alone.
BarItemButton::Kind kindFor(const BarButtonItem& item)
{
    switch (item.style()) {
    case BarButtonItem::Style::Done:
        return BarItemButton::Kind::Done;
    case BarButtonItem::Style::Bordered:
        return BarItemButton::Kind::Bordered;
    case BarButtonItem::Style::Plain:
        break;
    }
    return BarItemButton::Kind::Plain;
}

} // namespace

BarItemButton::BarItemButton(Kind kind, const Color& tint) : Button(QRectF(0, 0, 48, 30)), kind_(kind), tint_(tint)
{
    titleLabel()->setFont(Font::boldSystemFontOfSize(12));
    titleLabel()->setShadowOffset(QSizeF(0, -1));
    setTitleShadowColorForState(Color::colorWithWhiteAlpha(0, 0.5), ControlStateFlag::Normal);
    setTitleColorForState(Color::whiteColor(), ControlStateFlag::Normal);
    // A plain button has no painted body to darken under the finger, so it shows the press with a
    // tinted image and a glow instead.
    setAdjustsImageWhenHighlighted(kind == Kind::Plain);
    setShowsTouchWhenHighlighted(kind == Kind::Plain);
    setKind(kind);
}

void BarItemButton::setKind(Kind kind)
{
    kind_ = kind;
    // The back shape's slanted left end is 12 wide, so its content starts at 14 to stay clear of
    // the point.
    setContentEdgeInsets(kind == Kind::Back ? EdgeInsets{0, 14, 0, 8} : EdgeInsets{0, 9, 0, 9});
    setNeedsDisplay();
}

void BarItemButton::setTintColor(const Color& tint)
{
    tint_ = tint;
    setNeedsDisplay();
}

void BarItemButton::drawRect(const QRectF& rect)
{
    if (kind_ == Kind::Plain) {
        Button::drawRect(rect);
        return;
    }
    QPainter* painter = graphicsGetCurrentContext();
    if (!painter)
        return;
    // The outline is 1 wide and centred on the path. Moving the path in by half a unit keeps the
    // stroke inside the bounds, for example from 0.5 to 47.5 in a width of 48.
    const QRectF b = bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    if (kind_ == Kind::Back) {
        const qreal r = 4;
        const qreal tip = 12;
        // Runs clockwise from the point at mid-height. With bounds of 48 by 30 the point is at
        // (0.5, 15) and the upper shoulder at (12.5, 0.5); just the right corners are rounded.
        path.moveTo(b.left(), b.center().y());
        path.lineTo(b.left() + tip, b.top());
        path.lineTo(b.right() - r, b.top());
        path.quadTo(b.right(), b.top(), b.right(), b.top() + r);
        path.lineTo(b.right(), b.bottom() - r);
        path.quadTo(b.right(), b.bottom(), b.right() - r, b.bottom());
        path.lineTo(b.left() + tip, b.bottom());
        path.closeSubpath();
    } else {
        path.addRoundedRect(b, 5, 5);
    }
    // Done keeps its blue whatever the bar's tint; the others fall back to a grey blue when no
    // valid tint was given.
    QColor base = kind_ == Kind::Done ? QColor(41, 102, 219)
                                      : (tint_.isValid() ? tint_.qColor() : QColor(84, 106, 140));
    if (isHighlighted())
        base = base.darker(140);
    QLinearGradient fill(b.topLeft(), b.bottomLeft());
    fill.setColorAt(0, base.lighter(125));
    fill.setColorAt(0.5, base);
    fill.setColorAt(1, base.darker(110));
    painter->save();
    painter->fillPath(path, fill);
    painter->setPen(QPen(QColor(0, 0, 0, 120), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

QSizeF BarItemButton::sizeThatFits(const QSizeF& size) const
{
    QSizeF s = Button::sizeThatFits(size);
    // The base size already includes the content insets. A bordered title 20 wide gives 20 + 18 =
    // 38 and is raised to 48, while one 40 wide gives 58. The height is fixed at 30.
    return QSizeF(std::max<qreal>(kind_ == Kind::Plain ? 20 : 48, std::ceil(s.width())), 30);
}

View* BarItemButton::viewForItem(const std::shared_ptr<BarButtonItem>& item, const Color& tint, bool& owned)
{
    if (View* custom = item->customView()) {
        owned = false;
        return custom;
    }
    owned = true;
    auto* button = new BarItemButton(kindFor(*item), tint);
    // The button holds the item weakly, so it does not prolong the item's life, and a tap after
    // the item has gone does nothing.
    std::weak_ptr<BarButtonItem> weak = item;
    button->addTargetActionForControlEvents(Target(), [weak](Control*, Event*) {
        if (auto strong = weak.lock())
            strong->sendAction();
    }, ControlEvent::TouchUpInside);
    updateFromItem(button, *item);
    return button;
}

void BarItemButton::updateFromItem(BarItemButton* button, const BarButtonItem& item)
{
    if (button->kind() != Kind::Back)
        button->setKind(kindFor(item));
    button->setTitleForState(item.title(), ControlStateFlag::Normal);
    button->setImageForState(item.image(), ControlStateFlag::Normal);
    button->setEnabled(item.isEnabled());
    // Measured after title, image and enabled state are set, because the size is worked out from
    // what the button currently shows. The empty size passed in is ignored by Button. An item
    // width above zero then replaces the measured one, and the frame keeps its origin.
    QSizeF size = button->sizeThatFits(QSizeF());
    if (item.width() > 0)
        size.setWidth(item.width());
    QRectF frame = button->frame();
    frame.setSize(size);
    button->setFrame(frame);
}

} // namespace ui
