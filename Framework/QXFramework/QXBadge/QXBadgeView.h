#pragma once

#include "platform/ui/View.h"

#include <QPainter>

// A small red capsule with a white count, drawn at the top right of the area of its
// superview (grown by `offset`). It never takes touches, so taps reach the control under it.
class QXBadgeView : public ui::View {
public:
    QXBadgeView();

    QString badge() const { return badge_; }
    void setBadge(const QString& badge);
    QSizeF offset() const { return offset_; }
    void setOffset(const QSizeF& offset);
    // Covers the superview's frame, higher by offset.height and wider by offset.width.
    void updateFrame();

    void didMoveToSuperview() override;
    ui::View* hitTestWithEvent(const QPointF& point, ui::Event* event) override;
    void drawRect(const QRectF& rect) override;

    // The capsule for a text: 7 points wider and 5 higher than the text in the bold system font
    // of 8, and never narrower than high.
    static QSizeF badgeSize(const QString& text);
    static void drawWithContextBadgeAtPoint(QPainter* context, const QString& badge, const QPointF& point);

private:
    QString badge_;
    QSizeF offset_;
};
