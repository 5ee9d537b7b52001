// The catalog modules' notification rules run against every server event of the session.
#include "tests/modules/chats/NotificationsTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"
#include "protocol/QXClient.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace notifications_test {
namespace {

class NotificationRulesTest : public NotificationsTest {
protected:
    void event(const char* json)
    {
        const QJsonValue payload = QJsonDocument::fromJson(json).object();
        center().clientDidReceiveNotificationOfTypeOldFormat(*context->client(), payload, QStringLiteral("t"), false);
    }
    static QStringList alerts()
    {
        QStringList out;
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews()) {
            QStringList buttons;
            for (qsizetype i = 0; i < alert->numberOfButtons(); ++i)
                buttons << alert->buttonTitleAtIndex(i);
            out << QStringLiteral("%1|%2|%3").arg(alert->title(), alert->message(), buttons.join(QLatin1Char(',')));
        }
        return out;
    }
};

TEST_F(NotificationRulesTest, ARuleFiresOnlyWhenEveryConditionHolds)
{
    ASSERT_EQ(center().notificationsConfigs().size(), 4u) << "every module's rules, read at creation";
    struct Case {
        const char* event;
        bool fires;
    };
    const Case cases[] = {
        {R"({"type": "life/post", "post": {"title": "Wakacje"}})", true},
        {R"({"type": "life/post", "post": {"title": ""}})", true},      // any value of the free condition
        {R"({"type": "life/post", "post": {"title": 5}})", true},
        {R"({"type": "life/post", "post": {"author": "Ala"}})", false}, // the free key path is missing
        {R"({"type": "life/post", "post": "Wakacje"})", false},         // the path leads through a text
        {R"({"type": "life/other", "post": {"title": "Wakacje"}})", false},
        {R"({"type": ["life/post"], "post": {"title": "Wakacje"}})", false},
        {R"({"post": {"title": "Wakacje"}})", false},
        {R"([1, 2])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        center().removeNotificationsWithScheme(QStringLiteral("qx-life"));
        appDelegate->engine->heard.clear();
        event(c.event);
        EXPECT_EQ(records().size(), c.fires ? 1 : 0);
        EXPECT_EQ(heard(), c.fires ? QStringList{"sound msg_snd.wav"} : QStringList{}) << "the rule's sound";
    }
    EXPECT_TRUE(alerts().isEmpty());

    event(R"({"type": "life/post", "post": {"title": "${post.title}"}})");
    const auto record = center().notificationWithUrl(QStringLiteral("qx-life:/wall"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->descriptionString(), QStringLiteral("Nowy wpis: ${post.title}")) << "a value is not expanded again";
}

TEST_F(NotificationRulesTest, AnAlertRuleOpensItsURLThroughTheSecondOK)
{
    event(R"({"type": "life/invite", "sender": {"name": "Ala"}})");
    EXPECT_EQ(alerts(), QStringList{"Strefa|Ala zaprasza|OK,OK"});
    EXPECT_TRUE(center().currentNotification());
    EXPECT_TRUE(records().isEmpty()) << "an alert counts nothing";

    ui::TestDriver::tap(ui::AlertView::visibleAlertViews().front()->buttonAtIndex(1));
    EXPECT_EQ(appDelegate->opened, QStringList{"qx-life:/event?id=1"});
    EXPECT_FALSE(center().currentNotification());

    // The first OK only closes it.
    event(R"({"type": "life/invite", "sender": {"name": "Ola"}})");
    ui::TestDriver::tap(ui::AlertView::visibleAlertViews().front()->buttonAtIndex(0));
    EXPECT_EQ(appDelegate->opened.size(), 1);
    EXPECT_FALSE(center().currentNotification());
}

TEST_F(NotificationRulesTest, SeveralRulesFireForOneEventAndARuleWithoutURLHasOneButton)
{
    event(R"({"type": "life/invite", "sender": {"name": "Ala"}, "mail": {"count": 3}})");
    QStringList shown = alerts();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Poczta|Listów: 3|OK", "Strefa|Ala zaprasza|OK,OK"}));
}

} // namespace
} // namespace notifications_test
