#pragma once

#include "platform/ui/SearchBarDelegate.h"

class QXSearchBarWithObservingInterval;

// The delegate of a QXSearchBarWithObservingInterval: told the text once it has stopped
// changing for the bar's interval.
class QXSearchBarWithObservingIntervalDelegate : public ui::SearchBarDelegate {
public:
    virtual void searchBarTimeIntervalPassedAfterTextDidChange(QXSearchBarWithObservingInterval* searchBar,
                                                               const QString& text) = 0;
};
