#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <memory>

class QXContextMutable;
namespace ui {
class TableView;
class Window;
}

// The status list that slides up over the whole application in a window of its own, over a
// black dimming; picking a row sets the profile's status at once (keeping its description),
// a tap on the dimming only closes it. Shown, it keeps itself (and its window) alive until its
// closing animation ends, so the opener need not hold it.
class QXCustomActionSheet : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr qreal kListHeight = 260;
    static constexpr double kSlideDuration = 0.3;

    // The sheet in its own window (alert level, covering the main screen), turned with the
    // status bar; not yet shown. The caller passes the sheet on to show().
    static QXCustomActionSheet* init();
    ~QXCustomActionSheet() override;

    void setContext(const std::shared_ptr<QXContextMutable>& context) { context_ = context; }
    void show();
    void dismiss();

    ui::Window* ownWindow() const { return ownWindow_; }
    ui::View* backgroundView() const { return backgroundView_; }
    ui::TableView* statusSelectionTableView() const { return statusSelectionTableView_; }
    // The sheets on screen (or closing).
    static qsizetype shownCount();

    void flipViewAccordingToStatusBarOrientation(const fnd::Notification&);

    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

private:
    QXCustomActionSheet();
    qint32 currentStatusCode() const;

    // The data source and delegate sides of the sheet, handed to its table without ownership.
    std::shared_ptr<QXCustomActionSheet> tableSide_;
    QPointer<ui::Window> previousWindow_;
    ui::Window* ownWindow_ = nullptr;
    ui::View* backgroundView_ = nullptr;
    ui::TableView* statusSelectionTableView_ = nullptr;
    std::shared_ptr<QXContextMutable> context_;
    fnd::ObserverRegistration orientation_;
    bool dismissing_ = false;
};
