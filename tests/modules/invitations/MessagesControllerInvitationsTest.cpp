/*
 * Drives the messages controller in a signed-in session and checks two ways in which it deals with
 * invitations. A reported delivery error brings up an offer, and the button tapped there decides
 * whether a request reaches the invitations service. Events pushed by the test server travel
 * through the client and end up, or do not, as entries in the context's invitation list. Because
 * they are handled asynchronously, the tests wait for an entry that proves the handling before
 * they check that another is absent or was filed once.
 */
#include "tests/modules/invitations/InvitationsTestSupport.h"

#include "modules/chats/messages/QXMessagesController.h"

#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"
#include "tests/peer/ConferenceServerNotices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace invitations_test {
namespace {

// The messages controller's own invitations client: the offer after an undelivered message and
// the invitations that server events carry.
class MessagesControllerInvitationsTest : public InvitationsTest {
protected:
    void SetUp() override
    {
        InvitationsTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(signInWithToken());
    }
    // The server reports a message to `number` undelivered (error 2); the offer is answered.
    void offerAndAnswer(qint32 number, bool invite)
    {
        // The delegate method is called directly, so the offer must be visible as soon as the call
        // returns. Exactly one alert may be open then, which means that a caller has to dismiss
        // earlier ones first.
        messages().clientDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
            *context->client(), 2, 1, 1, {number}, {}, 1);
        const auto shown = ui::AlertView::visibleAlertViews();
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_EQ(shown.front()->tag(), QXMessagesController::kInvitationOfferTag);
        ui::AlertView* offer = shown.front();
        ui::TestDriver::tap(offer->buttonAtIndex(invite ? offer->firstOtherButtonIndex() : offer->cancelButtonIndex()));
    }
    bool alertShown(const QString& text)
    {
        return qxtest::runUntil([&] { return alerts().contains(text); });
    }
    void sendEvent(const QString& type, const QJsonArray& items)
    {
        server->serverNotices().sendEvent(*ownSession, 0,
                                          QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson(QJsonDocument::Compact),
                                          type);
    }
    // The notification has an id of its own, "n-g1" for the invitation "g1". The list is keyed by
    // the invitationId in args, so the tests look up the bare id.
    static QJsonObject invitation(const QString& subtype, qint64 sender, const QString& id)
    {
        return QJsonObject{{QStringLiteral("id"), QStringLiteral("n-") + id},
                           {QStringLiteral("subtype"), subtype},
                           {QStringLiteral("sender"), QJsonObject{{QStringLiteral("id"), sender}}},
                           {QStringLiteral("args"), QJsonObject{{QStringLiteral("invitationId"), id}, {QStringLiteral("gameId"), 13}}}};
    }
};

TEST_F(MessagesControllerInvitationsTest, TheOfferInvitesTheNumberToContactsAndShowsTheAnswer)
{
    offerAndAnswer(kBob, false);
    // Gives a request sent by mistake the chance to reach the service; without this the check for
    // none could pass too early.
    qxtest::drainEvents();
    EXPECT_TRUE(service.sent().isEmpty());

    offerAndAnswer(kBob, true);
    ASSERT_TRUE(alertShown(QStringLiteral("Zaproszenie / Zaproszenie do kontaktu wysłano pomyślnie.")));
    ASSERT_EQ(service.sent().size(), 1);
    EXPECT_EQ(service.sent().front().recipient, QString::number(kBob));
    EXPECT_EQ(service.sent().front().contextType, QStringLiteral("contacts"));
    EXPECT_EQ(service.sent().front().contextId, QString::number(kOwn));
    // The answer's alert has to go before the next offer, since offerAndAnswer() insists on a
    // single visible alert.
    for (auto* alert : ui::AlertView::visibleAlertViews())
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    ASSERT_TRUE(qxtest::runUntil([] { return ui::AlertView::visibleAlertViews().empty(); }));

    // The same number is invited a second time, and the user is told that the invitation was sent
    // already rather than that it succeeded.
    offerAndAnswer(kBob, true);
    EXPECT_TRUE(alertShown(QStringLiteral("Zaproszenie / Zaproszenie do kontaktu zostało już wysłane!")));
}

TEST_F(MessagesControllerInvitationsTest, EveryListEventFilesItsInvitationsAndOtherEventsDoNot)
{
    struct Case {
        QString type;
        bool filed;
    };
    // Every round has its own ids, in the first one 1, life-1 and m1, so an entry left by an
    // earlier round cannot satisfy a later check.
    int next = 0;
    for (const Case& c : {Case{QStringLiteral("notifications/list"), true}, Case{QStringLiteral("notifications/new"), true},
                          Case{QStringLiteral("notifications/state"), true}, Case{QStringLiteral("invitations/list"), true},
                          Case{QXInvitationsAPI::changeStateEventType(), true}, Case{QStringLiteral("extapps/list/refresh"), false},
                          Case{QStringLiteral("edisc/file"), false}, Case{QStringLiteral("life/feed"), false}}) {
        SCOPED_TRACE(c.type.toStdString());
        const QString id = QString::number(++next);
        // The event carries an invitation and a "life/post" item that has an invitationId too. The
        // second must stay out even when the event type is one that files, so the item's subtype
        // counts as well as the event's type.
        sendEvent(c.type, {invitation(QStringLiteral("invitations/contacts/invite"), kBob, id),
                           invitation(QStringLiteral("life/post"), kBob, QStringLiteral("life-") + id)});
        // A marker event that is always filed shows the event before it was handled.
        sendEvent(QStringLiteral("invitations/list"), {invitation(QStringLiteral("invitations/p2p-games/x"), kAla, QStringLiteral("m") + id)});
        ASSERT_TRUE(qxtest::runUntil([&] { return list().getDataForInvitation(QStringLiteral("m") + id).has_value(); }));
        EXPECT_EQ(list().getDataForInvitation(id).has_value(), c.filed);
        EXPECT_FALSE(list().getDataForInvitation(QStringLiteral("life-") + id));
    }
}

TEST_F(MessagesControllerInvitationsTest, ListEventsThatCarryTheSameInvitationsAgainKeepEachOnce)
{
    const QJsonArray pending{invitation(QStringLiteral("invitations/p2p-games/invite"), kAla, QStringLiteral("g1")),
                             invitation(QStringLiteral("invitations/contacts/invite"), kBob, QStringLiteral("c1"))};
    // Four rounds of two events bring the same pair eight times, under three event types. Repeats
    // must be recognised across types, not just within one.
    for (const QString& type : {QStringLiteral("notifications/list"), QStringLiteral("invitations/list"),
                               QStringLiteral("notifications/new"), QStringLiteral("notifications/list")}) {
        sendEvent(type, pending);
        sendEvent(QStringLiteral("invitations/list"), pending);
    }
    // A marker after them shows that every event was handled.
    sendEvent(QStringLiteral("invitations/list"), {invitation(QStringLiteral("invitations/contacts/x"), kBob, QStringLiteral("m"))});
    ASSERT_TRUE(qxtest::runUntil([&] { return list().getDataForInvitation(QStringLiteral("m")).has_value(); }));
    // The three are g1, c1 and the marker m.
    EXPECT_EQ(list().count(), 3);

    // Answered, an invitation goes; a later list that still carries it files it once more.
    list().removeInvitation(QStringLiteral("g1"));
    // An item with a p2p-games subtype is filed as kGameType under its sender's number, so this
    // look-up would find g1 if it were still there.
    EXPECT_FALSE(list().invitationWithUserIdAndType(QString::number(kAla), QXInvitationsList::kGameType));
    sendEvent(QStringLiteral("notifications/list"), pending);
    sendEvent(QStringLiteral("notifications/list"), pending);
    ASSERT_TRUE(qxtest::runUntil([&] { return list().getDataForInvitation(QStringLiteral("g1")).has_value(); }));
    // The wait above ends with the first of the two events. Draining lets the second be handled
    // too, so that a double entry would show in the count.
    qxtest::drainEvents();
    EXPECT_EQ(list().count(), 3);
    EXPECT_EQ(list().invitationWithUserIdAndType(QString::number(kAla), QXInvitationsList::kGameType), QStringLiteral("g1"));
}

TEST_F(MessagesControllerInvitationsTest, AGameRejectionEventDropsTheInvitationTheUserSent)
{
    auto client = makeClient();
    client->inviteToGameRequestWithUserAndGame(kAla, QStringLiteral("13"));
    ASSERT_TRUE(answered());
    // The answered request leaves a kPreGameType entry for the invited user; without it the check
    // after the rejection would prove nothing.
    ASSERT_TRUE(list().invitationWithUserIdAndType(QString::number(kAla), QXInvitationsList::kPreGameType));

    sendEvent(QStringLiteral("notifications/new"), {invitation(QStringLiteral("invitations/p2p-games/reject"), kAla, QStringLiteral("r1"))});
    // The rejection is filed as an entry of its own, and r1 appearing is the sign that the event
    // was handled. The sent invitation has to be gone by then.
    ASSERT_TRUE(qxtest::runUntil([&] { return list().getDataForInvitation(QStringLiteral("r1")).has_value(); }));
    EXPECT_FALSE(list().invitationWithUserIdAndType(QString::number(kAla), QXInvitationsList::kPreGameType));
    // The list still reaches the server-notification list after the invitations.
    EXPECT_TRUE(messages().serverNotifications());
}

} // namespace
} // namespace invitations_test
