#pragma once

class QXAdvancedSearchCriteriaView;
class QXAdvancedSearchFieldLabelView;

// The owner of the directory search form: told when a field is about to be and has been
// entered, and when the search button is pressed.
class QXAdvancedSearchCriteriaViewDelegate {
public:
    virtual ~QXAdvancedSearchCriteriaViewDelegate() = default;
    virtual void advancedSearchCriteriaViewWillBeginEditingInTextField(QXAdvancedSearchCriteriaView*,
                                                                       QXAdvancedSearchFieldLabelView*) = 0;
    virtual void advancedSearchCriteriaViewDidBeginEditingInTextField(QXAdvancedSearchCriteriaView*,
                                                                      QXAdvancedSearchFieldLabelView*) = 0;
    virtual void searchButtonPressed() {}
};
