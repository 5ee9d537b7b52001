/*
 * Sets up a loopback https server with a web-apps service on it and a client whose profile is
 * configured to use them. A configurator built from JSON carries the service's addresses to the
 * client, and the profile gives it the number and token the service was built with. Tests call the
 * client, wait with idle() until its action is over, and then look at the delegate's records, the
 * service's records or the profile's attributes. The cookie storage and the extra CA files are set
 * for the whole process, so TearDown has to undo them.
 */
#pragma once

// What the web-apps tests share: the root-screen fixture whose profile (number 1000001, with a
// token) is configured with the loopback web-apps service and its authorisation outlet.
#include "tests/shell/RootScreenTestSupport.h"

#include "shell/webapps/QXAppsAPI.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "platform/net/CookieStore.h"
#include "platform/net/TrustStore.h"
#include "tests/peer/AppsService.h"
#include "tests/peer/TestCertificateAuthority.h"

#include "platform/foundation/Dispatch.h"

#include <QJsonArray>
#include <QJsonObject>

#include <atomic>

namespace shell_test {

// Used both for the service and for the profile; the two have to agree, as the service refuses a
// token it was not given.
inline const QString kAppsNumber = QStringLiteral("1000001");
inline const QString kAppsToken = QStringLiteral("token-1000001");

// Keeps the client's calls in the order they came, so a test can check afterwards what was
// delivered and what merely ended.
class RecordingAppsDelegate : public QXAppsAPIDelegate {
public:
    void appInfoReceivedSuccessfullyForAppRequest(const QVariantMap& answer, const QString& appRequest) override
    {
        answers.push_back({answer, appRequest});
    }
    void appInfoRequestDidEnd(const QString& appRequest) override { ended << appRequest; }
    // The answer first, the application request second. A request that was cancelled adds nothing
    // here, but does appear in "ended".
    std::vector<std::pair<QVariantMap, QString>> answers;
    QStringList ended;
};

// A configuration naming the web-apps service, its authorisation outlet and the notifications
// service.
inline std::shared_ptr<QXConfigurator> configuratorFor(const QString& service, const QString& outlet,
                                                       const QString& notifications = QString())
{
    // Without a notifications address its entry is still written, with an empty url, so the JSON
    // has the same shape in all tests.
    auto configurator = std::make_shared<QXConfigurator>();
    const QJsonObject config{
        {QStringLiteral("apis"), QJsonObject{{QStringLiteral("extapps"), QJsonObject{{QStringLiteral("url"), service}}},
                                             {QStringLiteral("notifications"), QJsonObject{{QStringLiteral("url"), notifications}}}}},
        {QStringLiteral("outlets"), QJsonObject{{QStringLiteral("auth"), QJsonObject{{QStringLiteral("embedded"), outlet}}}}}};
    // The single configuration is wrapped in a "result" holding a status, a revision and a list of
    // configurations.
    configurator->loadFromJSON(QJsonObject{{QStringLiteral("result"),
                                            QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("revision"), 1},
                                                        {QStringLiteral("configs"), QJsonArray{config}}}}});
    return configurator;
}

// The fixture for tests of the client; the members are replaced for each test, as the test library
// makes a new fixture object for each one.
class AppsAPITest : public RootScreenTest {
protected:
    // The order matters: trust and cookie storage come before the server is used, the service
    // before the configurator that names its addresses, and the client last, from a context that
    // is already complete.
    void SetUp() override
    {
        RootScreenTest::SetUp();
        // The loopback server's certificate comes from the tests' own authority, which has to be
        // trusted for https to succeed.
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        cookies = std::make_shared<net::CookieStore>();
        net::CookieStore::setSharedHTTPCookieStorage(cookies);
        server = peer::WebServiceFixture::https();
        apps = std::make_unique<peer::AppsService>(*server, kAppsNumber, kAppsToken);
        configuration->setShouldReloadConfigurator(false);
        configuration->setCurrentConfigurator(configuratorFor(apps->serviceURL(), apps->outletTemplate()));
        context->setConfiguratorManager(configuration);
        // The root-screen profile is not editable: its number is put into its record.
        context->profile()->model()->setValueForKey(kAppsNumber, QStringLiteral("qxIdentifier"));
        context->profile()->setAccessToken(kAppsToken);
        client = QXAppsAPI::initWithContext(context);
        client->setDelegate(delegate);
    }
    // Goes backwards: the client is released while the server and the cookie storage still exist,
    // then the process-wide settings are cleared, and the base fixture comes last.
    void TearDown() override
    {
        client.reset();
        net::CookieStore::setSharedHTTPCookieStorage(nullptr);
        net::trust::setExtraCAFiles({});
        RootScreenTest::TearDown();
    }
    QVariant attribute(const QString& name) const { return context->profile()->model()->attributeValueForName(name); }
    // The cookie's fetch, done once it has left the session's requests.
    void setCookieOnAWorker()
    {
        // A fatal assertion returns from the function it stands in, so this helper has to return
        // void; callers go on after a failure here.
        client->fetchAuthorizationCookie();
        ASSERT_TRUE(qxtest::runUntil([&] { return context->sessionRequests().count() == 0; }));
    }
    // True at once when no action is running, so it belongs after the call that starts one.
    bool idle()
    {
        return qxtest::runUntil([&] { return client->appsAPIAction() == QXAppsAPI::ActionNone; });
    }

    std::shared_ptr<net::CookieStore> cookies;
    std::unique_ptr<peer::WebServiceFixture> server;
    // Declared after the server it was built on, so it is destroyed before it.
    std::unique_ptr<peer::AppsService> apps;
    std::shared_ptr<QXConfiguratorManager> configuration = std::make_shared<QXConfiguratorManager>();
    std::shared_ptr<QXAppsAPI> client;
    std::shared_ptr<RecordingAppsDelegate> delegate = std::make_shared<RecordingAppsDelegate>();
};

} // namespace shell_test
