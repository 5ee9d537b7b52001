#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/TableView.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace ui {

class SearchBar;
class SearchDisplayController;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class ViewController;

// Told of a search's life; every operation is optional.
class SearchDisplayControllerDelegate {
public:
    virtual ~SearchDisplayControllerDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController*) {}
    virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController*) {}
    virtual void searchDisplayControllerWillEndSearch(SearchDisplayController*) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController*) {}
    virtual void searchDisplayControllerDidLoadSearchResultsTableView(SearchDisplayController*, TableView*) {}
    virtual void searchDisplayControllerWillUnloadSearchResultsTableView(SearchDisplayController*, TableView*) {}
    virtual void searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController*, TableView*) {}
    virtual void searchDisplayControllerDidHideSearchResultsTableView(SearchDisplayController*, TableView*) {}
    // Whether the results table reloads for the new text.
    virtual bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController*, const QString&) { return true; }
};

// A search over a screen's content: while active and the bar holds text, a results table lies
// over the contents controller's view below the search bar, with its own data source and
// delegate; with no text the contents show, as there is nothing to search for. The search
// bar keeps its delegate (the contents controller), which hands the display controller the
// bar's text changes (searchTextDidChange) and ends the search on cancel (setActiveAnimated).
class SearchDisplayController {
public:
    SearchDisplayController(SearchBar* searchBar, ViewController* contentsController);
    ~SearchDisplayController();
    SearchDisplayController(const SearchDisplayController&) = delete;
    SearchDisplayController& operator=(const SearchDisplayController&) = delete;

    SearchBar* searchBar() const { return searchBar_; }
    ViewController* searchContentsController() const { return contents_; }
    void setDelegate(std::weak_ptr<SearchDisplayControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate);

    bool isActive() const { return active_; }
    // Whether the results table is what the user sees: active, with text to search for.
    bool showsSearchResults() const;
    // Beginning shows the results table once there is text; ending hides it, empties the bar
    // and ends editing.
    void setActiveAnimated(bool active, bool animated);
    // The results table, made on first use (and announced to the delegate).
    TableView* searchResultsTableView();
    // The bar's text changed: reloads the results when the delegate agrees.
    void searchTextDidChange(const QString& text);

private:
    void placeResultsTable();
    // The results table shown for a text, hidden for none.
    void showResultsForText(const QString& text);

    SearchBar* searchBar_;
    ViewController* contents_;
    std::weak_ptr<SearchDisplayControllerDelegate> delegate_;
    std::weak_ptr<TableViewDataSource> resultsDataSource_;
    std::weak_ptr<TableViewDelegate> resultsDelegate_;
    // Made here, but owned by the contents' view once shown there, which may go first.
    QPointer<TableView> resultsTable_;
    bool active_ = false;
};

} // namespace ui
