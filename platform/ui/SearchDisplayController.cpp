/*
 * Switches a screen between its contents and a table of results as a search begins, its text
 * changes and it ends. Beginning a search and changing the text both lead to showResultsForText,
 * which places and shows the table or hides it. The table is made the first time it is needed, and
 * its data source and delegate are kept here so that they can be set before then. Text changes
 * outside an active search may reload an existing table but never show it.
 */
#include "platform/ui/SearchDisplayController.h"

#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

SearchDisplayController::SearchDisplayController(SearchBar* searchBar, ViewController* contentsController)
    : searchBar_(searchBar), contents_(contentsController)
{
}

SearchDisplayController::~SearchDisplayController()
{
    // The pointer is null if no table was made or if the contents' view has already destroyed it.
    // Otherwise the delegate hears of the unloading first, while the table is still intact, and
    // the table leaves its superview before it is deleted.
    if (resultsTable_) {
        if (const auto delegate = delegate_.lock())
            delegate->searchDisplayControllerWillUnloadSearchResultsTableView(this, resultsTable_);
        resultsTable_->removeFromSuperview();
        delete resultsTable_.data();
    }
}

void SearchDisplayController::setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    // Kept even when there is no table, since searchResultsTableView hands it to the table it
    // makes later.
    resultsDataSource_ = std::move(dataSource);
    if (resultsTable_)
        resultsTable_->setDataSource(resultsDataSource_);
}

void SearchDisplayController::setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    resultsDelegate_ = std::move(delegate);
    if (resultsTable_)
        resultsTable_->setDelegate(resultsDelegate_);
}

TableView* SearchDisplayController::searchResultsTableView()
{
    if (!resultsTable_) {
        resultsTable_ = new TableView(QRectF(), TableViewStyle::Plain);
        resultsTable_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        // Starts hidden so that showResultsForText, which compares the wanted state with isHidden,
        // sees the first non-empty text as a change.
        resultsTable_->setHidden(true);
        resultsTable_->setDataSource(resultsDataSource_);
        resultsTable_->setDelegate(resultsDelegate_);
        // Announced last, so the delegate receives a table that already has its data source and
        // delegate and can override any of the settings above.
        if (const auto delegate = delegate_.lock())
            delegate->searchDisplayControllerDidLoadSearchResultsTableView(this, resultsTable_);
    }
    return resultsTable_;
}

void SearchDisplayController::placeResultsTable()
{
    // Asking for the view only when it is loaded keeps this method from forcing the contents
    // controller to load it.
    if (!contents_ || !contents_->isViewLoaded())
        return;
    View* view = contents_->view();
    TableView* table = searchResultsTableView();
    // Below the search bar, wherever it sits in the contents.
    const QRectF bar = searchBar_ && searchBar_->superview() ? searchBar_->superview()->convertRectToView(searchBar_->frame(), view)
                                                             : QRectF();
    // With the bar's bottom at 44 in a view 480 high, the table starts at 44 and is 436 high. A
    // bar without a superview gives a null rectangle, and the table then covers the whole view.
    const qreal top = bar.isNull() ? 0 : bar.bottom();
    table->setFrame(QRectF(0, top, view->bounds().width(), view->bounds().height() - top));
    if (table->superview() != view)
        view->addSubview(table);
    else
        view->bringSubviewToFront(table);
}

void SearchDisplayController::setActiveAnimated(bool active, bool)
{
    // Repeated calls with the same state stop here, so the delegate hears of each beginning and
    // end once.
    if (active == active_)
        return;
    const auto delegate = delegate_.lock();
    if (active) {
        if (delegate)
            delegate->searchDisplayControllerWillBeginSearch(this);
        // Set before the table is placed and shown, so a delegate called during those steps
        // already finds the search active.
        active_ = true;
        placeResultsTable();
        showResultsForText(searchBar_ ? searchBar_->text() : QString());
        if (delegate)
            delegate->searchDisplayControllerDidBeginSearch(this);
        return;
    }
    if (delegate)
        delegate->searchDisplayControllerWillEndSearch(this);
    // Cleared before the bar is emptied below. That change of text can come back through
    // searchTextDidChange, which then leaves the table's visibility alone.
    active_ = false;
    if (resultsTable_) {
        resultsTable_->setHidden(true);
        if (delegate)
            delegate->searchDisplayControllerDidHideSearchResultsTableView(this, resultsTable_);
    }
    if (searchBar_) {
        searchBar_->setText(QString());
        if (searchBar_->isFirstResponder())
            searchBar_->resignFirstResponder();
    }
    if (delegate)
        delegate->searchDisplayControllerDidEndSearch(this);
}

void SearchDisplayController::searchTextDidChange(const QString& text)
{
    const auto delegate = delegate_.lock();
    // Without a delegate the answer counts as yes. The delegate is asked even when there is no
    // table yet, and this line does not make one.
    if ((!delegate || delegate->searchDisplayControllerShouldReloadTableForSearchString(this, text)) && resultsTable_)
        resultsTable_->reloadData();
    if (active_)
        showResultsForText(text);
}

bool SearchDisplayController::showsSearchResults() const
{
    return active_ && resultsTable_ && !resultsTable_->isHidden();
}

void SearchDisplayController::showResultsForText(const QString& text)
{
    const auto delegate = delegate_.lock();
    TableView* table = searchResultsTableView();
    const bool show = !text.isEmpty();
    // Nothing to do when the table is already in the wanted state. Typing "a" and then "ab" shows
    // it once; the second change relies on the reload in searchTextDidChange.
    if (show == !table->isHidden())
        return;
    if (show) {
        // Placed again on each showing, because the bar or the view may have moved or changed size
        // since the search began.
        placeResultsTable();
        if (delegate)
            delegate->searchDisplayControllerWillShowSearchResultsTableView(this, table);
        table->setHidden(false);
        // Coming into view always reloads, even if the delegate has just declined the reload in
        // searchTextDidChange.
        table->reloadData();
    } else {
        table->setHidden(true);
        if (delegate)
            delegate->searchDisplayControllerDidHideSearchResultsTableView(this, table);
    }
}

} // namespace ui
