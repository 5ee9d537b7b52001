#pragma once

#include "platform/ui/Color.h"

#include <QGraphicsItem>
#include <QPainterPath>
#include <QSet>
#include <QTransform>

#include <functional>

namespace ui {

class View;

// What a view shows on screen: the graphics item of the scene that draws the view's
// background, content (drawRect) and border, clips its sublayers, casts its shadow and places
// the view by its bounds, position and transform. It holds the presentation values: while an
// animation runs they lag behind the view's (model) values.
class Layer : public QGraphicsItem {
public:
    explicit Layer(View* delegate);
    ~Layer() override;

    View* delegate() const { return delegate_; }

    // Presentation geometry: bounds in the layer's own coordinates, position (the view's centre)
    // in the superlayer's, and the affine transform about the centre.
    QRectF bounds() const { return bounds_; }
    void setBounds(const QRectF& bounds);
    QPointF position() const { return position_; }
    void setPosition(const QPointF& position);
    QTransform affineTransform() const { return affine_; }
    void setAffineTransform(const QTransform& transform);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);

    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    qreal borderWidth() const { return borderWidth_; }
    void setBorderWidth(qreal width);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);

    // A shadow of the layer and its sublayers; drawn when the opacity is above 0.
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color);
    qreal shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(qreal opacity);
    QSizeF shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(const QSizeF& offset);
    qreal shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(qreal radius);

    void setNeedsDisplay() { update(); }
    // The delegate's drawnRect() changed: the window clears where it drew before and draws it
    // where it draws now.
    void drawnRectChanged() { prepareGeometryChange(); }

    // Told when the layer's place on screen changes: it or an ancestor moved or turned, it was
    // shown or hidden with an ancestor, its or an ancestor's opacity changed, or it entered or
    // left a scene. Only a layer with an observer pays for the notifications.
    void setPlacementObserver(std::function<void()> observer);

    // Draws the layer and its sublayers into `painter`, in the layer's own coordinates, without
    // the scene (a snapshot of one view).
    void renderInContext(QPainter& painter);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void updateItemGeometry();
    void updateShadowEffect();
    void paintContent(QPainter& painter);
    void renderTree(QPainter& painter);
    void renderSubtreeWithShadow(QPainter& painter);
    QPainterPath roundedPath(const QRectF& rect, qreal radius) const;

    // The layers with a placement observer.
    static QSet<Layer*>& observedLayers();

    View* delegate_;
    std::function<void()> placementObserver_;
    QRectF bounds_;
    QPointF position_;
    QTransform affine_;
    Color backgroundColor_;
    qreal cornerRadius_ = 0;
    qreal borderWidth_ = 0;
    Color borderColor_ = Color::blackColor();
    bool masksToBounds_ = false;
    Color shadowColor_ = Color::blackColor();
    qreal shadowOpacity_ = 0;
    QSizeF shadowOffset_{0, -3};
    qreal shadowRadius_ = 3;
    bool renderingSnapshot_ = false;
};

} // namespace ui
