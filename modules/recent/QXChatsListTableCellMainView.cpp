#include "modules/recent/QXChatsListTableCellMainView.h"

#include "Framework/QXFramework/QXTableViewCell/QXTableViewCell.h"

QXChatsListTableCellMainView::QXChatsListTableCellMainView(const QRectF& frame)
    : QXTableViewCellMainView(frame)
    , layer_([this] {
        // The cell draws the whole row, its main view included.
        if (QXTableViewCell* cell = superCellView())
            cell->setNeedsDisplay();
        else
            setNeedsDisplay();
    })
{
}
