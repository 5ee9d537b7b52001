/*
 * Builds a table view over the application frame, wires the controller to it as data source and
 * delegate, and loads its rows at the first appearance. The other methods reach the table through
 * tableView(), a cast of the controller's view, so they leave alone a view of another kind.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Screen.h"

namespace ui {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

TableView* TableViewController::tableView()
{
    return dynamic_cast<TableView*>(view());
}

void TableViewController::setTableView(TableView* tableView)
{
    setView(tableView);
}

void TableViewController::loadView()
{
    auto* table = new TableView(Screen::mainScreen().applicationFrame(), style_);
    table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Set up after construction, when the controller is owned by a shared_ptr.
    auto self = weak_from_this().lock();
    // The lock is empty when no shared_ptr owns the controller; the table then gets neither data
    // source nor delegate from here.
    if (self) {
        table->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(self));
        table->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(self));
    }
    setView(table);
}

void TableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    TableView* table = tableView();
    if (!table)
        return;
    // Set after the null check, so an appearance without a table does not use up the first load.
    if (!loadedOnce_) {
        loadedOnce_ = true;
        table->reloadData();
    }
    if (clearsSelectionOnViewWillAppear_ && table->indexPathForSelectedRow().isValid())
        table->deselectRowAtIndexPathAnimated(table->indexPathForSelectedRow(), animated);
}

void TableViewController::setEditingAnimated(bool editing, bool animated)
{
    ViewController::setEditingAnimated(editing, animated);
    if (TableView* table = tableView())
        table->setEditingAnimated(editing, animated);
}

} // namespace ui
