#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "platform/ui/AlertView.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/web/NotificationServices.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace messages_test {
namespace {

// The profile signed in through the loopback IM server, its notification services on the
// loopback web fixture; server events come from the IM server.
class GenericEventsTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        configurationService.setAPIEntry(QStringLiteral("notifications"),
                                         QJsonObject{{QStringLiteral("url"), services.notificationsBase()},
                                                     {QStringLiteral("templates"), services.templatesBase()},
                                                     {QStringLiteral("icons"), services.iconsBase()}});
        signIn();
    }

    QXServerNotificationsController& list() { return *messages().serverNotifications(); }
    void sendEvent(const QString& type, const QJsonObject& data)
    {
        server->serverNotices().sendEvent(*ownSession, 0, QJsonDocument(data).toJson(QJsonDocument::Compact), type);
    }
    static QJsonObject items(const QJsonArray& array) { return QJsonObject{{QStringLiteral("items"), array}}; }
    // Each later notice is released later.
    QJsonObject notice(const QString& id, qint64 sender, const QString& subtype = QStringLiteral("life/post"))
    {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("releaseAt"), ++released},
                           {QStringLiteral("body"), QStringLiteral("body ") + id},
                           {QStringLiteral("subtype"), subtype},
                           {QStringLiteral("sender"), QJsonObject{{QStringLiteral("id"), sender}}}};
    }
    QStringList reports() const
    {
        QStringList out;
        for (const auto& [id, state] : services.states)
            out << id + QLatin1Char(' ') + state;
        return out;
    }

    int released = 0;
    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::https();
    peer::NotificationServices services{*web};
};

TEST_F(GenericEventsTest, EventsReachTheListAndReadStatesRemoveWithoutAReport)
{
    sendEvent(QStringLiteral("notifications/new"), items({notice(QStringLiteral("n1"), kAla), notice(QStringLiteral("n2"), kAla)}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().count() == 2; }));
    // Only a type that begins with "edisc" is the e-disc's; "xedisc" is no list type either.
    sendEvent(QStringLiteral("edisc/send_ticket_changed"), items({notice(QStringLiteral("e1"), kAla)}));
    sendEvent(QStringLiteral("xedisc"), items({notice(QStringLiteral("x1"), kAla)}));
    sendEvent(QStringLiteral("notifications/state"),
              items({QJsonObject{{QStringLiteral("id"), QStringLiteral("n1")}, {QStringLiteral("state"), QStringLiteral("NS_READ")}},
                     notice(QStringLiteral("n3"), kAla)}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().indexOfNotificationWithId(QStringLiteral("n3")) >= 0; }));
    EXPECT_EQ(list().indexOfNotificationWithId(QStringLiteral("n1")), -1);
    EXPECT_EQ(list().indexOfNotificationWithId(QStringLiteral("e1")), -1);
    EXPECT_EQ(list().indexOfNotificationWithId(QStringLiteral("x1")), -1);
    ASSERT_TRUE(qxtest::runUntil([&] { return services.states.size() >= 3; }));
    qxtest::drainEvents();
    EXPECT_FALSE(reports().contains(QStringLiteral("n1 NS_READ")));
}

TEST_F(GenericEventsTest, TheNewestNotificationOfThePartnerBecomesAChatLineOnce)
{
    receive(QStringLiteral("cześć"), kAla);
    const auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    const int before = int(bodies(chat).size());
    // Another sender's notification: no line.
    sendEvent(QStringLiteral("notifications/new"), items({notice(QStringLiteral("b1"), kBob)}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().count() == 1; }));
    chat->serverNotificationsCountChangedInContext(*context);
    EXPECT_EQ(bodies(chat).size(), before);

    // An invitation to contacts without an invitation id: a line, then consumed.
    sendEvent(QStringLiteral("notifications/new"),
              items({notice(QStringLiteral("a1"), kAla, QStringLiteral("invitations/contacts"))}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().count() == 2; }));
    chat->serverNotificationsCountChangedInContext(*context);
    const QStringList after = bodies(chat);
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_TRUE(after.last().startsWith(QStringLiteral("qx-notification://")));
    EXPECT_EQ(QXChatsLinkView::paramsForLink(after.last()).value(QStringLiteral("index_notificationType")).toString(),
              QStringLiteral("2"));
    EXPECT_EQ(list().indexOfNotificationWithId(QStringLiteral("a1")), -1);

    // Already displayed: no second line.
    sendEvent(QStringLiteral("notifications/new"), items({notice(QStringLiteral("a2"), kAla)}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().indexOfNotificationWithId(QStringLiteral("a2")) >= 0; }));
    chat->serverNotificationsCountChangedInContext(*context);
    chat->serverNotificationsCountChangedInContext(*context);
    EXPECT_EQ(bodies(chat).size(), before + 2);
    EXPECT_GE(list().indexOfNotificationWithId(QStringLiteral("a2")), 0);
}

TEST_F(GenericEventsTest, AStrangerIsFollowedOnceUntilTheListIsSentOrTheLinkDrops)
{
    messages().listenForUnknownInterlocutor(kBob);
    messages().listenForUnknownInterlocutor(kBob);
    ASSERT_TRUE(qxtest::runUntil([&] { return ownSession->receivedOfType(13).size() >= 1; }));
    qxtest::drainEvents();
    EXPECT_EQ(ownSession->receivedOfType(13).size(), 1u);
    EXPECT_TRUE(messages().isUnknownInterlocutorStatusChangeListened(kBob));
    messages().clientDidSendContactListNotification(*context->client());
    EXPECT_FALSE(messages().isUnknownInterlocutorStatusChangeListened(kBob));
    messages().listenForUnknownInterlocutor(kBob);
    messages().clientDidDisconnect(*context->client());
    EXPECT_FALSE(messages().isUnknownInterlocutorStatusChangeListened(kBob));
}

TEST_F(GenericEventsTest, AGiftIsNotAcceptedWithoutASessionAndStaysListed)
{
    sendEvent(QStringLiteral("notifications/new"), items({notice(QStringLiteral("g1"), kAla, QStringLiteral("gift"))}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().count() == 1; }));
    const auto gift = list().notification(0);

    profile->setAccessToken(QString());
    messages().acceptGiftFromNotification(gift);
    ASSERT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlertViews().back()->message(), QXMessagesController::kGiftNotLoggedInText);
    ui::AlertView::visibleAlertViews().back()->dismissWithClickedButtonIndexAnimated(0, false);
    ASSERT_TRUE(qxtest::runUntil([&] { return ui::AlertView::visibleAlertViews().empty(); }));
    EXPECT_TRUE(services.shopBodies.isEmpty());
    EXPECT_EQ(list().count(), 1);
}

} // namespace
} // namespace messages_test
