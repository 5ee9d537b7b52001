/*
 * Draws a view's background, content and border as a graphics item, and keeps the item's geometry
 * in step with bounds, position and transform. There are two ways to the screen or a bitmap. In a
 * scene, Qt calls paint(), visits the children itself and gets the shadow from a drop shadow
 * effect. In renderInContext(), renderTree() walks the children and builds the shadow by hand.
 * Both paths share paintContent(), so a change there shows in both, while a change to clipping,
 * opacity or shadow has to be made in each.
 */
#include "platform/ui/Layer.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/View.h"

#include <QGraphicsDropShadowEffect>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// A box blur run three times (close to a Gaussian) over a premultiplied ARGB image.
void blurImage(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    // Running sums make the cost of a pixel independent of the radius. One extra entry holds the
    // leading zero, and the longer side serves both directions.
    std::vector<int> sums(size_t(std::max(w, h)) + 1);
    auto pass = [&](bool horizontal) {
        const int lines = horizontal ? h : w;
        const int length = horizontal ? w : h;
        std::vector<QRgb> line(static_cast<size_t>(length));
        for (int l = 0; l < lines; ++l) {
            // The line is copied first because the results are written back into the same image,
            // and later pixels still need the unblurred values.
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = horizontal ? reinterpret_cast<const QRgb*>(image.constScanLine(l))[i]
                                             : reinterpret_cast<const QRgb*>(image.constScanLine(i))[l];
            for (int channel = 0; channel < 4; ++channel) {
                const int shift = channel * 8;
                sums[0] = 0;
                for (int i = 0; i < length; ++i)
                    sums[size_t(i) + 1] = sums[size_t(i)] + int((line[size_t(i)] >> shift) & 0xff);
                for (int i = 0; i < length; ++i) {
                    const int a = std::max(0, i - radius);
                    const int b = std::min(length, i + radius + 1);
                    // With radius 1, a line of 0 0 90 0 0 becomes 0 30 30 30 0. The divisor stays
                    // 2 * radius + 1 at the edges too, so pixels outside the image count as
                    // transparent. All four channels get the same treatment, which keeps each
                    // colour at or below its alpha, as premultiplied pixels require.
                    const int value = (sums[size_t(b)] - sums[size_t(a)]) / (2 * radius + 1);
                    QRgb* target = horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l)) + i
                                              : reinterpret_cast<QRgb*>(image.scanLine(i)) + l;
                    *target = (*target & ~(0xffu << shift)) | (QRgb(value) << shift);
                }
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

} // namespace

Layer::Layer(View* delegate) : delegate_(delegate)
{
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, false);
}

Layer::~Layer()
{
    // A deleted layer must leave the set, or a later opacity change would reach it through a
    // dangling pointer.
    observedLayers().remove(this);
}

QSet<Layer*>& Layer::observedLayers()
{
    // Never destroyed: the screen's scene, a static made before it, deletes the layers it still
    // holds when the process ends, and each of them leaves this set on its way.
    static auto* layers = new QSet<Layer*>;
    return *layers;
}

void Layer::setPlacementObserver(std::function<void()> observer)
{
    placementObserver_ = std::move(observer);
    // Qt reports scene position changes, including those caused by an ancestor, only to items with
    // this flag. An empty observer clears the flag and takes the layer out of the set.
    setFlag(QGraphicsItem::ItemSendsScenePositionChanges, bool(placementObserver_));
    if (placementObserver_)
        observedLayers().insert(this);
    else
        observedLayers().remove(this);
}

QVariant Layer::itemChange(GraphicsItemChange change, const QVariant& value)
{
    switch (change) {
    case ItemScenePositionHasChanged:
    case ItemVisibleHasChanged:
    case ItemSceneHasChanged:
        if (placementObserver_)
            placementObserver_();
        break;
    case ItemOpacityHasChanged:
        // An opacity reaches no descendant's itemChange: the few observed layers are asked
        // whether they lie under this one.
        for (Layer* observed : observedLayers().values())
            if (observedLayers().contains(observed) && (observed == this || isAncestorOf(observed))
                && observed->placementObserver_)
                observed->placementObserver_();
        break;
    default:
        break;
    }
    return QGraphicsItem::itemChange(change, value);
}

void Layer::setBounds(const QRectF& bounds)
{
    if (bounds == bounds_)
        return;
    // Qt must hear of the change while boundingRect() still gives the old area, so this comes
    // before the assignment.
    prepareGeometryChange();
    bounds_ = bounds;
    updateItemGeometry();
}

void Layer::setPosition(const QPointF& position)
{
    if (position == position_)
        return;
    position_ = position;
    // The item's transform does not depend on the position, so moving needs no more than setPos().
    setPos(position_);
}

void Layer::setAffineTransform(const QTransform& transform)
{
    if (transform == affine_)
        return;
    affine_ = transform;
    updateItemGeometry();
}

void Layer::setBackgroundColor(const Color& color)
{
    if (color == backgroundColor_)
        return;
    backgroundColor_ = color;
    update();
}

void Layer::setCornerRadius(qreal radius)
{
    radius = std::max<qreal>(0, radius);
    if (radius == cornerRadius_)
        return;
    // The bounding rectangle stays the same, but shape() follows the radius, and clipping uses
    // shape().
    prepareGeometryChange();
    cornerRadius_ = radius;
    update();
}

void Layer::setBorderWidth(qreal width)
{
    borderWidth_ = std::max<qreal>(0, width);
    update();
}

void Layer::setBorderColor(const Color& color)
{
    borderColor_ = color;
    update();
}

void Layer::setMasksToBounds(bool masks)
{
    if (masks != masksToBounds_)
        prepareGeometryChange(); // what the delegate draws beyond the bounds is cut or shown
    masksToBounds_ = masks;
    // The first flag clips the sublayers and the second the layer's own painting. Both clip to
    // shape(), so rounded corners cut the content as well.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, masks);
    setFlag(QGraphicsItem::ItemClipsToShape, masks);
    update();
}

void Layer::setShadowColor(const Color& color)
{
    shadowColor_ = color;
    updateShadowEffect();
}

void Layer::setShadowOpacity(qreal opacity)
{
    shadowOpacity_ = qBound<qreal>(0, opacity, 1);
    updateShadowEffect();
}

void Layer::setShadowOffset(const QSizeF& offset)
{
    shadowOffset_ = offset;
    updateShadowEffect();
}

void Layer::setShadowRadius(qreal radius)
{
    shadowRadius_ = std::max<qreal>(0, radius);
    updateShadowEffect();
}

// Keeps the scene's shadow effect in line with the four shadow values. The item owns its effect:
// setting nullptr deletes it, and an existing one is reused rather than replaced.
void Layer::updateShadowEffect()
{
    if (shadowOpacity_ <= 0 || !shadowColor_.isValid()) {
        if (graphicsEffect())
            setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = dynamic_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsDropShadowEffect();
        setGraphicsEffect(effect);
    }
    QColor color = shadowColor_.qColor();
    // The shadow opacity scales the colour's own alpha: an alpha of 0.5 at opacity 0.5 gives 0.25.
    color.setAlphaF(float(color.alphaF() * shadowOpacity_));
    effect->setColor(color);
    effect->setOffset(shadowOffset_.width(), shadowOffset_.height());
    effect->setBlurRadius(shadowRadius_ * 2);
}

void Layer::updateItemGeometry()
{
    const QPointF c = bounds_.center();
    // The left factor applies first: the centre of the bounds moves to the origin, the affine
    // transform turns or scales about it, and setPos() then puts it at the position. Bounds of 100
    // by 40 from (0, 0) at position (200, 100) have their top left corner at (150, 80). Swapping
    // the factors would turn the layer about its corner instead.
    setTransform(QTransform::fromTranslate(-c.x(), -c.y()) * affine_);
    setPos(position_);
}

QRectF Layer::boundingRect() const
{
    // The window repaints only what changed, as far as the changed items reach: what the
    // delegate draws beyond its bounds belongs to the layer too, or it would stay behind on
    // screen when the view moves or its content changes.
    if (!delegate_ || masksToBounds_)
        return bounds_;
    return bounds_ | delegate_->drawnRect();
}

QPainterPath Layer::roundedPath(const QRectF& rect, qreal radius) const
{
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

QPainterPath Layer::shape() const
{
    return roundedPath(bounds_, cornerRadius_);
}

void Layer::paintContent(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A pattern colour is painted whatever its alpha says.
    if (backgroundColor_.isValid() && (backgroundColor_.alpha() > 0 || backgroundColor_.colorSpaceModel() == Color::ColorSpaceModel::Pattern)) {
        if (cornerRadius_ > 0)
            painter.fillPath(roundedPath(bounds_, cornerRadius_), backgroundColor_.brush());
        else
            painter.fillRect(bounds_, backgroundColor_.brush());
    }
    if (delegate_) {
        painter.save();
        // What a view draws stays on the view, as on a backing store of its drawn rect: a line
        // stroked along an edge would otherwise spill half onto its neighbour, and whether that
        // half shows would hang on which of the two happens to be painted last.
        if (masksToBounds_)
            painter.setClipPath(shape(), Qt::IntersectClip);
        else
            painter.setClipRect(boundingRect(), Qt::IntersectClip);
        // The content starts with a black brush and pen on each paint, and the inner save and
        // restore keep what it changes away from the border.
        painter.setBrush(Qt::black);
        painter.setPen(QPen(Qt::black, 1));
        GraphicsContextScope scope(&painter);
        delegate_->drawRect(bounds_);
        painter.restore();
    }
    if (borderWidth_ > 0 && borderColor_.isValid()) {
        // A pen straddles its path, so the path moves in by half the width to keep the border
        // inside the bounds. A border of 4 on a radius of 8 runs 2 inside the edge with a radius
        // of 6, and its outer rim then meets the background's corner.
        const qreal half = borderWidth_ / 2;
        const QRectF inner = bounds_.adjusted(half, half, -half, -half);
        painter.setPen(QPen(borderColor_.brush(), borderWidth_));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedPath(inner, std::max<qreal>(0, cornerRadius_ - half)));
    }
    painter.restore();
}

void Layer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintContent(*painter);
}

void Layer::renderInContext(QPainter& painter)
{
    // Pending layout is settled first, since the walk below reads the sublayers' geometry as it
    // stands.
    if (delegate_)
        delegate_->layoutIfNeeded();
    painter.save();
    renderTree(painter);
    painter.restore();
}

void Layer::renderTree(QPainter& painter)
{
    // renderSubtreeWithShadow() calls back into this method with the flag set, which sends the
    // second call on to the plain drawing below instead of recursing without end. The flag belongs
    // to this layer alone, so sublayers still cast their own shadows.
    if (shadowOpacity_ > 0 && !renderingSnapshot_) {
        renderSubtreeWithShadow(painter);
        return;
    }
    paintContent(painter);
    auto children = childItems();
    // The sort is stable, so siblings of equal z value keep the order childItems() gives them.
    std::stable_sort(children.begin(), children.end(),
                     [](const QGraphicsItem* a, const QGraphicsItem* b) { return a->zValue() < b->zValue(); });
    if (children.isEmpty())
        return;
    painter.save();
    if (masksToBounds_)
        painter.setClipPath(shape(), Qt::IntersectClip);
    for (QGraphicsItem* child : children) {
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        painter.save();
        // The child's own transform applies first, then its position, then everything above it.
        // Only children get this, so the layer that renderInContext() starts from is drawn without
        // its own position, transform or opacity.
        painter.setTransform(child->transform() * QTransform::fromTranslate(child->pos().x(), child->pos().y())
                                 * painter.transform());
        painter.setOpacity(painter.opacity() * child->opacity());
        if (auto* layer = dynamic_cast<Layer*>(child)) {
            layer->renderTree(painter);
        } else {
            QStyleOptionGraphicsItem option;
            option.exposedRect = child->boundingRect();
            child->paint(&painter, &option, nullptr);
        }
        painter.restore();
    }
    painter.restore();
}

void Layer::renderSubtreeWithShadow(QPainter& painter)
{
    // Draw the subtree into a bitmap, tint a blurred copy with the shadow colour, and lay
    // the shadow under the content at its offset.
    const QTransform device = painter.transform();
    // The square root of the determinant is the mean scale: a painter scaled by 2 both ways has
    // determinant 4, giving 2. It is kept at 1 or more, so the bitmap never has less than one
    // pixel per unit.
    const qreal scale = std::max<qreal>(1, std::sqrt(std::abs(device.determinant())));
    // The margin leaves room for the blur and the offset. Radius 3 and offset (0, -3) give 12, so
    // a layer of 100 by 40 needs an area of 124 by 64, or 248 by 128 pixels at scale 2.
    const qreal margin = shadowRadius_ * 3 + std::max(std::abs(shadowOffset_.width()), std::abs(shadowOffset_.height()));
    const QRectF area = (bounds_ | childrenBoundingRect()).adjusted(-margin, -margin, margin, margin);
    const QSize pixels(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))));
    QImage content(pixels, QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    {
        QPainter p(&content);
        p.scale(scale, scale);
        p.translate(-area.topLeft());
        renderingSnapshot_ = true;
        renderTree(p);
        renderingSnapshot_ = false;
    }
    QImage shadow = content;
    {
        QPainter p(&shadow);
        // SourceIn keeps the bitmap's alpha as a mask and replaces its colours, leaving a
        // silhouette in the shadow colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QColor color = shadowColor_.qColor();
        color.setAlphaF(float(color.alphaF() * shadowOpacity_));
        p.fillRect(shadow.rect(), color);
    }
    // The radius is converted to pixels and halved for each of the three passes: radius 3 at scale
    // 2 blurs by 3 pixels a pass.
    blurImage(shadow, int(std::round(shadowRadius_ * scale / 2)));
    painter.save();
    painter.drawImage(QRectF(area.translated(shadowOffset_.width(), shadowOffset_.height())), shadow);
    painter.drawImage(area, content);
    painter.restore();
}

} // namespace ui
