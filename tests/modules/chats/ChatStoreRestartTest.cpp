/*
 * Writes chats to a store, closes and reopens it, and compares what comes back with what was put
 * in. The first test covers every kind of object it stores and separates the values that must last
 * from those that live in memory and start afresh. The second writes a store with the first
 * version of the data model and opens it with the current one. Objects are fetched again after
 * each reopening, since pointers from before belong to the closed store.
 */
#include "tests/modules/chats/ChatsTestSupport.h"

#include "modules/chats/QXChatsHTMLMessage.h"
#include "modules/chats/QXChatsIds.h"
#include "modules/chats/QXChatsSMSMessage.h"

#include "platform/store/Coordinator.h"
#include "platform/store/Model.h"

#include <limits>

namespace chats_test {
namespace {

// The top of the unsigned 64-bit range, 18446744073709551615. It does not fit a signed 64-bit
// number, so an id that passed through one on its way to the store or back would not compare
// equal.
constexpr std::uint64_t kLargestId = std::numeric_limits<std::uint64_t>::max();

class ChatStoreRestartTest : public ChatsTest {};

// Builds an active chat with two messages and a conference chat that is not active, restarts, and
// checks them field by field. The last step turns loaded objects back into faults.
TEST_F(ChatStoreRestartTest, ChatsStatesInterlocutorsMessagesAndAttachmentsSurviveAndMemoryStartsAfresh)
{
    const auto model = store()->persistentStoreCoordinator()->managedObjectModel();
    // Fixes the number of entities in the chats configuration, so adding or dropping one has to be
    // matched here.
    EXPECT_EQ(model->entitiesForConfiguration(QXChatsDataModel::kURLScheme).size(), 9u);

    const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({person(kA)}, *context);
    const auto incoming = append(chat, kA, QStringLiteral("przychodząca"));
    incoming->setAcked(false); // a flag that is off survives as off
    incoming->setMessageId(qxChatsIdText(kLargestId));
    incoming->setConversationId(QStringLiteral("77"));
    // The two ids are the ends of the range, the largest and 0, and the list must come back in
    // this order.
    incoming->setAttachments({QXChatsMessage::attachment(QStringLiteral("qx-gift://index_notifMsg=Hi"), kLargestId),
                              QXChatsMessage::attachment(QStringLiteral("zero"), 0)});
    // This message is put together by hand, so the test itself must set what links it to the chat:
    // order 1 after the first message's 0, the chat, the author and, below, the chat's last
    // message.
    auto html = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsHTMLMessage>(*context);
    html->setBody(QStringLiteral("<b>hej</b>"));
    html->setOrder(1);
    html->setChat(chat);
    html->setInterlocutor(person(kOwn));
    html->setAcked(true);
    chat->setLastMessage(html);
    chat->activeOrLatest()->setInput(QStringLiteral("szkic"));
    const auto conference = QXChatsChat::anyChatWithConferenceInContext(QStringLiteral("18446744073709551615"), *context);
    conference->setInterlocutors({person(kA), person(kOwn)});
    auto sms = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsSMSMessage>(*context);
    sms->setChat(conference);
    // These three values are set to something other than their starting state; otherwise finding
    // them reset after the restart would prove nothing.
    chat->setConferenceActive(true);
    chat->setHasNewMessages(true);
    chat->setActivityTimestamp(clock->now());
    // Both messages of this chat count as unread, the hand-made one too; the SMS belongs to the
    // conference chat and is not counted.
    EXPECT_EQ(chat->unreadMessagesCount(), 2);

    restart();

    const auto active = QXChatsChat::chatsWithActiveOrLatestInContext(true, *context);
    ASSERT_EQ(active.size(), 1u);
    const auto again = active.front();
    // -1 stands for a count not taken yet. It is checked before unreadMessagesCount() is called
    // below, since that call may fill the cached value.
    EXPECT_EQ(again->cachedUnreadMessagesCount(), -1);
    EXPECT_FALSE(again->conferenceActive());
    EXPECT_TRUE(again->shouldBeReloaded()) << "compared with the archive when shown";
    EXPECT_FALSE(again->hasNewMessages());
    EXPECT_FALSE(again->activityTimestamp().isValid());
    EXPECT_FALSE(again->hasNewMessagesTimestamp().isValid());
    EXPECT_FALSE(again->observesBotAutoMessage());
    EXPECT_EQ(again->unreadMessagesCount(), 2);
    // Compared as an optional, so a missing value fails as well as a false one.
    EXPECT_EQ(again->exportedToAOL(), std::optional<bool>(true));
    EXPECT_EQ(again->activeOrLatest()->input(), QStringLiteral("szkic"));
    EXPECT_EQ(again->activeOrLatest()->chat(), again);
    // Only the partner is listed. The author of the second message, the user's own number, does
    // not become an interlocutor of the chat by writing in it.
    EXPECT_EQ(QXChatsQXInterlocutor::qxNumbersWithInterlocutors(again->interlocutors()), QStringList{QStringLiteral("2001")});

    const auto messages = again->messagesByOrder();
    ASSERT_EQ(messages.size(), 2u);
    // The casts check that each message comes back as the class it was inserted as, and not as a
    // common base.
    EXPECT_TRUE(std::dynamic_pointer_cast<QXChatsPlainTextMessage>(messages[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<QXChatsHTMLMessage>(messages[1]));
    // Pointers are compared here: the chat's end links must lead to the very objects that the
    // ordered list returns.
    EXPECT_EQ(again->firstMessage(), messages[0]);
    EXPECT_EQ(again->lastMessage(), messages[1]);
    EXPECT_EQ(messages[0]->body(), QStringLiteral("przychodząca"));
    EXPECT_EQ(messages[0]->messageId(), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(messages[0]->conversationId(), QStringLiteral("77"));
    EXPECT_FALSE(messages[0]->read());
    EXPECT_FALSE(messages[0]->acked());
    EXPECT_TRUE(messages[1]->acked());
    const QVariantList attachments = messages[0]->attachments();
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(attachments[0].toMap().value(QXChatsMessage::kAttachmentIdKey).toULongLong(), kLargestId);
    EXPECT_EQ(attachments[0].toMap().value(QXChatsMessage::kAttachmentContentKey), QStringLiteral("qx-gift://index_notifMsg=Hi"));
    EXPECT_EQ(attachments[1].toMap().value(QXChatsMessage::kAttachmentIdKey).toULongLong(), 0u);
    const auto author = std::dynamic_pointer_cast<QXChatsQXInterlocutor>(messages[0]->interlocutor());
    ASSERT_TRUE(author);
    EXPECT_EQ(author->qxNumber(), std::optional<qint64>(kA));
    // The test clock has not moved since the message was appended, so its present time is still
    // the message's time.
    EXPECT_EQ(messages[0]->timestamp(), clock->now());

    const auto conferenceAgain = QXChatsChat::chatWithConferenceInContext(QStringLiteral("18446744073709551615"), *context);
    ASSERT_TRUE(conferenceAgain);
    // The conference chat was fetched without being made active, and the restart must not change
    // that.
    EXPECT_FALSE(conferenceAgain->isActive());
    EXPECT_EQ(conferenceAgain->interlocutors().size(), 2u);
    ASSERT_EQ(conferenceAgain->messages().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<QXChatsSMSMessage>(conferenceAgain->messages().front()));
    EXPECT_EQ(QXChatsChat::chatsCountInContext(*context), 2);

    // A message turned back into a fault takes its loaded chat with it.
    messages[0]->forceFault();
    // Both objects are faults now, and asking the chat for its count must load it again with its
    // two messages.
    EXPECT_TRUE(messages[0]->isFault());
    EXPECT_TRUE(again->isFault());
    EXPECT_EQ(again->messagesCount(), 2);
}

// A store written before people kept the time of activity whose lines are gone opens with its
// chats, and the time kept from then on outlives a restart.
TEST_F(ChatStoreRestartTest, AStoreOfTheFirstVersionOpensWithItsChatsAndKeepsActivityTimesFromThenOn)
{
    // The store is closed first, because the set of registered models is exchanged below and is
    // meant to apply from the next start.
    stop();
    const QXModuleDataModel current = QXChatsDataModel::dataModel();
    ASSERT_EQ(current.versions().front().name, QXChatsDataModel::kFirstVersionName);
    // Registers the module with the first version alone and names it as the current one, so that
    // the store opened next is written in that form.
    QXModuleDataModelRegistry::setModules({{QXChatsDataModel::kModuleControllerClassName, QXChatsDataModel::kURLScheme,
                                            QXModuleDataModel(QXChatsDataModel::kName, {current.versions().front()},
                                                              QXChatsDataModel::kFirstVersionName)}});
    start();
    append(QXChatsChat::activeChatWithInterlocutorsInContext({person(kA)}, *context), kA, QStringLiteral("sprzed zmiany"));
    // Saved explicitly, so that the text is surely in the old store before it is closed.
    ASSERT_FALSE(store()->save());
    stop();
    // The single-version entry is cleared before the full model is registered; the next start then
    // meets an old store with the current version.
    QXModuleDataModelRegistry::setModules({});
    QXChatsDataModel::registerInProfileStore();
    start();

    const auto active = QXChatsChat::chatsWithActiveOrLatestInContext(true, *context);
    ASSERT_EQ(active.size(), 1u);
    ASSERT_TRUE(active.front()->lastMessage());
    EXPECT_EQ(active.front()->lastMessage()->body(), QStringLiteral("sprzed zmiany"));
    // The old store had no place for this time, so it comes back invalid and not as some default
    // date.
    EXPECT_FALSE(person(kA)->keptActivityTimestamp().isValid());
    person(kA)->keepActivityTimestamp(clock->now());
    person(kA)->keepActivityTimestamp(clock->now().addSecs(-60)); // an earlier time changes nothing
    restart();
    EXPECT_EQ(person(kA)->keptActivityTimestamp(), clock->now());
    // The hash has one entry for the one person with a kept time, under the QX number, and it
    // still holds the later of the two times given.
    EXPECT_EQ(QXChatsQXInterlocutor::keptActivityTimestampsInContext(*context), (QHash<qint64, QDateTime>{{kA, clock->now()}}));
}

} // namespace
} // namespace chats_test
