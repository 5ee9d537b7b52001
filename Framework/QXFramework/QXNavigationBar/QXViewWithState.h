#pragma once

#include "platform/ui/View.h"

// A view that remembers a frame and goes back to it: status strips that roll up out of sight
// and unroll again.
class QXViewWithState : public ui::View {
public:
    explicit QXViewWithState(const QRectF& frame = QRectF());

    QRectF originalSize() const { return originalSize_; }
    void saveSize();
    void restoreSize();
    // The frame's y becomes `y`; x, width and height stay.
    void rollUpView(qreal y);
    void moveView(qreal y);
    // The frame's y goes back to the saved one.
    void unrollView();

private:
    QRectF originalSize_;
};
