/*
 * Shows the status list in a grouped table and turns a tap into one report to the delegate
 * followed by a pop. Titles and colours are set up in two steps: the navigation bar items in the
 * constructor, the views in loadView. Rows come from QXStatusRows, and the current code is read
 * whenever a cell is built. The screen must be owned by a shared_ptr before its view is loaded,
 * since the table is given shared pointers to it.
 */
#include "modules/contacts/status/QXStatusSelectionViewController.h"

#include "modules/contacts/status/QXStatusRows.h"

#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

QXStatusSelectionViewController::QXStatusSelectionViewController()
{
    navigationItem()->setTitleView(toskSettingsTitleView(fnd::localizedString(QStringLiteral("Wybierz status"))));
    // Captures plain this: shared_from_this() cannot work inside a constructor, and a shared
    // pointer held by the screen's own bar button would keep the screen alive for ever.
    navigationItem()->setLeftBarButtonItem(toskSettingsBarButtonItem(
        fnd::localizedString(QStringLiteral("Powrót")), 2, ui::Target(), [this](ui::Control*, ui::Event*) {
            if (navigationController())
                navigationController()->popViewControllerAnimated(true);
        }));
}

void QXStatusSelectionViewController::loadView()
{
    const QRectF bounds = ui::Screen::mainScreen().bounds();
    const ui::Color background = toskSettingsThemeColor(QStringLiteral("kQXThemeMyStatusStatusPickerBackgroundColor"),
                                                        ui::Color::rgb255(215, 217, 223));
    auto* view = new ui::View(bounds);
    view->setBackgroundColor(background);
    statusTableView_ = new ui::TableView(QRectF(QPointF(0, 0), bounds.size()), ui::TableViewStyle::Grouped);
    statusTableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    statusTableView_->setBackgroundColor(background);
    // shared_from_this() throws std::bad_weak_ptr if no shared_ptr owns the screen. The dynamic
    // cast is needed to get from the controller base to the table interface, which is a separate
    // base of this class.
    statusTableView_->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    statusTableView_->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    view->addSubview(statusTableView_);
    auto* shadow = new QXShadowView(QRectF(0, 0, bounds.width(), 3));
    shadow->setAutoresizingMask(ui::View::FlexibleWidth);
    // Added after the table so that it lies on top of the rows. Only its width is flexible, so it
    // stays 3 high when the screen turns.
    view->addSubview(shadow);
    setView(view);
}

bool QXStatusSelectionViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

qsizetype QXStatusSelectionViewController::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype)
{
    return QXStatusRows::statusCodes().size();
}

ui::TableViewCell* QXStatusSelectionViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                   const ui::IndexPath& indexPath)
{
    // A code set after the cells were built does not move the tick until the table asks for them
    // again.
    return QXStatusRows::cellForRow(tableView, indexPath.row(), selectedStatusCode_);
}

qreal QXStatusSelectionViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&)
{
    return QXStatusRows::kRowHeight;
}

void QXStatusSelectionViewController::tableViewDidSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath)
{
    // The screen may go with the pop: keep it until the pick is fully handled.
    const auto keep = shared_from_this();
    // Row numbers start at 0, so a tap on the third row reports statusCodes()[2]. If the delegate
    // is already gone the pick is dropped, but the screen still goes back.
    if (const auto delegate = delegate_.lock())
        delegate->statusSelectionViewControllerPickedStatusCode(this, QXStatusRows::statusCodes().value(indexPath.row()));
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}
