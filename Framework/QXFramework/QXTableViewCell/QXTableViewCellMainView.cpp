/*
 * Turns a paint request for the main view into a call on its cell, which is looked up through the
 * superview each time instead of being stored.
 */
#include "Framework/QXFramework/QXTableViewCell/QXTableViewCellMainView.h"

#include "Framework/QXFramework/QXTableViewCell/QXTableViewCell.h"

QXTableViewCellMainView::QXTableViewCellMainView(const QRectF& frame) : ui::View(frame)
{
}

void QXTableViewCellMainView::drawRect(const QRectF& rect)
{
    if (QXTableViewCell* cell = superCellView())
        cell->drawContentRect(rect);
}

QXTableViewCell* QXTableViewCellMainView::superCellView() const
{
    // Looks only one level up, so a main view wrapped in another view finds no cell and draws
    // nothing.
    return dynamic_cast<QXTableViewCell*>(superview());
}

ui::TableView* QXTableViewCellMainView::superTableView() const
{
    QXTableViewCell* cell = superCellView();
    return cell ? cell->superTableView() : nullptr;
}
