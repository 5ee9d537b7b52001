#pragma once

#include "platform/ui/View.h"

class QXGridView;

// A section of the toolbox: a grid of icons in rows of `columns`, made afresh at every change
// of the section's frame (so each layout pass fills it again).
class QXToolboxView : public ui::View {
public:
    // initWithFrame:andColumns:butHide:
    QXToolboxView(const QRectF& frame, int columns, int hiddenColumns);

    void setFrame(const QRectF& frame) override;
    // Sizes the section to what its grid now holds, keeping the grid and its icons.
    void setFrameKeepingGrid(const QRectF& frame) { ui::View::setFrame(frame); }
    QXGridView* gridView() const { return grid_; }
    int columns() const { return columns_; }

private:
    int columns_;
    int hiddenColumns_;
    QXGridView* grid_ = nullptr;
};
