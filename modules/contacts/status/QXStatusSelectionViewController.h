/*
 * Declares a one-shot picker that keeps no result: selectedStatusCode_ decides which row is ticked
 * and is not changed by a tap. The opener sets the code and the delegate before pushing the
 * screen, then learns of the choice through the delegate.
 */
#pragma once

#include "modules/contacts/status/QXStatusSelectionViewControllerDelegate.h"

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {
class TableView;
}

// The status list pushed by the own-status screen ("Wybierz status"): the current status is
// ticked; a pick is only reported to the delegate, then the screen goes back.
class QXStatusSelectionViewController : public ui::ViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    QXStatusSelectionViewController();

    qint32 selectedStatusCode() const { return selectedStatusCode_; }
    // Stores the code without reloading the table, so call it before the view is loaded.
    void setSelectedStatusCode(qint32 code) { selectedStatusCode_ = code; }
    void setDelegate(std::weak_ptr<QXStatusSelectionViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    ui::TableView* statusTableView() const { return statusTableView_; }

    void loadView() override;
    // The view tree is gone after an unload, so the pointer is cleared to keep statusTableView()
    // from returning a dead table.
    void viewDidUnload() override { statusTableView_ = nullptr; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

private:
    ui::TableView* statusTableView_ = nullptr;
    qint32 selectedStatusCode_ = 0;
    // Weak, so the list does not keep its opener alive; it is locked at the moment of a pick.
    std::weak_ptr<QXStatusSelectionViewControllerDelegate> delegate_;
};
