// The bot auto-message: sent once, in the user's name, when the user's active chat with a bot
// is open and the bot's text is known; a page waiting for it stays when closed.
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/status/QXExtendedStatusKinds.h"

namespace messages_test {
namespace {

constexpr qint32 kBot = 88888;
constexpr qint32 kOtherBot = 88889;

class BotAutoMessageTest : public MessagesTest {
protected:
    void extraMakers(QXContextMemberMakers& makers) override
    {
        QXExtendedStatusKinds::registerKinds();
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
    }
    std::shared_ptr<QXContactDataModel> addBot(qint32 number)
    {
        const auto manager = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(number));
        create->setShowName(QStringLiteral("Bot %1").arg(number));
        create->setFlagBot(true);
        create->performOn(*manager->dataModel());
        const auto found = manager->contactWithUin(number);
        return found.empty() ? nullptr : found.front();
    }
    std::shared_ptr<QXChatsChat> openChat(qint32 number)
    {
        return QXChatsChat::activeChatWithInterlocutorsInContext(
            {QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context)}, *context);
    }
};

TEST_F(BotAutoMessageTest, TheAutoMessageIsSentOnceWhenItArrivesAfterTheChatOpened)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    QStringList sent;
    relay->setTextObserver([&](std::int32_t from, std::int32_t to, const std::string& text) {
        sent << QStringLiteral("%1>%2 %3").arg(from).arg(to).arg(QString::fromStdString(text));
    });
    const auto bot = addBot(kBot);
    const auto other = addBot(kOtherBot);
    ASSERT_TRUE(bot && other);
    for (qint32 number : {kBot, kOtherBot})
        relay->sendExtendedStatus(kOwn, number, "bot", "1");
    ASSERT_TRUE(qxtest::runUntil([&] { return bot->hasBotExtendedStatus() && other->hasBotExtendedStatus(); }));

    // Open before the bot's text is known: the chat waits for it.
    const auto chat = openChat(kBot);
    ASSERT_TRUE(chat);
    EXPECT_TRUE(chat->observesBotAutoMessage());
    EXPECT_EQ(chat->messagesCount(), 0);

    relay->sendExtendedStatus(kOwn, kBot, "botCaps", R"({"autoMsg": "start"})");
    ASSERT_TRUE(qxtest::runUntil([&] { return !sent.isEmpty(); }));
    EXPECT_EQ(sent, QStringList({QStringLiteral("%1>%2 start").arg(kOwn).arg(kBot)}));
    ASSERT_EQ(chat->messagesCount(), 1);
    const auto message = chat->lastMessage();
    EXPECT_EQ(message->body(), QStringLiteral("start"));
    EXPECT_TRUE(message->read());
    EXPECT_EQ(std::dynamic_pointer_cast<QXChatsQXInterlocutor>(message->interlocutor())->qxNumber(), kOwn);
    EXPECT_TRUE(bot->isAutoMessageSent());

    // A later change of the text sends nothing more and ends the waiting.
    relay->sendExtendedStatus(kOwn, kBot, "botCaps", R"({"autoMsg": "jeszcze raz"})", 2);
    ASSERT_TRUE(qxtest::runUntil([&] { return bot->botAutoMessage() == QStringLiteral("jeszcze raz"); }));
    EXPECT_FALSE(chat->observesBotAutoMessage());
    qxtest::runUntil([] { return false; }, 100ms);
    EXPECT_EQ(sent.size(), 1);

    // Closing a page that waits for a bot's text keeps the chat; an ordinary one goes.
    const auto waiting = openChat(kOtherBot);
    ASSERT_TRUE(waiting->observesBotAutoMessage());
    waiting->moveActiveToLatestOrDeleteInContext(*context);
    EXPECT_TRUE(waiting->managedObjectContext());
    EXPECT_FALSE(waiting->observesBotAutoMessage());
    receive(QStringLiteral("zwykły"), kAla);
    const auto ordinary = activeChatWith(kAla);
    ASSERT_TRUE(ordinary);
    ordinary->moveActiveToLatestOrDeleteInContext(*context);
    EXPECT_FALSE(ordinary->managedObjectContext());
}

} // namespace
} // namespace messages_test
