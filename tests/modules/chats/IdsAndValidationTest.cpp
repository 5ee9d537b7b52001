/*
 * Checks how chat ids convert between text and unsigned 64-bit numbers, and that a chat state
 * cannot be saved without a chat. The id test is a plain table without a store. The validation
 * test uses the fixture: it provokes the error through a save, calls the validation directly with
 * errors already pending, and finally supplies the chat so that saving succeeds.
 */
#include "tests/modules/chats/ChatsTestSupport.h"

#include "modules/chats/QXChatsIds.h"

#include "platform/store/Errors.h"

#include <limits>

namespace chats_test {
namespace {

TEST(ChatsIds, TextToNumberAndBack)
{
    // The prefix chooses the base: "0x10" is 16 and "010" is octal, 8. Reading stops at the first
    // unfit character, so "12abc" gives 12. Negative or too large input gives 0 instead of
    // wrapping or clamping.
    const struct {
        const char* text;
        std::uint64_t value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"abc", 0},
        {"0x10", 16},
        {"010", 8},
        {"42", 42},
        {" 42", 42},
        {"+7", 7},
        {"12abc", 12},
        {"-1", 0},
        {"9223372036854775808", 9223372036854775808ull},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qxChatsIdValue(QString::fromUtf8(c.text)), c.value) << c.text;
    // The largest value would print as -1 if it passed through a signed type.
    EXPECT_EQ(qxChatsIdText(std::numeric_limits<std::uint64_t>::max()), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(qxChatsIdText(0), QStringLiteral("0"));
}

class ChatStateValidationTest : public ChatsTest {};

TEST_F(ChatStateValidationTest, AStateWithoutChatIsRefusedAndJoinsAnEarlierError)
{
    auto state = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsChatState>(*context);
    const auto saved = store()->save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->domain, QXChatsChatState::kErrorDomain);
    EXPECT_EQ(saved->code, 1550);
    EXPECT_EQ(saved->userInfo.value(QXChatsChatState::kFailureReasonKey), QStringLiteral("QXChatsChat for QXChatsChatState is nil"));
    EXPECT_EQ(saved->userInfo.value(store::kValidationObjectKey), state->objectID().URIRepresentation());

    const fnd::Error earlier(QStringLiteral("Other"), 7);
    const fnd::Error earliest(QStringLiteral("Other"), 8);
    std::optional<fnd::Error> pending = earlier;
    // The new error goes in front of the pending one, so the joined error lists 1550 first and
    // then code 7.
    EXPECT_FALSE(state->validateForInsert(pending));
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->code, store::ErrorCode::ValidationMultipleErrors);
    auto details = store::detailedErrors(*pending);
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0].code, 1550);
    EXPECT_EQ(details[1], earlier);

    // An earlier joined error keeps its list (and its other information) after the new one.
    std::optional<fnd::Error> joined = earliest;
    // Appending puts code 7 before code 8; validation then adds 1550 in front, giving the flat
    // list 1550, 7, 8 rather than a nested one.
    store::appendValidationError(joined, earlier);
    joined->userInfo.insert(QStringLiteral("kept"), 1);
    EXPECT_FALSE(state->validateForInsert(joined));
    details = store::detailedErrors(*joined);
    ASSERT_EQ(details.size(), 3u);
    EXPECT_EQ(details[0].code, 1550);
    EXPECT_EQ(details[1], earlier);
    EXPECT_EQ(details[2], earliest);
    EXPECT_EQ(joined->userInfo.value(QStringLiteral("kept")), 1);

    // The state refused above is still in the context, so giving it a chat is enough for the save
    // to return no error.
    state->setChat(QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsChat>(*context));
    EXPECT_FALSE(store()->save());
}

} // namespace
} // namespace chats_test
