#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A screen whose view is a table, with the controller as its data source and delegate. The
// table loads its rows when the screen first appears and clears the selection on each
// appearance.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);

    TableView* tableView();
    void setTableView(TableView* tableView);
    TableViewStyle tableViewStyle() const { return style_; }
    bool clearsSelectionOnViewWillAppear() const { return clearsSelectionOnViewWillAppear_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelectionOnViewWillAppear_ = clears; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void setEditingAnimated(bool editing, bool animated) override;

    qsizetype tableViewNumberOfRowsInSection(TableView*, qsizetype) override { return 0; }
    TableViewCell* tableViewCellForRowAtIndexPath(TableView*, const IndexPath&) override { return nullptr; }

private:
    TableViewStyle style_;
    bool clearsSelectionOnViewWillAppear_ = true;
    bool loadedOnce_ = false;
};

} // namespace ui
