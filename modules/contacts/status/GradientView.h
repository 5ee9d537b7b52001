#pragma once

#include "platform/ui/View.h"

// Shades the upper part of the own-status screen: clear at the top, black at 30 % at the bottom.
class GradientView : public ui::View {
public:
    explicit GradientView(const QRectF& frame = QRectF());
    void drawRect(const QRectF& rect) override;
};
