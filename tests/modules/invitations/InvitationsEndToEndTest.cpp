/*
 * Runs the invitations client against a loopback service, from the call through the HTTP request
 * to the recorder's report and the invitation list. A typical test starts a request, waits with
 * answered(), then compares the recorded line, the request the service saw and what was filed. The
 * later tests disturb that path with lost connections, a released client, a sign-out in the middle
 * and a restart. Because reports pile up in the recorder, the number given to answered() is the
 * total heard so far in the test, not the number of new ones.
 */
#include "tests/modules/invitations/InvitationsTestSupport.h"

#include "platform/foundation/Dispatch.h"

#include <functional>
#include <vector>

namespace invitations_test {
namespace {


// The signed-in profile and the loopback invitations service over verified TLS.
class InvitationsEndToEndTest : public InvitationsTest {
protected:
    void SetUp() override
    {
        InvitationsTest::SetUp();
        // A fatal failure inside signInWithToken() only leaves that function; the macro makes
        // SetUp() stop too, so no client is made for a profile that failed to sign in.
        ASSERT_NO_FATAL_FAILURE(signInWithToken());
        client = makeClient();
    }
    QList<peer::WebRequest> requests() { return service.fixture().requests(); }
    std::shared_ptr<QXInvitationsAPI> client;
};

TEST_F(InvitationsEndToEndTest, AGameInvitationIsFiledUntilWithdrawnAndASecondOneIsRefused)
{
    client->inviteToGameRequestWithUserAndGame(kAla, QStringLiteral("13"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(recorder->heard, QStringList{QStringLiteral("game ok")});
    ASSERT_EQ(requests().size(), 1);
    const peer::WebRequest sent = requests().front();
    EXPECT_EQ(sent.method, QStringLiteral("POST"));
    EXPECT_EQ(sent.path(), QStringLiteral("/invitations.json"));
    // Recipient and context are each a kind and an id joined by a comma: user 54321 is kAla, and
    // game 13 is the argument above.
    EXPECT_EQ(sent.body, QByteArray("recipient=user,54321&context=game,13"));
    EXPECT_EQ(sent.header("Authorization"), QByteArray("IMToken invitations-token"));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    const auto id = list().invitationWithUserIdAndType(QString::number(kAla), QXInvitationsList::kPreGameType);
    ASSERT_TRUE(id);
    // The list is keyed by the id the service gave out, which is what later status changes must
    // name.
    EXPECT_EQ(*id, service.sent().front().id);

    // Another game, 11 instead of 13, but the same user: the invitation still pending is enough
    // for a refusal.
    client->inviteToGameRequestWithUserAndGame(kAla, QStringLiteral("11"));
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("game already"));

    // Withdrawn by its sender: the path names the invited user.
    client->changeInviteStatusToWithAdditionalStatusSenderMe(*id, QXInvitationsAPI::cancelStatus(), std::nullopt, true);
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("status ok"));
    EXPECT_EQ(requests().back().path(), QStringLiteral("/invitations/user,54321/id,") + *id);
    // With no additional status the field is left out of the form, not sent empty.
    EXPECT_EQ(requests().back().body, QByteArray("status=cancelled"));

    // The same call that was refused above now succeeds, because the withdrawal ended the pending
    // invitation.
    client->inviteToGameRequestWithUserAndGame(kAla, QStringLiteral("11"));
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("game ok"));
    // Success, refusal and status change alike must give up their running request once answered.
    EXPECT_EQ(client->runningRequests(), 0);
}

TEST_F(InvitationsEndToEndTest, AContactInvitationNamesTheOwnNumberAndASecondOneIsAlreadySent)
{
    client->inviteToContactsRequestWithUser(kBob);
    ASSERT_TRUE(answered());
    // The context is the list of contacts of the signed-in user, 12345; the recipient 77777 is
    // kBob.
    EXPECT_EQ(requests().front().body, QByteArray("recipient=user,77777&context=contacts,12345"));
    client->inviteToContactsRequestWithUser(kBob);
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(recorder->heard,
              (QStringList{QStringLiteral("contacts ok"), QStringLiteral("contacts error Zaproszenie do kontaktu zostało już wysłane!")}));
    // Neither call files anything, so the second one's refusal does not rest on a list entry.
    EXPECT_EQ(list().count(), 0);
}

TEST_F(InvitationsEndToEndTest, ButtonsAreAskedOnceAndThenReadFromTheCacheBeforeTheCallReturns)
{
    // An invitation received from kAla for game 15. Its "Ukryj" button has the status "hidden" and
    // must be missing from the expected line, which keeps only the accepted and rejected ones.
    service.addReceived({QStringLiteral("901"), QString::number(kAla), QStringLiteral("ala_k"), QStringLiteral("15"),
                         QStringLiteral("zaprasza do gry"),
                         {{QStringLiteral("Graj"), QStringLiteral("accepted"), std::nullopt},
                          {QStringLiteral("Ukryj"), QStringLiteral("hidden"), std::nullopt},
                          {QStringLiteral("Nie"), QStringLiteral("rejected"), QStringLiteral("busy")}}});
    // Added before the request so that the report names the sender "Ala" and not by the label
    // "ala_k".
    addContact(kAla, QStringLiteral("Ala"));
    const QString expected = QStringLiteral("buttons [Graj|accepted||Nie|rejected|busy] Ala zaprasza do gry");

    client->getAvaibleButtonsForInvitation(QStringLiteral("901"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(recorder->heard, QStringList{expected});
    EXPECT_EQ(requests().front().method, QStringLiteral("GET"));
    // For a received invitation the path names the signed-in user, 12345, not the sender.
    EXPECT_EQ(requests().front().path(), QStringLiteral("/invitations/user,12345/id,901"));

    client->getAvaibleButtonsForInvitation(QStringLiteral("901"));
    // Checked with no wait after the second call: the cached answer has to be reported before the
    // call returns.
    EXPECT_EQ(recorder->heard, (QStringList{expected, expected}));
    // Gives a request that was only queued the chance to go out, so that the count of one proves
    // the cache replaced the second request.
    qxtest::drainEvents();
    EXPECT_EQ(requests().size(), 1);

    // An id the service does not know ends in an empty report, not in an error.
    client->getAvaibleButtonsForInvitation(QStringLiteral("unknown"));
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("buttons [nil] nil"));
}

TEST_F(InvitationsEndToEndTest, ARejectedInvitationLeavesTheListAtOnceEvenWhenTheServiceFails)
{
    // The "?" is chosen on purpose: unescaped in a URL it would end the path after "x" and begin a
    // query.
    list().addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("x?y"), QStringLiteral("13"),
                                                            QString::number(kAla), QXInvitationsList::kGameType);
    service.failNext(peer::InvitationsService::Fault::ServerError);
    client->changeInviteStatusToWithAdditionalStatusSenderMe(QStringLiteral("x?y"), QXInvitationsAPI::rejectStatus(),
                                                             QStringLiteral("zajęty & później"), false);
    // Looked up before waiting for any answer, so the entry is removed by the call itself. The
    // failure that follows does not bring it back.
    EXPECT_FALSE(list().getDataForInvitation(QStringLiteral("x?y")));
    ASSERT_TRUE(answered());
    EXPECT_EQ(recorder->heard, QStringList{QStringLiteral("status error %1  500").arg(kSendingFailed)});
    // Values from the service are percent-encoded where they go into the path and the form.
    ASSERT_EQ(service.statusChanges().size(), 1);
    EXPECT_EQ(service.statusChanges().front().user, QStringLiteral("12345"));
    EXPECT_EQ(service.statusChanges().front().id, QStringLiteral("x?y"));
    EXPECT_EQ(service.statusChanges().front().additionalStatus, QStringLiteral("zajęty & później"));

    service.failNext(peer::InvitationsService::Fault::Conflict);
    // The invitation has already left the list, yet the change is still sent. An empty additional
    // status is treated like none: the form holds only "status=accepted".
    client->changeInviteStatusToWithAdditionalStatusSenderMe(QStringLiteral("x?y"), QXInvitationsAPI::acceptStatus(),
                                                             QString(), false);
    ASSERT_TRUE(answered(2));
    // This failure has a readable body, so the service's text and its code 9 come before the HTTP
    // status 409.
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("status error Błąd usługi 9 409"));
    EXPECT_EQ(requests().back().body, QByteArray("status=accepted"));
}

TEST_F(InvitationsEndToEndTest, AWrongTokenIsAnError)
{
    // Only the token changes and the profile stays signed in, so the request goes out and its
    // refusal is reported as an error with the general text.
    profile->setAccessToken(QStringLiteral("stale"));
    client->inviteToGameRequestWithUserAndGame(kAla, QStringLiteral("13"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(recorder->heard, QStringList{QStringLiteral("game error ") + kSendingFailed});
    EXPECT_EQ(list().count(), 0);
}

// A press of "Jeszcze raz" or an answer button waits for its callback: a transfer that dies
// before the answer must still end in exactly one, the request's error, and file nothing.
TEST_F(InvitationsEndToEndTest, ALostTransferEndsEveryRequestInOneErrorAndFilesNothing)
{
    // One row for each kind of request: the route to take over, the call that uses it and the
    // single line that must be heard.
    struct Case {
        const char* method;
        QString path;
        std::function<void(QXInvitationsAPI&)> start;
        QString heard;
    };
    const QString buttonsPath = QStringLiteral("/invitations/user,12345/id,901");
    const std::vector<Case> cases = {
        {"POST", QStringLiteral("/invitations.json"),
         [](QXInvitationsAPI& api) { api.inviteToGameRequestWithUserAndGame(kAla, QStringLiteral("13")); },
         QStringLiteral("game error ") + kSendingFailed},
        {"POST", QStringLiteral("/invitations.json"), [](QXInvitationsAPI& api) { api.inviteToContactsRequestWithUser(kBob); },
         QStringLiteral("contacts error ") + kSendingFailed},
        {"PUT", buttonsPath,
         [](QXInvitationsAPI& api) {
             api.changeInviteStatusToWithAdditionalStatusSenderMe(QStringLiteral("901"), QXInvitationsAPI::acceptStatus(),
                                                                  std::nullopt, false);
         },
         // The status came before the body was lost.
         QStringLiteral("status error %1  200").arg(kSendingFailed)},
        {"GET", buttonsPath, [](QXInvitationsAPI& api) { api.getAvaibleButtonsForInvitation(QStringLiteral("901")); },
         QStringLiteral("buttons error ") + kSendingFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard.toStdString());
        recorder->heard.clear();
        // Takes over the service's own answer for this path. The reply promises a success with an
        // invitation id but stops before the first byte of its body, so anything filed or reported
        // as success would come from an answer that never arrived.
        service.fixture().route(QString::fromLatin1(c.method), c.path, [](const peer::WebRequest&) {
            peer::WebReply reply = peer::WebReply::text(200, R"({"result":{"invitationId":1}})", "application/json");
            reply.stallAfter = 0;
            return reply;
        });
        // The fixture and the list are shared by all rows, so both counts are compared with their
        // values before this row.
        const qsizetype stalledBefore = service.fixture().stalledAnswers();
        const qsizetype filedBefore = list().count();
        c.start(*client);
        // The connections may be dropped only after the reply has stalled; earlier, the request
        // might not have reached the service and another failure would be tested.
        ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == stalledBefore + 1; }));
        EXPECT_TRUE(recorder->heard.isEmpty());
        bool onMainThread = false;
        // The hook captures a local variable by reference, so it is emptied again below, before
        // that variable goes out of scope at the end of the row.
        recorder->onHeard = [&] { onMainThread = fnd::isMainThread(); };
        service.fixture().dropConnections();
        // Waits for the request to end instead of for a report, then drains the queue: a missing
        // report fails the comparison below, and so does a second one arriving late.
        ASSERT_TRUE(qxtest::runUntil([&] { return client->runningRequests() == 0; }));
        qxtest::drainEvents();
        recorder->onHeard = {};
        EXPECT_EQ(recorder->heard, QStringList{c.heard});
        EXPECT_TRUE(onMainThread);
        EXPECT_EQ(list().count(), filedBefore);
        // The lost answer must not be cached either, or the buttons for 901 would later be read
        // from it without asking the service.
        EXPECT_FALSE(list().getCacheForInvitation(QStringLiteral("901")));
    }
}

TEST_F(InvitationsEndToEndTest, AClientLetGoByItsOwnerStillFilesItsAnswer)
{
    // Watches the client without keeping it alive. After the reset below the test holds no strong
    // reference, so the running request has to keep the client until its answer is handled.
    std::weak_ptr<QXInvitationsAPI> weak = client;
    client->inviteToGameRequestWithUserAndGame(kAla, QStringLiteral("14"));
    client.reset();
    ASSERT_TRUE(answered());
    EXPECT_EQ(recorder->heard, QStringList{QStringLiteral("game ok")});
    EXPECT_TRUE(list().invitationWithUserIdAndType(QString::number(kAla), QXInvitationsList::kPreGameType));
    // The last reference may go only after the report, in work still queued, so the queue is
    // drained before the client is expected to be gone.
    qxtest::drainEvents();
    EXPECT_TRUE(weak.expired());
}

TEST_F(InvitationsEndToEndTest, SigningOutStopsInvitationsButNotAnswersAndARestartBeginsAnEmptyList)
{
    client->inviteToGameRequestWithUserAndGame(kAla, QStringLiteral("13"));
    ASSERT_TRUE(answered());
    const auto id = list().invitationWithUserIdAndType(QString::number(kAla), QXInvitationsList::kPreGameType);
    ASSERT_TRUE(id);

    profile->logout();
    // The sign-out finishes later than the call, so the test waits for it; until then an
    // invitation could still go out.
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isLogged(); }));
    client->inviteToContactsRequestWithUser(kBob);
    EXPECT_EQ(alerts(), QStringList{QStringLiteral(" / Musisz być połączony, żeby wysłać zaproszenie.")});
    // The list outlives the session; a withdrawal goes out regardless of the sign-in, and the
    // service's refusal of the token the sign-out dropped comes back as an error.
    EXPECT_TRUE(list().getDataForInvitation(*id));
    client->changeInviteStatusToWithAdditionalStatusSenderMe(*id, QXInvitationsAPI::cancelStatus(), std::nullopt, true);
    // Two in total: the refused contact invitation raised an alert and was not heard by the
    // recorder.
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("status error %1  401").arg(kSendingFailed));
    EXPECT_EQ(requests().back().method, QStringLiteral("PUT"));
    // Still only the first invitation, so the one to kBob never reached the service.
    EXPECT_EQ(service.sent().size(), 1);

    // Nothing of the list is stored: the next run of the profile starts without it.
    client.reset();
    // The client belongs to the run that is ending, so the test lets go of it before the restart.
    restartOnTheSameStores();
    EXPECT_EQ(list().count(), 0);
    EXPECT_FALSE(list().getDataForInvitation(*id));
}

// An invitation under way when the account signs out: its answer, arriving after, files nothing
// and reaches no one (no alert over the login screen); the next session invites as before.
TEST_F(InvitationsEndToEndTest, AnInvitationUnderWayAtTheSignOutFilesNothingAndTheNextSessionInvites)
{
    int posts = 0;
    // Answers with ids 1, 2 and so on. Only the first answer is held back before its body; the one
    // in the next session passes at once.
    service.fixture().route(QStringLiteral("POST"), QStringLiteral("/invitations.json"), [&posts](const peer::WebRequest&) {
        peer::WebReply reply = peer::WebReply::text(
            200, QStringLiteral(R"({"result":{"invitationId":%1}})").arg(++posts).toUtf8(), "application/json");
        if (posts == 1)
            reply.stallAfter = 0;
        return reply;
    });
    client->inviteToGameRequestWithUserAndGame(kAla, QStringLiteral("13"));
    // The sign-out must find the request waiting for its body, so the test goes on only when the
    // answer is held.
    ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 1; }));

    profile->logout();
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isLogged(); }));
    // The sign-out itself ends the request; the answer is still held back at this point.
    EXPECT_EQ(client->runningRequests(), 0);
    // Now the late answer is let go, and the drain gives it time to do harm: it must cause no
    // report, no alert and no entry.
    service.fixture().releaseStalled();
    qxtest::drainEvents();
    EXPECT_TRUE(recorder->heard.isEmpty());
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_EQ(list().count(), 0);

    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    // The same client object is used again, so the sign-out must not leave it unable to send.
    client->inviteToGameRequestWithUserAndGame(kAla, QStringLiteral("13"));
    ASSERT_TRUE(answered());
    // Exactly one report in the whole test, the one for the second invitation.
    EXPECT_EQ(recorder->heard, QStringList{QStringLiteral("game ok")});
    EXPECT_TRUE(list().invitationWithUserIdAndType(QString::number(kAla), QXInvitationsList::kPreGameType));
}

// The contact card and the contact list reach the service through the registered maker.
TEST_F(InvitationsEndToEndTest, TheContactScreensInviteAndWithdrawThroughTheRegisteredClient)
{
    // The screens see only this interface. make() gives them a client that reports to the same
    // recorder and shares the fixture's context.
    const auto screen = QXContactInvitations::make(context, recorder);
    ASSERT_TRUE(screen);
    screen->inviteToGameRequestWithUserAndGame(kAla, QStringLiteral("15"));
    ASSERT_TRUE(answered());
    const auto pending = screen->invitationWithUserIdAndType(QString::number(kAla), QXContactInvitations::kPreGameType);
    ASSERT_TRUE(pending);
    // The interface returns the data as a plain dictionary, so it is read without the pointer step
    // the list needs.
    EXPECT_EQ(screen->getDataForInvitation(*pending).value(QStringLiteral("objectId")), QStringLiteral("15"));

    screen->changeInviteStatusToWithAdditionalStatusSenderMe(*pending, QXContactInvitations::cancelStatus, std::nullopt, true);
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(recorder->heard, (QStringList{QStringLiteral("game ok"), QStringLiteral("status ok")}));
    // The sender withdraws, so the service sees the invited user in the path, not the signed-in
    // one.
    EXPECT_EQ(service.statusChanges().front().user, QString::number(kAla));
    // Removes the entry through the screen's own interface, after which the lookup by user must
    // find nothing.
    screen->removeInvitation(*pending);
    EXPECT_FALSE(screen->invitationWithUserIdAndType(QString::number(kAla), QXContactInvitations::kPreGameType));
}

} // namespace
} // namespace invitations_test
