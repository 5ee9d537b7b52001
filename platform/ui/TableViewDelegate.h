#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewTypes.h"

#include <QString>

#include <optional>

namespace ui {

class TableView;
class TableViewCell;
class View;

// Heights, headers, selection and editing of a table's rows; also its scroll view delegate.
// Header and footer views handed to the table belong to it; a delegate may hand the same view
// again on later reloads.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // A negative height means "the table's own choice": rowHeight for rows; for headers and
    // footers the section height when the section has a title or view, else none (plain) or
    // a small gap (grouped).
    virtual qreal tableViewHeightForRowAtIndexPath(TableView*, const IndexPath&) { return -1; }
    virtual qreal tableViewHeightForHeaderInSection(TableView*, qsizetype) { return -1; }
    virtual qreal tableViewHeightForFooterInSection(TableView*, qsizetype) { return -1; }
    virtual View* tableViewViewForHeaderInSection(TableView*, qsizetype) { return nullptr; }
    virtual View* tableViewViewForFooterInSection(TableView*, qsizetype) { return nullptr; }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView*, TableViewCell*, const IndexPath&) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView*, const IndexPath&) {}

    // The row to select instead (the same by default), or none to refuse.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView*, const IndexPath& indexPath) { return indexPath; }
    virtual std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView*, const IndexPath& indexPath) { return indexPath; }
    virtual void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath&) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView*, const IndexPath&) {}

    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView*, const IndexPath&)
    {
        return TableViewCellEditingStyle::Delete;
    }
    // Empty: "Usuń".
    virtual QString tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView*, const IndexPath&) { return {}; }
    virtual bool tableViewShouldIndentWhileEditingRowAtIndexPath(TableView*, const IndexPath&) { return true; }
    virtual void tableViewWillBeginEditingRowAtIndexPath(TableView*, const IndexPath&) {}
    virtual void tableViewDidEndEditingRowAtIndexPath(TableView*, const IndexPath&) {}
    virtual qsizetype tableViewIndentationLevelForRowAtIndexPath(TableView*, const IndexPath&) { return 0; }
};

} // namespace ui
