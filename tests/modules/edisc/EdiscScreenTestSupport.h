#pragma once

#include "tests/modules/edisc/EdiscTestSupport.h"

#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscModuleController.h"
#include "modules/edisc/QXEdiscUsedSpaceView.h"
#include "modules/edisc/QXEdiscViewControllerIndex.h"
#include "modules/status/QXContactExternals.h"
#include "shell/QXModuleHost.h"
#include "tests/Framework/ViewsTestSupport.h"

#include "Framework/QXFramework/QXNavigationBar/QXShadowViewWithState.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "resources/QXResources.h"

namespace edisc_test {

// The root screen as far as a module sees it: the back button, the bars and the status bar view.
class StandInRoot : public QXModuleHost {
public:
    QXBaseModuleController* activeModule() const override { return active; }
    void showActivityIndicatorWithMessage(const QString&) override {}
    void hideActivityIndicator() override {}
    bool isTheNavigationBarVisible() const override { return barVisible; }
    // Only the first flag is kept. The other two are dropped, so a test can read barVisible at
    // once but learns nothing here about the status bar or the animation.
    void setNavigationBarVisibleAndStatusBarVisibleAnimated(bool bar, bool, bool) override { barVisible = bar; }
    void setStatusBarView(ui::View* view) override { statusBarView = view; }
    void setBackButtonVisible(bool visible) override { backVisible = visible; }
    // Not owned: showModule points it at the module that the fixture's shared pointer holds.
    QXBaseModuleController* active = nullptr;
    bool barVisible = true;
    bool backVisible = false;
    ui::View* statusBarView = nullptr;
};

// The e-disc module shown in a window under a stand-in root screen, on the loopback service.
class EdiscScreenTest : public EdiscSendingTest {
protected:
    void SetUp() override
    {
        qxInitResources();
        EdiscSendingTest::SetUp();
        // The sending fixture starts without a token, and one of its tests relies on that, so the
        // screen tests set their own here to be able to sign in.
        profile->setAccessToken(kToken);
        appDelegate = std::make_shared<viewstest::ThemedAppDelegate>();
        // The delegate is shared by the whole process, so the old one is remembered and put back
        // in TearDown.
        previousDelegate = ui::Application::sharedApplication().delegate();
        ui::Application::sharedApplication().setDelegate(appDelegate);
        // Another process-wide switch, turned on again in TearDown. With it off, a test need not
        // wait for transitions between a tap and its checks.
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        // The static's initialiser runs once per process, so the module class is registered by the
        // first test and not again by later ones.
        static const bool registered = [] {
            QXEdiscModuleController::registerModule();
            return true;
        }();
        (void)registered;
    }
    void TearDown() override
    {
        // An alert left open would still count as visible in the next test, where the absence of
        // alerts may be what is checked.
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        screen.reset();
        module.reset();
        window.reset();
        ui::View::setAnimationsEnabled(true);
        ui::Application::sharedApplication().setDelegate(previousDelegate);
        EdiscSendingTest::TearDown();
    }
    void extraMakers(QXContextMemberMakers& makers) override
    {
        // addFriend depends on this choice: it casts the context's contacts manager to this class
        // and fails the test when the cast gives null.
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
    }
    // Works in two steps: the create operation, run directly on the data model, stores the number
    // and name, then the live externals of the same number get the e-disc folder.
    void addFriend(qint64 number, const QString& name, const QString& folder)
    {
        const auto contacts = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
        ASSERT_TRUE(contacts);
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(number));
        create->setShowName(name);
        create->performOn(*contacts->dataModel());
        const auto live = contacts->contactExternalsWithUin(number);
        live->setCapabilities(0x8);
        live->setEdiscForFriendsEmpty(false);
        live->setEdiscForFriendsPath(folder);
    }
    void showModule()
    {
        module = QXModuleController::initWithContext<QXEdiscModuleController>(context);
        // The host is passed as a weak pointer, so the fixture's root member has to keep it alive.
        // It is set before the module enters the window, gets its URL and is activated.
        module->setRootViewController(std::weak_ptr<QXModuleHost>(root));
        root->active = module.get();
        window->setRootViewController(module);
        module->setURL(QUrl(QStringLiteral("qx-edisc:/index")));
        module->moduleActivated();
        ui::TestDriver::layout();
        screen = std::dynamic_pointer_cast<QXEdiscViewControllerIndex>(module->topQXViewController());
        ASSERT_TRUE(screen);
        // Exactly four entries are expected at the start. If the service's starting folder
        // changes, this number has to change with it, or the tests stop here.
        ASSERT_TRUE(qxtest::runUntil([&] { return screen->fileList().size() == 4; }));
    }
    QStringList rows() const
    {
        QStringList names;
        for (const QVariantMap& entry : screen->fileList())
            names << QXEDiscFile::displayName(entry);
        return names;
    }
    // Taps the row of that name and waits until its folder is shown (under the row's name).
    void openByTap(const QString& name)
    {
        // The index in the list doubles as the table row in section 0. Of two rows with the same
        // name the first is taken, and a missing name gives -1.
        const qsizetype row = rows().indexOf(name);
        ASSERT_GE(row, 0) << name.toStdString() << " not in " << rows().join(QLatin1Char(',')).toStdString();
        ui::TestDriver::layout();
        screen->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(ui::IndexPath(row, 0),
                                                                            ui::TableViewScrollPosition::Middle, false);
        ui::TestDriver::layout();
        auto* cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(row, 0));
        ASSERT_TRUE(cell);
        ui::TestDriver::tap(cell);
        // The sign-in's own report may come first, with the list it had.
        ASSERT_TRUE(qxtest::runUntil([&] { return !screen->waitingFolderData() && title() == name; })) << name.toStdString();
        ui::TestDriver::layout();
    }
    QString title() const { return screen->statusBarLabel()->text(); }
    bool addShown() const { return !screen->statusBarAddButton()->isHidden(); }

    std::shared_ptr<viewstest::ThemedAppDelegate> appDelegate;
    std::weak_ptr<ui::ApplicationDelegate> previousDelegate;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<StandInRoot> root = std::make_shared<StandInRoot>();
    std::shared_ptr<QXEdiscModuleController> module;
    std::shared_ptr<QXEdiscViewControllerIndex> screen;
};

} // namespace edisc_test
