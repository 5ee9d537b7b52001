#include "tests/modules/chats/ChatsTestSupport.h"

#include "platform/store/Coordinator.h"

namespace chats_test {
namespace {


class UnreadCountTest : public ChatsTest {
protected:
    void SetUp() override
    {
        ChatsTest::SetUp();
        chat = QXChatsChat::activeChatWithInterlocutorsInContext({person(kA)}, *context);
        ASSERT_TRUE(chat);
    }
    std::shared_ptr<QXChatsChat> chat;
};

TEST_F(UnreadCountTest, EveryMessageNotYetReadCountsWhateverItsDirection)
{
    EXPECT_EQ(chat->unreadMessagesCount(), 0);
    append(chat, kA, QStringLiteral("przychodząca"));
    EXPECT_EQ(chat->unreadMessagesCount(), 1);
    const auto outgoing = append(chat, kOwn, QStringLiteral("wychodząca"));
    EXPECT_EQ(chat->unreadMessagesCount(), 2) << "an outgoing message counts until the chat is marked read";
    EXPECT_TRUE(chat->hasUnreadMessages());
    outgoing->setRead(true);
    EXPECT_EQ(chat->unreadMessagesCount(), 1);
    ASSERT_FALSE(store()->save());
    EXPECT_EQ(chat->unreadMessagesCount(), 1);
    outgoing->deleteProfileManagedObject();
    EXPECT_EQ(chat->unreadMessagesCount(), 1) << "a read message leaving changes nothing";
    chat->messages().front()->deleteProfileManagedObject();
    EXPECT_EQ(chat->unreadMessagesCount(), 0);
}

// Every way the count can change, with an observer that reads the count in both callbacks: what
// it reads before the change is the count before or after it (the store may already see the
// change), never anything else, and what it reads after the change is the new count.
TEST_F(UnreadCountTest, ObserversNeverReadAStaleCount)
{
    const auto first = append(chat, kA, QStringLiteral("1"));
    ASSERT_FALSE(store()->save());
    std::vector<std::pair<int, int>> seen; // (prior?, count)
    auto observation = chat->observe(QXChatsChat::kUnreadMessagesCountKey,
                                     fnd::ObservingOptions(fnd::ObservingOption::Prior),
                                     [&](const fnd::KeyValueChange& change) {
                                         seen.emplace_back(change.isPrior ? 1 : 0, chat->unreadMessagesCount());
                                     });
    struct Step {
        const char* name;
        std::function<void()> change;
        int before;
        int after;
    };
    std::shared_ptr<QXChatsMessage> second;
    std::shared_ptr<QXChatsMessage> third;
    const std::vector<Step> steps = {
        {"a message joins by its chat relation", [&] { second = append(chat, kA, QStringLiteral("2")); }, 1, 2},
        {"a message is marked read", [&] { first->setRead(true); }, 2, 1},
        {"a message joins through the chat's set",
         [&] {
             third = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
             chat->addMessage(third);
         },
         1, 2},
        {"a message leaves", [&] { second->setChat(nullptr); }, 2, 1},
        {"a message is deleted", [&] { third->deleteProfileManagedObject(); }, 1, 0},
        {"the count is announced by hand",
         [&] {
             chat->willChangeUnreadMessagesCount();
             chat->didChangeUnreadMessagesCount();
         },
         0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        seen.clear();
        step.change();
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen.front().first, 1);
        EXPECT_TRUE(seen.front().second == step.before || seen.front().second == step.after) << seen.front().second;
        EXPECT_EQ(seen.back(), std::make_pair(0, step.after));
        EXPECT_EQ(chat->unreadMessagesCount(), step.after);
    }
}

TEST_F(UnreadCountTest, TheCountIsForgottenOnFaultAndRecountedFromTheStore)
{
    append(chat, kA, QStringLiteral("1"));
    append(chat, kA, QStringLiteral("2"));
    ASSERT_FALSE(store()->save());
    EXPECT_EQ(chat->unreadMessagesCount(), 2);
    EXPECT_EQ(chat->cachedUnreadMessagesCount(), 2);

    // Another context of the same store marks one read behind this one's back.
    auto other = store::Context::create(store()->persistentStoreCoordinator());
    auto request = store::FetchRequest(QXChatsDataModel::kMessageEntity);
    request.setPredicate(store::key(QStringLiteral("body")) == QStringLiteral("1"));
    const auto found = other->executeFetchRequest(request);
    ASSERT_EQ(found.objects.size(), 1u);
    found.objects.front()->setValueForKey(true, QStringLiteral("read"));
    ASSERT_FALSE(other->save());
    EXPECT_EQ(chat->unreadMessagesCount(), 2) << "kept until something here could change it";

    chat->setConferenceActive(true);
    chat->forceFault();
    EXPECT_TRUE(chat->isFault());
    EXPECT_EQ(chat->cachedUnreadMessagesCount(), -1);
    EXPECT_FALSE(chat->conferenceActive()) << "in-memory values start afresh";
    EXPECT_EQ(chat->unreadMessagesCount(), 1);
}

} // namespace
} // namespace chats_test
