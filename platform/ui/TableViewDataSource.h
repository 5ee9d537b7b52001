#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace ui {

class TableView;
class TableViewCell;

// What a table shows: its sections, their rows and the cell of each row. The table owns every
// cell it is given (a cell may come from dequeueReusableCellWithIdentifier or be new); a data
// source that keeps a pointer to a cell must not use it once the table has let go of it.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual qsizetype tableViewNumberOfRowsInSection(TableView* tableView, qsizetype section) = 0;
    virtual TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) = 0;

    virtual qsizetype numberOfSectionsInTableView(TableView*) { return 1; }
    virtual QString tableViewTitleForHeaderInSection(TableView*, qsizetype) { return {}; }
    virtual QString tableViewTitleForFooterInSection(TableView*, qsizetype) { return {}; }
    // Rows can be edited (deleted by a swipe or in edit mode) only when the data source says
    // so; the phone decides by whether commit is implemented, which C++ cannot see.
    virtual bool tableViewCanEditRowAtIndexPath(TableView*, const IndexPath&) { return false; }
    virtual bool tableViewCanMoveRowAtIndexPath(TableView*, const IndexPath&) { return false; }
    virtual QStringList sectionIndexTitlesForTableView(TableView*) { return {}; }
    virtual qsizetype tableViewSectionForSectionIndexTitleAtIndex(TableView*, const QString&, qsizetype index) { return index; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView*, TableViewCellEditingStyle, const IndexPath&) {}
    virtual void tableViewMoveRowAtIndexPathToIndexPath(TableView*, const IndexPath&, const IndexPath&) {}
    // What the row shows, as a value equal for as long as the row shows the same thing (a
    // message's or an item's key); none (the default) when the data source cannot tell. A
    // reload keeps a press going on a row that shows the same thing in the same place.
    virtual QVariant tableViewIdentityForRowAtIndexPath(TableView*, const IndexPath&) { return {}; }
};

} // namespace ui
