// A text the server took whose acknowledgement never reached the client, typed into the window
// against the demo: the link dropping under it, a restart, a sign-out. Whatever copy of the
// server's comes (a late acknowledgement, the archive's page), the chat shows the text once,
// delivered.
#include "tests/app/DemoChatScreenSupport.h"

#include "accounts/QXPreferences.h"
#include "modules/chats/QXChatsUnsettledTexts.h"
#include "accounts/QXProfile.h"
#include "protocol/QXClient.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/ClockedWait.h"
#include "platform/store/Context.h"
#include "platform/ui/AlertView.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/MessagesRelay.h"

#include <string>

namespace app_test {
namespace {

QStringList& capturedLog()
{
    static QStringList lines;
    return lines;
}

class DemoUnacknowledgedTextsTest : public DemoChatScreenTest {
protected:
    // One row of the text, delivered.
    static bool deliveredOnce(const std::shared_ptr<QXChatsChat>& chat, const QString& text)
    {
        const auto texts = storedTexts(chat, text);
        return texts.size() == 1 && texts.front()->acked();
    }
    // Whether the text on the chat's page was ever drawn as not delivered.
    void noteUndelivered(const std::shared_ptr<QXChatsChat>& chat, const QString& text)
    {
        for (const auto& message : storedTexts(chat, text))
            shownUndelivered = shownUndelivered || message->isUndelivered();
    }
    // Seconds on the test clock since the text was sent.
    static int secondsSinceSending(const QXChatsMessage& text)
    {
        return int(text.timestamp().secsTo(fnd::Clock::shared()->now()));
    }
    // The clock moved on until a session other than `gone` is signed in with its token; then
    // the clock stands, so no wait the client carried over the outage can run out. A text that
    // already stands not delivered (`endedBefore`) is noted only from the new session on.
    void comeBackAfter(const peer::IMSession* gone, const std::shared_ptr<QXChatsChat>& chat, const QString& text,
                       bool endedBefore = false)
    {
        ASSERT_TRUE(qxtest::runUntil([&] {
            noteUndelivered(chat, text);
            const auto now = demo->imServer().openSessionsOf(own().toInt());
            if (now.size() == 1 && now.front() != gone && signedInWithToken())
                return true;
            clock->advance(fnd::seconds(1));
            return false;
        })) << signInProgress();
        if (endedBefore)
            shownUndelivered = false;
        EXPECT_FALSE(shownUndelivered) << described(chat);
    }
    // The clock moved past the bound on the answer of what waited across the outage.
    void passTheCarriedOverWait(const std::shared_ptr<QXChatsChat>& chat, const QString& text)
    {
        for (int second = 0; second <= int(QXClient::kAnswerTimeout) + 5; ++second) {
            clock->advance(fnd::seconds(1));
            qxtest::drainEvents();
            noteUndelivered(chat, text);
        }
        EXPECT_TRUE(everythingSentArrived());
        EXPECT_FALSE(shownUndelivered) << described(chat);
    }

    bool shownUndelivered = false;
};

// The acknowledgement is held, then the link drops. The client comes back by itself and the
// chat left open takes the archive's copy of the text in its place as the new session begins,
// before the wait carried over the outage could run out; the acknowledgement that comes late
// after that changes nothing: one row, delivered, never marked not delivered on the way.
TEST_F(DemoUnacknowledgedTextsTest, AHeldAcknowledgementThenADropLeavesOneDeliveredText)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 ania = demo->people()[1].number;
    const QString text = QStringLiteral("Zdazylem na czas");
    const auto chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    demo->relay().setHoldsAcks(true);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().heldAcks() == 1 && archived(ania, text); }));

    const auto before = demo->imServer().openSessionsOf(own().toInt());
    ASSERT_EQ(before.size(), 1u);
    before.front()->close();
    ASSERT_NO_FATAL_FAILURE(comeBackAfter(before.front(), chat, text));
    ASSERT_TRUE(qxtest::runUntil([&] { return deliveredOnce(chat, text); })) << described(chat);
    EXPECT_EQ(chatScreen()->dataSrcs()->currentChat(), chat) << "the chat stayed open";
    EXPECT_EQ(rowsOnPage(text), 1);
    EXPECT_FALSE(storedTexts(chat, text).front()->messageId().isEmpty());

    demo->relay().releaseHeldAcks();
    EXPECT_TRUE(everythingSentArrived());
    ASSERT_NO_FATAL_FAILURE(passTheCarriedOverWait(chat, text));
    EXPECT_TRUE(deliveredOnce(chat, text)) << described(chat);
    EXPECT_EQ(rowsOnPage(text), 1);
    EXPECT_FALSE(profile()->managedObjectContext()->hasChanges());
}

// A text typed while the server hangs: the client gives the silent server up, and the hang
// outlasts the bound on the text's wait, counted from its sending, so the text stands not
// delivered. The server comes back and takes the text (its acknowledgement goes to the
// connection that is gone) and Echo answers it. The chat left open shows the text delivered, in
// its own row, as the new session begins, above Echo's answer, and keeps it so past the bound of
// the wait carried over the outage.
TEST_F(DemoUnacknowledgedTextsTest, ATextTheServerTookAfterItsHangIsDeliveredInTheOpenChat)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 echo = peer::DemoServer::kEchoNumber;
    const QString text = QStringLiteral("Czy serwer wrocil");
    const auto chat = openChatWith(echo);
    ASSERT_TRUE(chat);
    const auto before = demo->imServer().openSessionsOf(own().toInt());
    ASSERT_EQ(before.size(), 1u);
    demo->imServer().setHandlesOnReturnWhatCameMeanwhile(true);
    demo->imServer().setAnswering(false);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    const auto sent = storedTexts(chat, text).front();
    const auto client = profile()->client();
    ASSERT_TRUE(qxtest::runUntil([&] {
        if (!client->isLoggedIn() && secondsSinceSending(*sent) >= int(QXChatsUnsettledTexts::kBound))
            return true;
        clock->advance(fnd::seconds(1));
        return false;
    })) << "the silent server given up";
    ASSERT_TRUE(qxtest::runUntil([&] { return sent->isUndelivered(); })) << "the bound ran out in the hang";
    EXPECT_FALSE(archived(echo, text));
    demo->imServer().setAnswering(true);
    EXPECT_TRUE(archived(echo, text)) << "taken on the server's return";

    ASSERT_NO_FATAL_FAILURE(comeBackAfter(before.front(), chat, text, true));
    ASSERT_TRUE(qxtest::runUntil([&] { return deliveredOnce(chat, text); })) << described(chat);
    ASSERT_NO_FATAL_FAILURE(passTheCarriedOverWait(chat, text));
    const QString answer = QStringLiteral("Echo: ") + text;
    ASSERT_TRUE(qxtest::runUntil([&] { return storedTexts(chat, answer).size() == 1; })) << described(chat);
    EXPECT_TRUE(deliveredOnce(chat, text)) << described(chat);
    EXPECT_LT(storedTexts(chat, text).front()->order(), storedTexts(chat, answer).front()->order()) << "above its answer";
    EXPECT_EQ(chatScreen()->dataSrcs()->currentChat(), chat) << "the chat stayed open";
    EXPECT_EQ(rowsOnPage(text), 1);
}

// A text sent while the server holds its acknowledgement, then the window closed: the server
// goes on (the archive takes the text, Echo answers it). Started again, the text is not known
// yet until Echo's chat is shown; the archive's page then makes it delivered, once, above Echo's
// answer.
TEST_F(DemoUnacknowledgedTextsTest, ATextLeftWaitingByAnEarlierRunIsSettledByTheArchive)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 echo = peer::DemoServer::kEchoNumber;
    const QString text = QStringLiteral("Czy to doszlo");
    ASSERT_TRUE(openChatWith(echo));
    demo->relay().setHoldsAcks(true);
    // The chat on screen would learn of the archived text from a page of the archive (asked for
    // when "Ostatnie" sees the conversation move on): no page comes in this run.
    demo->archive().setLastingFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::Stalled);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().heldAcks() == 1 && archived(echo, text); }));
    host.reset();
    ASSERT_NO_FATAL_FAILURE(closeClient());
    ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch());
    ASSERT_NO_FATAL_FAILURE(showWindow());

    {
        const auto person = QXChatsQXInterlocutor::interlocutorForQXNumberInContext(echo, *context());
        const auto stored = person ? QXChatsChat::anyChatWithInterlocutorInContext(person, *context()) : nullptr;
        ASSERT_TRUE(stored);
        const auto texts = storedTexts(stored, text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(texts.front()->waiting()) << "not known yet";
        EXPECT_FALSE(texts.front()->isUndelivered());
    }
    const auto chat = openChatWith(echo);
    ASSERT_TRUE(chat);
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto texts = storedTexts(chat, text);
        return texts.size() == 1 && texts.front()->acked() && !storedTexts(chat, QStringLiteral("Echo: ") + text).empty();
    })) << described(chat);
    const auto sent = storedTexts(chat, text).front();
    const auto answer = storedTexts(chat, QStringLiteral("Echo: ") + text).front();
    EXPECT_FALSE(sent->waiting());
    EXPECT_LT(sent->order(), answer->order()) << "the text above its answer";
    EXPECT_EQ(rowsOnPage(text), 1);
    EXPECT_EQ(storedTexts(chat, text).size(), 1u);
    EXPECT_FALSE(profile()->managedObjectContext()->hasChanges());
}

// Two texts to Ania an earlier run left waiting: one the server took (its acknowledgement held,
// the archive has it), one it never took (the server silent). Started again three minutes later,
// long past the bound of both, the user opens another chat: the archive is asked about Ania's
// first, and the first text stands delivered without ever standing not delivered, the second not
// delivered, as her chat then shows them.
TEST_F(DemoUnacknowledgedTextsTest, TextsAnEarlierRunLeftAreJudgedByTheArchiveAtAStartMinutesLater)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 ania = demo->people()[1].number;
    const QString taken = QStringLiteral("To doszlo");
    const QString lost = QStringLiteral("To zginelo");
    ASSERT_TRUE(openChatWith(ania));
    demo->relay().setHoldsAcks(true);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(taken));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().heldAcks() == 1 && archived(ania, taken); }));
    const auto session = demo->imServer().openSessionsOf(own().toInt());
    ASSERT_EQ(session.size(), 1u);
    demo->imServer().setAnswering(false);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(lost));
    ASSERT_TRUE(qxtest::runUntil([&] { return session.front()->receivedOfType(125).size() == 2; }));
    host.reset();
    ASSERT_NO_FATAL_FAILURE(closeClient());
    ASSERT_FALSE(archived(ania, lost));
    demo->imServer().setAnswering(true);
    demo->relay().setHoldsAcks(false);
    clock->advance(std::chrono::minutes(3));

    QStringList toldUndelivered;
    auto& center = fnd::NotificationCenter::defaultCenter();
    const fnd::ObserverRegistration heard(center, center.addObserver(kQXChatsMessageDidEndWaiting, nullptr, [&](const fnd::Notification& n) {
        if (const auto* text = static_cast<const QXChatsMessage*>(n.object); text->isUndelivered())
            toldUndelivered << text->body();
    }));
    ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_TRUE(openChatWith(demo->people()[2].number));
    const auto person = QXChatsQXInterlocutor::interlocutorForQXNumberInContext(ania, *context());
    const auto chat = person ? QXChatsChat::anyChatWithInterlocutorInContext(person, *context()) : nullptr;
    ASSERT_TRUE(chat);
    ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(1), [&] {
        noteUndelivered(chat, taken);
        const auto first = storedTexts(chat, taken);
        const auto second = storedTexts(chat, lost);
        return first.size() == 1 && first.front()->acked() && second.size() == 1 && second.front()->isUndelivered();
    })) << described(chat);
    EXPECT_FALSE(shownUndelivered) << "the text the server took stood not delivered";
    EXPECT_EQ(toldUndelivered, QStringList{lost});
    EXPECT_FALSE(profile()->managedObjectContext()->hasChanges()) << "kept at once";
    EXPECT_TRUE(QXChatsMessage::waitingMessagesInContext(*context()).empty());
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    ASSERT_EQ(openChatWith(ania), chat);
    EXPECT_TRUE(qxtest::runUntil([&] { return rowsOnPage(taken) == 1 && rowsOnPage(lost) == 1; })) << described(chat);
}

// "Wyloguj" right after Enter: the wait ends with the session without writing to a text the
// sign-out let go (nothing logged of it, then or later), and signed in again the chat shows the
// text once, as the server has it.
TEST_F(DemoUnacknowledgedTextsTest, SigningOutWithATextWaitingShowsItOnceAfterSigningIn)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 ania = demo->people()[1].number;
    const QString text = QStringLiteral("Juz wychodze");
    ASSERT_TRUE(openChatWith(ania));
    demo->relay().setHoldsAcks(true);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().heldAcks() == 1 && archived(ania, text); }));

    capturedLog().clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
        capturedLog() << line;
    });
    const auto account = profile();
    account->logout();
    const bool signedOut = qxtest::runUntil([&] { return delegate->loginViewController() != nullptr && !account->isLogged(); });
    if (signedOut) {
        demo->relay().setHoldsAcks(false);
        signInAgain();
    }
    const auto chat = signedOut ? openChatWith(ania) : nullptr;
    const bool settled = chat && qxtest::runUntil([&] {
        const auto texts = storedTexts(chat, text);
        return texts.size() == 1 && texts.front()->acked();
    });
    qInstallMessageHandler(previous);
    ASSERT_TRUE(signedOut);
    EXPECT_TRUE(capturedLog().filter(QStringLiteral("without a context")).isEmpty()) << capturedLog().join(u'\n').toStdString();
    ASSERT_TRUE(chat);
    ASSERT_TRUE(settled) << described(chat);
    EXPECT_EQ(rowsOnPage(text), 1);
    EXPECT_FALSE(storedTexts(chat, text).front()->isUndelivered());
    EXPECT_TRUE(chatsModule()->waitingMessages().isEmpty());
}

// A text an earlier run left not known yet, after which the conversation went on (Ania wrote
// more than a page while the window was closed): the archive's latest page does not reach back
// to it. The chat asks the pages before the latest until one does: a text the server took is
// delivered, one it never took is not delivered, once, on the page, and the next start finds
// nothing left to settle.
struct OlderTextCase {
    const char* name;
    bool taken;
};

class DemoOlderUnsettledTextTest : public DemoUnacknowledgedTextsTest, public ::testing::WithParamInterface<OlderTextCase> {};

TEST_P(DemoOlderUnsettledTextTest, IsSettledByThePagesBeforeTheLatest)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 ania = demo->people()[1].number;
    const QString text = QStringLiteral("Napisane przed reszta");
    ASSERT_TRUE(openChatWith(ania));
    const auto session = demo->imServer().openSessionsOf(own().toInt());
    ASSERT_EQ(session.size(), 1u);
    if (GetParam().taken)
        demo->relay().setHoldsAcks(true);
    else
        demo->imServer().setAnswering(false);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    ASSERT_TRUE(qxtest::runUntil([&] { return !session.front()->receivedOfType(125).empty(); }));
    EXPECT_EQ(archived(ania, text), GetParam().taken);
    host.reset();
    ASSERT_NO_FATAL_FAILURE(closeClient());
    demo->imServer().setAnswering(true);
    demo->relay().setHoldsAcks(false);
    for (int i = 0; i < QXChatsActiveChatView::kArchivePageSize + 5; ++i) {
        clock->advance(fnd::seconds(20));
        demo->relay().sendTextFromTo(std::int32_t(ania), own().toInt(), QStringLiteral("Pisze dalej %1").arg(i).toStdString());
    }
    ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch());
    ASSERT_NO_FATAL_FAILURE(showWindow());

    const auto chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto texts = storedTexts(chat, text);
        return texts.size() == 1 && (GetParam().taken ? texts.front()->acked() : texts.front()->isUndelivered());
    })) << described(chat);
    EXPECT_FALSE(storedTexts(chat, text).front()->waiting());
    EXPECT_EQ(rowsOnPage(text), 1);
    ASSERT_TRUE(qxtest::runUntil([&] { return !chatScreen()->currChatView()->isLoadingFromAOL(); }));
    EXPECT_FALSE(chat->shouldBeReloaded());
    EXPECT_FALSE(profile()->managedObjectContext()->hasChanges());
    EXPECT_TRUE(QXChatsMessage::waitingMessagesInContext(*context()).empty()) << "nothing left for the next start";
}

INSTANTIATE_TEST_SUITE_P(Texts, DemoOlderUnsettledTextTest,
                         ::testing::Values(OlderTextCase{"TakenByTheServer", true}, OlderTextCase{"NeverTaken", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The session came back without the text's acknowledgement and the archive fails whenever it
// is asked. Once the bound on the answer runs out the text is not known yet, never not
// delivered, while the open chat asks the archive again, each time after a longer pause: an
// archive that comes back meanwhile makes it delivered; one still down when the bound a user can
// wait runs out leaves it not delivered, and the archive's page that holds it later (the chat
// shown again) makes it delivered. Either way one row, and no alert of a fetch the user did not
// ask for.
struct FailingArchiveCase {
    const char* name;
    bool comesBack;
};

class DemoFailingArchiveTest : public DemoUnacknowledgedTextsTest, public ::testing::WithParamInterface<FailingArchiveCase> {
protected:
    qsizetype asked() const { return demo->archive().lastMessagesRequests().size(); }
    // The clock moved on a second at a time, the IM link kept in step.
    void passSeconds(int seconds, const std::shared_ptr<QXChatsChat>& chat, const QString& text)
    {
        for (int second = 0; second < seconds; ++second) {
            clock->advance(fnd::seconds(1));
            ASSERT_TRUE(everythingSentArrived());
            noteUndelivered(chat, text);
        }
    }
    // The open page's archive request, if one went, answered.
    void answered()
    {
        ASSERT_TRUE(qxtest::runUntil([&] { return !chatScreen()->currChatView()->isLoadingFromAOL(); }));
        qxtest::drainEvents();
    }
};

TEST_P(DemoFailingArchiveTest, ATextNotKnownYetIsAskedForAgainAndEndsWithinTheBound)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 ania = demo->people()[1].number;
    const QString text = QStringLiteral("Czy archiwum odpowie");
    const auto chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    ASSERT_NO_FATAL_FAILURE(answered());
    demo->relay().setHoldsAcks(true);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().heldAcks() == 1 && archived(ania, text); }));
    const auto sent = storedTexts(chat, text).front();
    demo->archive().setLastingFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::ServerError);
    const auto before = demo->imServer().openSessionsOf(own().toInt());
    ASSERT_EQ(before.size(), 1u);
    before.front()->close();
    ASSERT_NO_FATAL_FAILURE(comeBackAfter(before.front(), chat, text));

    // The bound on the answer runs out: not known yet, and the archive asked.
    const qsizetype beforeBound = asked();
    for (int second = 0; second <= int(QXClient::kAnswerTimeout) && chatsModule()->isAwaitingAcknowledgement(*sent); ++second)
        ASSERT_NO_FATAL_FAILURE(passSeconds(1, chat, text));
    ASSERT_FALSE(chatsModule()->isAwaitingAcknowledgement(*sent));
    ASSERT_TRUE(qxtest::runUntil([&] { return asked() > beforeBound; }));
    ASSERT_NO_FATAL_FAILURE(answered());
    EXPECT_TRUE(sent->waiting());

    // Asked again 5 s later, then 10 s after that.
    const double first = QXChatsUnsettledTexts::kFirstRetry;
    qsizetype requests = asked();
    ASSERT_NO_FATAL_FAILURE(passSeconds(int(first) - 1, chat, text));
    ASSERT_NO_FATAL_FAILURE(answered());
    EXPECT_EQ(asked(), requests) << "not before the first pause";
    ASSERT_NO_FATAL_FAILURE(passSeconds(1, chat, text));
    ASSERT_TRUE(qxtest::runUntil([&] { return asked() == requests + 1; }));
    ASSERT_NO_FATAL_FAILURE(answered());
    requests = asked();
    ASSERT_NO_FATAL_FAILURE(passSeconds(2 * int(first) - 1, chat, text));
    ASSERT_NO_FATAL_FAILURE(answered());
    EXPECT_EQ(asked(), requests) << "the pause doubled";
    ASSERT_NO_FATAL_FAILURE(passSeconds(1, chat, text));
    ASSERT_TRUE(qxtest::runUntil([&] { return asked() == requests + 1; }));
    ASSERT_NO_FATAL_FAILURE(answered());
    EXPECT_TRUE(sent->waiting());

    if (GetParam().comesBack) {
        demo->archive().setFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::None);
        ASSERT_NO_FATAL_FAILURE(passSeconds(4 * int(first), chat, text));
        ASSERT_TRUE(qxtest::runUntil([&] { return deliveredOnce(chat, text); })) << described(chat);
    } else {
        // The bound is counted from the text's sending, over the outage and the waits after it.
        const int waited = secondsSinceSending(*sent);
        ASSERT_LT(waited, int(QXChatsUnsettledTexts::kBound) - 1);
        ASSERT_NO_FATAL_FAILURE(passSeconds(int(QXChatsUnsettledTexts::kBound) - waited - 1, chat, text));
        ASSERT_NO_FATAL_FAILURE(answered());
        EXPECT_TRUE(sent->waiting()) << "not known yet until the bound";
        EXPECT_FALSE(shownUndelivered);
        ASSERT_NO_FATAL_FAILURE(passSeconds(1, chat, text));
        ASSERT_TRUE(qxtest::runUntil([&] { return sent->isUndelivered(); })) << described(chat);
        EXPECT_EQ(rowsOnPage(text), 1);
        EXPECT_FALSE(profile()->managedObjectContext()->hasChanges()) << "kept at once";
        const qsizetype afterBound = asked();
        ASSERT_NO_FATAL_FAILURE(passSeconds(int(QXChatsUnsettledTexts::kBound), chat, text));
        EXPECT_EQ(asked(), afterBound) << "nothing asked once the text ended";

        demo->archive().setFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::None);
        ASSERT_NO_FATAL_FAILURE(leaveChat());
        ASSERT_EQ(openChatWith(ania), chat);
        ASSERT_TRUE(qxtest::runUntil([&] { return deliveredOnce(chat, text); })) << described(chat);
    }
    EXPECT_EQ(rowsOnPage(text), 1);
    EXPECT_EQ(storedTexts(chat, text).front(), sent) << "the text itself, settled";
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
    EXPECT_TRUE(QXChatsMessage::waitingMessagesInContext(*context()).empty());
}

INSTANTIATE_TEST_SUITE_P(Archive, DemoFailingArchiveTest,
                         ::testing::Values(FailingArchiveCase{"ComesBackWhileAskedAgain", true},
                                           FailingArchiveCase{"StaysDownPastTheBound", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the archive off nothing can tell later whether the server took a text: a session the
// server ends (with a word or without) leaves the texts still waiting not delivered on the open
// page at once, as the next start would have them.
class DemoArchiveOffEndedSessionTest : public DemoUnacknowledgedTextsTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override
    {
        QXPreferences::sharedPreferences()->setArchiveMessages(true);
        DemoUnacknowledgedTextsTest::TearDown();
    }
};

TEST_P(DemoArchiveOffEndedSessionTest, LeavesTheWaitingTextNotDelivered)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    QXPreferences::sharedPreferences()->setArchiveMessages(false);
    const qint64 ania = demo->people()[1].number;
    const QString text = QStringLiteral("Bez archiwum");
    const auto chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    demo->relay().setHoldsAcks(true);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().heldAcks() == 1; }));
    const auto session = demo->imServer().openSessionsOf(own().toInt());
    ASSERT_EQ(session.size(), 1u);
    session.front()->endSession(GetParam());
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto texts = storedTexts(chat, text);
        return texts.size() == 1 && texts.front()->isUndelivered();
    })) << described(chat);
    EXPECT_EQ(chatScreen()->dataSrcs()->currentChat(), chat) << "the chat stayed open";
    EXPECT_EQ(rowsOnPage(text), 1);
    EXPECT_TRUE(chatsModule()->waitingMessages().isEmpty());
    EXPECT_FALSE(profile()->managedObjectContext()->hasChanges());
    EXPECT_TRUE(QXChatsMessage::waitingMessagesInContext(*context()).empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, DemoArchiveOffEndedSessionTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "WithAWord" : "WithoutAWord"); });

} // namespace
} // namespace app_test
