/*
 * Joins an image button, a painted gradient look and a badge subview. Touch tracking swaps the
 * current state style between normal and pressed, and drawRect paints the one it finds. An
 * observed value comes back from the forwarder under kBadgeWithObjectKey; setValueForKey sends it
 * through setBadgeWithObject to the badge's text. Styles are borrowed and told apart by address,
 * so they must outlive the button.
 */
#include "Framework/QXFramework/QXBadge/QXBadgedButton.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXBadge/QXBadgeText.h"
#include "Framework/QXFramework/QXDrawing/QXPathArcs.h"
#include "Framework/QXFramework/QXKVForwarder/QXKVForwarder.h"

#include "platform/ui/GraphicsContext.h"

#include <QLinearGradient>
#include <QPointer>

#include <cmath>

namespace {

QLinearGradient badgedGradient(const QXBadgedButtonGradient& gradient, const QPointF& from, const QPointF& to)
{
    QLinearGradient linear(from, to);
    linear.setSpread(QGradient::PadSpread);
    for (unsigned i = 0; i < gradient.count; ++i) {
        // Four floats make one stop, so `components` must hold 4 * count values: stop 2 starts at
        // index 8.
        const float* c = gradient.components + 4 * i;
        QColor color;
        color.setRgbF(c[0], c[1], c[2], c[3]);
        linear.setColorAt(gradient.locations[i], color);
    }
    return linear;
}

// The rounded body: corner centres 5 points in from the left, right and top and 6 from the
// bottom, so it ends one point above the bottom edge.
QPainterPath badgedBodyPath(qreal w, qreal h, qreal inset, qreal radius)
{
    QPainterPath path;
    // `inset` and `radius` must add up to 5, or the path would not start where the first arc does.
    // The callers pass 0 with 5 and 1 with 4.
    path.moveTo(inset, 5);
    qxPathAddArc(path, {5, 5}, radius, M_PI, 3 * M_PI / 2, false);
    qxPathAddArc(path, {w - 5, 5}, radius, 3 * M_PI / 2, 2 * M_PI, false);
    qxPathAddArc(path, {w - 5, h - 6}, radius, 0, M_PI / 2, false);
    qxPathAddArc(path, {5, h - 6}, radius, M_PI / 2, M_PI, false);
    path.closeSubpath();
    return path;
}

void badgedFillClipped(QPainter& painter, const QPainterPath& clip, const QLinearGradient& gradient)
{
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    // The clip gives the shape; the extra point on each side keeps the rectangle's own edge away
    // from it.
    painter.fillRect(clip.boundingRect().adjusted(-1, -1, 1, 1), gradient);
    painter.restore();
}

} // namespace

QXBadgedButton::QXBadgedButton(const QRectF& frame, const ui::Image& image, ui::Target target, ui::Control::Action action)
    : ui::Button(frame), style_(&QXBadgedButtonDefaultStyle), curStateStyle_(&QXBadgedButtonDefaultStyle.normal),
      kvForwarder_(std::make_unique<QXKVForwarder>())
{
    setImageForState(image, ui::ControlStateFlag::Normal);
    setImageForState(image, ui::ControlStateFlag::Highlighted);
    if (action)
        addTargetActionForControlEvents(std::move(target), std::move(action), ui::ControlEvent::TouchUpInside);
    // A badge moved by an offset or widened by its text may stick out of the button, and clipping
    // would cut it.
    setClipsToBounds(false);
    badgeView_ = new QXBadgeButton(QRectF(0, 0, kBadgeSide, kBadgeSide));
    // The badge still sits at the origin, so this passes a zero offset and moves it to the right
    // corner: x = 31 in a button 50 wide.
    updateBadgeFrameWithOffset(QSizeF(badgeView_->frame().x(), badgeView_->frame().y()));
    badgeView_->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    badgeView_->setTextFont(ui::Font::boldSystemFontOfSize(12));
    // Touches on the badge must reach the button itself, not the badge's own press handling.
    badgeView_->setUserInteractionEnabled(false);
    addSubview(badgeView_);
}

QXBadgedButton::~QXBadgedButton()
{
    // The forwarder was given this button as its target, so it goes first, while the button is
    // still whole.
    kvForwarder_.reset();
}

void QXBadgedButton::setStyle(const QXBadgedButtonStyle* style)
{
    if (!style) {
        curStateStyle_ = nullptr;
    } else {
        // Must be worked out before style_ is replaced, because it compares with the old style's
        // address. A button that is pressed during the change takes the new pressed state; one
        // without a style starts at normal.
        const bool atStart = (style_ && curStateStyle_ == &style_->normal) || (!style_ && !curStateStyle_);
        curStateStyle_ = atStart ? &style->normal : &style->pressed;
    }
    style_ = style;
    setNeedsDisplay();
}

void QXBadgedButton::setCurrentStateStyle(const QXBadgedButtonStateStyle* stateStyle)
{
    curStateStyle_ = stateStyle;
    setNeedsDisplay();
}

QString QXBadgedButton::badge() const
{
    return badgeView_->text();
}

void QXBadgedButton::setBadge(const QString& badge)
{
    badgeView_->setHidden(badge.isEmpty());
    badgeView_->setText(badge);
    // Comes after setText, since the width is measured from the text: it grows with a long text
    // but does not fall below the badge's height.
    badgeView_->sizeToFit();
}

void QXBadgedButton::setBadgeWithObject(const QVariant& object)
{
    setBadge(qxBadgeTextWithObject(object));
}

void QXBadgedButton::setBadgeObservableKeyPath(const std::shared_ptr<fnd::Observable>& observable, const QString& keyPath)
{
    kvForwarder_->addForwardWithObserveTargetKeyPathForwardTargetKeyPath(observable, keyPath, this, kBadgeWithObjectKey);
}

QSizeF QXBadgedButton::badgeOffset() const
{
    const QRectF f = badgeView_->frame();
    return QSizeF(f.x(), f.y());
}

void QXBadgedButton::setBadgeOffset(const QSizeF& offset)
{
    updateBadgeFrameWithOffset(offset);
}

void QXBadgedButton::updateBadgeFrameWithOffset(const QSizeF& offset)
{
    const QRectF f = badgeView_->frame();
    // The left edge is placed by kBadgeSide, whatever the badge's real width. In a button 50 wide,
    // an offset of (4, -3) gives x = 50 - 19 + 4 = 35 and y = -3.
    badgeView_->setFrame(QRectF(frame().width() - kBadgeSide + offset.width(), offset.height(), f.width(), f.height()));
}

void QXBadgedButton::setSelected(bool selected)
{
    // Read before the base class changes the state. Only the plain selected state counts; selected
    // together with highlighted does not.
    const bool wasExactlySelected = state() == ui::ControlState(ui::ControlStateFlag::Selected);
    ui::Button::setSelected(selected);
    if (wasExactlySelected == selected)
        return;
    // The image of the state being left. It is laid over the button and fades out, so the new
    // image appears from beneath it.
    const ui::Image previous =
        imageForState(selected ? ui::ControlState(ui::ControlStateFlag::Normal) : ui::ControlStateFlag::Selected);
    auto* fading = ui::Button::buttonWithType(ui::ButtonType::Custom);
    fading->setImageForState(previous, ui::ControlStateFlag::Normal);
    fading->setFrame(QRectF(QPointF(0, 0), previous.size()));
    if (selected) {
        fading->setAdjustsImageWhenHighlighted(true);
        fading->setHighlighted(true);
    }
    // Under the badge, so that the count stays readable during the fade.
    insertSubviewBelowSubview(fading, badgeView_);
    QPointer<ui::Button> gone(fading);
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.2, 0, {}, [fading] { fading->setAlpha(0); },
        [gone](bool) {
            // Null if the fading view was destroyed before the animation ended; it must not be
            // deleted twice.
            if (gone) {
                gone->removeFromSuperview();
                delete gone.data();
            }
        });
}

bool QXBadgedButton::beginTrackingWithTouchWithEvent(ui::Touch* touch, ui::Event* event)
{
    if (style_)
        setCurrentStateStyle(&style_->pressed);
    return ui::Button::beginTrackingWithTouchWithEvent(touch, event);
}

void QXBadgedButton::endTrackingWithTouchWithEvent(ui::Touch* touch, ui::Event* event)
{
    if (style_)
        setCurrentStateStyle(&style_->normal);
    ui::Button::endTrackingWithTouchWithEvent(touch, event);
}

void QXBadgedButton::cancelTrackingWithEvent(ui::Event* event)
{
    // A cancelled touch does not pass through endTracking, so without this the pressed look would
    // stay.
    if (style_)
        setCurrentStateStyle(&style_->normal);
    ui::Button::cancelTrackingWithEvent(event);
}

void QXBadgedButton::drawRect(const QRectF& rect)
{
    ui::Button::drawRect(rect);
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter || !curStateStyle_)
        return;
    // Taken from the frame and not from `rect`, so the gradients keep their place when only a part
    // is redrawn.
    const qreal w = frame().width();
    const qreal h = frame().height();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QPainterPath body = badgedBodyPath(w, h, 0, 5);
    badgedFillClipped(*painter, body, badgedGradient(curStateStyle_->background, {0, 0}, {0, h}));

    // The outer body and a copy one point smaller: with the odd-even rule only the one-point
    // border between them is filled.
    QPainterPath ring = body;
    ring.addPath(badgedBodyPath(w, h, 1, 4));
    ring.setFillRule(Qt::OddEvenFill);
    badgedFillClipped(*painter, ring, badgedGradient(curStateStyle_->frame, {0, 0}, {0, h}));

    // The lower curve ends at h and the upper one at h - 1, where the body ends. The strip between
    // them fills the last point and follows both corners.
    QPainterPath shine;
    shine.moveTo(0, h - 5);
    qxPathAddArc(shine, {5, h - 5}, 5, M_PI, M_PI / 2, true);
    qxPathAddArc(shine, {w - 5, h - 5}, 5, M_PI / 2, 0, true);
    qxPathAddArc(shine, {w - 5, h - 6}, 5, 0, M_PI / 2, false);
    qxPathAddArc(shine, {5, h - 6}, 5, M_PI / 2, M_PI, false);
    shine.closeSubpath();
    badgedFillClipped(*painter, shine, badgedGradient(curStateStyle_->bottomShine, {0, h - 5}, {0, h}));

    // The same idea at the top: curves of radius 4 one point apart give a thin line from y = 1 to
    // y = 2, just inside the border.
    QPainterPath topShadow;
    topShadow.moveTo(1, 5);
    qxPathAddArc(topShadow, {5, 5}, 4, M_PI, 3 * M_PI / 2, false);
    qxPathAddArc(topShadow, {w - 5, 5}, 4, 3 * M_PI / 2, 0, false);
    qxPathAddArc(topShadow, {w - 5, 6}, 4, 0, 3 * M_PI / 2, true);
    qxPathAddArc(topShadow, {5, 6}, 4, 3 * M_PI / 2, M_PI, true);
    topShadow.closeSubpath();
    badgedFillClipped(*painter, topShadow, badgedGradient(curStateStyle_->topShadow, {0, 0}, {0, 5}));
    painter->restore();
}

void QXBadgedButton::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == kBadgeWithObjectKey) {
        setBadgeWithObject(value);
        return;
    }
    ui::Button::setValueForKey(value, key);
}
