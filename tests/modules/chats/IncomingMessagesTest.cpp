// Texts from other users, the user's own texts from another instance and reads made elsewhere,
// as the messages controller files and announces them.
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsLinkView.h"
#include "platform/store/Context.h"

namespace messages_test {
namespace {

TEST_F(MessagesTest, ATextFromAnotherUserIsStoredCountedAndAnnouncedOnce)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const QUrl url(QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(kAla));

    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("Cześć"), QString(), kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return activeChatWith(kAla) != nullptr; }));
    const auto chat = activeChatWith(kAla);
    EXPECT_EQ(bodies(chat), QStringList({QStringLiteral("Cześć")}));
    const auto first = chat->lastMessage();
    EXPECT_EQ(first->messageId(), QString::number(kHighId));
    EXPECT_TRUE(first->acked());
    EXPECT_FALSE(first->waiting());
    EXPECT_FALSE(first->read());
    EXPECT_EQ(chat->unreadMessagesCount(), 1);
    EXPECT_EQ(records(), QStringList({url.toString() + QStringLiteral(" 1")}));
    EXPECT_EQ(heard(), QStringList({QStringLiteral("sound msg_snd.wav"), QStringLiteral("vibrate")}));

    // A second unread text from the same sender is counted silently.
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("Halo"), QString(), kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return chat->messagesCount() == 2; }));
    EXPECT_TRUE(chat->hasNewMessages());
    EXPECT_EQ(records(), QStringList({url.toString() + QStringLiteral(" 2")}));
    EXPECT_EQ(heard().size(), 2);

    // A link's own notification text is announced under its sender's name.
    const QString link = QXChatsLinkView::linkWithSchemeAndParameters(
        QXChatsLinkView::kNotificationScheme, {{QStringLiteral("kQXLinkViewLocalNotificationBody"), QStringLiteral("Twój bank")}});
    relay->sendTextFromTo(kBob, kOwn, link.toStdString());
    const QString bobUrl = QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(kBob);
    ASSERT_TRUE(qxtest::runUntil([&] { return center().notificationWithUrl(bobUrl) != nullptr; }));
    EXPECT_EQ(center().notificationWithUrl(bobUrl)->descriptionString(), QStringLiteral("%1: Twój bank").arg(kBob));
    EXPECT_EQ(center().notificationWithUrl(url.toString())->descriptionString(), QStringLiteral("%1: Cześć").arg(kAla));
    EXPECT_EQ(heard().size(), 4);

    // Every message announced: vibration alone when sounds are off.
    preferences->setNotificationSoundAndVibrateEveryMessage(true);
    preferences->setSoundEnabled(false);
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("Jesteś?"), QString(), kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return chat->messagesCount() == 3; }));
    EXPECT_EQ(heard().mid(4), QStringList({QStringLiteral("vibrate")}));
    EXPECT_EQ(chat->unreadMessagesCount(), 3);

    // Each text is stored once.
    store()->save();
    EXPECT_EQ(bodies(activeChatWith(kAla)), QStringList({QStringLiteral("Cześć"), QStringLiteral("Halo"), QStringLiteral("Jesteś?")}));
}

TEST_F(MessagesTest, TextsThatCarryNothingOrComeFromTheOwnNumberAreDropped)
{
    const QString nbsp(QChar(0x00A0));
    struct Case {
        const char* name;
        QString text;
        QString html;
        qint32 from;
        std::optional<QString> stored; // the body, when stored
    };
    const std::vector<Case> cases = {
        {"own number", QStringLiteral("ja"), QString(), kOwn, std::nullopt},
        {"both empty", QString(), QString(), kAla, std::nullopt},
        {"lone no-break space", nbsp, QString(), kAla, std::nullopt},
        {"no-break space and more", nbsp + QStringLiteral("x"), QString(), kAla, nbsp + QStringLiteral("x")},
        {"picture HTML", QStringLiteral("obrazek"), QStringLiteral("<img src=a>"), kAla, std::nullopt},
        {"other HTML, empty text", QString(), QStringLiteral("<b>hej</b>"), kAla, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 from = c.from == kOwn ? kOwn : kAla + int(&c - cases.data());
        receive(c.text, from, c.html);
        const auto chat = activeChatWith(from);
        if (c.stored) {
            ASSERT_TRUE(chat);
            EXPECT_EQ(bodies(chat), QStringList({*c.stored}));
            EXPECT_EQ(records().size(), 1);
            center().removeNotificationWithURL(QXMessagesController::notificationURLForChat(*chat));
        } else {
            EXPECT_FALSE(chat);
            EXPECT_TRUE(records().isEmpty());
        }
    }
}

TEST_F(MessagesTest, OwnTextsFromElsewhereAreStoredReadAndReadsElsewhereWithdrawTheNotification)
{
    // A text sent on another instance: read, silent, the chat's new-message mark as it was.
    receiveForwarded(QStringLiteral("z telefonu"), kAla);
    auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    EXPECT_EQ(bodies(chat), QStringList({QStringLiteral("z telefonu")}));
    EXPECT_TRUE(chat->lastMessage()->read());
    EXPECT_FALSE(chat->hasNewMessages());
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(std::dynamic_pointer_cast<QXChatsQXInterlocutor>(chat->lastMessage()->interlocutor())->qxNumber(), kOwn);
    receive(QStringLiteral("odpowiedź"), kAla, QString(), 41);
    ASSERT_TRUE(chat->hasNewMessages());
    receiveForwarded(QStringLiteral("jeszcze"), kAla);
    EXPECT_TRUE(chat->hasNewMessages());
    EXPECT_EQ(records().size(), 1);

    // A read elsewhere of an unknown id changes nothing; of the stored one it withdraws the record.
    messages().clientDidReceiveForwardedMessageReadOfType(*context->client(), 40, 1);
    EXPECT_EQ(records().size(), 1);
    EXPECT_EQ(chat->unreadMessagesCount(), 1);
    messages().clientDidReceiveForwardedMessageReadOfType(*context->client(), 41, 1);
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(chat->unreadMessagesCount(), 0);
    EXPECT_FALSE(chat->hasNewMessages());

    // Own texts to oneself, and empty ones, are not filed.
    receiveForwarded(QStringLiteral("do siebie"), kOwn);
    receiveForwarded(QString(), kBob);
    EXPECT_FALSE(activeChatWith(kOwn));
    EXPECT_FALSE(activeChatWith(kBob));
}

// The conversation keeps counting on the tab for as long as its row shows unread texts: a read
// made elsewhere of one of two texts leaves the other unread, and the record with it.
TEST_F(MessagesTest, AReadElsewhereWithdrawsTheNotificationOnlyWithTheLastUnreadText)
{
    receive(QStringLiteral("pierwsza"), kAla, QString(), 51);
    receive(QStringLiteral("druga"), kAla, QString(), 52);
    const auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    ASSERT_EQ(chat->unreadMessagesCount(), 2);
    ASSERT_EQ(records().size(), 1);

    messages().clientDidReceiveForwardedMessageReadOfType(*context->client(), 51, 1);
    EXPECT_EQ(chat->unreadMessagesCount(), 1);
    EXPECT_EQ(records().size(), 1) << "one text is still unread";

    messages().clientDidReceiveForwardedMessageReadOfType(*context->client(), 52, 1);
    EXPECT_EQ(chat->unreadMessagesCount(), 0);
    EXPECT_TRUE(records().isEmpty());
}

// The server hands a text on again until the client's acknowledgement reaches it: with the
// acknowledgement lost, the text already stored comes again at the next sign-in, and after a
// restart on the same stores. It stays one message, one unread, one announcement, and each
// repeat is acknowledged, so that the server stops handing it on.
TEST_F(MessagesTest, ATextWhoseAcknowledgementWasLostIsKeptOnceWhenItComesAgain)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    relay->setKeepsTextsUntilAcknowledged(true);
    loseAcknowledgements(true);
    const QString url = QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(kAla);
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("Cześć"), QString(), kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return acknowledgements(peer::MessagesRelay::kTextAckType) == 1; }));
    ASSERT_EQ(relay->waitingTexts().size(), 1u);

    const struct {
        const char* name;
        bool restart;
        bool acknowledgementLost;
    } cases[] = {{"signed in again", false, true}, {"restarted on the same stores", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loseAcknowledgements(c.acknowledgementLost);
        ASSERT_NO_FATAL_FAILURE(signInAgain(c.restart));
        ASSERT_TRUE(qxtest::runUntil([&] { return acknowledgements(peer::MessagesRelay::kTextAckType) == 1; }))
            << "the text came again and was acknowledged";
        qxtest::drainEvents();
        const auto chat = activeChatWith(kAla);
        ASSERT_TRUE(chat);
        EXPECT_EQ(bodies(chat), QStringList({QStringLiteral("Cześć")}));
        EXPECT_EQ(chat->unreadMessagesCount(), 1);
        EXPECT_EQ(records(), QStringList({url + QStringLiteral(" 1")}));
        EXPECT_EQ(heard(), QStringList({QStringLiteral("sound msg_snd.wav"), QStringLiteral("vibrate")}));
    }
    EXPECT_TRUE(relay->waitingTexts().empty()) << "the repeat's acknowledgement reached the server";
}

} // namespace
} // namespace messages_test
