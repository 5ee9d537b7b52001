#pragma once

#include "modules/contacts/directory/QXPubDirAPIHandler.h"

#include "platform/ui/View.h"

#include <QPointer>

#include <memory>
#include <vector>

class QXAdvancedSearchCriteriaViewDelegate;
class QXAdvancedSearchFieldLabelView;
namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
} // namespace ui

// The directory search form: the number (digits only), the name, the age range and the gender
// (pickers) and the city, a search button and the place of the nothing-found text. Its query
// holds the criteria the fields hold.
class QXAdvancedSearchCriteriaView : public ui::View {
public:
    explicit QXAdvancedSearchCriteriaView(const QRectF& frame = QRectF());
    ~QXAdvancedSearchCriteriaView() override;

    std::weak_ptr<QXAdvancedSearchCriteriaViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QXAdvancedSearchCriteriaViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The option titles and values of the pickers.
    static QStringList genderKeys();
    static QStringList genderValues();
    static QStringList ageFromKeys();
    static QStringList ageToKeys();
    static QStringList ageValues();

    QXAdvancedSearchFieldLabelView* qxNumberField() const { return qxNumberField_; }
    QXAdvancedSearchFieldLabelView* nameField() const { return nameField_; }
    QXAdvancedSearchFieldLabelView* ageField() const { return ageField_; }
    QXAdvancedSearchFieldLabelView* genderField() const { return genderField_; }
    QXAdvancedSearchFieldLabelView* cityField() const { return cityField_; }
    // Name, city, gender, age, number.
    std::vector<QXAdvancedSearchFieldLabelView*> allTextFields() const;
    QXAdvancedSearchFieldLabelView* activeTextField() const { return activeTextField_; }
    ui::Button* searchButton() const { return searchButton_; }
    ui::ActivityIndicatorView* searchIndicator() const { return searchIndicator_; }
    ui::View* notificationsView() const { return notificationsView_; }
    ui::Label* notificationsLabel() const { return notificationsLabel_; }

    // The fields' criteria merged in the order name, city, gender, age, number.
    QXPubDirQuery query() const;
    void clearAllTextFields();
    void dismissKeyboard();
    void makeFirstTextFieldFirstResponder();
    void showNoResultsLabelAnimated(bool animated);
    // The label's place says instead that a search needs at least one criterion.
    void showNoCriteriaLabelAnimated(bool animated);
    void hideNoResultsLabelAnimated(bool animated);
    void searchButtonPressed();

    void layoutSubviews() override;

private:
    class Events;
    friend class Events;
    QXAdvancedSearchFieldLabelView* makeField(const QString& description, const QString& key);
    QXAdvancedSearchFieldLabelView* fieldOf(ui::View* textField) const;

    std::weak_ptr<QXAdvancedSearchCriteriaViewDelegate> delegate_;
    std::shared_ptr<Events> events_;
    QXAdvancedSearchFieldLabelView* qxNumberField_ = nullptr;
    QXAdvancedSearchFieldLabelView* nameField_ = nullptr;
    QXAdvancedSearchFieldLabelView* ageField_ = nullptr;
    QXAdvancedSearchFieldLabelView* genderField_ = nullptr;
    QXAdvancedSearchFieldLabelView* cityField_ = nullptr;
    QPointer<QXAdvancedSearchFieldLabelView> activeTextField_;
    ui::Button* searchButton_ = nullptr;
    ui::ActivityIndicatorView* searchIndicator_ = nullptr;
    ui::View* notificationsView_ = nullptr;
    ui::Label* notificationsLabel_ = nullptr;
    void showLabelAnimated(bool animated);
};
