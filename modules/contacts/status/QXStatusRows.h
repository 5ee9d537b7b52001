#pragma once

#include <QList>

namespace ui {
class TableView;
class TableViewCell;
}

// The six statuses both status lists offer, in their order, and the row that shows one: the
// name, the small status icon and "checked" on the row of the current status.
class QXStatusRows {
public:
    static constexpr qreal kRowHeight = 40;

    static const QList<qint32>& statusCodes();
    static ui::TableViewCell* cellForRow(ui::TableView* tableView, qsizetype row, qint32 currentCode);
};
