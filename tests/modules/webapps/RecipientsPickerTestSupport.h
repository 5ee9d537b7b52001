/*
 * Drives the picker as a user would, through its table rows and bar buttons, against loopback
 * services. A test adds its contacts, calls open(), then reads or taps cells by position or by
 * name. The picker's statuses come back through the callback handed to the maker and gather in a
 * shared vector for the test to compare. SetUp changes state shared by the whole process (the
 * application delegate, the animation switch), and open() adds the picker's maker; TearDown puts
 * these back for the next test.
 */
#pragma once

// What the recipients picker's tests share: the contacts fixture's profile (12345, with a
// token) whose notifications service is the loopback one, a themed key window, and the picker
// presented over a plain screen in it, recording each answer it gives the page.
#include "tests/Framework/ViewsTestSupport.h"
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"
#include "modules/webapps/QXExternalAppsNotificationContactsViewController.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "resources/QXResources.h"
#include "tests/peer/web/NotificationServices.h"
#include "tests/peer/web/WebServiceFixture.h"

namespace recipients_test {

using Picker = QXExternalAppsNotificationContactsViewController;

class RecipientsPickerTest : public contacts_test::ContactsTest {
protected:
    void SetUp() override
    {
        qxInitResources();
        ContactsTest::SetUp();
        // Follows the base SetUp because it uses the base fixture's configuration and service.
        // Both services are listed since this configurator becomes the current one.
        configuration->setCurrentConfigurator(contacts_test::configuratorWithServices(
            {{QStringLiteral("unicontacter"), contacts_test::apiURL(service.baseURL().toString())},
             {QStringLiteral("notifications"), contacts_test::apiURL(notifications.notificationsBase())}}));
        // Kept before it is replaced, so that TearDown can put it back.
        previousDelegate = ui::Application::sharedApplication().delegate();
        ui::Application::sharedApplication().setDelegate(appDelegate);
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->setBackgroundColor(ui::Color::whiteColor());
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Open alerts are closed while the picker, presenter and window still exist, with the
        // cancel button and without animation.
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        // The fixture drops its references from the inside out: picker, presenter, then window.
        picker.reset();
        presenter.reset();
        window.reset();
        ui::View::setAnimationsEnabled(true);
        ui::Application::sharedApplication().setDelegate(previousDelegate);
        // An empty maker takes the registered one's place, so no later test gets this picker
        // without asking for it.
        QXNotificationRecipientsPicker::setMaker({});
        ContactsTest::TearDown();
    }

    // The defaults describe a nameless, mutually acquainted contact who is not a favourite. The
    // number is cast to 64 bits for creation and to 32 for the status, so it must be positive and
    // at most 4294967295 to mean the same contact in both.
    struct ContactSpec {
        qint64 number = 0;
        QString name; // null: none
        bool favourite = false;
        bool acquainted = true;
    };
    void addContact(const ContactSpec& spec)
    {
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(spec.number));
        // Only a null name is left out; an empty but non-null one is still set.
        if (!spec.name.isNull())
            create->setShowName(spec.name);
        if (spec.favourite)
            create->setFlagFavourite(true);
        // The contact has to be in the list before the status change below reports on its number.
        create->performOn(*list());
        // Available, with 0x8 for a mutual acquaintance, as the IM client reports it.
        manager()->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
            client(), 2, 0, QString(), spec.acquainted ? 0x8 : 0, quint32(spec.number));
    }
    void removeContacts()
    {
        for (const auto& contact : manager()->contacts())
            manager()->managedObjectContext()->deleteObject(contact);
    }
    void addContacts(const std::vector<ContactSpec>& specs)
    {
        for (const ContactSpec& spec : specs)
            addContact(spec);
    }

    // The picker the shell's maker gives, as the bridge opens it.
    void open(std::optional<qint64> limit = std::nullopt)
    {
        // Registered on each call, since TearDown clears the maker between tests.
        Picker::registerRecipientsPicker();
        presenter = std::make_shared<ui::ViewController>();
        window->setRootViewController(presenter);
        // The text and address hold characters such as &, # and ?, which must be percent-encoded
        // inside a query value, so a picker that passes them on raw would garble them.
        const QXNotificationRecipientsPicker::Prompt prompt{QStringLiteral("Zagrajmy & wygrajmy"), QStringLiteral("k1"), limit,
                                                            QStringLiteral("https://www.qx.pl/#app/gra?x=1")};
        // The callback holds its own reference to the vector, so an answer that comes late still
        // has somewhere to go.
        picker = std::dynamic_pointer_cast<Picker>(
            QXNotificationRecipientsPicker::make(context, prompt, [answers = answers](qint32 status) { answers->push_back(status); }));
        // A fatal assertion leaves only open(); the calling test goes on unless it checks for the
        // failure itself.
        ASSERT_TRUE(picker);
        presenter->presentModalViewControllerAnimated(picker, false);
        ui::TestDriver::layout();
    }
    // Turns false once the presenter no longer presents the picker, and is false before open() has
    // made a presenter.
    bool shown() const { return presenter && presenter->presentedViewController() == picker; }
    ui::TableView* table() const { return picker->tableView(); }
    // A missing item counts as disabled.
    bool doneEnabled() const { return picker->doneItem() && picker->doneItem()->isEnabled(); }
    // The tap goes to the item's custom view whether or not the item is enabled, so a test can
    // also check that a disabled button gives no answer.
    void pressDone() { ui::TestDriver::tap(picker->doneItem()->customView()); }
    void pressCancel() { ui::TestDriver::tap(picker->cancelItem()->customView()); }

    // Scrolls first because a table has cells only for rows on or near the screen, and the layout
    // pass creates them. Gives null when the row's cell is of another class. Read what you need
    // from the cell before the next call, which scrolls the table again.
    QXContactsContactTableViewCell* cellAt(qsizetype section, qsizetype row)
    {
        // The row comes first here, the reverse of this method's own parameters.
        const ui::IndexPath path(row, section);
        table()->scrollToRowAtIndexPathAtScrollPositionAnimated(path, ui::TableViewScrollPosition::Middle, false);
        ui::TestDriver::layout();
        return dynamic_cast<QXContactsContactTableViewCell*>(table()->cellForRowAtIndexPath(path));
    }
    // The names the table's cells show in a section.
    QStringList shownIn(qsizetype section)
    {
        QStringList names;
        // Rows without a contact cell are skipped, so an index into the result need not equal the
        // row number.
        for (qsizetype row = 0; row < table()->numberOfRowsInSection(section); ++row)
            if (auto* cell = cellAt(section, row))
                names << cell->showName();
        return names;
    }
    // The letter groups as the table shows them, from section 1 on.
    QList<QStringList> shownGroups()
    {
        QList<QStringList> groups;
        // A section without contact cells still adds an empty list, which keeps positions aligned:
        // the first list is the first contact section, the next list the one after it.
        for (qsizetype section = Picker::kFirstContactSection; section < table()->numberOfSections(); ++section)
            groups << shownIn(section);
        return groups;
    }
    // A finger on the row that shows the name, in section 0 or among the groups.
    void tapName(const QString& name)
    {
        // Sections are searched in order, so a name shown twice is tapped at its first place,
        // section 0 before the groups.
        for (qsizetype section = 0; section < table()->numberOfSections(); ++section)
            for (qsizetype row = 0; row < table()->numberOfRowsInSection(section); ++row)
                if (auto* cell = cellAt(section, row); cell && cell->showName() == name) {
                    ui::TestDriver::tap(cell);
                    ui::TestDriver::layout();
                    // Stops at once, because the tap may have changed the rows being walked.
                    return;
                }
        // Not fatal: the failure is recorded and the test continues.
        ADD_FAILURE() << "no row shows " << name.toStdString();
    }

    peer::NotificationServices& notificationService() { return notifications; }

    // Must stay declared above the notification services, which are built on it and so are
    // destroyed before it.
    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::https();
    peer::NotificationServices notifications{*web};
    std::shared_ptr<viewstest::ThemedAppDelegate> appDelegate = std::make_shared<viewstest::ThemedAppDelegate>();
    // Weak, so the fixture does not prolong the life of a delegate it does not own.
    std::weak_ptr<ui::ApplicationDelegate> previousDelegate;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<Picker> picker;
    std::shared_ptr<std::vector<qint32>> answers = std::make_shared<std::vector<qint32>>();
};

} // namespace recipients_test
