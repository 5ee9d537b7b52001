#pragma once

#include "platform/ui/TableViewCell.h"

class QXTableViewCellMainView;
namespace ui {
class TableView;
}

// The base of the system's list cells: the whole row is one main view that draws by calling
// back drawContentRect, which subclasses override to draw their row. The main view lies
// directly on the cell, above the content view, and follows the cell's width and the content
// view's height.
class QXTableViewCell : public ui::TableViewCell {
public:
    // With a new plain main view.
    QXTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    // With the given main view (the cell takes it; a null one gets a plain main view).
    QXTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier, QXTableViewCellMainView* mainView);
    ~QXTableViewCell() override;

    QXTableViewCellMainView* mainView() const { return mainView_; }
    // The nearest table among the superviews, or null.
    ui::TableView* superTableView() const;

    // The drawing hook, called with the rectangle the main view is asked to draw, in the main
    // view's coordinates and current graphics context. Draws nothing here.
    virtual void drawContentRect(const QRectF& rect);

    void updateMainViewFrame();

    void setFrame(const QRectF& frame) override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;
    void setNeedsDisplay() override;
    void setNeedsDisplayInRect(const QRectF& rect) override;
    void setOpaque(bool opaque) override;
    void setContentMode(ui::ContentMode mode) override;
    void setBackgroundColor(const ui::Color& color) override;
    void prepareForReuse() override;
    // The row draws its own highlighted and selected look, so it redraws on each change.
    void setSelectedAnimated(bool selected, bool animated) override;
    void setHighlightedAnimated(bool highlighted, bool animated) override;

private:
    QXTableViewCellMainView* mainView_ = nullptr;
};
