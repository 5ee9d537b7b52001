#pragma once

#include "platform/ui/View.h"

#include <vector>

class QXGradientView;

// The gradient a QXGradientView shows, set by its owner: colours at locations (evenly spread
// when none are given) along the line from startPoint to endPoint, both in the unit square of
// the view (top centre to bottom centre by default).
class QXGradientLayer {
public:
    std::vector<ui::Color> colors() const { return colors_; }
    void setColors(std::vector<ui::Color> colors);
    std::vector<qreal> locations() const { return locations_; }
    void setLocations(std::vector<qreal> locations);
    QPointF startPoint() const { return startPoint_; }
    void setStartPoint(const QPointF& point);
    QPointF endPoint() const { return endPoint_; }
    void setEndPoint(const QPointF& point);

private:
    friend class QXGradientView;
    explicit QXGradientLayer(QXGradientView* view) : view_(view) {}
    void changed();

    QXGradientView* view_;
    std::vector<ui::Color> colors_;
    std::vector<qreal> locations_;
    QPointF startPoint_{0.5, 0};
    QPointF endPoint_{0.5, 1};
};

// A view filled with a linear gradient that its owner sets on gradientLayer().
class QXGradientView : public ui::View {
public:
    explicit QXGradientView(const QRectF& frame = QRectF());

    QXGradientLayer& gradientLayer() { return gradient_; }
    void drawRect(const QRectF& rect) override;

private:
    QXGradientLayer gradient_;
};
