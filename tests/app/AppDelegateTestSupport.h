#pragma once

#include "tests/accounts/ConfiguratorTestSupport.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataManager.h"
#include "accounts/login/QXLoginViewController.h"
#include "modules/chats/QXChatsCaller.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualReachability.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "protocol/QXClient.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXAppDelegateNeighbours.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleViewController.h"
#include "tests/peer/AccountEvents.h"
#include "tests/peer/AccountPagesService.h"
#include "tests/peer/AccountSettingsService.h"
#include "tests/peer/ConfigurationService.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"

#include <QJsonObject>
#include <QStringList>

#include <vector>

namespace app_test {

using accounts_test::fetchConfiguration;
using accounts_test::offMainThread;

inline fnd::UserDefaults& defaults()
{
    return *fnd::UserDefaults::standardUserDefaults();
}

// What the stand-in modules heard: "<scheme> <screen component> <parameters>".
inline QStringList& moduleLog()
{
    // A static inside an inline function is one object for the whole program, so screens and tests
    // in different sources share it. It outlives a test, which is why SetUp() clears it.
    static QStringList log;
    return log;
}

// A screen that writes each parameter delivery into the log.
class LoggingScreen : public QXModuleViewController {
public:
    using QXModuleViewController::QXModuleViewController;
    void performActionWithParameters(const QVariantMap& parameters) override
    {
        // The base class handles the delivery first, so a line in the log means that its handling
        // has already returned.
        QXModuleViewController::performActionWithParameters(parameters);
        QStringList pairs;
        // QVariantMap iterates in key order, which makes the line predictable: b=2 and a=1 are
        // written as "a=1&b=2" whatever the order of insertion.
        for (auto it = parameters.begin(); it != parameters.end(); ++it)
            pairs << it.key() + QLatin1Char('=') + it.value().toString();
        // Without parameters the line is the class name followed by a single space, which an exact
        // comparison has to include.
        moduleLog() << className() + QLatin1Char(' ') + pairs.join(QLatin1Char('&'));
    }
};

// Stand-ins of the chats module (modal, kept alive) and the contacts module, under their names.
class ChatsModule : public QXModuleController {
    QX_CLASS_NAME("QXChatsModuleController")
public:
    explicit ChatsModule(std::shared_ptr<QXContextMutable> context) : QXModuleController(std::move(context)) { setModal(true); }
    static bool shouldStayAlive() { return true; }
};
class ChatsChat : public LoggingScreen {
    QX_CLASS_NAME("QXChatsViewControllerChat")
public:
    using LoggingScreen::LoggingScreen;
};
class ContactsModule : public QXModuleController {
    QX_CLASS_NAME("QXContactsModuleController")
public:
    using QXModuleController::QXModuleController;
    static bool shouldStayAlive() { return true; }
};
class ContactsIndex : public LoggingScreen {
    QX_CLASS_NAME("QXContactsViewControllerIndex")
public:
    using LoggingScreen::LoggingScreen;
};

// Registered anew by each test: a test of the desktop wiring registers the real modules.
inline void registerStandInModules()
{
    QXModuleController::registerModuleController<ChatsModule>();
    QXModuleViewController::registerModuleViewController<ChatsChat>();
    QXModuleController::registerModuleController<ContactsModule>();
    QXModuleViewController::registerModuleViewController<ContactsIndex>();
}

// The neighbours as stand-ins: chat URLs from the chats caller, contacts by number from a set,
// the add-contact screens and everything else written down.
class RecordingNeighbours : public QXAppDelegateNeighbours {
public:
    // Empty at first, so a number counts as unknown until the test inserts it.
    QSet<qint64> knownContacts;
    QStringList calls;

    QUrl chatURLWithInterlocutorAndMessage(qint64 number, const QString& message) override
    {
        const auto caller = QXChatsCaller::caller();
        // An empty message takes the URL form without a message, so a test cannot tell an empty
        // text from none.
        return message.isEmpty() ? caller->activeChatURLWithInterlocutors({number})
                                 : caller->activeChatURLWithInterlocutorsAndMessage({number}, message);
    }
    bool contactExistsWithNumber(const std::shared_ptr<QXContextMutable>&, qint64 number) override
    {
        // The context is ignored: the set gives the same answer whichever profile asks.
        return knownContacts.contains(number);
    }
    std::shared_ptr<ui::ViewController> addContactScreen(const std::shared_ptr<QXContextMutable>&, qint64 number, bool details,
                                                         const QString& phone, const QString& nick) override
    {
        // Phone and nick are recorded only with details; number 777, phone 600 and nick Ala give
        // "addContactDetails 777 600 Ala". They are passed to one arg() call, so a percent sign in
        // the phone is not taken for the nick's place.
        calls << (details ? QStringLiteral("addContactDetails %1 %2 %3").arg(number).arg(phone, nick)
                          : QStringLiteral("addContact %1").arg(number));
        return std::make_shared<ui::ViewController>();
    }
    void bufferContactStatusChanges(const std::shared_ptr<QXContextMutable>&) override { calls << QStringLiteral("buffer"); }
    void ediscLogout(const std::shared_ptr<QXContextMutable>&) override { calls << QStringLiteral("ediscLogout"); }
    void exportToOnlineArchive(const std::shared_ptr<QXContextMutable>&) override { calls << QStringLiteral("export"); }
};

// The application delegate started on an empty data root against the loopback peers: the
// configuration service names the load balancer, the IM server behind it, the account
// settings and the account pages, and gives the minimal and recommended revisions. Time runs
// on a manual clock, animations are instant. The delegate is launched by launch().
class AppDelegateTest : public accounts_test::ConfigurationTest {
protected:
    // The same account as a number for the IM server and as text for the profile and the account
    // services; the two must be changed together.
    static constexpr qint32 kNumber = 12345;
    inline static const QString kNumberText = QStringLiteral("12345");
    // The IM server hands out this token after a login, and the pages service knows the account by
    // it. The session token below is the one the account pages are then opened with.
    inline static const QString kToken = QStringLiteral("im-token");
    inline static const QString kSessionToken = QStringLiteral("session-token");

    void SetUp() override
    {
        ConfigurationTest::SetUp();
        registerStandInModules();
        moduleLog().clear();
        ui::View::setAnimationsEnabled(false);
        net::Reachability::setReachabilityForInternetConnection(reachability);
        ui::Application::sharedApplication().setBackgroundTimeBudget(600);
        // The opener captures the fixture, so TearDown() must replace it before the fixture is
        // destroyed. Returning true reports the URL as opened, while it is only noted in `opened`.
        ui::Application::sharedApplication().setURLOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });

        // The password must equal the one signIn() puts into the profile.
        server.addAccount({kNumber, QString(), QStringLiteral("secret")});
        server.addLoginObserver([](peer::IMSession& session) { peer::sendAccessToken(session, kToken); });
        pages.addAccount(kNumberText, kToken, kSessionToken);
        // The client reaches the server in two steps: the configuration names the balancer, and
        // the balancer names this host and port.
        balancer.pointTo(QStringLiteral("localhost"), server.port());
        configurationService.setAPIURL(QStringLiteral("appmsg"), balancer.baseURL());
        configurationService.setAPIURL(QStringLiteral("account-settings"), accountSettings.baseURL().toString());
        configurationService.setAPIEntry(QStringLiteral("authcenter"), QJsonObject{{QStringLiteral("tokenUrl"), pages.tokenURLTemplate()}});
        configurationService.setInternalAppEntry(
            QStringLiteral("authcenter"), QJsonObject{{QStringLiteral("migrationUrl"), pages.migrationURLTemplate()},
                                                      {QStringLiteral("editProfileUrl"), pages.editProfileURLTemplate()}});
        // Both limits start at 0, below the bundle version launch() uses by default. A test about
        // versions calls this again with its own values.
        setRevisions(QStringLiteral("0"), QStringLiteral("0"));
    }

    void TearDown() override
    {
        // Null when the test never launched a delegate or has already ended it with quit().
        if (delegate) {
            // The context and its client are both checked, as a delegate may be torn down without
            // having either.
            if (const auto& context = delegate->currentContext(); context && context->client())
                context->client()->disconnect();
            ui::Application::sharedApplication().setDelegate({});
        }
        window.reset();
        delegate.reset();
        // These hooks are shared by the process; left in place, they would carry this test's
        // objects into the next one.
        QXContextMutable::setApplication({});
        QXPreferences::sharedPreferences()->setDelegate({});
        ui::Application::sharedApplication().setURLOpener({});
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        ConfigurationTest::TearDown();
        // Switched off for the process in SetUp(), so it is switched on again here.
        ui::View::setAnimationsEnabled(true);
    }

    // A new configuration revision each time, so that a running client takes it.
    void setRevisions(const QString& minimal, const QString& recommended, const QString& current = QStringLiteral("0"))
    {
        // Incremented before use: the counter starts at 1, SetUp() publishes 2 and the test's
        // first own call publishes 3.
        configurationService.setRevision(++configurationRevision);
        configurationService.setAPIEntry(
            QStringLiteral("minfo"),
            QJsonObject{{QStringLiteral("version"), QJsonObject{{QStringLiteral("minimal"), minimal},
                                                                 {QStringLiteral("recommended"), recommended},
                                                                 {QStringLiteral("current"), current},
                                                                 {QStringLiteral("url"), QStringLiteral("https://store.example/qx")}}}});
    }

    // A fresh configuration manager fetched from the service (off the main thread, which serves
    // the peers), as the start-up would.
    std::shared_ptr<QXConfiguratorManager> fetchedConfiguration()
    {
        QXConfiguratorManager::setConfigurationServiceBases(configurationService.baseURL(), {});
        auto configuration = std::make_shared<QXConfiguratorManager>();
        // Must match the host given to the balancer in SetUp(), as that is the server the
        // configuration leads to.
        configuration->setAcceptedServerDomain(QStringLiteral("localhost"));
        configuration->setShouldReloadConfigurator(true);
        fetchConfiguration(*configuration);
        return configuration;
    }

    // Makes the delegate (the bundle version given) and runs its start-up.
    QXAppDelegate& launch(const QString& bundleVersion = QStringLiteral("20104.350"), const QVariantMap& options = {})
    {
        QXAppDelegate::Settings settings;
        settings.bundleVersion = bundleVersion;
        delegate = std::make_shared<QXAppDelegate>(settings);
        // Neighbours, configuration and window are all in place before the start-up call below,
        // which may already use them.
        delegate->setNeighbours(neighbours);
        delegate->setConfiguratorManager(fetchedConfiguration());
        window = std::make_unique<ui::Window>();
        delegate->setWindow(window.get());
        ui::Application::sharedApplication().setDelegate(delegate);
        delegate->applicationDidFinishLaunchingWithOptions(&ui::Application::sharedApplication(), options);
        // Becoming active is a separate step after the start-up, as the delegate has to be
        // registered with the application to hear of it.
        ui::Application::sharedApplication().becomeActive();
        ui::TestDriver::layout();
        // The fixture keeps ownership: the reference holds until quit() or TearDown() resets the
        // delegate.
        return *delegate;
    }

    // Ends the delegate as a quit would, keeping the stores on disk.
    void quit()
    {
        // Needs a launched delegate, which is not checked here. The peers and the clock are left
        // running, so the test can call launch() again and meet the same server.
        if (const auto& context = delegate->currentContext(); context && context->client())
            context->client()->disconnect();
        ui::Application::sharedApplication().setDelegate({});
        dismissAlerts();
        window.reset();
        delegate.reset();
        QXContextMutable::setApplication({});
        // Events the ended delegate left queued run now and not in the middle of a following
        // launch().
        qxtest::drainEvents();
    }

    // Usable only after launch(), and only while the delegate has a current context.
    std::shared_ptr<QXProfile> profile() const { return delegate->currentContext()->profile(); }

    // The current profile signs in with the saved account and gets its token.
    bool signIn()
    {
        // Held for the whole sign-in, so that the wait looks at this profile even if the delegate
        // changes its current one.
        const auto current = profile();
        current->setQxId(kNumberText);
        current->setQxPassword(QStringLiteral("secret"));
        current->setEditable(false);
        current->loginByAppWithStatusCode(2);
        // Being logged in is not enough: the token comes in a message of its own, sent by the
        // login observer from SetUp(). The result is false if the two do not come together in
        // time, so callers assert it.
        return qxtest::runUntil([&] { return current->isLogged() && current->accessToken() == kToken; });
    }

    // The pointers are not owned; fetch them again after something that may close an alert.
    static std::vector<ui::AlertView*> alerts() { return ui::AlertView::visibleAlertViews(); }
    static QStringList alertMessages()
    {
        QStringList messages;
        for (ui::AlertView* alert : alerts())
            messages << alert->message();
        return messages;
    }
    static ui::AlertView* alertWithTag(int tag)
    {
        // The first match wins when several visible alerts carry the same tag, and null means that
        // none does. press() does not check for null, so assert the result first.
        for (ui::AlertView* alert : alerts())
            if (alert->tag() == tag)
                return alert;
        return nullptr;
    }
    static ui::AlertView* alertWithTitle(const QString& title)
    {
        for (ui::AlertView* alert : alerts())
            if (alert->title() == title)
                return alert;
        return nullptr;
    }
    static void press(ui::AlertView* alert, const QString& title)
    {
        for (qsizetype i = 0; i < alert->numberOfButtons(); ++i)
            if (alert->buttonTitleAtIndex(i) == title) {
                // Taps the button as a user would, so the alert's own handling of a press runs; of
                // two buttons with the same title the first is taken.
                ui::TestDriver::tap(alert->buttonAtIndex(i));
                return;
            }
        // Reached only when no title matched. The failure is recorded but does not stop the test.
        ADD_FAILURE() << "no button " << title.toStdString();
    }
    static void dismissAlerts()
    {
        // alerts() returns its list by value, so closing an alert does not disturb this loop.
        for (ui::AlertView* alert : alerts()) {
            // Cleared before the dismissal, so that the alert's delegate does not take it for the
            // user's choice of the cancel button.
            alert->setDelegate({});
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
    }

    // Declared first among these members, so it is in force before the peers are built and is
    // destroyed after them.
    fnd::ScopedManualClock clock;
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    std::shared_ptr<RecordingNeighbours> neighbours = std::make_shared<RecordingNeighbours>();
    peer::IMServer server;
    peer::LoadBalancer balancer;
    peer::ConfigurationService configurationService;
    peer::AccountSettingsService accountSettings{kNumberText, kToken};
    peer::AccountPagesService pages;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<QXAppDelegate> delegate;
    // The URLs handed to the application's opener, in order; none of them is really opened.
    QStringList opened;
    int configurationRevision = 1;
};

} // namespace app_test
