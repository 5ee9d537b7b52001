/*
 * Gives a module screen a table that fills its view and connects the screen to it as data source
 * and delegate. The table is made in loadView and its pointer dropped in viewDidUnload, so the
 * appearance methods check for it first.
 */
#include "shell/QXModuleTableViewController.h"

QXModuleTableViewController::QXModuleTableViewController(std::shared_ptr<QXContextMutable> context, ui::TableViewStyle style)
    : QXModuleViewController(std::move(context)), tableViewStyle_(style)
{
}

void QXModuleTableViewController::registerModuleViewControllerReceiver(const QXModuleViewControllerClass& receiver)
{
    // Compares the class name, so only this base is held back and subclasses with their own name
    // go on to the registry.
    if (receiver.className == kClassName)
        return;
    QXModuleViewController::registerModuleViewControllerReceiver(receiver);
}

void QXModuleTableViewController::loadView()
{
    QXModuleViewController::loadView();
    tableView_ = new ui::TableView(QRectF(QPointF(0, 0), view()->frame().size()), tableViewStyle_);
    tableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // The screen must already be owned by a shared_ptr when its view loads; otherwise self is null
    // and the table gets neither data source nor delegate. The constructor is too early for this.
    const auto self = weak_from_this().lock();
    tableView_->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tableView_);
}

void QXModuleTableViewController::viewDidUnload()
{
    tableView_ = nullptr;
    QXModuleViewController::viewDidUnload();
}

void QXModuleTableViewController::viewWillAppear(bool animated)
{
    QXModuleViewController::viewWillAppear(animated);
    if (!clearsSelectionOnViewWillAppear_ || !tableView_)
        return;
    const ui::IndexPath selected = tableView_->indexPathForSelectedRow();
    // With no row selected the index path is invalid and nothing is deselected.
    if (selected.isValid())
        tableView_->deselectRowAtIndexPathAnimated(selected, false);
}

void QXModuleTableViewController::viewDidAppear(bool animated)
{
    QXModuleViewController::viewDidAppear(animated);
    if (tableView_)
        tableView_->flashScrollIndicators();
}
