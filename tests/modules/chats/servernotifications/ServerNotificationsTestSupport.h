/*
 * Supplies the fixture for the server-notification tests: a configuration that points at loopback
 * https services, a manual clock, and helpers to build items and wait for results. SetUp prepares
 * the configuration and token but makes no controller; a test calls start() for that, and may drop
 * the controller and call it again. Items pass through the controller, and what the service was
 * told comes back through reports().
 */
#pragma once

#include "tests/modules/chats/NotificationsTestSupport.h"
#include "tests/accounts/ConfiguratorTestSupport.h"

#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "accounts/QXConfigurator.h"
#include "platform/foundation/Clock.h"
#include "platform/net/TrustStore.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/NotificationServices.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace servernotifications_test {

using namespace std::chrono_literals;

// The profile's notification centre and a server-notifications controller whose services
// (state reports, templates, dictionaries, icons) are the loopback notification services.
class ServerNotificationsTest : public notifications_test::NotificationsTest {
protected:
    void SetUp() override
    {
        NotificationsTest::SetUp();
        // The services answer over https with certificates of the test authority, so its CA file
        // has to be registered before the controller makes its first request.
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        services.templates = QJsonObject{
            {QStringLiteral("greeting"),
             peer::NotificationServices::templateWith(QStringLiteral("%who.0% zaprasza"),
                                                      QJsonObject{{QStringLiteral("who"), userField()}},
                                                      QStringLiteral("invite"))}};
        const QJsonObject apis{
            {QStringLiteral("notifications"),
             QJsonObject{{QStringLiteral("url"), services.notificationsBase()},
                         {QStringLiteral("templates"), services.templatesBase()},
                         {QStringLiteral("icons"), services.iconsBase()}}},
            {QStringLiteral("dictionaries"), QJsonObject{{QStringLiteral("res"), services.dictionariesBase()}}}};
        // The configurator reads the addresses from configs inside result, with status 0. It is
        // made current here, before any start(), so a controller finds the loopback addresses from
        // its first download on.
        const QJsonObject answer{
            {QStringLiteral("result"),
             QJsonObject{{QStringLiteral("status"), 0},
                         {QStringLiteral("configs"), QJsonArray{QJsonObject{{QStringLiteral("apis"), apis}}}}}}};
        auto configurator = std::make_shared<QXConfigurator>();
        configurator->loadFromJSON(answer);
        configuration->setCurrentConfigurator(configurator);
        // The service sees this value in the authorization of each state report, as "IMToken tok".
        profile->setAccessToken(QStringLiteral("tok"));
    }

    void TearDown() override
    {
        // The controller goes first and the events it left queued are run next, while the base
        // fixture and the loopback services are still there.
        controller.reset();
        qxtest::drainEvents();
        NotificationsTest::TearDown();
    }

    static QJsonObject userField()
    {
        // The field names are dotted paths into an item: "args.uid" is the uid entry of its args
        // map.
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("user")},
                           {QStringLiteral("idField"), QStringLiteral("args.uid")},
                           {QStringLiteral("nickField"), QStringLiteral("args.nick")}};
    }

    // Makes the controller and waits for its first template download.
    void start()
    {
        controller = QXServerNotificationsController::initWithContext(context);
        // A failed ASSERT returns from start() only, and the calling test goes on. The same holds
        // for the one in settle().
        ASSERT_TRUE(qxtest::runUntil([&] { return !controller->isTemplatesRequestRunning(); }));
    }

    static QVariantMap item(const QString& id, const QVariantMap& extra = {})
    {
        // The extras are inserted after the defaults, so an extra with the key "body" replaces the
        // default text. Without extras, item "a" has the body "body a".
        QVariantMap map{{QStringLiteral("id"), id}, {QStringLiteral("body"), QStringLiteral("body ") + id}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    static QVariantMap batch(const QVariantList& items) { return QVariantMap{{QStringLiteral("items"), items}}; }

    bool waitForCount(qsizetype count)
    {
        // Waits for the exact count, so a list that has grown past it fails the wait.
        return qxtest::runUntil([&] { return controller->count() == count; });
    }
    // The completions still queued have ended: a marker item was listed after them.
    void settle()
    {
        // Static, so every marker in the test run has a fresh id and the wait below cannot be met
        // by an earlier one.
        static int marker = 0;
        const QString id = QStringLiteral("marker-%1").arg(++marker);
        controller->addNotification(item(id));
        ASSERT_TRUE(qxtest::runUntil([&] { return controller->indexOfNotificationWithId(id) >= 0; }));
        // Deleting sends no report, unlike consuming or dismissing. The marker's arrival is still
        // reported, which is why reports() leaves out ids that start with "marker-".
        controller->deleteNotification(controller->indexOfNotificationWithId(id));
    }
    QStringList ids() const
    {
        QStringList out;
        for (const auto& notification : controller->notifications())
            out << notification->idText();
        return out;
    }
    // The reports received, sorted (they travel on parallel connections), without markers.
    QStringList reports() const
    {
        QStringList out;
        for (const auto& [id, state] : services.states)
            if (!id.startsWith(QStringLiteral("marker-")))
                out << id + QLatin1Char(' ') + state;
        out.sort();
        return out;
    }
    bool waitForReports(qsizetype count)
    {
        // More reports than asked for also end the wait. A test that must rule out extra ones
        // drains the events and compares the whole list.
        return qxtest::runUntil([&] { return reports().size() >= count; });
    }

    // Members are destroyed from the last to the first: the controller before the services, the
    // services before the web fixture they refer to, and the clock at the very end. Keep this
    // order when adding members.
    fnd::ScopedManualClock clock;
    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::https();
    peer::NotificationServices services{*web};
    std::shared_ptr<QXServerNotificationsController> controller;
};

} // namespace servernotifications_test
