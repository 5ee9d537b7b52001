/*
 * Each test runs on a fixture that builds a full account stack in a temporary directory: root
 * data, then profile manager, then context manager, then the active profile's context. Modules and
 * the root screen are made on that one context, and the delegate is installed on the shared
 * application, so a tap or a call on the root screen ends as an entry in a module's log or in the
 * delegate's calls, which the test then compares. Much of what setup touches is process-wide, such
 * as member makers, the data model registry and the status bar orientation, so teardown puts those
 * back for the next test.
 */
#pragma once

// What the root-screen tests share: a profile context whose notification centre is the chat
// model's, stand-in modules under "qx-contacts" and "qx-recent" that record what reaches them,
// an application delegate that records what the root screen asks of it, and the root screen
// shown as the key window's root.
#include "tests/Framework/ViewsTestSupport.h"
#include "tests/accounts/AccountsTestSupport.h"
#include "tests/shell/ShellTestSupport.h"

#include "modules/chats/notifications/QXNotificationCenter.h"
#include "shell/QXActionBarView.h"
#include "Framework/QXFramework/QXBadge/QXBadgedButton.h"
#include "shell/QXNavigationBarView.h"
#include "shell/QXRootViewController.h"
#include "shell/QXRootViewControllerAppDelegate.h"

#include "accounts/QXContextManager.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/EventLoop.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

namespace shell_test {

// A module that writes down, in order, the root screen's calls that reach it.
template <class Base>
class RecordingModule : public Base {
public:
    using Base::Base;
    // Only the entry is written here; unlike the deactivation and appearance calls below, the base
    // class does not run.
    void moduleActivated() override { log.append(QStringLiteral("activated")); }
    void moduleDeactivated() override
    {
        // The base runs before the entry is appended, so whatever it makes this module record
        // stands earlier in the log.
        Base::moduleDeactivated();
        log.append(QStringLiteral("deactivated"));
    }
    void viewWillAppear(bool animated) override
    {
        Base::viewWillAppear(animated);
        log.append(QStringLiteral("willAppear"));
    }
    void viewDidAppear(bool animated) override
    {
        Base::viewDidAppear(animated);
        log.append(QStringLiteral("didAppear"));
    }
    void viewWillDisappear(bool animated) override
    {
        Base::viewWillDisappear(animated);
        log.append(QStringLiteral("willDisappear"));
    }
    void viewDidDisappear(bool animated) override
    {
        Base::viewDidDisappear(animated);
        log.append(QStringLiteral("didDisappear"));
    }
    void back() override { log.append(QStringLiteral("back")); }
    std::optional<bool> actionBarClicked() override
    {
        log.append(QStringLiteral("actionBarClicked"));
        // Left unset, the answer is an empty optional and the root screen goes on to toggle the
        // header itself: a tap then logs "actionBarClicked" followed by "headerDidCollapse".
        return handlesActionBarTap;
    }
    void headerDidCollapse() override { log.append(QStringLiteral("headerDidCollapse")); }
    void viewWillMoveVerticallyAndResizeBy(qreal dy, qreal dh) override
    {
        // Both numbers go into one entry, offset first: dy -40 and dh 40 give "moved -40 40".
        log.append(QStringLiteral("moved %1 %2").arg(dy).arg(dh));
    }
    void headerDidExpand() override { log.append(QStringLiteral("headerDidExpand")); }

    QStringList log;
    // Three answers are possible: unset, true and false. Set it before the tap, since it is read
    // at the moment of the call.
    std::optional<bool> handlesActionBarTap;
};

class RecentModule : public QXModuleController {
    QX_CLASS_NAME("QXRecentModuleController")
public:
    using QXModuleController::QXModuleController;
};

class ToolboxModule : public QXModuleController {
    QX_CLASS_NAME("QXToolboxModuleController")
public:
    using QXModuleController::QXModuleController;
};

using RecordingContacts = RecordingModule<ContactsModule>;
using RecordingRecent = RecordingModule<RecentModule>;
using RecordingToolbox = RecordingModule<ToolboxModule>;
using RecordingChats = RecordingModule<ChatsModule>;

// The chats module showing a chat: its URL is the one given.
class ShownChat : public RecordingChats {
public:
    using RecordingChats::RecordingChats;
    // The optional is engaged even while chatURL is unset; the caller then gets an empty string,
    // not an absent URL.
    std::optional<QString> getURL() const override { return chatURL; }
    QString chatURL;
};

// A child of the content area that is no module (a web application's screen).
class PlainChild : public ui::ViewController, public QXRootViewControllerChild {
public:
    QString moduleURL() const override { return QStringLiteral("qx-webapp"); }
    QString moduleActionBarTitle() const override { return QStringLiteral("Aplikacja"); }
    ui::Image moduleActionBarIcon() const override { return ui::Image(); }
    // The pointer is weak, so this child does not keep the root screen alive. The parameter hides
    // the field of the same name, hence this->.
    void setRootViewController(const std::shared_ptr<QXRootViewController>& root) override { this->root = root; }
    std::weak_ptr<QXRootViewController> root;
};

// The application delegate as the root screen uses it: module opening, the root screen's
// services and the theme manager, each call written down.
class RootAppDelegate : public ui::ApplicationDelegate, public QXAppDelegateModules, public QXRootViewControllerAppDelegate {
public:
    // Nothing is opened; the URL is only noted and the animation flag dropped. A test that taps an
    // icon therefore sees the request here while the shown module stays as it was.
    void showModuleForURLAnimated(const QUrl& url, bool) override { calls.append(url.toString()); }
    void showToolbox() override { calls.append(QStringLiteral("showToolbox")); }
    void launchCorvasi() override { calls.append(QStringLiteral("launchCorvasi")); }
    void startEditProfile() override { calls.append(QStringLiteral("startEditProfile")); }
    void requestPreferencesSync() override { calls.append(QStringLiteral("requestPreferencesSync")); }
    std::shared_ptr<QXThemeManager> themeManager() override
    {
        // Made on first request and kept, so every caller within a test shares one theme manager.
        if (!manager_)
            manager_ = std::make_shared<QXThemeManager>();
        return manager_;
    }
    QStringList calls;

private:
    std::shared_ptr<QXThemeManager> manager_;
};

// The archive index as the menu opens it, recording what it is given.
class RecordingArchive : public QXArchiveIndexScreen {
public:
    void setModalViewDelegate(std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate) override
    {
        this->delegate = std::move(delegate);
    }
    // Calls are appended, not overwritten, so a test can tell one call from two and check their
    // order.
    void performActionWithParameters(const QVariantMap& parameters) override { this->parameters.push_back(parameters); }
    void presentModallyOn(ui::ViewController* controller) override { presentedOn = controller; }

    std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate;
    std::vector<QVariantMap> parameters;
    // Not owned and only good for comparing with the expected controller; it may dangle once that
    // controller is gone.
    ui::ViewController* presentedOn = nullptr;
};

inline void registerRootTestModules()
{
    // A function-local static runs its initialiser once per process, so the registrations happen a
    // single time although every test's setup calls this function.
    static const bool registered = [] {
        registerTestModules();
        QXModuleController::registerModuleController<RecentModule>();
        QXModuleController::registerModuleController<ToolboxModule>();
        return true;
    }();
    (void)registered;
}

// Tests that need the root screen call shownRoot() first; until then root is null, and helpers
// that read it, such as barBadges(), must not be used.
class RootScreenTest : public viewstest::ViewsTest {
protected:
    static void SetUpTestSuite()
    {
        // Outside the private keyring nothing may reach a real one.
        if (!accounts_test::insidePrivateKeyring())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void SetUp() override
    {
        ViewsTest::SetUp();
        ui::Application::sharedApplication().setDelegate(appDelegate);
        ui::Application::sharedApplication().setStatusBarOrientationAnimated(ui::InterfaceOrientation::Portrait, false);
        ASSERT_TRUE(dataRoot.isValid());
        fnd::paths::setDataRoot(dataRoot.path());
        // A fresh UUID in the service name keeps each test's keychain entries apart from those of
        // other tests and earlier runs.
        QXRootDataManager::setKeychainService(QStringLiteral("pl.qx.test.root.") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QXModuleDataModelRegistry::setModules({});
        QXContextMemberMakers makers;
        // The makers must be in place before the context is made below: notifications() casts the
        // context's record store to the type registered here.
        QXNotificationCenter::registerMemberMaker(makers);
        QXContextMutable::setMemberMakers(makers);
        registerRootTestModules();

        rootData = std::make_shared<QXRootDataManager>();
        rootData->updateWithJSON(R"({"modules": {"ver": 1, "items": [
            {"id": 1, "common": {"type": 1}, "iphone": {"scheme": "qx-chats"}},
            {"id": 2, "common": {"type": 1}, "iphone": {"scheme": "qx-contacts"}}]}})");
        profiles = QXProfileManager::initWithRootDataManager(rootData);
        contexts = QXContextManager::init();
        context = contexts->contextWithProfile(profiles->activeProfile());
        context->setRootDataManager(rootData);
        // Runs what the setup has queued on the event loop, so that it does not land in the middle
        // of a test body.
        qxtest::drainEvents();
    }
    void TearDown() override
    {
        // A modal screen still up is dismissed while its presenter exists, before the window and
        // the fixture let go of the root screen. The null check covers tests that never showed it.
        if (root && root->modalViewController())
            root->dismissModalViewControllerAnimated(false);
        window()->setRootViewController(nullptr);
        root.reset();
        context.reset();
        QXRootViewController::setArchiveIndexMaker(nullptr);
        QXRootViewController::setConferencePickerMaker(nullptr);
        ui::Application::sharedApplication().setStatusBarOrientationAnimated(ui::InterfaceOrientation::Portrait, false);
        QXContextMutable::setMemberMakers({});
        QXModuleDataModelRegistry::setModules({});
        ViewsTest::TearDown();
    }

    // The root screen as the window's root, laid out.
    std::shared_ptr<QXRootViewController> shownRoot()
    {
        root = QXRootViewController::initWithContext(context);
        window()->setRootViewController(root);
        ui::TestDriver::layout();
        return root;
    }

    template <class Module>
    std::shared_ptr<Module> module()
    {
        // The module shares the fixture's context but is not shown yet; the test passes it to
        // showModule() itself and keeps the pointer to read the log.
        return QXModuleController::initWithContext<Module>(context);
    }

    QXNotificationCenter& notifications()
    {
        // The cast is unchecked and holds only because SetUp registered this class as the maker
        // for the context's records.
        return static_cast<QXNotificationCenter&>(*context->notificationRecords());
    }
    std::shared_ptr<const QXNotificationRecord> addNotification(const QString& scheme)
    {
        // One record per URL: each notification added here leads somewhere of its own.
        ++notificationsAdded;
        // The counter runs across schemes: after three "qx-chats" notifications, one for "qx-life"
        // gets "qx-life:/index?n=4".
        return notifications().addNotification(
            {scheme, QUrl(QStringLiteral("%1:/index?n=%2").arg(scheme).arg(notificationsAdded)), QStringLiteral("nowe"), 1, {}});
    }
    int notificationsAdded = 0;

    // The module bar's badges, entry by entry ("" for none).
    QStringList barBadges() const
    {
        QStringList badges;
        for (QXBadgedButton* button : root->navigationBar()->moduleButtonsArray())
            badges.append(button->badge());
        return badges;
    }

    std::shared_ptr<RootAppDelegate> appDelegate = std::make_shared<RootAppDelegate>();
    // Removed from disk with the fixture. Members are destroyed in reverse order, so standing
    // before the managers means the directory outlives the fixture's hold on them.
    QTemporaryDir dataRoot;
    std::shared_ptr<QXRootDataManager> rootData;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> contexts;
    std::shared_ptr<QXContextMutable> context;
    std::shared_ptr<QXRootViewController> root;
};

} // namespace shell_test
