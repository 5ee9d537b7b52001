// A text sent is no longer a draft, whatever ends the client before its next save: typed into
// the window against a demo that has gone silent, the client killed a moment later, the next run
// shows the chat's field empty and the text once, delivered once the demo answers again.
#include "tests/app/DemoChatScreenSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/peer/IMServer.h"
#include "tests/support/CopyTree.h"

#include <QTemporaryDir>

namespace app_test {
namespace {

class DemoSentTextDraftTest : public DemoChatScreenTest {
protected:
    // The client's files as a kill leaves them; the client started on them lives until the
    // test's end, after the test's body.
    QTemporaryDir killed;
};

TEST_F(DemoSentTextDraftTest, ATextSentToASilentServerIsNoDraftAfterAKill)
{
    const qint64 echo = peer::DemoServer::kEchoNumber;
    const QString text = QStringLiteral("Czy ktos tam jest");
    std::shared_ptr<QXChatsChat> chat;
    ASSERT_NO_FATAL_FAILURE(signInWithChatOpen(echo, chat));
    demo->imServer().setHandlesOnReturnWhatCameMeanwhile(true);
    demo->imServer().setAnswering(false);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    clock->advance(fnd::seconds(3));
    qxtest::drainEvents();

    // Killed now: the next run starts on the client's files as they are at this moment, with
    // nothing its end would have written.
    ASSERT_TRUE(killed.isValid());
    ASSERT_TRUE(qxtest::copyTree(fnd::paths::dataRoot(), killed.path()));
    host.reset();
    ASSERT_NO_FATAL_FAILURE(closeClient());
    fnd::paths::setDataRoot(killed.path());
    fnd::UserDefaults::resetStandardUserDefaults();
    demo->imServer().setAnswering(true);

    launch();
    ASSERT_TRUE(qxtest::runUntil([&] { return signedInWithToken(); })) << signInProgress();
    ASSERT_NO_FATAL_FAILURE(showWindow());
    chat = openChatWith(echo);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chatScreen()->inputView()->textField()->text(), QString()) << "the text sent shows as a draft";
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto texts = storedTexts(chat, text);
        return texts.size() == 1 && texts.front()->acked();
    })) << described(chat);
    EXPECT_EQ(rowsOnPage(text), 1);
    EXPECT_EQ(chatScreen()->inputView()->textField()->text(), QString());
}

} // namespace
} // namespace app_test
