// A conference made as the link goes silent: the client notices the silence within the bound
// on the creation's answer, and the demo's list of the account's conferences at the next
// sign-in says what became of it. Made, it opens with the people invited, once; not made, the
// user is told, and the same people are one tap from another try.
#include "tests/app/DemoConferencePickerSupport.h"
#include "tests/app/DemoRestartSupport.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "protocol/QXClient.h"
#include "tests/peer/ConferenceService.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"

#include <algorithm>
#include <vector>

namespace app_test {
namespace {

class DemoSilentLinkConferenceTest : public DemoConferencePicking<DemoRestartTest> {
protected:
    std::vector<std::uint64_t> madeSince(const std::vector<std::uint64_t>& before)
    {
        std::vector<std::uint64_t> made;
        for (const auto id : conferences().conferenceIds())
            if (std::find(before.begin(), before.end(), id) == before.end())
                made.push_back(id);
        return made;
    }
    // Every person chosen is invited to the conference, or has joined it.
    bool everyoneAsked(std::uint64_t id)
    {
        const auto* conference = conferences().conference(id);
        return conference && std::all_of(chosen.begin(), chosen.end(), [&](const auto& person) {
                   const auto number = std::uint32_t(person.number);
                   return conference->invitations.count(number) + conference->members.count(number) == 1;
               });
    }
    // Signed in, a conference of two people picked as the demo stops answering (`taken`: it
    // takes what came meanwhile once it answers again); the client notices the silence, and
    // signs itself in again once the demo answers.
    void conferencePickedAsTheLinkGoesSilent(bool taken, std::vector<std::uint64_t>& before)
    {
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        before = conferences().conferenceIds();
        chosen = {demo->people()[1], demo->people()[2]};
        const auto silent = demo->imServer().openSessionsOf(own().toInt());
        ASSERT_EQ(silent.size(), 1u);
        const auto client = context()->client();
        demo->imServer().setHandlesOnReturnWhatCameMeanwhile(taken);
        demo->imServer().setAnswering(false);
        ASSERT_NO_FATAL_FAILURE(pickConferenceOf({chosen[0].number, chosen[1].number}));
        ASSERT_TRUE(stepUntil(QXClient::kAnswerTimeout + 10, [&] { return !client->isLoggedIn(); }))
            << "the silence is noticed within the bound on the answer";
        EXPECT_EQ(refusals(), 0) << "nothing is known yet";
        demo->imServer().setAnswering(true);
        gone = silent.front();
    }
    bool signedInAgain()
    {
        const auto now = demo->imServer().openSessionsOf(own().toInt());
        return now.size() == 1 && now.front() != gone && signedInWithToken();
    }

    std::vector<peer::DemoServer::Person> chosen;
    const peer::IMSession* gone = nullptr;
};

// The demo took it: at the next sign-in its conference opens with the people chosen invited,
// and nothing offers to make it again.
TEST_F(DemoSilentLinkConferenceTest, AConferenceTheDemoTookAsTheLinkWentSilentOpensOnceWithItsPeople)
{
    std::vector<std::uint64_t> before;
    ASSERT_NO_FATAL_FAILURE(conferencePickedAsTheLinkGoesSilent(true, before));
    ASSERT_TRUE(stepUntil(300, [&] { return signedInAgain(); })) << signInProgress();
    std::vector<std::uint64_t> made;
    ASSERT_TRUE(qxtest::runUntil([&] { return (made = madeSince(before)).size() == 1; }));
    ASSERT_TRUE(qxtest::runUntil([&] { return everyoneAsked(made.front()); }))
        << "the people chosen are invited to the conference the demo took";
    const QString key = QXMessagesController::conferencesKeyForId(made.front());
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto chat = QXChatsChat::chatWithConferenceInContext(key, *context());
        return chat && chat->isActive();
    })) << "its chat opens";
    qxtest::drainEvents();
    EXPECT_EQ(refusals(), 0);
    EXPECT_EQ(madeSince(before).size(), 1u) << "one conference";
}

// The demo never took it: the next sign-in says so, and the same people are one tap from a
// conference, made once.
TEST_F(DemoSilentLinkConferenceTest, AConferenceTheDemoNeverTookIsSaidAndARetryMakesItOnce)
{
    std::vector<std::uint64_t> before;
    ASSERT_NO_FATAL_FAILURE(conferencePickedAsTheLinkGoesSilent(false, before));
    ASSERT_TRUE(stepUntil(300, [&] { return signedInAgain(); })) << signInProgress();
    ASSERT_TRUE(qxtest::runUntil([] { return refusals() == 1; })) << "the user is told it was not made";
    EXPECT_TRUE(madeSince(before).empty());
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Spróbuj ponownie")));
    std::vector<std::uint64_t> made;
    ASSERT_TRUE(qxtest::runUntil([&] { return (made = madeSince(before)).size() == 1; }));
    ASSERT_TRUE(qxtest::runUntil([&] { return everyoneAsked(made.front()); }));
    qxtest::drainEvents();
    EXPECT_EQ(madeSince(before).size(), 1u);
}

// The creation belongs to its session: signed out before the link is back, the next session
// neither opens what the demo took nor says anything of it.
TEST_F(DemoSilentLinkConferenceTest, ACreationLeftUnansweredGoesWithTheSessionThatWasSignedOut)
{
    std::vector<std::uint64_t> before;
    ASSERT_NO_FATAL_FAILURE(conferencePickedAsTheLinkGoesSilent(true, before));
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    ASSERT_TRUE(stepUntil(10, [&] { return signedInAgain(); })) << signInProgress();
    clock->advance(fnd::seconds(1));
    qxtest::drainEvents();
    EXPECT_EQ(refusals(), 0);
    for (const auto id : madeSince(before)) {
        const auto chat = QXChatsChat::chatWithConferenceInContext(QXMessagesController::conferencesKeyForId(id), *context());
        EXPECT_FALSE(chat && chat->isActive()) << "opened by a session that was signed out";
        EXPECT_FALSE(everyoneAsked(id)) << "invited by a session that was signed out";
    }
}

} // namespace
} // namespace app_test
