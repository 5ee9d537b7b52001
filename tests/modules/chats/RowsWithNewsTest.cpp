#include "tests/modules/chats/ChatsTestSupport.h"

#include "modules/chats/notifications/QXChatsRowsWithNews.h"

#include <functional>

namespace chats_test {
namespace {

// The recent list's rows with something new, counted from the chats as each change of a chat's
// texts or state is announced, and read from the store by a new start.
class RowsWithNewsTest : public ChatsTest {
protected:
    void SetUp() override
    {
        ChatsTest::SetUp();
        follow();
    }
    void follow()
    {
        observation.reset();
        rows = std::make_shared<QXChatsRowsWithNews>(context);
        observation = rows->observe(QXChatsRowsWithNews::kCountKey, {}, [this](const fnd::KeyValueChange&) {
            heard = rows->valueForKey(QXChatsRowsWithNews::kCountKey).toInt();
        });
        heard = rows->count();
    }
    std::shared_ptr<QXChatsChat> chatWith(qint64 number)
    {
        return QXChatsChat::activeChatWithInterlocutorsInContext({person(number)}, *context);
    }

    std::shared_ptr<QXChatsRowsWithNews> rows;
    fnd::Observation observation;
    int heard = -1;
};

TEST_F(RowsWithNewsTest, EachChatCountsWhileItsRowShowsUnreadTexts)
{
    const auto a = chatWith(kA);
    const auto b = chatWith(kB);
    const auto conference = QXChatsChat::activeChatWithConferenceInContext(QStringLiteral("4242"), *context);
    ASSERT_TRUE(a && b && conference);
    conference->addInterlocutor(person(kA));
    std::shared_ptr<QXChatsMessage> fromB;

    struct Step {
        const char* name;
        std::function<void()> change;
        int rows;
    };
    const std::vector<Step> steps = {
        {"a text in a chat", [&] { append(a, kA, QStringLiteral("1")); }, 1},
        {"a second text in the same chat", [&] { append(a, kA, QStringLiteral("2")); }, 1},
        {"a line in a conference", [&] { append(conference, kA, QStringLiteral("dołącza")); }, 2},
        {"a thousand texts at once",
         [&] {
             for (int i = 0; i < 1000; ++i)
                 fromB = append(b, kB, QString::number(i));
         },
         3},
        {"the chat read", [&] { a->markAllMessagesReadInContext(context.get()); }, 2},
        {"one of many texts read", [&] { fromB->setRead(true); }, 2},
        {"the conference closed", [&] { conference->moveActiveToLatest(); }, 1},
        {"a chat deleted with its texts unread", [&] { b->deleteChat(); }, 0},
        {"a text in a closed chat's partner's new chat", [&] { append(chatWith(kA), kA, QStringLiteral("3")); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        qxtest::drainEvents();
        EXPECT_EQ(heard, step.rows) << "announced";
        EXPECT_EQ(rows->count(), step.rows);
    }

    // A new start reads the same rows from the store once it is open.
    ASSERT_NO_FATAL_FAILURE(restart());
    follow();
    EXPECT_EQ(heard, 0) << "no store, no rows";
    ASSERT_TRUE(store());
    qxtest::drainEvents();
    EXPECT_EQ(heard, 1);
    append(chatWith(kB), kB, QStringLiteral("po starcie"));
    qxtest::drainEvents();
    EXPECT_EQ(heard, 2);
}

} // namespace
} // namespace chats_test
