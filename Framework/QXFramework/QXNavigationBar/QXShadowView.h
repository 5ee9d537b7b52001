#pragma once

#include "platform/ui/View.h"

// A soft shadow under a bar: black at half opacity at its top, fading to nothing at its bottom.
class QXShadowView : public ui::View {
public:
    explicit QXShadowView(const QRectF& frame = QRectF());
    void drawRect(const QRectF& rect) override;
};
