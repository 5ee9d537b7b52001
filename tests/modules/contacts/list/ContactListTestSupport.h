#pragma once

// The contact screens on a real contacts manager (over the loopback contact-list service), in a
// key window on the manual clock with a themed application delegate, inside the contacts module
// whose root screen is a stand-in.
#include "tests/Framework/ViewsTestSupport.h"
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "modules/contacts/list/QXContactsModuleController.h"
#include "modules/contacts/list/QXContactsViewControllerIndex.h"

#include "shell/QXModuleHost.h"

#include "accounts/QXPreferences.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "resources/QXResources.h"

namespace contactlist_test {

using contacts_test::ContactsTest;

// The root screen as the contact list reaches it: the module bar's visibility and what was
// asked of it.
class StandInRoot : public QXModuleHost {
public:
    QXBaseModuleController* activeModule() const override { return active; }
    void showActivityIndicatorWithMessage(const QString&) override {}
    void hideActivityIndicator() override {}
    bool isTheNavigationBarVisible() const override { return barVisible; }
    // Counts calls, not real changes: asking for the visibility that already holds still raises
    // barChanges.
    void setNavigationBarVisibleAndStatusBarVisibleAnimated(bool bar, bool status, bool) override
    {
        barVisible = bar;
        statusVisible = status;
        ++barChanges;
    }
    void setStatusBarView(ui::View* view) override { statusBarView = view; }
    // Not owned. showList points it at the module that the fixture holds.
    QXBaseModuleController* active = nullptr;
    bool barVisible = true;
    bool statusVisible = true;
    int barChanges = 0;
    ui::View* statusBarView = nullptr;
};

// A memory of pictures by number, as the avatar subsystem will answer.
class StandInAvatars : public QXAvatarManagerInterface {
public:
    // Only this lookup is counted, not the cached one. A number without a picture yields a
    // default-made image.
    ui::Image avatarForUinSize(const QString& uin, const QSizeF&) override
    {
        ++lookups;
        return pictures.value(uin);
    }
    ui::Image cachedAvatarForUinSize(const QString& uin, const QSizeF&) override { return pictures.value(uin); }
    quint32 avatarVersionForUin(const QString& uin) override { return versions.value(uin, 0); }
    // The timestamp is dropped; a later avatarVersionForUin answers with the number alone, and
    // with 0 for a contact never set.
    void setAvatarVersionTimestampForUin(quint32 version, const QDateTime&, const QString& uin) override
    {
        versions.insert(uin, version);
    }
    void setContext(const std::shared_ptr<QXContextMutable>&) override {}
    void uncacheAvatarsForUinProfileUin(const QString&, const QString&) override {}
    fnd::NotificationCenter& notificationCenter() override { return center; }
    void uploadAvatar(const ui::Image&) override { ++uploads; }

    QHash<QString, ui::Image> pictures;
    QHash<QString, quint32> versions;
    fnd::NotificationCenter center;
    int lookups = 0;
    int uploads = 0;
};

class ContactListTest : public ContactsTest {
protected:
    void SetUp() override
    {
        qxInitResources();
        ContactsTest::SetUp();
        appDelegate = std::make_shared<viewstest::ThemedAppDelegate>();
        // Read before the themed delegate replaces it, since TearDown has to hand this one back.
        previousDelegate = ui::Application::sharedApplication().delegate();
        ui::Application::sharedApplication().setDelegate(appDelegate);
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->setBackgroundColor(ui::Color::whiteColor());
        window->makeKeyAndVisible();
        // A static local is initialised once in the process, so the module is registered a single
        // time however many tests use the fixture.
        static const bool registered = [] {
            registerContactsModule();
            return true;
        }();
        (void)registered;
        QXAvatarManagerInterface::setShared(avatars);
        preferences = QXPreferences::sharedPreferences();
        // Both values are saved before they are overwritten, because the preferences object is
        // shared and would carry the change into later tests.
        savedAvatarsVisible = preferences->areAvatarsVisible();
        savedDescriptions = preferences->descriptions();
        preferences->setAvatarsVisible(true);
        preferences->setDescriptions(0);
    }
    void TearDown() override
    {
        // The screen, the module and the window are let go while the avatar manager, the
        // preferences and the application delegate they ran with are still set. Only then is the
        // shared state restored.
        screen.reset();
        module.reset();
        window.reset();
        QXAvatarManagerInterface::setShared(nullptr);
        preferences->setAvatarsVisible(savedAvatarsVisible);
        preferences->setDescriptions(savedDescriptions);
        ui::View::setAnimationsEnabled(true);
        ui::Application::sharedApplication().setDelegate(previousDelegate);
        ContactsTest::TearDown();
    }

    // The contacts module shown in the window with its list.
    void showList()
    {
        module = QXModuleController::initWithContext<QXContactsModuleController>(context);
        // The module is given its root before the URL is set and before it is activated. The list
        // screen can be fetched only after that, as the module's top controller.
        module->setRootViewController(std::weak_ptr<QXModuleHost>(root));
        root->active = module.get();
        window->setRootViewController(module);
        module->setURL(QUrl(QStringLiteral("qx-contacts:/index")));
        module->moduleActivated();
        ui::TestDriver::layout();
        screen = std::dynamic_pointer_cast<QXContactsViewControllerIndex>(module->topQXViewController());
        // A failed ASSERT leaves only showList, not the test that called it; screen is then null.
        ASSERT_TRUE(screen);
        ui::TestDriver::layout();
    }
    void advance(double seconds)
    {
        (*clock).advance(fnd::seconds(seconds));
        // Moving the clock makes timers due; draining the queue lets the work they posted run
        // before the test looks.
        qxtest::drainEvents();
    }
    // A contact on the server and, after an import, in the list.
    void serverContact(const QString& number, const QString& name)
    {
        service.addContact(contacts_test::kOwnNumber, {{QStringLiteral("QXNumber"), number}, {QStringLiteral("ShowName"), name}});
    }
    QStringList shownNames() const
    {
        QStringList names;
        for (const auto& contact : screen->contacts())
            names << contact->showName();
        return names;
    }
    QStringList resultNames() const
    {
        QStringList names;
        for (const auto& contact : screen->filteredContacts())
            names << contact->showName();
        return names;
    }
    std::shared_ptr<QXContactExternals> live(qint64 uin) { return manager()->contactExternalsWithUin(uin); }

    fnd::ScopedManualClock clock;
    std::shared_ptr<viewstest::ThemedAppDelegate> appDelegate;
    std::weak_ptr<ui::ApplicationDelegate> previousDelegate;
    std::unique_ptr<ui::Window> window;
    // The module gets only a weak pointer to the root, so the fixture has to keep it alive.
    std::shared_ptr<StandInRoot> root = std::make_shared<StandInRoot>();
    std::shared_ptr<StandInAvatars> avatars = std::make_shared<StandInAvatars>();
    std::shared_ptr<QXPreferences> preferences;
    bool savedAvatarsVisible = true;
    int savedDescriptions = 0;
    std::shared_ptr<QXContactsModuleController> module;
    std::shared_ptr<QXContactsViewControllerIndex> screen;
};

} // namespace contactlist_test
