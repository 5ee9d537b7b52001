/*
 * Runs the life screens for tests and gives them the surroundings they reach for: a host, a
 * contact list, a delegate with a theme, avatars and images. SetUp builds on the signed-in profile
 * of LifeTest and installs the process-wide objects; TearDown takes them out again. In between, a
 * test calls showFeed() or openModule() for the feed, or showEvent() for a single event, which
 * fill the module and screen fields. It then moves time with advance() and reads requestsTo(),
 * `opened` or the host's flags to see what the screens did.
 */
#pragma once

// The life screens in a window, in the life module as the root screen shows it, against the
// loopback life service and picture server, with a themed application delegate, the real
// avatar manager and image fetcher, and a contact list that knows some senders.
#include "tests/modules/life/LifeTestSupport.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/life/QXLifeModuleController.h"
#include "modules/life/QXLifeScreenServices.h"
#include "modules/life/QXLifeViewControllerEvent.h"
#include "modules/life/QXLifeViewControllerIndex.h"
#include "modules/status/QXAvatarManager.h"
#include "modules/status/QXImageFetcher.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "shell/QXModuleHost.h"
#include "tests/peer/web/ImageService.h"

#include <QSet>

namespace lifescreens_test {

using namespace life_test;

// One object plays both roles, so a screen that looks for the delegate's services finds a theme
// manager on the same delegate that does the recording.
class ThemedRecordingAppDelegate : public notifications_test::RecordingAppDelegate, public QXAppDelegateServices {
public:
    std::shared_ptr<QXThemeManager> themeManager() override { return theme; }
    std::shared_ptr<QXThemeManager> theme = std::make_shared<QXThemeManager>();
};

// The root screen as the life screens reach it.
class StandInHost : public QXModuleHost {
public:
    // No other module is ever active in this host.
    QXBaseModuleController* activeModule() const override { return nullptr; }
    void showActivityIndicatorWithMessage(const QString&) override {}
    void hideActivityIndicator() override {}
    bool isTheNavigationBarVisible() const override { return barVisible; }
    // Takes the flags over at once and ignores the animation flag. isTheNavigationBarVisible()
    // then reports the last value set, so callers see the effect of their own change.
    void setNavigationBarVisibleAndStatusBarVisibleAnimated(bool bar, bool status, bool) override
    {
        barVisible = bar;
        statusVisible = status;
    }
    void setBackButtonVisible(bool visible) override { backVisible = visible; }
    bool barVisible = true;
    bool statusVisible = true;
    bool backVisible = false;
};

// The profile's contact list: the numbers in `known`.
class StandInContacts : public QXContactsManager, public QXClientDelegate {
public:
    // A known number gets a fresh, unfilled model on each call, an unknown one an empty result.
    // Tests can rely on whether a contact is found, but not on its details or on getting the same
    // object twice.
    Contacts contactWithUin(qint64 uin) override
    {
        if (!known.contains(uin))
            return {};
        return {std::make_shared<QXContactDataModel>()};
    }
    void clearStatuses() override {}
    QSet<qint64> known;
};

// The host, contacts and delegate are made with the fixture, so they exist before SetUp runs. The
// module and screen pointers stay null until a test opens something.
class LifeScreensTest : public LifeTest {
protected:
    void extraMakers(QXContextMemberMakers& makers) override
    {
        // The maker captures its own shared pointer instead of `this`, so it doesn't depend on the
        // fixture. The same object is handed over as both the manager and its client delegate.
        const auto list = contacts;
        makers.contactsManager = [list](const std::shared_ptr<QXContextMutable>&) {
            return QXContextClientObserver<QXContactsManager>{list, list};
        };
    }
    void SetUp() override
    {
        LifeTest::SetUp();
        // Only the screens' own manager follows the service here.
        manager.reset();
        // Built on the web fixture of LifeTest, so pictures and life requests go through the same
        // server.
        images = std::make_unique<peer::ImageService>(*web);
        ui::Application::sharedApplication().setDelegate(themed);
        // Records the URL and reports success, so links followed by a screen never leave the test.
        // The lambda captures `this`, which is why TearDown must put an empty opener back.
        ui::Application::sharedApplication().setURLOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        avatars = std::make_shared<QXAvatarManager>();
        const QString server = web->url(QStringLiteral("/avatars")).toString();
        // The avatar manager gets its values from this callback. It holds the server address by
        // value and therefore touches no fixture member; the number matches the signed-in profile
        // 12345.
        avatars->setContextSource([server] {
            QXAvatarManager::ContextValues values;
            values.profileUin = QStringLiteral("12345");
            values.accessToken = kToken;
            values.downloadServer = server;
            return values;
        });
        QXAvatarManagerInterface::setShared(avatars);
        fetcher = std::make_shared<QXImageFetcher>();
        qxlife::setImageFetcher(fetcher);
        QXLifeModuleController::registerModule();
    }
    void TearDown() override
    {
        // The screens go first, then the window's hold on the module, then the module itself.
        // After that the shared fetcher, avatar manager and URL opener are cleared so that the
        // next test doesn't inherit them, and the base fixture comes down last.
        eventScreen.reset();
        feed.reset();
        if (module)
            window->setRootViewController(nullptr);
        module.reset();
        qxlife::setImageFetcher(nullptr);
        QXAvatarManagerInterface::setShared(nullptr);
        ui::Application::sharedApplication().setURLOpener({});
        LifeTest::TearDown();
    }

    // The module in the window at `url`.
    void openModule(const QString& url = QStringLiteral("qx-life:/index"))
    {
        module = QXModuleController::initWithContext<QXLifeModuleController>(context);
        // The module gets just a weak pointer; the `host` field keeps the host alive while the
        // module is in use.
        module->setRootViewController(std::weak_ptr<QXModuleHost>(host));
        window->setRootViewController(module);
        module->setURL(QUrl(url));
        ui::TestDriver::layout();
        // Null when the URL leads to some other first screen, which showFeed() checks for.
        // viewControllers() must not be empty here.
        feed = std::dynamic_pointer_cast<QXLifeViewControllerIndex>(module->viewControllers().front());
    }
    // The feed with its first page shown.
    bool showFeed()
    {
        openModule();
        if (!feed)
            return false;
        // The missing spinner is the sign that the first page has arrived; if it stays, the result
        // is false. The second layout places the rows that came with the page.
        const bool shown = qxtest::runUntil([&] { return !feed->loadingSpinnerView(); });
        ui::TestDriver::layout();
        return shown;
    }
    // The event screen for `event`, pushed on the module as the feed pushes it.
    void showEvent(const QJsonObject& json)
    {
        module = QXModuleController::initWithContext<QXLifeModuleController>(context);
        module->setRootViewController(std::weak_ptr<QXModuleHost>(host));
        window->setRootViewController(module);
        eventScreen = QXModuleViewController::initWithContext<QXLifeViewControllerEvent>(context);
        // The event is set before the push, so the screen already has it when it comes up. No URL
        // is opened on this path, and `feed` isn't filled.
        eventScreen->setEvent(QXLifeEvent::lifeEventWithJSON(json));
        module->pushViewControllerAnimated(eventScreen, false);
        ui::TestDriver::layout();
    }
    void advance(double seconds)
    {
        // Moving the clock alone isn't enough: work that falls due is run by draining the events
        // before the test looks at the result.
        clock->advance(fnd::seconds(seconds));
        qxtest::drainEvents();
    }
    // Requests of the service whose path contains `part`.
    QList<peer::WebRequest> requestsTo(const QString& part) const
    {
        // Matches case-sensitively anywhere in the path and returns copies, in the order
        // requests() lists them.
        QList<peer::WebRequest> out;
        for (const auto& request : requests())
            if (request.url.path().contains(part))
                out << request;
        return out;
    }

    std::shared_ptr<ThemedRecordingAppDelegate> themed = std::make_shared<ThemedRecordingAppDelegate>();
    std::shared_ptr<StandInHost> host = std::make_shared<StandInHost>();
    std::shared_ptr<StandInContacts> contacts = std::make_shared<StandInContacts>();
    std::unique_ptr<peer::ImageService> images;
    std::shared_ptr<QXAvatarManager> avatars;
    std::shared_ptr<QXImageFetcher> fetcher;
    std::shared_ptr<QXLifeModuleController> module;
    std::shared_ptr<QXLifeViewControllerIndex> feed;
    std::shared_ptr<QXLifeViewControllerEvent> eventScreen;
    QList<QUrl> opened;
};

// The id is written as text because the model takes a contact number from text and reads a numeric
// id as 0. sender(2000001, "Ala") gives id "2000001" and label "Ala".
inline QJsonObject sender(qint64 number, const QString& name)
{
    return {{QStringLiteral("id"), QString::number(number)}, {QStringLiteral("label"), name}, {QStringLiteral("type"), QStringLiteral("user")}};
}

// The sender is always 2000001; a test that wants it to be a known contact adds that number to
// `contacts->known`.
inline QJsonObject comment(const QString& id, const QString& text)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("sender"), sender(2000001, QStringLiteral("Ala"))}, {QStringLiteral("message"), text}};
}

} // namespace lifescreens_test
