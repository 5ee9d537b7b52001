/*
 * Lays a transparent view over its superview and paints a capsule at its right edge. The frame is
 * worked out again when the offset changes and when the view gets a superview. drawRect measures
 * the text and passes it to the static painter, which works from back to front: shadowed body,
 * gloss, outline, text.
 */
#include "Framework/QXFramework/QXBadge/QXBadgeView.h"

#include "Framework/QXFramework/QXDrawing/QXPathArcs.h"
#include "Framework/QXFramework/QXDrawing/QXShadowPainter.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/StringDrawing.h"

#include <QLinearGradient>

#include <algorithm>

namespace {

ui::Font badgeViewFont()
{
    return ui::Font::boldSystemFontOfSize(8);
}

} // namespace

QXBadgeView::QXBadgeView() : ui::View(QRectF())
{
    setOpaque(false);
    setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight | ui::View::FlexibleRightMargin
                        | ui::View::FlexibleBottomMargin);
}

void QXBadgeView::setBadge(const QString& badge)
{
    badge_ = badge;
    setNeedsDisplay();
}

void QXBadgeView::setOffset(const QSizeF& offset)
{
    offset_ = offset;
    updateFrame();
}

void QXBadgeView::updateFrame()
{
    // An offset set before the view is added is only stored; didMoveToSuperview then applies it.
    if (!superview())
        return;
    const QRectF f = superview()->frame();
    setFrame(QRectF(f.x(), f.y() - offset_.height(), f.width() + offset_.width(), f.height() + offset_.height()));
}

void QXBadgeView::didMoveToSuperview()
{
    ui::View::didMoveToSuperview();
    updateFrame();
}

ui::View* QXBadgeView::hitTestWithEvent(const QPointF&, ui::Event*)
{
    return nullptr;
}

void QXBadgeView::drawRect(const QRectF&)
{
    if (badge_.isEmpty())
        return;
    const QSizeF size = badgeSize(badge_);
    drawWithContextBadgeAtPoint(ui::graphicsGetCurrentContext(), badge_, QPointF(bounds().width() - size.width(), 3));
}

QSizeF QXBadgeView::badgeSize(const QString& text)
{
    const QSizeF t = ui::sizeWithFont(text, badgeViewFont());
    const qreal h = t.height() + 5;
    // A text of 5 by 10 gives 15 by 15, a circle; a text 14 wide gives 21 by 15.
    return QSizeF(std::max(t.width() + 7, h), h);
}

void QXBadgeView::drawWithContextBadgeAtPoint(QPainter* context, const QString& badge, const QPointF& point)
{
    if (!context)
        return;
    const QSizeF size = badgeSize(badge);
    const qreal w = size.width();
    const qreal h = size.height();
    // The 1.5-point outline is centred on the path, so the path stays 0.75 inside the size. With h
    // = 15, r is 6.75 and the left end lies at 7.5 - 6.75 = 0.75.
    const qreal r = (h - 1.5) / 2;
    QPainterPath capsule;
    capsule.moveTo(h / 2, h - 0.75);
    qxPathAddArc(capsule, {h / 2, h / 2}, r, M_PI / 2, 3 * M_PI / 2, false);
    qxPathAddArc(capsule, {w - h / 2, h / 2}, r, 3 * M_PI / 2, 5 * M_PI / 2, false);
    capsule.closeSubpath();
    capsule.translate(point);

    context->save();
    context->setRenderHint(QPainter::Antialiasing);
    qxFillPathWithShadow(*context, capsule, QColor::fromRgbF(0.8f, 0, 0, 1), QColor(0, 0, 0), QSizeF(0, 3), 3);
    context->restore();

    context->save();
    context->setRenderHint(QPainter::Antialiasing);
    // The capsule has already been moved to `point`, so this clip must be set before the
    // translation; the gloss is built in local coordinates and comes after it.
    context->setClipPath(capsule, Qt::IntersectClip);
    context->translate(point);
    QPainterPath gloss;
    // Two arcs of radius h around points above the capsule: the gloss reaches down to h / 2 in the
    // middle and curves up towards the ends. The white is still about 29% there (1 - 0.5 / 0.7),
    // so its lower edge shows.
    gloss.moveTo(w + h / 2, -h / 2);
    qxPathAddArc(gloss, {w - h / 2, -h / 2}, h, 0, M_PI / 2, false);
    qxPathAddArc(gloss, {h / 2, -h / 2}, h, M_PI / 2, M_PI, false);
    gloss.closeSubpath();
    context->setClipPath(gloss, Qt::IntersectClip);
    QLinearGradient shine(QPointF(0, 0), QPointF(0, h));
    shine.setColorAt(0, QColor(255, 255, 255, 255));
    shine.setColorAt(0.7, QColor(255, 255, 255, 0));
    context->fillRect(QRectF(0, 0, w, h), shine);
    context->restore();

    context->save();
    context->setRenderHint(QPainter::Antialiasing);
    context->setPen(QPen(Qt::white, 1.5));
    context->setBrush(Qt::NoBrush);
    context->drawPath(capsule);
    context->restore();

    const ui::Font font = badgeViewFont();
    const QSizeF t = ui::sizeWithFont(badge, font);
    context->save();
    // The fill colour and the string drawing use the current context, so the given painter is made
    // current for them.
    ui::GraphicsContextScope scope(context);
    ui::Color::whiteColor().setFill();
    ui::drawAtPointWithFont(badge, QPointF(point.x() + (w - t.width()) / 2, point.y() + (h - t.height()) / 2), font);
    context->restore();
}
