/*
 * Gives public search tests a presented search screen and helpers that act on it as a user would.
 * open() fills `screen`, which the helpers below it read without a null check, except addPerson(),
 * so it has to come first. A simple search runs from addPerson() through type() and settleSearch()
 * to shownNumbers(), resultCell() or moreRowShown(). For a search by criteria, switchToCriteria()
 * presses the mode button and choose() sets a field through its wheel panel.
 */
#pragma once

#include "tests/modules/contacts/AddContactTestSupport.h"

#include "modules/contacts/directory/QXPubDirFetcher.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"
#include "modules/contacts/search/QXAdvancedSearchCriteriaView.h"
#include "modules/contacts/search/QXAdvancedSearchFieldLabelView.h"
#include "modules/contacts/search/QXDoubleOptionPickerView.h"
#include "modules/contacts/search/QXPublicSearchViewController.h"

#include "Framework/QXFramework/QXPickers/QXOptionPickerView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace contacts_test {

// The public search screen presented over the key window's root screen, against the loopback
// directory; animations off.
class PublicSearchTest : public AddContactTest {
protected:
    // The screen goes before the base fixture is torn down, because it was created from the
    // context that the fixture supplies.
    void TearDown() override
    {
        screen.reset();
        AddContactTest::TearDown();
    }

    QXPublicSearchViewController& open(const QString& prepopulated = QString())
    {
        screen = QXPublicSearchViewController::initWithContext(context);
        // The query is handed over before the screen is presented, and the drain then lets queued
        // events run before the caller looks at the result.
        screen->prepopulateSearchQueryWithString(prepopulated);
        root->presentModalViewControllerAnimated(screen, false);
        qxtest::drainEvents();
        return *screen;
    }
    void addPerson(const QString& number, const QString& label, const QString& city = QString(), int age = 0,
                   int gender = 0)
    {
        // Only the label is unconditional. An empty city, an age of 0 or a gender of 0 leaves its
        // key out of the record, so the directory sees no value instead of a blank one.
        QJsonObject fields{{QStringLiteral("label"), label}};
        if (!city.isEmpty())
            fields.insert(QStringLiteral("city"), city);
        if (age > 0)
            fields.insert(QStringLiteral("age"), age);
        if (gender > 0)
            fields.insert(QStringLiteral("gender"), gender);
        directory.addPerson(number, fields);
    }
    // Waits until the search in flight has been answered.
    bool settleSearch()
    {
        // A positive id marks a request in flight. With no request sent yet this holds at once, so
        // call it after the search has started.
        return qxtest::runUntil([this] { return screen->pubDirFetcher()->requestId() <= 0; });
    }
    // A failed ASSERT leaves only this helper; the calling test runs on.
    void type(const QString& text) { ASSERT_TRUE(ui::TestDriver::typeText(screen->simpleSearchBar(), text)); }
    void erase(int keys) { type(QString(keys, QLatin1Char('\b'))); }
    QStringList shownNumbers() const
    {
        QStringList numbers;
        // A person without a number is listed as "?", so the list keeps the length and order of
        // the results.
        for (const QXPubDirAPIContact& person : screen->publicDirectoryResultsArray())
            numbers << (person.uin() ? QString::number(*person.uin()) : QStringLiteral("?"));
        return numbers;
    }
    bool moreRowShown() const
    {
        // Results fill section 0, as resultCell() relies on; the row offering more stands alone in
        // section 1.
        return screen->currentlyVisibleTableView()->numberOfRowsInSection(1) == 1;
    }
    QXContactsContactTableViewCell* resultCell(qsizetype row) const
    {
        ui::TableView* table = screen->currentlyVisibleTableView();
        // Laying out first brings the cells up to date with the results. A cell of another class
        // comes back as null.
        table->layoutIfNeeded();
        return dynamic_cast<QXContactsContactTableViewCell*>(table->cellForRowAtIndexPath(ui::IndexPath(row, 0)));
    }
    QXAdvancedSearchCriteriaView* criteria() const { return screen->advancedCriteriaView(); }
    void switchToCriteria()
    {
        screen->modeSwitchButtonPressed();
        qxtest::drainEvents();
    }
    template <class Panel>
    Panel* shownPanel() const
    {
        // Only direct subviews of the screen's view are searched, and the first match wins.
        for (ui::View* view : screen->view()->subviews())
            if (auto* panel = dynamic_cast<Panel*>(view))
                return panel;
        return nullptr;
    }
    // Opens the field's panel, turns its wheels to the rows and presses "Gotowe".
    void choose(QXAdvancedSearchFieldLabelView* field, std::initializer_list<qsizetype> rows)
    {
        ui::TestDriver::tap(field->textField());
        ui::PickerView* wheels = nullptr;
        QXPickerView* panel = nullptr;
        // Both panel kinds have their own optionPicker(), so the concrete type is found first;
        // done() is then reached through the common base.
        if (auto* single = shownPanel<QXOptionPickerView>()) {
            wheels = single->optionPicker();
            panel = single;
        } else if (auto* twin = shownPanel<QXDoubleOptionPickerView>()) {
            wheels = twin->optionPicker();
            panel = twin;
        }
        // Without a panel `wheels` is null too, so the helper must stop here.
        ASSERT_TRUE(panel) << "no option panel opened";
        qsizetype component = 0;
        // Rows go to the wheels in order: {2, 5} puts wheel 0 on row 2 and wheel 1 on row 5.
        for (const qsizetype row : rows)
            wheels->selectRowInComponentAnimated(row, component++, false);
        panel->done();
        qxtest::drainEvents();
    }

    std::shared_ptr<QXPublicSearchViewController> screen;
};

} // namespace contacts_test
