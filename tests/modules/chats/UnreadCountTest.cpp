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

// Another context of the same store marks messages read behind this one's back: the kept count
// stands until a merge of that save reaches a message held here (as the chat screen holds the
// messages it shows) or the chat is turned into a fault.
TEST_F(UnreadCountTest, AnotherContextsSaveReachesTheCountByMergeOrFault)
{
    const std::vector<std::shared_ptr<QXChatsMessage>> shown = {append(chat, kA, QStringLiteral("1")),
                                                                append(chat, kA, QStringLiteral("2")),
                                                                append(chat, kA, QStringLiteral("3"))};
    ASSERT_FALSE(store()->save());
    EXPECT_EQ(chat->unreadMessagesCount(), 3);
    EXPECT_EQ(chat->cachedUnreadMessagesCount(), 3);

    auto other = store::Context::create(store()->persistentStoreCoordinator());
    const auto markRead = [&](const QString& body, bool merge) {
        auto request = store::FetchRequest(QXChatsDataModel::kMessageEntity);
        request.setPredicate(store::key(QStringLiteral("body")) == body);
        const auto found = other->executeFetchRequest(request);
        ASSERT_EQ(found.objects.size(), 1u);
        found.objects.front()->setValueForKey(true, QStringLiteral("read"));
        auto& center = fnd::NotificationCenter::defaultCenter();
        fnd::ObserverRegistration merging;
        if (merge) {
            merging = fnd::ObserverRegistration(center, center.addObserver(store::kContextDidSaveNotification, other.get(),
                                                                           [&](const fnd::Notification& n) {
                                                                               store()->mergeChangesFromContextDidSaveNotification(n);
                                                                           }));
        }
        ASSERT_FALSE(other->save());
    };

    markRead(QStringLiteral("1"), false);
    EXPECT_EQ(chat->unreadMessagesCount(), 3) << "kept until something here could change it";
    markRead(QStringLiteral("2"), true);
    EXPECT_EQ(chat->cachedUnreadMessagesCount(), -1) << "the merged read mark dropped the kept count";
    EXPECT_EQ(chat->unreadMessagesCount(), 1);

    markRead(QStringLiteral("3"), false);
    chat->setConferenceActive(true);
    chat->forceFault();
    EXPECT_TRUE(chat->isFault());
    EXPECT_EQ(chat->cachedUnreadMessagesCount(), -1);
    EXPECT_FALSE(chat->conferenceActive()) << "in-memory values start afresh";
    EXPECT_EQ(chat->unreadMessagesCount(), 0);
}

} // namespace
} // namespace chats_test
