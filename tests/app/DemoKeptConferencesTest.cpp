// The account's conferences on one data root: one the account made stays its own across a
// restart, under its ids, to be written in; the next one made takes ids no earlier one had; and
// an answer due when the demo stops is said, not dropped, and one said while the account is away
// waits for its next sign-in. The e-disc's ticket numbers go on too.
#include "tests/app/DemoRestartSupport.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "protocol/QXClient.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/ConferenceService.h"
#include "tests/peer/DemoConferences.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/DemoKeptConferences.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/IMServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>

namespace app_test {
namespace {

class DemoKeptConferencesTest : public DemoRestartTest {
protected:
    peer::ConferenceService& conferences() { return demo->imServer().conferences(); }
    std::uint32_t ownNumber() const { return demo->settings().number.toUInt(); }
    // The conference the account makes now, with the client's request.
    quint64 makeConference()
    {
        const auto before = conferences().conferenceIds();
        context()->client()->sendConferenceCreateWithConferenceProperties({});
        quint64 made = 0;
        EXPECT_TRUE(qxtest::runUntil([&] {
            for (const auto id : conferences().conferenceIds())
                if (std::find(before.begin(), before.end(), id) == before.end())
                    made = id;
            return made != 0;
        }));
        return made;
    }
    // A text of the account in the conference, taken by the server, and the member's answer.
    void writeAndGetAnswered(quint64 id, const QString& text)
    {
        context()->client()->sendConferenceMessageAsPlainTextAndHtmlText(id, text, QString());
        ASSERT_TRUE(qxtest::runUntil([&] { return !conferences().texts().empty() && conferences().texts().back().text == text; }))
            << "taken, not refused";
        clock->advance(fnd::seconds(peer::DemoConferences::kAnswerSeconds));
        ASSERT_TRUE(qxtest::runUntil([&] { return conferences().texts().back().sender != ownNumber(); }));
    }
    qsizetype archived(quint64 id) { return demo->archive().history(QString::number(id, 16)).size(); }
    // How many times the client's chat of the conference holds the text.
    qsizetype timesInChat(quint64 id, const QString& text)
    {
        const auto chat =
            QXChatsChat::anyChatWithConferenceInContext(QXMessagesController::conferencesKeyForId(id), *context());
        qsizetype times = 0;
        if (chat)
            for (const auto& message : chat->messages())
                times += message->body() == text ? 1 : 0;
        return times;
    }
};

TEST_F(DemoKeptConferencesTest, AConferenceTheAccountMadeIsWritableAfterARestartAndTheNextTakesNewIds)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const std::uint32_t celina = std::uint32_t(demo->people()[3].number);
    const quint64 id = makeConference();
    ASSERT_NE(id, 0u);
    context()->client()->sendConferenceInviteUsersWithPrivileges(id, {{QString::number(celina), 30}});
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences().conference(id)->invitations.count(celina) == 1; }));
    clock->advance(fnd::seconds(peer::DemoConferences::kJoinSeconds));
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences().conference(id)->members.count(celina) == 1; }));
    ASSERT_NO_FATAL_FAILURE(writeAndGetAnswered(id, QStringLiteral("Celina, idziemy do kina?")));
    const peer::ConferenceService::Conference before = *conferences().conference(id);
    ASSERT_TRUE(qxtest::runUntil([&] { return archived(id) == 2; }));

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(restartBoth());
        const peer::ConferenceService::Conference* kept = conferences().conference(id);
        ASSERT_TRUE(kept) << "the demo still knows it";
        EXPECT_EQ(kept->members, before.members);
        EXPECT_EQ(kept->owner, ownNumber());
        EXPECT_EQ(kept->conversationId, before.conversationId);
        ASSERT_NO_FATAL_FAILURE(writeAndGetAnswered(id, QStringLiteral("Po przerwie")));
        EXPECT_TRUE(qxtest::runUntil([&] { return archived(id) == 2 + 2 * run; }));
    }

    // The next conference is a new one: new ids, nothing of the first's texts.
    const quint64 next = makeConference();
    ASSERT_NE(next, 0u);
    EXPECT_NE(next, id);
    EXPECT_NE(conferences().conference(next)->conversationId, before.conversationId);
    EXPECT_EQ(archived(next), 0);
    EXPECT_EQ(conferences().conference(next)->members.size(), 1u);
}

// A demo contact invited right before the demo is killed (before it joined, three seconds
// later): the next run keeps the invitation with the conference and the contact joins then.
TEST_F(DemoKeptConferencesTest, AContactInvitedRightBeforeAKillJoinsAfterTheRestart)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const std::uint32_t ania = std::uint32_t(demo->people()[1].number);
    const quint64 id = makeConference();
    ASSERT_NE(id, 0u);
    context()->client()->sendConferenceInviteUsersWithPrivileges(id, {{QString::number(ania), 30}});
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences().conference(id)->invitations.count(ania) == 1; }));
    qxtest::drainEvents();
    ASSERT_NO_FATAL_FAILURE(killAndRestartBoth());
    const peer::ConferenceService::Conference* kept = conferences().conference(id);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->invitations.count(ania), 1u) << "the invitation is kept with the conference";
    EXPECT_EQ(kept->invitations.at(ania).inviter, ownNumber());
    EXPECT_FALSE(kept->members.count(ania));
    clock->advance(fnd::seconds(peer::DemoConferences::kJoinSeconds));
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences().conference(id)->members.count(ania) == 1; })) << "she joins";
    EXPECT_TRUE(conferences().conference(id)->invitations.empty());
    // And she is there in the run after, as a member.
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    EXPECT_EQ(conferences().conference(id)->members.count(ania), 1u);
}

// The account leaves the demo's own conference: a restart does not bring it back.
TEST_F(DemoKeptConferencesTest, TheHistorysConferenceLeftStaysLeft)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const quint64 id = peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16);
    ASSERT_TRUE(conferences().conference(id));
    context()->client()->sendConferenceLeave(id);
    ASSERT_TRUE(qxtest::runUntil([&] { return !conferences().conference(id)->members.count(ownNumber()); }));
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    const peer::ConferenceService::Conference* again = conferences().conference(id);
    EXPECT_TRUE(!again || !again->members.count(ownNumber()));
}

// The demo stopped (Ctrl-C) after the account wrote in a conference, before a member answered:
// the answer is said as the demo stops, into the archive, and the next run keeps it.
TEST_F(DemoKeptConferencesTest, AnAnswerDueWhenTheDemoStopsIsSaidNotDropped)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const quint64 id = peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16);
    const qsizetype before = archived(id);
    context()->client()->sendConferenceMessageAsPlainTextAndHtmlText(id, QStringLiteral("Kto na kręgle?"), QString());
    ASSERT_TRUE(qxtest::runUntil([&] { return archived(id) == before + 1; }));
    clock->advance(fnd::seconds(peer::DemoConferences::kAnswerSeconds - 1));
    qxtest::drainEvents();
    ASSERT_EQ(archived(id), before + 1) << "not answered yet";

    demo->stop();
    EXPECT_EQ(archived(id), before + 2);
    const QString member = demo->archive().history(peer::DemoHistory::kConferenceId).last().senderId;
    EXPECT_NE(member, demo->settings().number) << "a member answered";
    demo.reset();
    qxtest::drainEvents();
    peer::ListenPorts::plan(ports);
    startDemo();
    ASSERT_EQ(archived(id), before + 2) << "kept";
    EXPECT_EQ(demo->archive().history(peer::DemoHistory::kConferenceId).last().senderId, member);
}

// An answer said in a conference while the client is away waits for the account: it comes at the
// next sign-in, on the demo's next run too, once, and signing in again brings it no second time.
TEST_F(DemoKeptConferencesTest, AnAnswerSaidWhileTheAccountIsAwayComesAtTheNextSignInOnce)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const quint64 id = peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16);
    const QString question = QStringLiteral("Kto na kręgle?");
    context()->client()->sendConferenceMessageAsPlainTextAndHtmlText(id, question, QString());
    ASSERT_TRUE(qxtest::runUntil([&] { return !conferences().texts().empty() && conferences().texts().back().text == question; }));
    ASSERT_NO_FATAL_FAILURE(closeClient());
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->imServer().openSessionsOf(std::int32_t(ownNumber())).empty(); }));
    clock->advance(fnd::seconds(peer::DemoConferences::kAnswerSeconds));
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences().texts().back().sender != ownNumber(); }));
    const QString answer = conferences().texts().back().text;
    ASSERT_EQ(conferences().waitingTexts().size(), 1u) << "the answer waits for the account";

    ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch());
    ASSERT_TRUE(qxtest::runUntil([&] { return timesInChat(id, answer) > 0 && conferences().waitingTexts().empty(); }))
        << "it came, and was acknowledged";
    qxtest::drainEvents();
    const qsizetype times = timesInChat(id, answer);
    EXPECT_EQ(times, 1);

    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    qxtest::drainEvents();
    EXPECT_EQ(timesInChat(id, answer), times);
}

// The e-disc's tickets: the next run's first one takes a number the last run did not give.
TEST_F(DemoKeptConferencesTest, TicketNumbersGoOnAfterARestart)
{
    const QString echo = QString::number(peer::DemoServer::kEchoNumber);
    const QString first = demo->edisc().sendFileBetween(echo, own(), QStringLiteral("a.txt"), QByteArrayLiteral("a"));
    demo.reset();
    qxtest::drainEvents();
    peer::ListenPorts::plan(ports);
    startDemo();
    const QString second = demo->edisc().sendFileBetween(echo, own(), QStringLiteral("b.txt"), QByteArrayLiteral("b"));
    EXPECT_GT(second.toInt(), first.toInt());
}

// A kept conference that cannot be read is left out alone: the others come back, and the next
// conference still takes an id past every one given.
TEST(DemoKeptConferencesRecordTest, AConferenceThatCannotBeReadIsLeftOutAndIdsStillGoOn)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto conference = [](const char* id, const char* conversation) {
        return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                           {QStringLiteral("owner"), 1000001},
                           {QStringLiteral("version"), 3},
                           {QStringLiteral("conversation"), QString::fromLatin1(conversation)},
                           {QStringLiteral("members"), QJsonArray{QJsonObject{{QStringLiteral("user"), 1000001},
                                                                              {QStringLiteral("privileges"), 31}},
                                                                  QJsonObject{{QStringLiteral("user"), 2000004},
                                                                              {QStringLiteral("privileges"), 30}}}},
                           {QStringLiteral("properties"), QJsonArray{}}};
    };
    QJsonObject damaged = conference("4294967303", "8070450532247928840");
    damaged.insert(QStringLiteral("members"), QStringLiteral("nobody"));
    const QJsonObject record{
        {QStringLiteral("conferences"),
         QJsonObject{{QStringLiteral("nextConferenceId"), QStringLiteral("4294967304")},
                     {QStringLiteral("nextConversationId"), QStringLiteral("8070450532247928841")},
                     {QStringLiteral("list"), QJsonArray{conference("4294967302", "8070450532247928839"), damaged}}}}};
    QFile file(root.path() + QStringLiteral("/demo-state.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(record).toJson());
    file.close();

    peer::DemoState state(root.path());
    peer::IMServer im;
    peer::DemoKeptConferences kept(state, im.conferences(), 1000001);
    kept.takeKeptConferences();
    const peer::ConferenceService::Conference* back = im.conferences().conference(4294967302ull);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, 3u);
    EXPECT_EQ(back->conversationId, 8070450532247928839ull);
    EXPECT_EQ(back->members, (peer::records::Members{{1000001, 31}, {2000004, 30}}));
    EXPECT_FALSE(im.conferences().conference(4294967303ull));
    EXPECT_EQ(im.conferences().nextConferenceId(), 4294967304ull);
    EXPECT_EQ(im.conferences().nextConversationId(), 8070450532247928841ull);
}

} // namespace
} // namespace app_test
