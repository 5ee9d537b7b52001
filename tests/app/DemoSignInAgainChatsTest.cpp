// Signing out and in again within one run, against the demo: the sign-out takes the open chats
// from the client's store, and a chat opened afterwards shows its texts from the archive at once,
// without a pull, also after a restart.
#include "tests/app/DemoChatScreenSupport.h"

#include "accounts/QXProfile.h"

namespace app_test {
namespace {

using DemoSignInAgainChatsTest = DemoChatScreenTest;

TEST_F(DemoSignInAgainChatsTest, AChatOpenedAfterSigningInAgainShowsItsTexts)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 ania = demo->people()[1].number;
    const QString text = QStringLiteral("Hej Ania");
    auto chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    ASSERT_TRUE(qxtest::runUntil([&] { return storedTexts(chat, text).size() == 1 && storedTexts(chat, text).front()->acked(); }));
    ASSERT_NO_FATAL_FAILURE(leaveChat());

    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    EXPECT_TRUE(qxtest::runUntil([&] { return rowsOnPage(text) == 1; })) << described(chat);
    EXPECT_EQ(storedTexts(chat, text).size(), 1u);
    const qsizetype shown = chat->messagesCount();
    EXPECT_GT(shown, 1) << "with the history before it";

    // Kept in the store as after any fetch: the next run shows the same at once.
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    host.reset();
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    EXPECT_EQ(rowsOnPage(text), 1) << described(chat);
    EXPECT_EQ(chat->messagesCount(), shown);
}

} // namespace
} // namespace app_test
