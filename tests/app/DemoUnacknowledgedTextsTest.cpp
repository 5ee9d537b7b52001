// A text the server took whose acknowledgement never reached the client, typed into the window
// against the demo: the link dropping under it, a restart, a sign-out. Whatever copy of the
// server's comes (a late acknowledgement, the archive's page), the chat shows the text once,
// delivered.
#include "tests/app/DemoChatScreenSupport.h"

#include "accounts/QXProfile.h"
#include "platform/store/Context.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/MessagesRelay.h"

namespace app_test {
namespace {

QStringList& capturedLog()
{
    static QStringList lines;
    return lines;
}

using DemoUnacknowledgedTextsTest = DemoChatScreenTest;

// The acknowledgement is held, then the link drops: the text stands as not delivered. Back on a
// new session the chat page takes the archive's copy in its place, and the acknowledgement that
// comes late after that changes nothing: one row, delivered, all along.
TEST_F(DemoUnacknowledgedTextsTest, AHeldAcknowledgementThenADropLeavesOneDeliveredText)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 ania = demo->people()[1].number;
    const QString text = QStringLiteral("Zdazylem na czas");
    auto chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    demo->relay().setHoldsAcks(true);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().heldAcks() == 1 && archived(ania, text); }));

    const auto before = demo->imServer().openSessionsOf(own().toInt());
    ASSERT_EQ(before.size(), 1u);
    before.front()->close();
    ASSERT_TRUE(qxtest::runUntil([&] {
        clock->advance(fnd::seconds(1));
        return storedTexts(chat, text).size() == 1 && storedTexts(chat, text).front()->isUndelivered();
    }));
    ASSERT_TRUE(qxtest::runUntil([&] {
        clock->advance(fnd::seconds(1));
        const auto now = demo->imServer().openSessionsOf(own().toInt());
        return now.size() == 1 && now.front() != before.front() && profile()->isLogged() && !profile()->accessToken().isEmpty();
    }));

    // The chat opened again fetches the archive's latest page, which holds the text.
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto texts = storedTexts(chat, text);
        return texts.size() == 1 && texts.front()->acked();
    }));
    EXPECT_EQ(rowsOnPage(text), 1);
    EXPECT_FALSE(storedTexts(chat, text).front()->messageId().isEmpty());

    demo->relay().releaseHeldAcks();
    EXPECT_TRUE(everythingSentArrived());
    ASSERT_EQ(storedTexts(chat, text).size(), 1u);
    EXPECT_TRUE(storedTexts(chat, text).front()->acked());
    EXPECT_EQ(rowsOnPage(text), 1);
    EXPECT_FALSE(profile()->managedObjectContext()->hasChanges());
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

} // namespace
} // namespace app_test
