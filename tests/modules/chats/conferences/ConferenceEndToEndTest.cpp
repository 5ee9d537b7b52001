#include "tests/modules/chats/MessagesTestSupport.h"
#include "tests/modules/chats/conferences/ConferenceMember.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"

#include "tests/peer/ConferenceService.h"

namespace {

using namespace messages_test;

// The profile holds a conference with Ala and Bob, two plain clients of the same server.
class ConferenceEndToEndTest : public MessagesTest {
protected:
    void extraMakers(QXContextMemberMakers& makers) override
    {
        QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    }
    void TearDown() override
    {
        if (bob.client)
            bob.client->disconnect();
        bob.client.reset();
        MessagesTest::TearDown();
    }
    void signInAll()
    {
        signIn();
        server->conferences().setSendsFullInfoDumpAfterLogin(true);
        ala.client->addDelegate(alaMember);
        server->addAccount({kBob, QString(), QStringLiteral("bob")});
        connectPlainClient(bob, bobContext, kBob, QStringLiteral("bob"), bobMember);
        ASSERT_TRUE(qxtest::runUntil([&] { return bobMember->has(QStringLiteral("didLogin %1").arg(kBob)); }));
    }
    QString key() const { return QXMessagesController::conferencesKeyForId(alaMember->conference); }
    std::shared_ptr<QXChatsChat> chat() { return QXChatsChat::chatWithConferenceInContext(key(), *context); }
    qsizetype members() const
    {
        const auto conference = const_cast<ConferenceEndToEndTest*>(this)->messages().conferenceForIdString(key());
        return conference ? conference->usersCount() : -1;
    }
    // The chat's system lines, by their notification texts; other messages by their bodies.
    QStringList lines()
    {
        QStringList out;
        for (const QString& body : bodies(chat())) {
            const QString text = QXChatsLinkView::paramsForLink(body).value(QStringLiteral("kQXLinkViewLocalNotificationBody")).toString();
            out << (text.isEmpty() ? body : text.section(QLatin1Char('\n'), 0, 0));
        }
        return out;
    }

    Party bob;
    std::shared_ptr<client_test::FakeClientContext> bobContext = std::make_shared<client_test::FakeClientContext>();
    std::shared_ptr<ConferenceMember> alaMember = std::make_shared<ConferenceMember>();
    std::shared_ptr<ConferenceMember> bobMember = std::make_shared<ConferenceMember>();
};

TEST_F(ConferenceEndToEndTest, ThreeClientsHoldAConferenceWithItsSystemLines)
{
    signInAll();
    messages().createConferenceWithInterlocutors({kAla});
    ASSERT_TRUE(qxtest::runUntil([&] { return alaMember->conference != 0 && members() == 2; }));
    ASSERT_TRUE(chat());
    EXPECT_TRUE(chat()->isActive());
    EXPECT_TRUE(chat()->conferenceActive());

    context->client()->sendConferenceInviteUsersWithPrivileges(alaMember->conference, {{QString::number(kBob), 30}});
    ASSERT_TRUE(qxtest::runUntil([&] { return members() == 3; }));
    const QString bobJoins = QStringLiteral("%1 dołącza do rozmowy").arg(kBob);
    EXPECT_TRUE(lines().contains(bobJoins)) << lines().join(QLatin1Char('|')).toStdString();

    ala.client->sendConferenceMessageAsPlainTextAndHtmlText(alaMember->conference, QStringLiteral("Cześć wszystkim"), QString());
    ASSERT_TRUE(qxtest::runUntil([&] { return lines().contains(QStringLiteral("Cześć wszystkim")); }));
    EXPECT_FALSE(heard().isEmpty());

    bob.client->sendConferenceLeave(bobMember->conference);
    ASSERT_TRUE(qxtest::runUntil([&] { return members() == 2; }));
    ala.client->sendConferenceLeave(alaMember->conference);
    ASSERT_TRUE(qxtest::runUntil([&] { return members() == 1; }));
    const QStringList got = lines();
    ASSERT_GE(got.size(), 3);
    EXPECT_EQ(got.mid(got.size() - 3),
              (QStringList{QStringLiteral("%1 opuszcza rozmowę").arg(kBob), QStringLiteral("%1 opuszcza rozmowę").arg(kAla),
                           QStringLiteral("Wszyscy uczestnicy opuścili rozmowę.")}));

    // Closing the page with nobody else left leaves the conference on the server.
    const std::uint64_t id = alaMember->conference;
    chat()->moveActiveToLatestOrDeleteInContext(*context);
    EXPECT_FALSE(messages().conferenceForId(id));
    EXPECT_TRUE(qxtest::runUntil([&] { return !ownSession->receivedOfType(82).empty(); }));
}

TEST_F(ConferenceEndToEndTest, ClosingAPageWithTwoMembersLeftOnlyDeletesTheChat)
{
    signInAll();
    messages().createConferenceWithInterlocutors({kAla, kBob});
    ASSERT_TRUE(qxtest::runUntil([&] { return members() == 3; }));
    chat()->moveActiveToLatestOrDeleteInContext(*context);
    EXPECT_TRUE(messages().conferenceForIdString(key()));
    EXPECT_FALSE(QXChatsChat::chatWithConferenceActiveOrLatestInContext(key(), true, *context));
    qxtest::drainEvents();
    EXPECT_TRUE(ownSession->receivedOfType(82).empty());
}

// The account on a second device, which makes a conference and hears the server's id for it.
class CreatingDevice : public ConferenceMember {
public:
    quint64 created = 0;
    void clientDidReceiveConferenceCreatedForNumber(QXClient&, quint64 conference, quint32) override { created = conference; }
};

// The account makes a conference with Ala and Bob on its second device; this device only hears
// of it from the server (Ala and Bob joining, then Ala's first text), and names it after both.
TEST_F(ConferenceEndToEndTest, AConferenceMadeOnAnotherDeviceIsNamedAfterAllItsMembers)
{
    signInAll();
    Party otherDevice;
    const auto otherContext = std::make_shared<client_test::FakeClientContext>();
    const auto creator = std::make_shared<CreatingDevice>();
    connectPlainClient(otherDevice, otherContext, kOwn, QStringLiteral("secret"), creator);
    ASSERT_TRUE(qxtest::runUntil([&] { return creator->has(QStringLiteral("didLogin %1").arg(kOwn)); }));
    otherDevice.client->sendConferenceCreateWithConferenceProperties({});
    ASSERT_TRUE(qxtest::runUntil([&] { return creator->created != 0; }));
    const quint64 id = creator->created;
    otherDevice.client->sendConferenceInviteUsersWithPrivileges(id, {{QString::number(kAla), 30}, {QString::number(kBob), 30}});
    ASSERT_TRUE(qxtest::runUntil([&] { return alaMember->conference == id && bobMember->conference == id; }));
    ala.client->sendConferenceMessageAsPlainTextAndHtmlText(id, QStringLiteral("Cześć"), QString());

    const QString key = QXMessagesController::conferencesKeyForId(id);
    const QString both = QXConference::nameOfMembersInContext({kAla, kBob}, *context);
    std::shared_ptr<QXChatsChat> shown;
    EXPECT_TRUE(qxtest::runUntil([&] {
        shown = QXChatsChat::chatWithConferenceInContext(key, *context);
        return shown && messages().nameOfConferenceChat(*shown) == both;
    })) << (shown ? messages().nameOfConferenceChat(*shown).toStdString() : std::string("no chat"));
    const auto conference = messages().conferenceForIdString(key);
    ASSERT_TRUE(conference);
    EXPECT_EQ(conference->usersCount(), 3);
    EXPECT_EQ(conference->nameInContext(*context), both);
    otherDevice.client->disconnect();
}

TEST_F(ConferenceEndToEndTest, TheServersDumpAfterLoginEndsWithConferenceZero)
{
    signInAll();
    EXPECT_TRUE(qxtest::runUntil([&] { return bobMember->dumpEnded; }));
}


// A conference text whose acknowledgement was lost comes again at the next sign-in, after the
// conference: it stays one message, one unread, one announcement, and the repeat is acknowledged.
TEST_F(ConferenceEndToEndTest, AConferenceTextWhoseAcknowledgementWasLostIsKeptOnceWhenItComesAgain)
{
    signInAll();
    server->conferences().setKeepsTextsUntilAcknowledged(true);
    messages().createConferenceWithInterlocutors({kAla});
    ASSERT_TRUE(qxtest::runUntil([&] { return alaMember->conference != 0 && members() == 2; }));
    loseAcknowledgements(true);
    const QString text = QStringLiteral("Cześć wszystkim");
    ala.client->sendConferenceMessageAsPlainTextAndHtmlText(alaMember->conference, text, QString());
    ASSERT_TRUE(qxtest::runUntil([&] { return acknowledgements(peer::ConferenceService::kTextAckType) == 1; }));
    ASSERT_EQ(lines().count(text), 1);
    ASSERT_EQ(server->conferences().waitingTexts().size(), 1u);
    const qsizetype unread = chat()->unreadMessagesCount();
    const qsizetype announced = heard().size();

    loseAcknowledgements(false);
    ASSERT_NO_FATAL_FAILURE(signInAgain(false));
    ASSERT_TRUE(qxtest::runUntil([&] { return acknowledgements(peer::ConferenceService::kTextAckType) == 1; }))
        << "the text came again and was acknowledged";
    EXPECT_TRUE(server->conferences().waitingTexts().empty());
    qxtest::drainEvents();
    EXPECT_EQ(lines().count(text), 1);
    EXPECT_EQ(chat()->unreadMessagesCount(), unread);
    EXPECT_EQ(heard().size(), announced);
}

} // namespace
