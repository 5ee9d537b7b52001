#pragma once

#include "shell/QXModuleViewController.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QPointer>

// A module screen showing a table over its whole view, the screen being the table's data
// source and delegate. Never registered itself; its subclasses are.
class QXModuleTableViewController : public QXModuleViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    static inline const QString kClassName = QStringLiteral("QXModuleTableViewController");

    // initWithContext:style:
    QXModuleTableViewController(std::shared_ptr<QXContextMutable> context, ui::TableViewStyle style);
    QString className() const override { return kClassName; }
    static void registerModuleViewControllerReceiver(const QXModuleViewControllerClass& receiver);

    ui::TableView* tableView() const { return tableView_.data(); }
    ui::TableViewStyle tableViewStyle() const { return tableViewStyle_; }
    bool clearsSelectionOnViewWillAppear() const { return clearsSelectionOnViewWillAppear_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelectionOnViewWillAppear_ = clears; }

    void loadView() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override { return 0; }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return nullptr; }

private:
    // Guarded: the table goes with the view tree (a window closed, a memory warning) while an
    // answer on its way may still ask to reload it.
    QPointer<ui::TableView> tableView_;
    ui::TableViewStyle tableViewStyle_;
    bool clearsSelectionOnViewWillAppear_ = true;
};
