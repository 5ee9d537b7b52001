/*
 * Draws a spinner and turns it with a repeating timer. Each tick advances phase_ by one spoke and
 * asks for a redraw, and drawRect() derives every spoke's opacity from that phase. Starting and
 * stopping create and drop the timer and control whether the view is hidden.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/GraphicsContext.h"

#include <QPointer>

#include <cmath>

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : style_(style)
{
    setOpaque(false);
    setUserInteractionEnabled(false);
    setActivityIndicatorViewStyle(style);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    if (timer_)
        timer_->invalidate();
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style)
{
    style_ = style;
    const QRectF f = frame();
    // The top left corner stays put, so going from the 20 point size to 37 grows the view right
    // and down.
    setFrame(QRectF(f.topLeft(), sizeThatFits(QSizeF())));
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const Color& color)
{
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    // While animating this is only recorded, and takes effect at the next stop.
    hidesWhenStopped_ = hides;
    if (!animating_)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    // A second timer would advance the same phase and double the speed.
    if (animating_)
        return;
    animating_ = true;
    setHidden(false);
    QPointer<ActivityIndicatorView> self(this);
    // Twelve ticks a second over twelve spokes make one turn a second.
    timer_ = fnd::Timer::scheduled(fnd::seconds(1.0 / 12.0), true, std::weak_ptr<const void>(), [self](fnd::Timer& timer) {
        if (!self) {
            timer.invalidate();
            return;
        }
        self->phase_ = (self->phase_ + 1) % 12;
        self->setNeedsDisplay();
    });
}

void ActivityIndicatorView::stopAnimating()
{
    if (!animating_)
        return;
    animating_ = false;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (hidesWhenStopped_)
        setHidden(true);
    setNeedsDisplay();
}

QSizeF ActivityIndicatorView::sizeThatFits(const QSizeF&) const
{
    return style_ == ActivityIndicatorViewStyle::WhiteLarge ? QSizeF(37, 37) : QSizeF(20, 20);
}

void ActivityIndicatorView::drawRect(const QRectF&)
{
    QPainter* p = graphicsGetCurrentContext();
    if (!p)
        return;
    QColor base = color_.isValid() ? color_.qColor()
                  : style_ == ActivityIndicatorViewStyle::Gray ? QColor(128, 128, 128)
                                                               : QColor(Qt::white);
    const QRectF b = bounds();
    const qreal radius = std::min(b.width(), b.height()) / 2;
    // A 20 point view has radius 10 and lines about 2.2 wide; the minimum of 2 keeps smaller ones
    // visible.
    const qreal width = std::max<qreal>(2, radius / 4.5);
    p->save();
    p->translate(b.center());
    for (int i = 0; i < 12; ++i) {
        // The spoke at the phase is the brightest; the ones behind it fade out.
        const int age = (phase_ - i + 12) % 12;
        QColor c = base;
        // At phase 2, spoke 2 has age 0 and full opacity, spoke 1 about 0.92, and spoke 3, at age
        // 11, the floor of 0.25.
        c.setAlphaF(float(std::max(0.25, 1.0 - age / 12.0)));
        p->setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
        // The quarter turn back puts spoke 0 at the top.
        const qreal angle = i * M_PI / 6 - M_PI / 2;
        const QPointF dir(std::cos(angle), std::sin(angle));
        // The outer end stops half a line width short, since the round cap adds that much.
        p->drawLine(dir * radius * 0.5, dir * (radius - width / 2));
    }
    p->restore();
}

} // namespace ui
