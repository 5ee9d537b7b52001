#pragma once

#include "platform/ui/IndexPath.h"

class QXLoginProfileTableViewCell;

// What a profile row asks of the list it stands in (the login screen): which row has its
// delete confirmation open, and the deletion of the row's account.
class QXLoginProfileTableViewCellDelegate {
public:
    virtual ~QXLoginProfileTableViewCellDelegate() = default;

    // The row whose delete confirmation is open, or null.
    virtual QXLoginProfileTableViewCell* selectedCell() = 0;
    // Null: no row is open.
    virtual void setSelectedCell(QXLoginProfileTableViewCell* cell) = 0;
    // Deletes the row's account; with `endEditing` the list then leaves edit mode.
    virtual void shouldRemoveCellAtIndexPathAndEndEditing(const ui::IndexPath& indexPath, bool endEditing) = 0;
};
