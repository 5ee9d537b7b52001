// The contact picker: alphabetical sections, the own-number row, single and multiple picking,
// and contacts leaving the list while it is shown.
#include "tests/modules/contacts/list/ContactListTestSupport.h"

#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDeleteOperation.h"
#include "modules/contacts/list/QXModuleContactListController.h"

#include "platform/ui/BarButtonItem.h"

namespace contactlist_test {
namespace {

// Keeps the names and the own-row flag as they stood at the moment of the report, so later changes
// to the picker or its contacts cannot alter what a test compares.
class RecordingPickerDelegate : public QXContactsListViewControllerDelegate {
public:
    void QXContactsListViewControllerDismissWithSelectedContacts(QXModuleContactListController* picker,
                                                                 const std::vector<std::shared_ptr<QXContactDataModel>>& contacts) override
    {
        QStringList names;
        for (const auto& contact : contacts)
            names << contact->showName();
        results.push_back(names);
        // The own number is no contact in the reported list; it has to be asked of the picker.
        ownSelected = picker->isOwnContactSelected();
    }
    void QXContactsListViewControllerDismissWithCancel(QXModuleContactListController*) override { ++cancels; }
    std::vector<QStringList> results;
    bool ownSelected = false;
    int cancels = 0;
};

class ContactPickerTest : public ContactListTest {
protected:
    // Stores the picker for the helpers below, and sets the delegate before the picker is shown.
    // The layout pass at the end lets the table be built before a test reads it.
    std::shared_ptr<QXModuleContactListController> showPicker(std::shared_ptr<QXModuleContactListController> made)
    {
        picker = std::move(made);
        picker->setDelegate(delegate);
        window->setRootViewController(picker);
        ui::TestDriver::layout();
        return picker;
    }
    // The array also holds sections without contacts. They are skipped here, so the result lists
    // just the letters in use, in table order.
    QStringList sectionTitles() const
    {
        QStringList titles;
        for (qsizetype s = 0; s < qsizetype(picker->sectionsArray().size()); ++s)
            if (!picker->sectionsArray()[std::size_t(s)].empty())
                titles << picker->tableViewTitleForHeaderInSection(picker->tableView(), s);
        return titles;
    }
    // Gives row -1 and section -1 for a name that is not listed, which the tests use to check that
    // a contact is gone. The row comes first in the constructor.
    ui::IndexPath pathOf(const QString& name) const
    {
        for (std::size_t s = 0; s < picker->sectionsArray().size(); ++s)
            for (std::size_t r = 0; r < picker->sectionsArray()[s].size(); ++r)
                if (picker->sectionsArray()[s][r]->showName() == name)
                    return ui::IndexPath(qsizetype(r), qsizetype(s));
        return ui::IndexPath(-1, -1);
    }
    // Calls the table's delegate method directly instead of sending a touch. The name must be
    // listed, otherwise the path (-1, -1) is passed on.
    void tapRow(const QString& name) { picker->tableViewDidSelectRowAtIndexPath(picker->tableView(), pathOf(name)); }

    std::shared_ptr<RecordingPickerDelegate> delegate = std::make_shared<RecordingPickerDelegate>();
    std::shared_ptr<QXModuleContactListController> picker;
};

// With no contacts, the own row alone decides about the Done button: disabled at first, enabled
// once the row is picked. The report then carries an empty list of names, and only
// isOwnContactSelected tells that something was chosen.
TEST_F(ContactPickerTest, AnEmptyListHasNoSectionAndOnlyTheOwnRowEnablesDoneForAnEmptyResult)
{
    ASSERT_TRUE(importAndSettle());
    showPicker(std::make_shared<QXModuleContactListController>(context, true));
    EXPECT_EQ(picker->numberOfSectionsInTableView(picker->tableView()), 0);
    EXPECT_FALSE(picker->doneButton()->isEnabled());
    ASSERT_TRUE(picker->headerTableView());
    // The own row sits in a header table of its own, so the tap goes to that table's delegate and
    // not to the picker's main table.
    picker->headerTableView()->delegate().lock()->tableViewDidSelectRowAtIndexPath(picker->headerTableView(), ui::IndexPath(0, 0));
    EXPECT_TRUE(picker->isOwnContactSelected());
    EXPECT_TRUE(picker->doneButton()->isEnabled());
    picker->readyButtonWasPressed();
    ASSERT_EQ(delegate->results.size(), 1u);
    EXPECT_TRUE(delegate->results[0].isEmpty());
    EXPECT_TRUE(delegate->ownSelected);
    picker->cancelButtonWasPressed();
    EXPECT_EQ(delegate->cancels, 1);
}

// The selection vector is shared with the picker, which writes each pick into it. It starts as
// 506, 999; Ludwik adds 502, Adam adds 503, and the second tap on Ludwik takes 502 out, leaving
// 506, 999, 503. The report follows that order and skips 999, which has no contact: Żaneta, then
// Adam.
TEST_F(ContactPickerTest, ContactsStandInPolishSectionsAndArePickedInOrder)
{
    for (const auto& [uin, name] : std::vector<std::pair<const char*, const char*>>{
             {"501", "Łucja"}, {"502", "Ludwik"}, {"503", "Adam"}, {"504", "Ąbel"}, {"505", "7 Dni"}, {"506", "Żaneta"}})
        serverContact(QString::fromLatin1(uin), QString::fromUtf8(name));
    ASSERT_TRUE(importAndSettle());
    auto selection = std::make_shared<std::vector<qint64>>(std::vector<qint64>{506, 999});
    showPicker(std::make_shared<QXModuleContactListController>(context, selection));
    // Each Polish letter has a section of its own after its plain letter, and a name that begins
    // with a digit, such as "7 Dni", goes under "#" at the end.
    EXPECT_EQ(sectionTitles(), (QStringList{"A", "Ą", "L", "Ł", "Ż", "#"}));
    EXPECT_EQ(picker->sectionIndexTitlesForTableView(picker->tableView()).first(), QStringLiteral("A"));
    EXPECT_EQ(picker->tableViewHeightForHeaderInSection(picker->tableView(), 1), 22);
    // A section without contacts stays in the array, but its header gets height 0 instead of 22
    // and so takes no room.
    EXPECT_EQ(picker->tableViewHeightForHeaderInSection(picker->tableView(), 2), 0);
    EXPECT_TRUE(picker->doneButton()->isEnabled()); // 506 starts marked; 999 is on no list

    tapRow(QStringLiteral("Ludwik"));
    tapRow(QStringLiteral("Adam"));
    tapRow(QStringLiteral("Ludwik")); // unpicked again
    EXPECT_EQ(*selection, (std::vector<qint64>{506, 999, 503}));
    picker->readyButtonWasPressed();
    ASSERT_EQ(delegate->results.size(), 1u);
    EXPECT_EQ(delegate->results[0], (QStringList{"Żaneta", "Adam"}));
}

// With multiselection off, the tap itself reports the contact, so readyButtonWasPressed is not
// called here. The picker stays shown afterwards, and the second half removes the picked contact
// from under it.
TEST_F(ContactPickerTest, ASinglePickReportsAtOnceAndARemovedContactLeavesTheList)
{
    serverContact(QStringLiteral("501"), QStringLiteral("Ala"));
    serverContact(QStringLiteral("502"), QStringLiteral("Bartek"));
    ASSERT_TRUE(importAndSettle());
    showPicker(std::make_shared<QXModuleContactListController>(context));
    picker->setMultiselection(false);
    tapRow(QStringLiteral("Bartek"));
    ASSERT_EQ(delegate->results.size(), 1u);
    EXPECT_EQ(delegate->results[0], QStringList{"Bartek"});

    // The manager tells of a removal.
    const auto bartek = contactNamed(QStringLiteral("Bartek"));
    const QVariantList removed{fnd::variantFromObject(bartek)};
    // The will and did calls form a pair and must carry the same key, kind of change and objects.
    // Only the notification is sent; no delete operation runs in this test.
    manager()->willChangeValueForKeyWithSetMutationUsingObjects(QStringLiteral("contacts"), fnd::KeyValueChange::Removal, removed);
    manager()->didChangeValueForKeyWithSetMutationUsingObjects(QStringLiteral("contacts"), fnd::KeyValueChange::Removal, removed);
    EXPECT_EQ(sectionTitles(), QStringList{"A"});
    EXPECT_EQ(picker->contactsArray().size(), 1u);
    EXPECT_TRUE(picker->selectedContactsArray().empty()); // its number stays picked, but yields no contact
}

// Unlike the test before, the changes go through real delete and create operations, so the
// notifications come from the manager's own work. Bartek is picked before he is deleted, which
// shows that a pick does not outlive its contact in the report.
TEST_F(ContactPickerTest, AContactDeletedOrAddedThroughTheManagerLeavesOrJoinsTheShownPicker)
{
    serverContact(QStringLiteral("501"), QStringLiteral("Ala"));
    serverContact(QStringLiteral("502"), QStringLiteral("Bartek"));
    ASSERT_TRUE(importAndSettle());
    auto selection = std::make_shared<std::vector<qint64>>();
    showPicker(std::make_shared<QXModuleContactListController>(context, selection));
    tapRow(QStringLiteral("Bartek"));
    ASSERT_EQ(*selection, std::vector<qint64>{502});

    ASSERT_TRUE(manager()->performCUDOperation(std::make_shared<QXContactDeleteOperation>(*contactNamed(QStringLiteral("Bartek")))));
    auto create = std::make_shared<QXContactCreateOperation>();
    create->setQxNumber(503);
    create->setShowName(QStringLiteral("Celina"));
    ASSERT_TRUE(manager()->performCUDOperation(create));
    // The operations may still have work pending, so the picker is looked at only after things
    // have settled.
    ASSERT_TRUE(settle());

    EXPECT_EQ(sectionTitles(), (QStringList{"A", "C"}));
    EXPECT_EQ(pathOf(QStringLiteral("Bartek")).section(), -1);
    // Stops the test if Celina is missing; otherwise section -1 would be passed to the table on
    // the next line.
    ASSERT_NE(pathOf(QStringLiteral("Celina")).section(), -1);
    // Asks the table itself and not sectionsArray, so the shown rows are checked as well as the
    // picker's data.
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(pathOf(QStringLiteral("Celina")).section()), 1);
    tapRow(QStringLiteral("Celina"));
    picker->readyButtonWasPressed();
    ASSERT_EQ(delegate->results.size(), 1u);
    EXPECT_EQ(delegate->results[0], QStringList{"Celina"}); // the deleted one is no longer picked
}

TEST_F(ContactPickerTest, ThePickerNeverRegistersItselfAsAScreen)
{
    // Registration is asked for outright, and the lookup by scheme and path component must still
    // yield no class.
    QXModuleViewController::registerModuleViewController<QXModuleContactListController>();
    EXPECT_FALSE(QXModuleController::moduleViewControllerClassForURLSchemePathComponent(QStringLiteral("qx-modulecontactlist"),
                                                                                       QStringLiteral("controller")));
}

} // namespace
} // namespace contactlist_test
