/*
 * Runs the client's invitation requests against the demo server and checks both ends: the replies
 * a recording delegate hears, and the invitation list, notifications and contact entries of the
 * signed-in account. A test sends a request through the client, waits until the delegate has heard
 * the reply, then moves the manual clock so that the demo's delayed answers fall due. What the
 * demo pushes is waited for as well, since moving the clock does not by itself bring it to the
 * client. The delegate keeps everything it hears during a test, so waits are written against the
 * length of its list.
 */
#include "tests/app/DemoTestSupport.h"

#include "modules/chats/messages/QXMessagesController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "modules/invitations/QXInvitationsList.h"
#include "tests/peer/DemoInvitations.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/InvitationsService.h"
#include "tests/modules/invitations/RecordingInvitationsDelegate.h"

#include <QUrl>

namespace app_test {
namespace {

using invitations_test::RecordingInvitationsDelegate;

// The invitations a user meets under `scripts/qx run`.
class DemoInvitationsTest : public DemoSignedInTest {
protected:
    void SetUp() override
    {
        DemoSignedInTest::SetUp();
        // Needs the context that the base set-up has to provide first.
        client = QXInvitationsAPI::initWithContextAndDelegate(context(), recorder);
    }
    void TearDown() override
    {
        // The client was made on the account's context, so it is let go before the base class
        // takes the account down.
        client.reset();
        DemoSignedInTest::TearDown();
    }
    QXInvitationsList& list() { return *context()->invitationsList(); }
    QXServerNotificationsController& notifications() { return *context()->messagesController()->serverNotifications(); }
    // Relies on textOf telling "no such notification" (null) from "one without text" (empty but
    // not null).
    bool notified(const QString& subtype, qint64 sender) { return !textOf(subtype, sender).isNull(); }
    // The text of the notification of that kind from that sender, null when there is none.
    QString textOf(const QString& subtype, qint64 sender)
    {
        // The first match in the controller's order wins, so a second notification of the same
        // kind from the same sender would go unnoticed here.
        for (const auto& item : notifications().notifications())
            if (item->subtype() == subtype && item->data().value(QStringLiteral("sender")).toMap().value(QStringLiteral("id")).toLongLong() == sender)
                return item->message().isNull() ? QStringLiteral("") : item->message();
        return QString();
    }

    // The file name of the icon address of that notification, null when there is none.
    QString iconFileOf(const QString& subtype, qint64 sender)
    {
        // Matches as textOf does, then keeps only what follows the last slash of the address, so
        // the checks do not depend on the host or folder that serves the icon.
        for (const auto& item : notifications().notifications())
            if (item->subtype() == subtype && item->data().value(QStringLiteral("sender")).toMap().value(QStringLiteral("id")).toLongLong() == sender)
                return QUrl(item->data().value(QXServerNotification::kIconURL).toString()).fileName();
        return QString();
    }

    std::shared_ptr<RecordingInvitationsDelegate> recorder = std::make_shared<RecordingInvitationsDelegate>();
    std::shared_ptr<QXInvitationsAPI> client;
};

// Covers both kinds of request in one sign-in: two game invitations that the demo accepts, then a
// contact invitation that is checked in the service's own log of what was sent.
TEST_F(DemoInvitationsTest, EveryDemoContactAcceptsAGameTheEchoTooAndADirectoryPersonIsInvited)
{
    // Each plays from a bot seat of the demo's game server, the echo as well.
    const struct {
        qint64 number;
        QString accepts;
    } invited[] = {{demo->people()[1].number, QStringLiteral("Ania przyjmuje zaproszenie do gry")},
                   {peer::DemoServer::kEchoNumber, QStringLiteral("Echo przyjmuje zaproszenie do gry")}};
    for (const auto& person : invited) {
        SCOPED_TRACE(person.accepts.toStdString());
        // Taken before the request because the list keeps growing: the first round waits for 1
        // entry and the second for 2, which is why the contact invitation below waits for 3.
        const auto heard = recorder->heard.size();
        client->inviteToGameRequestWithUserAndGame(person.number, QStringLiteral("13"));
        ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == heard + 1; }));
        EXPECT_EQ(recorder->heard.back(), QStringLiteral("game ok"));
        // Holds as soon as the request is answered; the clock has not yet moved towards the
        // acceptance.
        EXPECT_TRUE(list().invitationWithUserIdAndType(QString::number(person.number), QXInvitationsList::kPreGameType));

        clock->advance(fnd::seconds(1.0));
        ASSERT_TRUE(qxtest::runUntil([&] { return notified(QXInvitationsAPI::gameAcceptStatus(), person.number); }));
        EXPECT_EQ(textOf(QXInvitationsAPI::gameAcceptStatus(), person.number), person.accepts);
        // The acceptance is no invitation to be answered; the game is now in progress, the
        // account to move.
        EXPECT_FALSE(list().invitationWithUserIdAndType(QString::number(person.number), QXInvitationsList::kGameType));
        // Waited for rather than checked at once, as the contact's game state need not change
        // together with the notification. The lookup may give an empty list, hence the test before
        // front().
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto found = context()->contactsManager()->contactWithUin(person.number);
            return !found.empty() && found.front()->gameId() == 13 && found.front()->gameState() == 2;
        }));
    }
    // Looked at only after the echo's acceptance has come, so it says that no rejection arrived up
    // to then.
    EXPECT_FALSE(notified(QStringLiteral("invitations/p2p-games/reject"), peer::DemoServer::kEchoNumber));

    client->inviteToContactsRequestWithUser(3000001);
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 3; }));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("contacts ok"));
    // Stops the test here if nothing was sent, because back() on an empty list is undefined.
    ASSERT_FALSE(demo->invitations().service().sent().isEmpty());
    EXPECT_EQ(demo->invitations().service().sent().back().recipient, QStringLiteral("3000001"));
    EXPECT_EQ(demo->invitations().service().sent().back().contextType, QStringLiteral("contacts"));
}

TEST_F(DemoInvitationsTest, AMinuteAfterSignInTheDemoInvitesTheAccountWithAnswerButtons)
{
    const qint64 ania = demo->people()[1].number;
    // One jump covers the whole delay; both invitations, the game and the contact one, are then
    // waited for together.
    clock->advance(fnd::seconds(peer::DemoInvitations::kInvitationDelaySeconds));
    ASSERT_TRUE(qxtest::runUntil([&] {
        return list().invitationWithUserIdAndType(QString::number(ania), QXInvitationsList::kGameType) &&
               list().invitationWithUserIdAndType(QStringLiteral("3000001"), QXInvitationsList::kContactType);
    }));
    // Dereferenced without a check because the wait above ended only once this entry was there.
    const QString gameInvitation = *list().invitationWithUserIdAndType(QString::number(ania), QXInvitationsList::kGameType);
    EXPECT_EQ(gameInvitation, demo->invitations().gameInvitationId());
    EXPECT_TRUE(client->isInvitationToContact(demo->invitations().contactInvitationId()));

    client->getAvaibleButtonsForInvitation(gameInvitation);
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 1; }));
    EXPECT_EQ(recorder->heard.front(),
              QStringLiteral("buttons [Akceptuj|accepted||Odrzuć|rejected|] Ania zaprasza Cię do gry w warcaby."));
    // Read after the reply was heard; asking for the buttons also leaves the client knowing which
    // game is proposed.
    EXPECT_EQ(client->invitationObjectId(), peer::DemoInvitations::kProposedGame);
}

TEST_F(DemoInvitationsTest, GameNotificationsShowTheGamesIconAndOthersTheBell)
{
    const qint64 ania = demo->people()[1].number;
    // Sent before the clock moves, so that the single jump below brings on the echo's acceptance
    // as well as the demo's own two invitations.
    client->inviteToGameRequestWithUserAndGame(peer::DemoServer::kEchoNumber, QStringLiteral("13"));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 1; }));
    clock->advance(fnd::seconds(peer::DemoInvitations::kInvitationDelaySeconds));
    const struct {
        QString subtype;
        qint64 sender;
        QString icon;
        // Null means the text is not compared, as in the contacts case; an empty string would be
        // compared.
        QString text;
    } cases[] = {
        {QXInvitationsAPI::gameAcceptStatus(), peer::DemoServer::kEchoNumber, QStringLiteral("p2p-games.png"),
         QStringLiteral("Echo przyjmuje zaproszenie do gry")},
        {QStringLiteral("invitations/p2p-games"), ania, QStringLiteral("p2p-games.png"),
         QStringLiteral("Ania zaprasza Cię do gry w warcaby.")},
        {QStringLiteral("invitations/contacts"), 3000001, QStringLiteral(".png"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtype.toStdString());
        // Each notification is waited for separately, so the order in which they arrive does not
        // matter.
        ASSERT_TRUE(qxtest::runUntil([&] { return notified(c.subtype, c.sender); }));
        EXPECT_EQ(iconFileOf(c.subtype, c.sender), c.icon);
        if (!c.text.isNull()) {
            EXPECT_EQ(textOf(c.subtype, c.sender), c.text) << "the template repeats the text as sent";
        }
    }
    // A client takes only a newer table than the one it keeps: a data root that signed in
    // while the demo had no templates keeps version 1.
    EXPECT_GT(notifications().templatesVersion(), 1);
}

} // namespace
} // namespace app_test
