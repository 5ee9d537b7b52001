// Conferences as a user meets them in the demo: a demo contact invited to one joins it, and the
// demo contacts in a conference answer what the account writes there, at a person's pace.
#include "tests/app/DemoTestSupport.h"

#include "protocol/QXClient.h"
#include "tests/peer/ConferenceService.h"
#include "tests/peer/DemoConferences.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/IMServer.h"

namespace app_test {
namespace {

using DemoConferencesTest = DemoSignedInTest;

TEST_F(DemoConferencesTest, AMemberAnswersTheAccountsTextsInARowOnceAtAPersonsPace)
{
    peer::ConferenceService& conferences = demo->imServer().conferences();
    const std::uint32_t own = demo->settings().number.toUInt();
    // The conference of the demo's history (the account, Ania and Bartek), to which the account
    // invites Franek.
    const quint64 id = peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16);
    ASSERT_TRUE(conferences.conference(id));
    const auto client = context()->client();
    const std::uint32_t franek = std::uint32_t(demo->people()[6].number);
    client->sendConferenceInviteUsersWithPrivileges(id, {{QString::number(franek), 30}});
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences.conference(id)->invitations.count(franek) == 1; }));
    clock->advance(fnd::seconds(peer::DemoConferences::kJoinSeconds - 1));
    qxtest::drainEvents();
    EXPECT_EQ(conferences.conference(id)->members.count(franek), 0u);
    clock->advance(fnd::seconds(1));
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences.conference(id)->members.count(franek) == 1; })) << "Franek joins";

    const auto answersIn = [&](quint64 conference) {
        int count = 0;
        for (const auto& text : conferences.texts())
            count += text.conference == conference && text.sender != own ? 1 : 0;
        return count;
    };
    // Each of two rows of texts gets one answer, from a member, after a person's pause.
    for (const int row : {1, 2}) {
        SCOPED_TRACE(row);
        const auto sent = conferences.texts().size();
        client->sendConferenceMessageAsPlainTextAndHtmlText(id, QStringLiteral("Kto idzie na kręgle?"), QString());
        client->sendConferenceMessageAsPlainTextAndHtmlText(id, QStringLiteral("W piątek o 18?"), QString());
        ASSERT_TRUE(qxtest::runUntil([&] { return conferences.texts().size() == sent + 2; }));
        clock->advance(fnd::seconds(peer::DemoConferences::kAnswerSeconds - 1));
        qxtest::drainEvents();
        EXPECT_EQ(answersIn(id), row - 1) << "a person takes a moment to answer";
        clock->advance(fnd::seconds(1));
        ASSERT_TRUE(qxtest::runUntil([&] { return answersIn(id) == row; }));
        const std::uint32_t speaker = conferences.texts().back().sender;
        EXPECT_NE(speaker, own);
        EXPECT_TRUE(conferences.conference(id)->members.count(speaker)) << "a member answers";
        clock->advance(fnd::seconds(3 * peer::DemoConferences::kAnswerSeconds));
        qxtest::drainEvents();
        EXPECT_EQ(answersIn(id), row) << "texts in a row get one answer";
    }
}

} // namespace
} // namespace app_test
