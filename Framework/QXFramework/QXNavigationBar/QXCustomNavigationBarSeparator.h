#pragma once

#include <QRectF>

#include <memory>

// A spacer between the components of a QXCustomNavigationBar: fixed (its width as set) or
// flexible (sharing the width the fixed components leave).
class QXCustomNavigationBarSeparator {
public:
    QXCustomNavigationBarSeparator(bool fixed, qreal width) : fixed_(fixed), width_(width) {}

    static std::shared_ptr<QXCustomNavigationBarSeparator> fixedWithWidth(qreal width);
    static std::shared_ptr<QXCustomNavigationBarSeparator> flexible();

    bool isFixed() const { return fixed_; }
    void setFixed(bool fixed) { fixed_ = fixed; }
    qreal width() const { return width_; }
    void setWidth(qreal width) { width_ = width; }
    // (0, 0, width, 0): read like a view's bounds by the bar.
    QRectF bounds() const { return QRectF(0, 0, width_, 0); }

private:
    bool fixed_;
    qreal width_;
};
