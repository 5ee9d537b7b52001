// A conference the demo refuses to make (it cannot write its record) is said to have failed,
// and the people chosen for it are one tap from another try, which makes it once writing works;
// an invitation it cannot keep is said too, and nobody joins.
#include "tests/app/DemoConferencePickerSupport.h"
#include "tests/app/DemoRestartSupport.h"

#include "modules/chats/messages/QXMessagesController.h"
#include "protocol/QXClient.h"
#include "tests/peer/ConferenceService.h"
#include "tests/peer/DemoConferences.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"

#include <algorithm>
#include <vector>

namespace app_test {
namespace {

class DemoRefusedConferenceTest : public DemoConferencePicking<DemoRestartTest> {
protected:
    // Signed in, a conference of `chosen` refused while the demo cannot write, then writing works
    // again.
    void refusedConferenceOf(const std::vector<peer::DemoServer::Person>& chosen)
    {
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        ASSERT_NO_FATAL_FAILURE(blockWrites(true));
        ASSERT_NO_FATAL_FAILURE(pickConferenceOf({chosen[0].number, chosen[1].number}));
        ASSERT_TRUE(qxtest::runUntil([] { return refusals() == 1; }));
        ASSERT_NO_FATAL_FAILURE(blockWrites(false));
    }
    // The demo goes away; once the client has seen the link drop, "Spróbuj ponownie".
    void retryWhileTheLinkIsDown()
    {
        const auto client = context()->client();
        demo.reset();
        ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
        ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Spróbuj ponownie")));
    }
    // The conference the demo made since `before`, or 0.
    std::uint64_t madeSince(const std::vector<std::uint64_t>& before)
    {
        for (const auto id : conferences().conferenceIds())
            if (std::find(before.begin(), before.end(), id) == before.end())
                return id;
        return 0;
    }
};

TEST_F(DemoRefusedConferenceTest, ARefusedConferenceIsSaidAndARetryMakesItWithTheSamePeople)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const std::vector<peer::DemoServer::Person> chosen{demo->people()[1], demo->people()[2]};
    const auto before = conferences().conferenceIds();

    ASSERT_NO_FATAL_FAILURE(blockWrites(true));
    ASSERT_NO_FATAL_FAILURE(pickConferenceOf({chosen[0].number, chosen[1].number}));
    ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; }))
        << "the refusal is said";
    const ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    EXPECT_EQ(alert->title(), QStringLiteral("Konferencja"));
    EXPECT_TRUE(alert->message().startsWith(QStringLiteral("Nie udało się utworzyć konferencji z: "))) << alert->message().toStdString();
    for (const auto& person : chosen)
        EXPECT_TRUE(alert->message().contains(person.name)) << "names " << person.name.toStdString();
    EXPECT_EQ(madeSince(before), 0u);

    // Tried again once the demo can write: one tap, the same people.
    ASSERT_NO_FATAL_FAILURE(blockWrites(false));
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Spróbuj ponownie")));
    std::uint64_t made = 0;
    ASSERT_TRUE(qxtest::runUntil([&] { return (made = madeSince(before)) != 0; }));
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto* conference = conferences().conference(made);
        return conference && conference->invitations.size() == chosen.size();
    })) << "both chosen people are invited";
    for (const auto& person : chosen)
        EXPECT_EQ(conferences().conference(made)->invitations.count(std::uint32_t(person.number)), 1u);
    qxtest::drainEvents();
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
}

// "Spróbuj ponownie" pressed while the link is down waits for the link: once the demo is back
// and the client has signed itself in again, the conference is made with the same people and
// nothing says it failed.
TEST_F(DemoRefusedConferenceTest, ARetryPressedWhileTheLinkIsDownMakesTheConferenceOnceItIsBack)
{
    const std::vector<peer::DemoServer::Person> chosen{demo->people()[1], demo->people()[2]};
    const auto before = conferences().conferenceIds();
    ASSERT_NO_FATAL_FAILURE(refusedConferenceOf(chosen));
    const auto client = context()->client();
    ASSERT_NO_FATAL_FAILURE(retryWhileTheLinkIsDown());
    qxtest::drainEvents();
    EXPECT_EQ(refusals(), 0) << "the retry failed while the client was on its way back";

    peer::ListenPorts::plan(ports);
    startDemo();
    ASSERT_TRUE(stepUntil(120, [&] { return client->isLoggedIn(); })) << signInProgress();
    std::uint64_t made = 0;
    ASSERT_TRUE(qxtest::runUntil([&] { return (made = madeSince(before)) != 0; })) << "no conference once the link is back";
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto* conference = conferences().conference(made);
        return conference && conference->invitations.size() == chosen.size();
    })) << "both chosen people are invited";
    qxtest::drainEvents();
    EXPECT_EQ(refusals(), 0);
}

// A retry held for the link belongs to its session: signed out before the link is back, it
// neither goes out with the next sign-in nor says anything.
TEST_F(DemoRefusedConferenceTest, ARetryHeldForTheLinkGoesWithTheSessionThatWasSignedOut)
{
    const auto before = conferences().conferenceIds();
    ASSERT_NO_FATAL_FAILURE(refusedConferenceOf({demo->people()[1], demo->people()[2]}));
    const auto account = profile();
    ASSERT_NO_FATAL_FAILURE(retryWhileTheLinkIsDown());
    account->logout();
    ASSERT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() != nullptr && !account->isLogged(); }));
    peer::ListenPorts::plan(ports);
    startDemo();
    ASSERT_NO_FATAL_FAILURE(signInAgain());
    // A creation of the new session, answered, has every earlier request of it answered too.
    context()->client()->sendConferenceCreateWithConferenceProperties({});
    ASSERT_TRUE(qxtest::runUntil([&] { return madeSince(before) != 0; }));
    qxtest::drainEvents();
    EXPECT_EQ(conferences().conferenceIds().size(), before.size() + 1) << "the signed-out session's retry went out";
    EXPECT_EQ(refusals(), 0);
}

// A conference is said made only once the record has it: when the record fails between the
// reservation of its ids and the conference itself, the creation is refused, and a kill and a
// restart leave no conference the client was told of.
TEST_F(DemoRefusedConferenceTest, AConferenceTheRecordCannotKeepAfterItsIdsAreReservedIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto before = conferences().conferenceIds();
    const auto reserve = conferences().reserveConferenceIds;
    conferences().reserveConferenceIds = [this, reserve](std::uint64_t conference, std::uint64_t conversation) {
        const bool reserved = reserve(conference, conversation);
        blockWrites(true);
        return reserved;
    };
    ASSERT_NO_FATAL_FAILURE(pickConferenceOf({demo->people()[1].number, demo->people()[2].number}));
    ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; })) << "the refusal is said";
    EXPECT_TRUE(ui::TestDriver::visibleAlertView()->message().startsWith(QStringLiteral("Nie udało się utworzyć konferencji z: ")));
    EXPECT_EQ(madeSince(before), 0u);
    conferences().reserveConferenceIds = reserve;
    ASSERT_NO_FATAL_FAILURE(blockWrites(false));
    ASSERT_NO_FATAL_FAILURE(killAndRestartBoth());
    EXPECT_EQ(madeSince(before), 0u) << "in the record after a kill";
}

// An invitation the demo cannot keep is refused before anyone hears of it: the inviter is told
// who was not invited, the person does not join, and a restart has no trace of it.
TEST_F(DemoRefusedConferenceTest, AnInvitationTheDemoCannotKeepIsSaidAndNobodyJoins)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto before = conferences().conferenceIds();
    ASSERT_NO_FATAL_FAILURE(pickConferenceOf({demo->people()[1].number, demo->people()[2].number}));
    std::uint64_t made = 0;
    ASSERT_TRUE(qxtest::runUntil([&] { return (made = madeSince(before)) != 0; }));
    // The people it was made with are invited once it is made.
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto* conference = conferences().conference(made);
        return conference && conference->invitations.size() + conference->members.size() == 3;
    }));
    const peer::DemoServer::Person& invited = demo->people()[3];
    const auto person = std::uint32_t(invited.number);
    const auto heardOf = [&] {
        const auto* conference = conferences().conference(made);
        return conference->invitations.count(person) + conference->members.count(person);
    };

    ASSERT_NO_FATAL_FAILURE(blockWrites(true));
    context()->messagesController()->inviteUsersToConferenceWithPrivileges(made, {{QString::number(invited.number), 30}});
    ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; })) << "the refusal is said";
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(),
              QStringLiteral("Nie udało się zaprosić do konferencji: %1.").arg(invited.name));
    EXPECT_EQ(heardOf(), 0u);
    clock->advance(fnd::seconds(2 * peer::DemoConferences::kJoinSeconds));
    qxtest::drainEvents();
    EXPECT_EQ(heardOf(), 0u) << "joined a conference the demo could not keep them in";
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));

    ASSERT_NO_FATAL_FAILURE(blockWrites(false));
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    ASSERT_TRUE(conferences().conference(made));
    EXPECT_EQ(heardOf(), 0u) << "in the record after a restart";
}

// A member kicked out while the demo cannot write stays a member: nobody is told of a change a
// restart would not have, and after a kill the conference is as it was.
TEST_F(DemoRefusedConferenceTest, AKickTheDemoCannotKeepIsRefusedAndTheMemberStays)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto before = conferences().conferenceIds();
    const auto kicked = std::uint32_t(demo->people()[1].number);
    ASSERT_NO_FATAL_FAILURE(pickConferenceOf({demo->people()[1].number, demo->people()[2].number}));
    std::uint64_t made = 0;
    ASSERT_TRUE(qxtest::runUntil([&] { return (made = madeSince(before)) != 0; }));
    const auto isMember = [&] {
        const auto* conference = conferences().conference(made);
        return conference && conference->members.count(kicked) == 1;
    };
    ASSERT_TRUE(qxtest::runUntil([&] {
        clock->advance(fnd::seconds(1));
        return isMember();
    })) << "the person joins";
    const std::uint32_t version = conferences().conference(made)->version;

    ASSERT_NO_FATAL_FAILURE(blockWrites(true));
    const auto sessions = demo->imServer().openSessionsOf(own().toInt());
    ASSERT_EQ(sessions.size(), 1u);
    context()->client()->sendConferenceKickUserWithReasonAndNumber(made, qint32(kicked), QString(), 0);
    constexpr std::uint32_t kKick = 83;
    ASSERT_TRUE(qxtest::runUntil([&] { return !sessions.front()->receivedOfType(kKick).empty(); })) << "the demo took the kick";
    EXPECT_TRUE(isMember()) << "kicked out of what the demo keeps";
    EXPECT_EQ(conferences().conference(made)->version, version);
    ASSERT_NO_FATAL_FAILURE(blockWrites(false));
    ASSERT_NO_FATAL_FAILURE(killAndRestartBoth());
    EXPECT_TRUE(isMember()) << "after a kill";
}

// The retry belongs to the session that was refused: a sign-out withdraws it, and the session
// signed in after it makes no conference of its own accord.
TEST_F(DemoRefusedConferenceTest, ASignOutWithdrawsTheRetryOfARefusedConference)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto before = conferences().conferenceIds();
    ASSERT_NO_FATAL_FAILURE(blockWrites(true));
    ASSERT_NO_FATAL_FAILURE(pickConferenceOf({demo->people()[1].number, demo->people()[2].number}));
    ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(blockWrites(false));

    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    EXPECT_EQ(refusals(), 0) << "the offer went with its session";
    // A creation of the new session, answered, has every earlier request of it answered too.
    context()->client()->sendConferenceCreateWithConferenceProperties({});
    ASSERT_TRUE(qxtest::runUntil([&] { return madeSince(before) != 0; }));
    EXPECT_EQ(conferences().conferenceIds().size(), before.size() + 1);
}

} // namespace
} // namespace app_test
