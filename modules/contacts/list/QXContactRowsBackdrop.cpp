#include "modules/contacts/list/QXContactRowsBackdrop.h"

#include "platform/ui/Color.h"
#include "platform/ui/TableView.h"

#include <algorithm>

QXContactRowsBackdrop::QXContactRowsBackdrop(ui::TableView* table) : table_(table), rows_(new ui::View)
{
    setBackgroundColor(ui::Color::clearColor());
    setUserInteractionEnabled(false);
    addSubview(rows_);
}

void QXContactRowsBackdrop::setRowsColor(const ui::Color& color)
{
    rows_->setBackgroundColor(color);
}

void QXContactRowsBackdrop::setFrame(const QRectF& frame)
{
    View::setFrame(frame);
    // The rows (under their section's header) lie between the table's header and footer; the
    // frame is the part of the table's content shown.
    const ui::View* header = table_->tableHeaderView();
    const ui::View* footer = table_->tableFooterView();
    const qreal top = header ? header->frame().height() : 0;
    const qreal bottom = table_->contentSize().height() - (footer ? footer->frame().height() : 0);
    const QRectF rows(0, top, frame.width(), std::max<qreal>(0, bottom - top));
    rows_->setFrame(rows.translated(-frame.topLeft()).intersected(QRectF(QPointF(), frame.size())));
}
