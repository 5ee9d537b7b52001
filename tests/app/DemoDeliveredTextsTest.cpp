// What the demo itself delivers in a conversation (Bartek's link to the demo game, Echo's
// answers) reaches the archive and the list of last conversations as what the account writes
// does: the archive gives it back whole after signing in again.
#include "tests/app/ArchiveAnswers.h"
#include "tests/app/DemoTestSupport.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/DemoApps.h"
#include "tests/peer/LastConversationsService.h"

namespace app_test {
namespace {

using DemoDeliveredTextsTest = DemoSignedInTest;

TEST_F(DemoDeliveredTextsTest, BarteksLinkIsArchivedListedAndComesBackFromTheArchiveAfterSigningInAgain)
{
    const qint64 bartek = demo->people()[2].number;
    const QString id = QString::number(bartek);
    const QString link = peer::DemoApps::linkMessage();
    clock->advance(fnd::seconds(peer::DemoApps::kLinkDelaySeconds));
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto history = demo->archive().history(id);
        return !history.isEmpty() && history.last().content == link;
    })) << "archived as it is delivered";
    const peer::ArchiveService::ArchivedMessage archived = demo->archive().history(id).last();
    EXPECT_EQ(archived.senderId, id);
    ASSERT_FALSE(demo->lastConversations().conversations().isEmpty());
    EXPECT_EQ(demo->lastConversations().conversations().front().interlocutorId, id) << "on top of the last conversations";
    EXPECT_EQ(demo->lastConversations().conversations().front().lastMessageTime, archived.sentTime);

    // The chat holds it under the ids the archive keeps it by: one message, not two.
    const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(bartek, *context());
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto chat = person ? QXChatsChat::anyChatWithInterlocutorInContext(person, *context()) : nullptr;
        return chat && chat->lastMessage() && chat->lastMessage()->messageId() == QString::number(archived.id);
    }));

    // Signed in again, Bartek's chat page asks the archive for its latest messages, which end
    // with the link and its address.
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile()->accessToken().isEmpty(); }));
    auto pages = std::make_shared<ArchiveAnswers>();
    const auto archive = QXArchiveAPI::initWithContextAndDelegate(context(), pages);
    archive->lastMessagesRequestWithInterlocutorIDAndInterlocutorTypeAndNumberOfMessagesAndReferenceQxMessageIdAndReferenceConversationID(
        id, 1, 20, QString(), QString());
    ASSERT_TRUE(qxtest::runUntil([&] { return pages->received + pages->failed == 1; }));
    ASSERT_EQ(pages->received, 1);
    const QVariantList messages = archive->lastMessages().value(0).toList();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.first().toMap().value(QStringLiteral("content")).toString(), link) << "the newest";
    bool linked = false;
    for (const QVariant& attachment : archive->lastMessages().value(1).toList())
        linked = linked || attachment.toMap().value(QStringLiteral("content")).toString() == peer::DemoApps::link();
    EXPECT_TRUE(linked) << "with the link as its attachment";
}

} // namespace
} // namespace app_test
