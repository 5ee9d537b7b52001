// Two accounts, one of them logged in twice, exchanging texts, acknowledgements, read receipts,
// typing notifications, statuses and an embedded image through the loopback IM server.
#include "protocol/QXEmbeddedImageAssembler.h"
#include "protocol/QXRichText.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/protocol/ClientTestSupport.h"
#include "tests/protocol/MessagesTestSupport.h"
#include "tests/protocol/WireBytes.h"

#include <QTemporaryDir>

namespace messages_test {

using client_test::FakeClientContext;

// The session's events of this family, on top of what the shared recorder writes down.
class PartyRecorder : public client_test::RecordingClientDelegate {
public:
    QXEmbeddedImageAssembler* assembler = nullptr;
    QStringList images; // paths of the images put together

    void clientDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        QXClient&, qint32 seq, quint64 id, quint64 cid, const QList<Attachment>&, const QDateTime&) override
    {
        events << QStringLiteral("ack %1 %2 %3").arg(seq).arg(id).arg(cid);
    }
    void clientDidReceiveTypingNotifyByQXNumberCharsCount(QXClient&, qint32 number, qint32 count) override
    {
        events << QStringLiteral("typing %1 %2").arg(number).arg(count);
    }
    void clientDidReceiveForwardedMessageReadOfType(QXClient&, qint64 id, qint32 type) override
    {
        events << QStringLiteral("read %1 %2").arg(id).arg(type);
    }
    void clientDidSendContactListNotification(QXClient&) override { events << QStringLiteral("sentContactList"); }
    void clientDidReceiveImageBeginWithSizeCrc32Data(QXClient&, const QString& name, quint32 size, quint32 crc32,
                                                     const QByteArray& data) override
    {
        events << QStringLiteral("imageBegin %1 %2").arg(name).arg(data.size());
        if (assembler)
            if (const auto path = assembler->imageBeginWithSizeCrc32Data(name, size, crc32, data))
                images << *path;
    }
    void clientDidReceiveImageContinuationWithSizeCrc32Data(QXClient&, quint32 size, quint32 crc32,
                                                            const QByteArray& data) override
    {
        events << QStringLiteral("imageContinuation %1").arg(data.size());
        if (assembler)
            if (const auto path = assembler->imageContinuationWithSizeCrc32Data(size, crc32, data))
                images << *path;
    }
};

class MessagesEndToEnd : public ::testing::Test {
protected:
    struct Party {
        qint32 number = 0;
        std::shared_ptr<FakeClientContext> context = std::make_shared<FakeClientContext>();
        std::shared_ptr<PartyRecorder> recorder = std::make_shared<PartyRecorder>();
        std::shared_ptr<TestContactLookup> lookup = std::make_shared<TestContactLookup>();
        std::shared_ptr<QXClient> client;
        peer::IMSession* session = nullptr;

        bool waitFor(const QString& event, int times = 1) const
        {
            return qxtest::runUntil([&] { return recorder->events.count(event) >= times; });
        }
        bool waitForPrefix(const QString& prefix) const
        {
            return qxtest::runUntil([&] { return recorder->countOf(prefix) > 0; });
        }
        std::string journal() const { return recorder->events.join(", ").toStdString(); }
    };

    void SetUp() override
    {
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        net::Reachability::setReachabilityForInternetConnection(reachability);
        server = std::make_unique<peer::IMServer>();
        server->addAccount({12345, QString(), QStringLiteral("secret")});
        server->addAccount({54321, QString(), QStringLiteral("hasło")});
        relay = std::make_unique<peer::MessagesRelay>(*server);
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        ASSERT_NO_FATAL_FAILURE(logIn(ala, 12345, QStringLiteral("secret"), 2));
        ASSERT_NO_FATAL_FAILURE(logIn(alaPhone, 12345, QStringLiteral("secret"), 2));
        ASSERT_NO_FATAL_FAILURE(logIn(bob, 54321, QStringLiteral("hasło"), 4, QStringLiteral("jestem")));
    }

    void TearDown() override
    {
        for (Party* party : {&ala, &alaPhone, &bob})
            party->client.reset();
        relay.reset();
        server.reset();
        qxtest::drainEvents();
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        net::trust::setExtraCAFiles({});
    }

    // `keepEvents`: what came with the login stays in the party's events.
    void logIn(Party& party, qint32 number, const QString& password, qint32 status,
               std::optional<QString> description = std::nullopt, bool keepEvents = false)
    {
        party.number = number;
        party.context->qxId = QString::number(number);
        party.context->balancerBase = balancer.baseURL();
        party.client = QXClient::initWithContext(party.context);
        party.client->addDelegate(party.recorder);
        party.client->setContactLookup(party.lookup);
        const std::size_t sessions = server->sessions().size();
        party.client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
            number, std::nullopt, password, status, 0, description);
        ASSERT_TRUE(party.waitFor(QStringLiteral("didLogin %1").arg(number))) << party.journal();
        ASSERT_GT(server->sessions().size(), sessions);
        party.session = server->sessions().back();
        if (!keepEvents)
            party.recorder->events.clear();
    }

    // Every text the server delivered has been acknowledged once, with ack type 1 and its seq.
    void expectEveryDeliveryAcknowledged()
    {
        for (const auto& delivery : relay->deliveries()) {
            const QByteArray ack = QByteArray::fromHex("0801") + QByteArray(1, '\x10')
                                   + wirebytes::varint(delivery.seq);
            ASSERT_TRUE(qxtest::runUntil([&] {
                const auto acks = delivery.session->receivedOfType(134);
                return std::count_if(acks.begin(), acks.end(), [&](const peer::IMFrame& f) { return f.body == ack; }) == 1;
            })) << "delivery " << delivery.seq << " of type " << delivery.type;
        }
    }

    fnd::ScopedManualClock clock;
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    peer::LoadBalancer balancer;
    std::unique_ptr<peer::IMServer> server;
    std::unique_ptr<peer::MessagesRelay> relay;
    Party ala, alaPhone, bob;
};

TEST_F(MessagesEndToEnd, TextsReadReceiptsTypingAndStatuses)
{
    // Each profile's own contact list is what a copy of a text sent elsewhere is checked against.
    ala.lookup->contacts = alaPhone.lookup->contacts = {54321};
    bob.lookup->contacts = {12345};
    // Contact lists are answered with the listed contacts' statuses; an offline one is not available.
    ala.client->sendContactListNotification(contacts({{54321, 3}, {99999, 1}}));
    ASSERT_TRUE(ala.waitFor("contactList")) << ala.journal();
    EXPECT_EQ(ala.recorder->events, QStringList({"sentContactList", "status 4 0x0 jestem 262144 54321",
                                                 "status 1 0x0  0 99999", "contactList"}));
    alaPhone.client->sendContactListNotification(contacts({{54321, 3}}));
    bob.client->sendContactListNotification(contacts({{12345, 3}}));
    ASSERT_TRUE(alaPhone.waitFor("contactList") && bob.waitFor("contactList"));
    EXPECT_EQ(bob.recorder->events.mid(1), QStringList({"status 2 0x0  262144 12345", "contactList"}));
    for (Party* party : {&ala, &alaPhone, &bob})
        party->recorder->events.clear();

    // A text: the receiver gets it, the sender the server's acknowledgement, the sender's other
    // instance a copy.
    const qint32 seq = ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber("Cześć, Bob!", QString(), 54321);
    ASSERT_TRUE(bob.waitFor("message Cześć, Bob! from 12345")) << bob.journal();
    const std::uint64_t mid = relay->lastMessageId();
    const std::uint64_t cid = (std::uint64_t(12345) << 32) | 54321;
    ASSERT_TRUE(ala.waitFor(QStringLiteral("ack %1 %2 %3").arg(seq).arg(mid).arg(cid))) << ala.journal();
    ASSERT_TRUE(alaPhone.waitFor("forwarded Cześć, Bob! to 54321")) << alaPhone.journal();

    // The answer reaches both of Ala's instances.
    bob.client->sendMessageAsPlainTextAndHtmlTextToQXNumber("Hej", QString(), 12345);
    ASSERT_TRUE(ala.waitFor("message Hej from 54321") && alaPhone.waitFor("message Hej from 54321"));
    const std::uint64_t answer = relay->lastMessageId();

    // Read on one instance: the other hears of it.
    ala.client->sendMessageReadOfType(answer, 1);
    ASSERT_TRUE(alaPhone.waitFor(QStringLiteral("read %1 1").arg(answer))) << alaPhone.journal();

    // Typing reaches every instance of the contact told.
    bob.client->sendTypingNotifyToQXNumber(5, 12345);
    bob.client->sendTypingNotifyToQXNumber(0, 12345);
    for (Party* party : {&ala, &alaPhone})
        ASSERT_TRUE(party->waitFor("typing 54321 0")) << party->journal();
    EXPECT_EQ(ala.recorder->startingWith({"typing"}), QStringList({"typing 54321 5", "typing 54321 0"}));

    // A status change reaches those who list the account, and the account's other instance
    // (as its own status too).
    bob.client->setStatusWithFlagsAndDescription(5, 0, QStringLiteral("w pracy"));
    for (Party* party : {&ala, &alaPhone})
        ASSERT_TRUE(party->waitFor("status 5 0x0 w pracy 262144 54321")) << party->journal();
    ala.client->setStatusWithFlagsAndDescription(3, 0, std::nullopt);
    ASSERT_TRUE(alaPhone.waitFor("ownStatus 3 0x0  262144")) << alaPhone.journal();
    ASSERT_TRUE(bob.waitFor("status 3 0x0  262144 12345")) << bob.journal();
    EXPECT_EQ(alaPhone.recorder->startingWith({"status 3", "ownStatus"}),
              QStringList({"status 3 0x0  262144 12345", "ownStatus 3 0x0  262144"}));

    expectEveryDeliveryAcknowledged();
    EXPECT_EQ(relay->deliveries().size(), 4u); // Bob's text, Ala's copy, Bob's answer to two instances
}

// Texts to an account with no session open wait for its next login and come then, in order,
// once; texts to a number that is no account of the server are not kept.
TEST_F(MessagesEndToEnd, TextsToAnAccountAwayWaitForItsNextLoginAndComeOnceInOrder)
{
    relay->setKeepsTextsUntilAcknowledged(true);
    bob.client->disconnect();
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->sessionsOf(54321).empty(); }));
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber("Pierwszy", QString(), 54321);
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber("Do nikogo", QString(), 99999);
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber("Drugi", QString(), 54321);
    ASSERT_TRUE(qxtest::runUntil([&] { return ala.recorder->countOf(QStringLiteral("ack ")) == 3; })) << ala.journal();
    ASSERT_EQ(relay->waitingTexts().size(), 2u);

    for (const int login : {1, 2}) {
        SCOPED_TRACE(login);
        if (login == 2) {
            bob.client->disconnect();
            ASSERT_TRUE(qxtest::runUntil([&] { return relay->sessionsOf(54321).empty(); }));
        }
        ASSERT_NO_FATAL_FAILURE(logIn(bob, 54321, QStringLiteral("hasło"), 2, std::nullopt, true));
        if (login == 1) {
            ASSERT_TRUE(bob.waitFor("message Drugi from 12345")) << bob.journal();
        }
        qxtest::drainEvents();
        const QStringList expected = login == 1 ? QStringList{"message Pierwszy from 12345", "message Drugi from 12345"} : QStringList{};
        EXPECT_EQ(bob.recorder->startingWith({"message"}), expected) << bob.journal();
        EXPECT_TRUE(qxtest::runUntil([&] { return relay->waitingTexts().empty(); })) << "acknowledged";
        bob.recorder->events.clear();
    }
    expectEveryDeliveryAcknowledged();
}

// A session that ends before it acknowledges what it was handed (a client killed right after its
// login, a connection dropped) leaves the texts waiting, a text that came while it was open too;
// the next login gets them again and they stop waiting once acknowledged.
TEST_F(MessagesEndToEnd, TextsASessionDidNotAcknowledgeWaitForTheNextLogin)
{
    relay->setKeepsTextsUntilAcknowledged(true);
    bob.client->disconnect();
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->sessionsOf(54321).empty(); }));
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber("Pierwszy", QString(), 54321);
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->waitingTexts().size() == 1; }));

    // The acknowledgements are lost on the way while bob's first session lasts.
    const peer::IMServer::Handler acknowledge = server->handler(134);
    server->setHandler(134, [](peer::IMSession&, const peer::IMFrame&) {});
    ASSERT_NO_FATAL_FAILURE(logIn(bob, 54321, QStringLiteral("hasło"), 2, std::nullopt, true));
    ASSERT_TRUE(bob.waitFor("message Pierwszy from 12345")) << bob.journal();
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber("Drugi", QString(), 54321);
    ASSERT_TRUE(bob.waitFor("message Drugi from 12345")) << bob.journal();
    ASSERT_TRUE(qxtest::runUntil([&] { return bob.session->receivedOfType(134).size() == 2; }));
    EXPECT_EQ(relay->waitingTexts().size(), 2u);
    bob.client->disconnect();
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->sessionsOf(54321).empty(); }));
    EXPECT_EQ(relay->waitingTexts().size(), 2u) << "the session ended first";

    server->setHandler(134, acknowledge);
    bob.recorder->events.clear();
    const auto previous = bob.session;
    ASSERT_NO_FATAL_FAILURE(logIn(bob, 54321, QStringLiteral("hasło"), 2, std::nullopt, true));
    ASSERT_NE(bob.session, previous);
    // Both come again, and the client acknowledges each.
    ASSERT_TRUE(qxtest::runUntil([&] { return bob.session->receivedOfType(134).size() == 2; }));
    EXPECT_TRUE(qxtest::runUntil([&] { return relay->waitingTexts().empty(); })) << "acknowledged this time";
}

TEST_F(MessagesEndToEnd, ContactListChanges)
{
    ala.client->sendContactListNotification(contacts({{54321, 3}}));
    ASSERT_TRUE(ala.waitFor("contactList"));
    // A later answer is passed on only after a new notification.
    ala.session->send(55);
    ala.client->addContactByQXNumberWithType(777, 8);
    ala.client->deleteContactByQXNumberWithType(777, 8);
    ala.client->replaceContactTypeWithTypeForQXNumber(3, 7, 54321);
    ASSERT_TRUE(qxtest::runUntil([&] { return ala.session->receivedOfType(13).size() == 2; }));
    EXPECT_EQ(relay->contactListOf(*ala.session), (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{54321, 7}}));
    std::vector<std::uint32_t> types;
    for (const peer::IMFrame& f : ala.session->received())
        if (f.type == 13 || f.type == 14)
            types.push_back(f.type);
    EXPECT_EQ(types, (std::vector<std::uint32_t>{13, 14, 14, 13}));
    qxtest::runUntil([] { return false; }, 200ms);
    EXPECT_EQ(ala.recorder->events.count("contactList"), 1);
    ala.client->sendContactListNotification({});
    ASSERT_TRUE(ala.waitFor("contactList", 2)) << ala.journal();
    EXPECT_EQ(ala.session->receivedOfType(18).size(), 1u);
}

TEST_F(MessagesEndToEnd, AnEmbeddedImageAskedForAndPutTogether)
{
    QTemporaryDir cache;
    QXEmbeddedImageAssembler assembler(cache.path());
    ala.recorder->assembler = &assembler;
    QByteArray picture(5000, Qt::Uninitialized);
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 31);
    const std::uint32_t crc = QXEmbeddedImageAssembler::crc32OfData(picture);
    const auto piece = [&](std::uint32_t seq, const QByteArray& richText) {
        SrvText text;
        text.set_sender(peer::MessagesRelay::unifiedId(54321));
        text.set_classflags(8);
        text.set_seq(seq);
        text.set_time(1);
        text.set_text("");
        text.set_richtext(richText.toStdString());
        ala.session->sendMessage(126, text);
    };
    const auto begin = [&](const QByteArray& name, const QByteArray& data) {
        return QByteArray(1, '\x05') + u32(std::uint32_t(picture.size())) + u32(crc) + name + QByteArray(1, '\0') + data;
    };

    // Bob's message names the image; Ala's client shows its link and asks Bob for it.
    piece(1, QByteArray("\x02\x0d\x00\x00\x00\x80\x00\x00", 8) + u32(std::uint32_t(picture.size())) + u32(crc));
    const QString link = QXRichText::embeddedImageLinkWithSizeCrc32QXNumber(std::uint32_t(picture.size()), crc, 54321);
    ASSERT_TRUE(ala.waitFor(QStringLiteral("message %1 from 54321").arg(link))) << ala.journal();

    // Pieces nobody asked for are not taken in.
    piece(2, begin("obraz.png", picture.first(3000)));
    ASSERT_TRUE(ala.waitFor("message  from 54321", 2)) << ala.journal();
    EXPECT_EQ(ala.recorder->countOf("image"), 0);
    ala.client->sendImageRequestWithSizeAndCRC32ToQXNumber(picture.size(), qint32(crc), 54321);
    ASSERT_TRUE(bob.waitFor("message  from 12345")) << bob.journal(); // the request reaches Bob as a text

    piece(3, begin("../obraz.png", picture.first(3000)));
    piece(4, QByteArray(1, '\x06') + u32(std::uint32_t(picture.size())) + u32(crc) + picture.sliced(3000));
    ASSERT_TRUE(qxtest::runUntil([&] { return !ala.recorder->images.isEmpty(); })) << ala.journal();
    EXPECT_EQ(ala.recorder->startingWith({"image"}), QStringList({"imageBegin ../obraz.png 3000", "imageContinuation 2000"}));
    const QString expected = cache.path() + QStringLiteral("/5000_%1/obraz.png").arg(crc);
    EXPECT_EQ(ala.recorder->images, QStringList({expected}));
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), picture);
    // Every text carrying a piece was acknowledged, the unasked one too.
    ASSERT_TRUE(qxtest::runUntil([&] { return ala.session->receivedOfType(134).size() >= 4; }));
}

} // namespace messages_test
