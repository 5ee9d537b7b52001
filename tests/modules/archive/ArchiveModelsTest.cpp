// Conversations and messages known only from the server beside the stored ones: one sort order
// for both kinds, what the placeholders copy and what they share, and telling the kinds apart.
#include "tests/modules/chats/ChatsTestSupport.h"

#include "modules/archive/QXArchiveChatsChat.h"
#include "modules/archive/QXArchiveChatsMessage.h"

#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace chats_test;

// With no number the placeholder gets no interlocutor at all, rather than one whose number is
// missing.
std::shared_ptr<QXArchiveChatsChat> placeholder(std::optional<qint64> number)
{
    auto chat = std::make_shared<QXArchiveChatsChat>();
    if (number) {
        auto partner = std::make_shared<QXArchiveChatsInterlocutor>();
        partner->setQxNumber(number);
        chat->setInterlocutors({partner});
    }
    return chat;
}

// Adds stored chats to the chat fixture. They need its context to live in, while placeholders are
// plain objects made without one.
class ArchiveModelsTest : public ChatsTest {
public:
    // A stored chat with that partner, or with none.
    std::shared_ptr<QXChatsChat> stored(std::optional<qint64> number)
    {
        // A number goes through the lookup for an active chat with that partner. Without one there
        // is nobody to look up, so a bare chat is inserted straight into the context.
        if (number)
            return QXChatsChat::activeChatWithInterlocutorsInContext({person(*number)}, *context);
        return QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsChat>(*context);
    }
};

// Runs every case through all four pairings of the two kinds, 24 comparisons in total, so the
// order cannot depend on which side is the placeholder. It then sorts a mixed list with the same
// comparison.
TEST_F(ArchiveModelsTest, PlaceholdersAndStoredChatsSortAlikeByPartner)
{
    using Make = std::function<std::shared_ptr<QXArchiveChatReading>(ArchiveModelsTest&, std::optional<qint64>)>;
    // The fixture goes unused here. It is in the signature so that both makers fit one function
    // type, since the stored maker needs it to reach the context.
    const Make asPlaceholder = [](ArchiveModelsTest&, std::optional<qint64> n) -> std::shared_ptr<QXArchiveChatReading> {
        return placeholder(n);
    };
    const Make asStored = [](ArchiveModelsTest& t, std::optional<qint64> n) -> std::shared_ptr<QXArchiveChatReading> {
        return t.stored(n);
    };
    struct Kinds {
        const char* name;
        Make left;
        Make right;
    };
    struct Case {
        std::optional<qint64> left;
        std::optional<qint64> right;
        std::weak_ordering expected;
    };
    // 100 against 20 tells numeric order from text order, in which "100" would come before "20". A
    // missing partner on the left gives less whatever stands on the right, another missing one
    // included. A missing partner on the right alone gives greater.
    const Case cases[] = {
        {100, 20, std::weak_ordering::greater},
        {20, 100, std::weak_ordering::less},
        {20, 20, std::weak_ordering::equivalent},
        {std::nullopt, 20, std::weak_ordering::less},
        {std::nullopt, std::nullopt, std::weak_ordering::less},
        {20, std::nullopt, std::weak_ordering::greater},
    };
    for (const Kinds& kinds : {Kinds{"placeholder against placeholder", asPlaceholder, asPlaceholder},
                               Kinds{"placeholder against stored", asPlaceholder, asStored},
                               Kinds{"stored against placeholder", asStored, asPlaceholder},
                               Kinds{"stored against stored", asStored, asStored}}) {
        for (const Case& c : cases) {
            // The -1 only stands for a missing number in the failure message. The chats themselves
            // are made from the untouched optionals.
            SCOPED_TRACE(testing::Message() << kinds.name << ": " << c.left.value_or(-1) << " against " << c.right.value_or(-1));
            const auto left = kinds.left(*this, c.left);
            const auto right = kinds.right(*this, c.right);
            EXPECT_EQ(left->compareByInterlocutors(*right), c.expected);
        }
    }

    // One list of both kinds sorts by partner.
    std::vector<std::shared_ptr<QXArchiveChatReading>> list = {placeholder(300), stored(200), placeholder(100), stored(400)};
    // The comparison returns a weak ordering and std::sort wants a bool, so only "less" becomes
    // true. The list starts as 300, 200, 100, 400 with the kinds alternating, so sorting has to
    // compare placeholders with stored chats.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->compareByInterlocutors(*b) < 0; });
    QList<qint64> numbers;
    // Each chat in the list was made with a number, so the optional can be dereferenced without a
    // check.
    for (const auto& chat : list)
        numbers << *chat->anyQXNumber();
    EXPECT_EQ(numbers, (QList<qint64>{100, 200, 300, 400}));
}

// Reads a stored chat and a placeholder through the same base references, as a list would, and
// then does the same with two messages.
TEST_F(ArchiveModelsTest, ListsReadBothKindsThroughOneInterfaceAndTellThemApart)
{
    const auto chat = stored(2001);
    chat->activeOrLatest()->setTimestamp(QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    // A placeholder has only the state it is given, so the test builds one. It is inactive, unlike
    // the stored chat's, so the two cannot be mistaken for each other below.
    auto state = std::make_shared<QXArchiveChatsChatState>();
    state->setActive(false);
    state->setTimestamp(QDateTime::fromSecsSinceEpoch(2000, Qt::UTC));
    const auto remote = placeholder(2002);
    remote->setActiveOrLatest(state);

    // The references have the interface type on purpose: the calls below can then use only what
    // both kinds share.
    const QXArchiveChatReading& storedReading = *chat;
    const QXArchiveChatReading& remoteReading = *remote;
    EXPECT_FALSE(storedReading.isPlaceholder());
    EXPECT_TRUE(remoteReading.isPlaceholder());
    // A pointer cast gives null for the wrong kind, where a reference cast would throw, so the
    // result can be checked directly as true or false.
    EXPECT_TRUE(dynamic_cast<const QXChatsChat*>(&storedReading));
    EXPECT_FALSE(dynamic_cast<const QXChatsChat*>(&remoteReading));
    EXPECT_EQ(storedReading.qxNumbers(), QList<qint64>{2001});
    EXPECT_EQ(remoteReading.qxNumbers(), QList<qint64>{2002});
    // Stops the test here if there is no state, because the next line dereferences it.
    ASSERT_TRUE(storedReading.activeOrLatestReading());
    EXPECT_EQ(storedReading.activeOrLatestReading()->active(), std::optional<bool>(true));
    EXPECT_EQ(remoteReading.activeOrLatestReading()->active(), std::optional<bool>(false));
    EXPECT_EQ(remoteReading.activeOrLatestReading()->timestamp().toSecsSinceEpoch(), 2000);
    // No conference identifier was set on the placeholder, so it reads as empty and as no active
    // conference.
    EXPECT_TRUE(remoteReading.conferenceId().isEmpty());
    EXPECT_FALSE(remoteReading.conferenceActive());

    // A message cell reads a stored and an archived message alike.
    const auto message = append(chat, 2001, QStringLiteral("stored"));
    // An archived message is a plain local object. The stored one beside it has to be appended to
    // a chat.
    QXArchiveChatsMessage archived;
    archived.setBody(QStringLiteral("archived"));
    archived.setAcked(true);
    const QXArchiveMessageReading& storedMessage = *message;
    const QXArchiveMessageReading& archivedMessage = archived;
    EXPECT_EQ(storedMessage.body(), QStringLiteral("stored"));
    EXPECT_EQ(archivedMessage.body(), QStringLiteral("archived"));
    EXPECT_TRUE(archivedMessage.acked());
}

// Uses no fixture, since placeholders need neither a context nor a store. The setters take values
// first, the test then changes its own variables, and the placeholder shows which of them it still
// follows.
TEST(ArchivePlaceholdersTest, NewPlaceholdersAreEmptyAndKeepCopiesButShareTheirState)
{
    QXArchiveChatsChat chat;
    EXPECT_TRUE(chat.interlocutors().empty());
    EXPECT_FALSE(chat.activeOrLatest());
    EXPECT_FALSE(chat.conferenceActive());
    EXPECT_FALSE(chat.anyQXNumber());

    auto partner = std::make_shared<QXArchiveChatsInterlocutor>();
    partner->setQxNumber(100);
    QXArchiveChatsChat::Interlocutors given{partner};
    QDateTime time = QDateTime::fromSecsSinceEpoch(10, Qt::UTC);
    QString conference = QStringLiteral("42");
    auto state = std::make_shared<QXArchiveChatsChatState>();
    state->setActive(false);
    chat.setInterlocutors(given);
    chat.setTimestamp(time);
    chat.setConferenceId(conference);
    chat.setActiveOrLatest(state);

    // After these four changes the local list has two entries, the time is 15 seconds, the
    // conference reads "427" and the state is active. The chat must still report one entry, 10 and
    // "42". Only the state, held through a shared pointer, shows the change.
    given.push_back(std::make_shared<QXArchiveChatsInterlocutor>());
    time = time.addSecs(5);
    conference.append(QLatin1Char('7'));
    state->setActive(true);
    EXPECT_EQ(chat.interlocutors().size(), 1u) << "copied";
    EXPECT_EQ(chat.timestamp().toSecsSinceEpoch(), 10) << "copied";
    EXPECT_EQ(chat.conferenceId(), QStringLiteral("42")) << "copied";
    EXPECT_EQ(chat.activeOrLatest()->active(), std::optional<bool>(true)) << "retained";

    // The state is already active at this point, so the call must leave the same object in place
    // and still active. The first check compares pointers, not contents.
    chat.moveLatestToActive();
    EXPECT_EQ(chat.activeOrLatest(), state);
    EXPECT_EQ(state->active(), std::optional<bool>(true));

    // A new message must be readable before anything is set: its texts and attachments are empty
    // and it counts as not acknowledged.
    QXArchiveChatsMessage message;
    EXPECT_TRUE(message.body().isEmpty());
    EXPECT_FALSE(message.acked());
    EXPECT_TRUE(message.attachments().isEmpty());
    EXPECT_TRUE(message.messageId().isEmpty());
}

} // namespace
