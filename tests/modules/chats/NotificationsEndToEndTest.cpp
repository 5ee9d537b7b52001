// A signed-in profile hears the loopback IM server's events through the catalog's rules.
#include "tests/modules/chats/NotificationsTestSupport.h"

#include "accounts/QXConfigurator.h"
#include "protocol/QXClient.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace notifications_test {
namespace {

class NotificationsEndToEndTest : public NotificationsTest {
protected:
    void SetUp() override
    {
        NotificationsTest::SetUp();
        server.addAccount({12345, QString(), QStringLiteral("secret")});
        balancer.pointTo(QStringLiteral("localhost"), server.port());
        const QJsonObject apis{{QStringLiteral("appmsg"), QJsonObject{{QStringLiteral("url"), balancer.baseURL()}}}};
        const QJsonObject result{{QStringLiteral("status"), 0}, {QStringLiteral("revision"), 1},
                                 {QStringLiteral("configs"), QJsonArray{QJsonObject{{QStringLiteral("apis"), apis}}}}};
        auto configurator = std::make_shared<QXConfigurator>();
        configurator->loadFromJSON(QJsonObject{{QStringLiteral("result"), result}});
        configuration->setAcceptedServerDomain(QStringLiteral("localhost"));
        configuration->setCurrentConfigurator(configurator);
    }

    void signIn()
    {
        profile->loginByAppWithStatusCode(2);
        ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    }
    void serverSends(const QByteArray& json, const QString& type)
    {
        server.serverNotices().sendEvent(*server.sessions().back(), 0, json, type);
    }

    peer::IMServer server;
    peer::LoadBalancer balancer;
};

TEST_F(NotificationsEndToEndTest, ServerEventsMatchingARuleAreCountedOrAlerted)
{
    signIn();
    serverSends(R"({"type": "life/post", "post": {"title": "Wakacje"}})", QStringLiteral("life/post"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !records().isEmpty(); }));
    EXPECT_EQ(records(), QStringList{"qx-life:/wall 1"});
    EXPECT_EQ(heard(), QStringList{"sound msg_snd.wav"});

    serverSends(R"({"type": "life/other"})", QStringLiteral("life/other"));
    serverSends(R"({"type": "life/invite", "sender": {"name": "Ala"}})", QStringLiteral("life/invite"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !ui::AlertView::visibleAlertViews().empty(); }));
    EXPECT_EQ(ui::AlertView::visibleAlertViews().front()->message(), QStringLiteral("Ala zaprasza"));
    EXPECT_EQ(records(), QStringList{"qx-life:/wall 1"});

    // While the application is in the background the same event becomes a desktop
    // notification; the count survives the connection's loss.
    application.enterBackground();
    serverSends(R"({"type": "life/post", "post": {"title": "Góry"}})", QStringLiteral("life/post"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !presenter->shown.empty(); }));
    EXPECT_EQ(presenter->shown.front().notification.alertBody(), QStringLiteral("Nowy wpis: Góry"));
    EXPECT_EQ(center().notificationWithUrl(QStringLiteral("qx-life:/wall"))->descriptionString(),
              QStringLiteral("Nowy wpis: Wakacje"))
        << "the record keeps the text of its first notification";
    context->client()->disconnect();
    EXPECT_EQ(records(), QStringList{"qx-life:/wall 2"});
}

TEST_F(NotificationsEndToEndTest, DoNotDisturbCountsSilently)
{
    profile->loginByAppWithStatusCode(33);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    for (const qint32 code : {33, 34}) {
        SCOPED_TRACE(code);
        setStored(code);
        ASSERT_EQ(profile->statusCode(), code);
        application.becomeActive();
        center().addNotification(chat(2001, QStringLiteral("Ala")));
        application.enterBackground();
        auto vibrating = chat(2001, QStringLiteral("Ala"));
        vibrating.vibration = true;
        center().addNotification(vibrating);
    }
    EXPECT_EQ(records(), QStringList{"qx-chats:/chat?chat_interlocutors=2001 4"});
    EXPECT_TRUE(heard().isEmpty());
    EXPECT_TRUE(presenter->shown.empty());

    // Back to available: heard again.
    setStored(2);
    application.becomeActive();
    center().addNotification(chat(2001, QStringLiteral("Ala")));
    EXPECT_EQ(heard(), QStringList{"sound msg_snd.wav"});
}

} // namespace
} // namespace notifications_test
