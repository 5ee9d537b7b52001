/*
 * Defines the callbacks a search bar's owner may override: the methods that return bool answer
 * true by default, so an implementer who ignores them refuses nothing, and the rest do nothing by
 * default.
 */
#pragma once

#include "platform/ui/Range.h"

#include <QString>
#include <QtGlobal>

namespace ui {

// A forward declaration is enough for the pointers below and avoids an include cycle, as
// SearchBar.h includes this header.
class SearchBar;

// Told of a search bar's editing, text changes (typed or set in code) and button presses.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar*) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar*) {}
    virtual bool searchBarShouldEndEditing(SearchBar*) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar*) {}
    virtual void searchBarTextDidChange(SearchBar*, const QString&) {}
    virtual bool searchBarShouldChangeTextInRangeReplacementText(SearchBar*, const Range&, const QString&) { return true; }
    virtual void searchBarSearchButtonClicked(SearchBar*) {}
    virtual void searchBarBookmarkButtonClicked(SearchBar*) {}
    virtual void searchBarCancelButtonClicked(SearchBar*) {}
    virtual void searchBarResultsListButtonClicked(SearchBar*) {}
    virtual void searchBarSelectedScopeButtonIndexDidChange(SearchBar*, qsizetype) {}
};

} // namespace ui
