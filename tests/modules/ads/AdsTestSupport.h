/*
 * Sets up a small signed-in application around the ad module, so that tests can drive real banners
 * and the shared manager against a local ad service. A request takes its address from the
 * configurator, which is reached through the context that the environment hands out. What the ads
 * open ends in landings, outside or chats instead of a browser or a chat screen. Timers follow the
 * manual clock and need advance(), while network answers need the event loop, so a test often uses
 * both in turn. SetUp changes settings shared by the whole process, and TearDown puts them back
 * for the next test.
 */
#pragma once

#include "tests/support/OwnStores.h"
#include "modules/ads/QXAdEnvironment.h"
#include "modules/ads/QXAdManagerImpl.h"
#include "modules/ads/QXAdViewImpl.h"
#include "modules/ads/QXAdsModule.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "resources/QXResources.h"
#include "shell/QXModuleMainView.h"
#include "tests/peer/AdService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ads_test {

// Both the version that the environment reports and the value that the request test expects.
inline const QString kVersion = QStringLiteral("3.2.1");

// Profile 1000 with its context, whose configuration names the loopback ad service for the
// chat, contact-list and login ads; the clock is the test's, animations are off, landings and
// outside links are recorded.
class AdsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here leaves SetUp and skips the test body, but TearDown still runs, so it has
        // to cope with members that are still null.
        ASSERT_TRUE(qxtest::useOwnStores(dataRoot, QStringLiteral("ads")));
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        qxInitResources();
        QXContextMutable::setMemberMakers({});
        // The objects build on one another: root, profiles, registry, profile, context. The
        // profile gets its number before the context is made from it.
        root = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = profiles->activeProfile();
        profile->setQxId(QStringLiteral("1000"));
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(root);
        auto configurator = std::make_shared<QXConfigurator>();
        // The chat and contact addresses sit under "label", the login address under "banner".
        const QJsonObject ads{
            {QStringLiteral("chat"), QJsonObject{{QStringLiteral("label"), service.locationURL(peer::AdService::kChats)}}},
            {QStringLiteral("contacts"), QJsonObject{{QStringLiteral("label"), service.locationURL(peer::AdService::kContacts)}}},
            {QStringLiteral("login"), QJsonObject{{QStringLiteral("banner"), service.locationURL(peer::AdService::kLogin)}}}};
        configurator->loadFromJSON(QJsonObject{
            {QStringLiteral("result"),
             QJsonObject{{QStringLiteral("status"), 0},
                         {QStringLiteral("revision"), 1},
                         {QStringLiteral("configs"), QJsonArray{QJsonObject{{QStringLiteral("ads"), ads}}}}}}});
        configuration->setShouldReloadConfigurator(false);
        configuration->setCurrentConfigurator(configurator);
        context->setConfiguratorManager(configuration);
        QXAdEnvironment environment;
        // Reads the member at each call, so a test that replaces context is followed at once.
        environment.context = [this] { return context; };
        environment.appVersion = [] { return kVersion; };
        // The address is recorded even when landingOpens is false, so a test can see the attempt
        // as well as the refusal.
        environment.openURLInApp = [this](const QUrl& url) {
            landings << url;
            return landingOpens;
        };
        environment.openChat = [this](qint64 uid, const QString& message, bool forceSend) {
            // Gives "5 hej" for a waiting message and "5 hej (sent)" for a forced one. Message and
            // suffix go in with one arg call, so a %3 inside a message is not taken for a place
            // marker.
            chats << QStringLiteral("%1 %2%3").arg(uid).arg(message, forceSend ? QStringLiteral(" (sent)") : QString());
        };
        QXAdEnvironment::setCurrent(environment);
        ui::Application::sharedApplication().setURLOpener([this](const QUrl& url) {
            outside << url;
            return true;
        });
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        qxInstallAds();
        // The default manager is shared by all tests in the process, so anything left from an
        // earlier one is dropped before the test starts.
        QXAdManagerImpl::defaultAdManager()->reset();
    }

    void TearDown() override
    {
        // Comes first, while the window, the banners and the context still exist for the manager
        // to work with.
        QXAdManagerImpl::defaultAdManager()->reset();
        window.reset();
        ui::View::setAnimationsEnabled(true);
        // The opener and the environment's functions hold a pointer to this fixture, so both are
        // replaced before it is destroyed.
        ui::Application::sharedApplication().setURLOpener(nullptr);
        QXAdEnvironment::setCurrent(QXAdEnvironment::ofApplicationDelegate());
        // Released in the reverse order of their making, the context before the profile and
        // managers it was built from.
        context.reset();
        profile.reset();
        registry.reset();
        profiles.reset();
        root.reset();
        // Lets events that are still queued run now and not in the middle of the next test.
        qxtest::drainEvents();
        net::trust::setExtraCAFiles({});
    }

    // Static because makeBanner calls it in a default argument, where no object is at hand.
    static QVariantMap bannerParams()
    {
        return {{QXAdManagerImpl::kPortraitWidthKey, 320.0}, {QXAdManagerImpl::kLandscapeWidthKey, 480.0}};
    }

    // A banner in a module screen's view, as the screens make it (not yet shown).
    QXAdViewImpl* makeBanner(int location, QVariantMap params = bannerParams())
    {
        // Starts at 44 and is 436 high, so it ends at 480, the bottom of a 320 by 480 screen.
        auto* view = new QXModuleMainView(QRectF(0, 44, 320, 436));
        window->addSubview(view);
        auto* banner = new QXAdViewImpl(params, location, ui::InterfaceOrientation::Portrait, nullptr);
        // The delegate is in place before the view receives the banner.
        banner->setDelegate(view->adViewDelegate());
        view->setAdView(banner);
        return banner;
    }

    void advance(double seconds) { clock->advance(fnd::seconds(seconds)); }

    // The description arrived and the four pictures were asked for (after the image
    // controller's start delay) and have all ended.
    ::testing::AssertionResult picturesSettled(QXAdViewImpl* banner)
    {
        if (!qxtest::runUntil([&] { return !banner->advertismentData().isEmpty(); }))
            return ::testing::AssertionFailure() << "no description";
        // The clock does not run by itself, so the start delay has to be stepped over before any
        // picture is asked for. Each call therefore moves the test's time on by 2.1 seconds, which
        // counts towards other timers too.
        advance(2.1);
        const bool settled = qxtest::runUntil([&] {
            // A handler has ended when it is neither loading nor holding a request. A failed
            // picture counts as ended, so callers that need it must check for Loaded.
            for (QXAdViewImageHandler* handler : {&banner->portraitBanner(), &banner->portraitPrelanding(),
                                                  &banner->landscapeBanner(), &banner->landscapePrelanding()})
                if (handler->state() == QXAdViewImageHandler::Loading || handler->request())
                    return false;
            return true;
        });
        // << binds more tightly than ?:, so the text belongs to the failure only.
        return settled ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "pictures still loading";
    }

    // Waits for at least this many requests to the location since the service started; a test that
    // allows no more must check the exact size itself.
    bool requestsReach(const QString& location, qsizetype count)
    {
        return qxtest::runUntil([&] { return service.queries(location).size() >= count; });
    }

    // Declared first, so it is in place before the other members are made and outlives them all.
    fnd::ScopedManualClock clock;
    QTemporaryDir dataRoot;
    // Made with the fixture, so its addresses are known when SetUp writes the configuration.
    peer::AdService service;
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;
    std::shared_ptr<QXConfiguratorManager> configuration = std::make_shared<QXConfiguratorManager>();
    std::unique_ptr<ui::Window> window;
    QList<QUrl> landings;
    // Whether the application's browser opens what it is given.
    bool landingOpens = true;
    // Addresses handed to the application's URL opener, as against landings, which the in-app
    // browser was asked to show.
    QList<QUrl> outside;
    QStringList chats;
};

} // namespace ads_test
