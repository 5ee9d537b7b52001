// Conferences, texts to phones, the access token and account settings between session clients
// through the loopback IM server, as the clients' observers hear them.
#include "protocol/wire/WireCodec.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/ConferenceService.h"
#include "tests/protocol/ClientTestSupport.h"
#include "tests/protocol/ConferenceTestSupport.h"

namespace conference_test {

using namespace std::chrono_literals;

// Writes down what an observer hears of this family, as "name arg ...".
class ConferenceObserver : public QXClientDelegate {
public:
    // One list in order of arrival, so tests can look for single lines or compare the whole
    // sequence.
    QStringList events;

    bool has(const QString& e) const { return events.contains(e); }

    void clientDidLoginWithQXNumber(QXClient&, qint32 n) override { events << QStringLiteral("didLogin %1").arg(n); }
    void clientDidReceiveConferenceCreatedForNumber(QXClient&, quint64 c, quint32 n) override
    {
        // The number after seq is the one the create call returned, which ties the notice to its
        // request.
        events << QStringLiteral("created %1 seq %2").arg(c).arg(n);
    }
    void clientDidReceiveConferenceErrorForNumber(QXClient&, quint64 c, qint32 e, quint32 n) override
    {
        events << QStringLiteral("error %1 code %2 seq %3").arg(c).arg(e).arg(n);
    }
    void clientDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(
        QXClient&, quint64 c, quint32 by, const QVariantMap& p, const QVariantMap& u, quint32 v) override
    {
        // The first braces hold the properties, the second the users with their privileges.
        // QVariantMap sorts its keys as strings, so the order in which people joined doesn't
        // matter.
        events << QStringLiteral("invited %1 by %2 {%3} {%4} v%5").arg(c).arg(by).arg(mapText(p), mapText(u)).arg(v);
    }
    void clientDidReceiveConferenceForwardedInvitedUsersForNumber(QXClient&, quint64 c, const QVariantMap& u,
                                                                  quint32 n) override
    {
        events << QStringLiteral("forwardedInvited %1 {%2} seq %3").arg(c).arg(mapText(u)).arg(n);
    }
    void clientDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
        QXClient&, quint64 c, const QVariantMap& p, const QVariantMap& u, quint32 v, quint32 n) override
    {
        events << QStringLiteral("fullInfo %1 {%2} {%3} v%4 seq %5").arg(c).arg(mapText(p), mapText(u)).arg(v).arg(n);
    }
    void clientDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime(QXClient&, quint64 c, qint32 by,
                                                                                  qint32 member, qint32 privileges,
                                                                                  const QDateTime&) override
    {
        // The first number is the user who made the change, the second the one it concerns.
        // Somebody leaving has both the same: "by 200 of 200 privileges 0". The time is left out.
        events << QStringLiteral("membership %1 by %2 of %3 privileges %4").arg(c).arg(by).arg(member).arg(privileges);
    }
    void clientDidReceiveConferenceMembershipChangedFromInfoVersionToInfoVersion(QXClient&, quint64 c,
                                                                                  const QVariantMap& u, quint32 from,
                                                                                  quint32 to) override
    {
        // "v3-4" means that the change took the conference from info version 3 to 4.
        events << QStringLiteral("membershipChanged %1 {%2} v%3-%4").arg(c).arg(mapText(u)).arg(from).arg(to);
    }
    void
    clientDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 c, const QString& text, quint64 mid, quint64, const QString&, const QList<Attachment>&,
        qint32 from, const QDateTime& t, qint32, bool, bool) override
    {
        // The message id comes last because the server chooses it: a test can match everything
        // before it as a prefix and read the id from the rest.
        events << QStringLiteral("text %1 \"%2\" from %3 at %4 mid %5").arg(c).arg(text).arg(from).arg(timeText(t)).arg(mid);
    }
    void
    clientDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 c, const QString& text, quint64 mid, quint64, const QString&, const QList<Attachment>&,
        const QDateTime&, qint32, bool, bool) override
    {
        events << QStringLiteral("forwardedText %1 \"%2\" mid %3").arg(c).arg(text).arg(mid);
    }
    void clientDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        QXClient&, qint32 seq, quint64 mid, quint64, const QList<Attachment>&, const QDateTime&) override
    {
        events << QStringLiteral("ack seq %1 mid %2").arg(seq).arg(mid);
    }
    void clientDidReceiveConferenceKickUserByUserForReasonFromInfoVersionToInfoVersion(
        QXClient&, quint64 c, quint32 kicked, quint32 by, const QString& reason, quint32 from, quint32 to) override
    {
        events << QStringLiteral("kick %1 user %2 by %3 \"%4\" v%5-%6").arg(c).arg(kicked).arg(by).arg(reason).arg(from).arg(to);
    }
    void clientDidReceiveConferenceForwardedLeftForNumber(QXClient&, quint64 c, quint32 n) override
    {
        events << QStringLiteral("forwardedLeft %1 seq %2").arg(c).arg(n);
    }
    void clientDidReceiveConferenceRejectedBy(QXClient&, quint64 c, quint32 u) override
    {
        events << QStringLiteral("rejected %1 by %2").arg(c).arg(u);
    }
    void clientDidReceiveConferenceInviteCancel(QXClient&, quint64 c) override
    {
        events << QStringLiteral("inviteCancel %1").arg(c);
    }
    void clientDidReceiveConferenceClosed(QXClient&, quint64 c) override
    {
        events << QStringLiteral("closed %1").arg(c);
    }
    void clientDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
        QXClient&, qint32 e, qint32 messageSeq, qint32 messageType, const QList<qint32>&, const QByteArray&,
        qint32) override
    {
        // The middle number is that of the message that failed, not the report's own, which is
        // left out.
        events << QStringLiteral("serverError %1 message %2 type %3").arg(e).arg(messageSeq).arg(messageType);
    }
    void clientDidReceiveAccessToken(QXClient&, const QString& token) override
    {
        events << QStringLiteral("accessToken %1").arg(token);
    }
    void clientDidReceiveAccountSettingForKey(QXClient&, const QString& value, const QString& key) override
    {
        events << QStringLiteral("setting %1=%2").arg(key, value);
    }
    void clientDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXClient&, const QString& text, quint64, quint64, const QList<Attachment>&, qint32 from, const QString& phone,
        const QDateTime&, qint32) override
    {
        events << QStringLiteral("sms \"%1\" from %2 %3").arg(text).arg(from).arg(phone);
    }
    void
    clientDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXClient&, const QString& text, quint64, quint64, const QList<Attachment>&, qint32 to, const QString& phone,
        const QDateTime&, qint32) override
    {
        events << QStringLiteral("forwardedSms \"%1\" to %2 %3").arg(text).arg(to).arg(phone);
    }
    void clientDidReceiveSystemMessageEventDataWithId(QXClient&, const QByteArray&, qint32 id) override
    {
        events << QStringLiteral("systemMessage %1").arg(id);
    }
    void clientDidReceiveNotificationOfTypeOldFormat(QXClient&, const QJsonValue& n, const QString& type,
                                                     bool oldFormat) override
    {
        // Unlike in RecordingClientDelegate, a null type isn't marked here and shows as "[]".
        events << QStringLiteral("notification %1 [%2] %3")
                      .arg(client_test::RecordingClientDelegate::jsonText(n), type)
                      .arg(oldFormat ? "old" : "new");
    }
};

// One signed-in client of an account, with its observer and its messages controller.
struct Party {
    std::shared_ptr<client_test::FakeClientContext> context = std::make_shared<client_test::FakeClientContext>();
    std::shared_ptr<ConferenceObserver> observer = std::make_shared<ConferenceObserver>();
    // Reached through the context and not added to the client as a delegate, so its list shows
    // what the client tells the messages controller alone.
    std::shared_ptr<ConferenceObserver> messagesController = std::make_shared<ConferenceObserver>();
    std::shared_ptr<QXClient> client;

    bool waitFor(const QString& event) const
    {
        // An event that was recorded before the call counts too, so the order of waits in a test
        // needn't match the order of arrival.
        return qxtest::runUntil([&] { return observer->has(event); });
    }
    bool waitForPrefix(const QString& prefix) const
    {
        return qxtest::runUntil([&] { return !eventWithPrefix(prefix).isEmpty(); });
    }
    QString eventWithPrefix(const QString& prefix) const
    {
        // Gives the earliest match, so a later event with the same prefix is hidden behind it.
        for (const QString& e : observer->events)
            if (e.startsWith(prefix))
                return e;
        // Every recorded line starts with a word, so an empty result can only mean no match, which
        // is what waitForPrefix relies on.
        return QString();
    }
    std::string journal() const { return observer->events.join(" | ").toStdString(); }
};

// Any number of clients can sign in to the accounts 100, 200 and 300; signing in twice with one
// number gives two instances of that account. Each client has its own context and observer, while
// server, balancer, clock and reachability are shared.
class ConferenceClients : public ::testing::Test {
protected:
    void SetUp() override
    {
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        net::Reachability::setReachabilityForInternetConnection(reachability);
        server = std::make_unique<peer::IMServer>();
        for (const qint32 number : {100, 200, 300})
            server->addAccount({number, QString(), QStringLiteral("secret")});
        balancer.pointTo(QStringLiteral("localhost"), server->port());
    }

    void TearDown() override
    {
        // Dropping the parties lets go of the clients before the server they are connected to is
        // destroyed.
        parties.clear();
        server.reset();
        qxtest::drainEvents();
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        net::trust::setExtraCAFiles({});
    }

    Party& signIn(qint32 number)
    {
        // Held by pointer so that the returned reference stays valid when the vector grows: the
        // first test keeps four of them at once.
        auto party = std::make_unique<Party>();
        party->context->qxId = QString::number(number);
        party->context->balancerBase = balancer.baseURL();
        // Set before the client is made, so the controller is there whenever the client asks for
        // it.
        party->context->messages = party->messagesController;
        party->client = QXClient::initWithContext(party->context);
        party->client->addDelegate(party->observer);
        party->client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
            number, std::nullopt, QStringLiteral("secret"), 2, 0, std::nullopt);
        // An ASSERT can't be used in a function that returns a value, so a failed login is
        // reported here and the test goes on.
        EXPECT_TRUE(party->waitFor(QStringLiteral("didLogin %1").arg(number))) << party->journal();
        parties.push_back(std::move(party));
        return *parties.back();
    }

    // The acknowledgements the server received from the sessions of `number`, as "type/seq".
    QStringList acksFrom(qint32 number) const
    {
        QStringList out;
        // Takes in all the account's sessions, one after the other, so for two instances the list
        // is not in order of time. A session that hasn't logged in has no account and is passed
        // over, as are frames that don't decode.
        for (peer::IMSession* session : server->sessions())
            if (session->account() && session->account()->number == number)
                for (const auto& f : session->receivedOfType(134))
                    if (const auto ack = wire::parse<CliAck>(f.body))
                        out << QStringLiteral("%1/%2").arg(ack->acktype()).arg(ack->seq());
        return out;
    }
    // The condition is never true, so this runs for the whole 200 ms.
    static void settle() { qxtest::runUntil([] { return false; }, 200ms); }

    fnd::ScopedManualClock clock;
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    peer::LoadBalancer balancer;
    std::unique_ptr<peer::IMServer> server;
    std::vector<std::unique_ptr<Party>> parties;
};

// The steps build on each other through the info version: 1 when created, 2 with Bob, 3 with Cyd,
// 4 after the change of privileges and 5 after the kick. Adding or moving a step that changes the
// members shifts the versions expected after it.
TEST_F(ConferenceClients, AConferenceOfThreeRunsThroughTheServer)
{
    Party& ala = signIn(100);
    Party& alaPhone = signIn(100); // the same account on another instance
    Party& bob = signIn(200);
    Party& cyd = signIn(300);
    // SetUp makes a new server for each test, so the conference created here gets the first id.
    const QString conf = QString::number(peer::ConferenceService::kFirstConferenceId);

    const qint32 createSeq = ala.client->sendConferenceCreateWithConferenceProperties(
        {{"name", "Narada"}, {"name@privilege", 1}});
    ASSERT_TRUE(ala.waitFor(QStringLiteral("created %1 seq %2").arg(conf).arg(createSeq))) << ala.journal();
    const quint64 id = peer::ConferenceService::kFirstConferenceId;

    // Users are keyed by their number as a string, with the privileges they will have once they
    // accept.
    const qint32 inviteSeq = ala.client->sendConferenceInviteUsersWithPrivileges(id, {{"200", 30}, {"300", 30}});
    // Only the owner is listed and the version is still 1, because inviting somebody doesn't make
    // them a member yet.
    const QString invitation = QStringLiteral("invited %1 by 100 {name=Narada,name@privilege=1} {100=31} v1").arg(conf);
    ASSERT_TRUE(bob.waitFor(invitation)) << bob.journal();
    ASSERT_TRUE(cyd.waitFor(invitation)) << cyd.journal();
    // The other instance hears of the invitation as a copy that carries the number of Ala's
    // request.
    ASSERT_TRUE(alaPhone.waitFor(QStringLiteral("forwardedInvited %1 {200=30,300=30} seq %2").arg(conf).arg(inviteSeq)))
        << alaPhone.journal();

    // Accepting gives the full state with the accept's number; the members hear of the newcomer.
    const qint32 bobAccept = QXClient::getUniqueID();
    // The 1 is the version Bob knows from the invitation. The number is drawn by the test and
    // passed in, so that the reply can be recognised by it.
    bob.client->sendConferenceAcceptWithInfoVersionAndNumber(id, 1, bobAccept);
    ASSERT_TRUE(bob.waitFor(QStringLiteral("fullInfo %1 {name=Narada,name@privilege=1} {100=31,200=30} v2 seq %2")
                                .arg(conf)
                                .arg(bobAccept)))
        << bob.journal();
    // The inviter is named as the one who made the change, and 30 is what the invitation offered.
    ASSERT_TRUE(ala.waitFor(QStringLiteral("membership %1 by 100 of 200 privileges 30").arg(conf))) << ala.journal();
    const qint32 cydAccept = QXClient::getUniqueID();
    // Bob's joining has already raised the version to 2, although Cyd's invitation said 1.
    cyd.client->sendConferenceAcceptWithInfoVersionAndNumber(id, 2, cydAccept);
    ASSERT_TRUE(cyd.waitFor(QStringLiteral("fullInfo %1 {name=Narada,name@privilege=1} {100=31,200=30,300=30} v3 seq %2")
                                .arg(conf)
                                .arg(cydAccept)))
        << cyd.journal();
    // Bob's client acknowledges this notice, which makes it the first of the two acknowledgements
    // counted at the end.
    ASSERT_TRUE(bob.waitFor(QStringLiteral("membership %1 by 100 of 300 privileges 30").arg(conf))) << bob.journal();

    // A text reaches every other member, a copy the sender's other instance, and the sender
    // an acknowledgement of its sequence number.
    const qint32 textSeq = ala.client->sendConferenceMessageAsPlainTextAndHtmlText(id, QStringLiteral("Cześć!"),
                                                                                   QStringLiteral("<b>x</b>"));
    // The time can be written out because the test runs on the manual clock; the id that follows
    // is not known yet.
    const QString textPrefix = QStringLiteral("text %1 \"Cześć!\" from 100 at 2026-01-01T12:00:00Z mid ").arg(conf);
    ASSERT_TRUE(bob.waitForPrefix(textPrefix)) << bob.journal();
    const QString delivered = bob.eventWithPrefix(textPrefix);
    // The id read from Bob's line is required of the others below, which shows that one message
    // has one id for everybody.
    const QString mid = delivered.mid(textPrefix.size());
    ASSERT_TRUE(cyd.waitFor(delivered)) << cyd.journal();
    ASSERT_TRUE(alaPhone.waitFor(QStringLiteral("forwardedText %1 \"Cześć!\" mid %2").arg(conf, mid))) << alaPhone.journal();
    // Links the number Ala's client gave the text to the id the server gave it.
    ASSERT_TRUE(ala.waitFor(QStringLiteral("ack seq %1 mid %2").arg(textSeq).arg(mid))) << ala.journal();
    // Checked once her acknowledgement is in, when an echo sent ahead of it would already be in
    // the list.
    EXPECT_FALSE(ala.observer->has(delivered));

    // Only the owner changes privileges, kicks and closes.
    const qint32 bobsTry = QXClient::getUniqueID();
    bob.client->sendConferenceKickUserWithReasonAndNumber(id, 300, QStringLiteral("nie"), bobsTry);
    // The refusal must leave the conference as it was. The next change still goes from version 3
    // to 4, so Bob's attempt cost no version.
    ASSERT_TRUE(bob.waitFor(QStringLiteral("error %1 code %2 seq %3")
                                .arg(conf)
                                .arg(peer::ConferenceService::kErrorNotAllowed)
                                .arg(bobsTry)))
        << bob.journal();
    ala.client->sendConferenceChangePrivilegesWithNumber(id, {{"300", 10}}, QXClient::getUniqueID());
    // Carries only the user whose privileges changed, not the full list of members.
    ASSERT_TRUE(cyd.waitFor(QStringLiteral("membershipChanged %1 {300=10} v3-4").arg(conf))) << cyd.journal();
    ala.client->sendConferenceKickUserWithReasonAndNumber(id, 300, QStringLiteral("do widzenia"), QXClient::getUniqueID());
    const QString kick = QStringLiteral("kick %1 user 300 by 100 \"do widzenia\" v4-5").arg(conf);
    // The kicked user gets the same line as the members who stay, with the reason in it.
    ASSERT_TRUE(cyd.waitFor(kick)) << cyd.journal();
    ASSERT_TRUE(bob.waitFor(kick)) << bob.journal();
    // Cyd is no longer a member, so the text is refused with an error that names the text's own
    // number. That report causes the last of Cyd's acknowledgements checked below.
    const qint32 lateText = cyd.client->sendConferenceMessageAsPlainTextAndHtmlText(id, QStringLiteral("halo?"), QString());
    ASSERT_TRUE(cyd.waitFor(QStringLiteral("serverError 1 message %1 type 141").arg(lateText))) << cyd.journal();

    // Leaving tells the leaver's messages controller at once, not its observers.
    bob.client->sendConferenceLeave(id);
    // Compared without waiting, because the controller is called before sendConferenceLeave
    // returns. The whole list is compared, so it also shows that the controller heard nothing else
    // until now.
    EXPECT_EQ(bob.messagesController->events, QStringList({QStringLiteral("forwardedLeft %1 seq 0").arg(conf)}));
    EXPECT_FALSE(bob.observer->has(QStringLiteral("forwardedLeft %1 seq 0").arg(conf)));
    // For those who remain, leaving looks like Bob setting his own privileges to 0.
    ASSERT_TRUE(ala.waitFor(QStringLiteral("membership %1 by 200 of 200 privileges 0").arg(conf))) << ala.journal();

    ala.client->sendConferenceCloseWithSeqNumber(id, QXClient::getUniqueID());
    ASSERT_TRUE(ala.waitFor(QStringLiteral("closed %1").arg(conf))) << ala.journal();
    // Both of Ala's instances are told, not just the one that closed the conference.
    ASSERT_TRUE(alaPhone.waitFor(QStringLiteral("closed %1").arg(conf))) << alaPhone.journal();
    // The server has dropped the conference itself, not only its members.
    EXPECT_EQ(server->conferences().conference(id), nullptr);

    // Conference texts were acknowledged with type 2, membership notices with type 3, error
    // reports with type 5; the fixed-layout records not at all.
    settle();
    const QStringList bobAcks = acksFrom(200);
    ASSERT_EQ(bobAcks.size(), 2) << bobAcks.join(' ').toStdString(); // Cyd's joining, then the text
    // Only the type before the slash is compared, as the number after it was chosen by the server.
    EXPECT_TRUE(bobAcks[0].startsWith("3/"));
    EXPECT_TRUE(bobAcks[1].startsWith("2/"));
    // There is no type 3 here: Bob had joined before Cyd, and Cyd's own joining came as the full
    // state. The change of privileges and the kick add nothing either.
    const QStringList cydAcks = acksFrom(300);
    ASSERT_EQ(cydAcks.size(), 2) << cydAcks.join(' ').toStdString(); // the text, the error about the late one
    EXPECT_TRUE(cydAcks[0].startsWith("2/"));
    EXPECT_TRUE(cydAcks[1].startsWith("5/"));
}

TEST_F(ConferenceClients, TextsToPhonesTokenSettingsEventsAndErrors)
{
    auto& notices = server->serverNotices();
    // Set before anyone signs in, because the server sends the token and the settings right after
    // the login.
    notices.setAccessToken(QStringLiteral("tok-1"));
    notices.setAccountSettings({{QStringLiteral("state"), QStringLiteral("2")},
                                {QStringLiteral("aol_enabled"), QStringLiteral("1")}});
    Party& ala = signIn(100);
    Party& alaPhone = signIn(100);
    // The last of the events expected after login; once it is there, the whole list can be
    // compared.
    ASSERT_TRUE(ala.waitFor(QStringLiteral("setting aol_enabled=1"))) << ala.journal();
    // An exact comparison, so it fixes the order too: login, token, then the settings in the order
    // they were given.
    EXPECT_EQ(ala.observer->events,
              QStringList({"didLogin 100", "accessToken tok-1", "setting state=2", "setting aol_enabled=1"}));
    // signIn waits for the login before it returns, so the first session belongs to the first
    // client, Ala's.
    peer::IMSession& alaSession = *server->session(0);

    // A text to a phone: acknowledged to the sender, copied to the other instance.
    const qint32 smsSeq = ala.client->sendSmsWithTextToPhoneNumber(QStringLiteral("Będę o 5"), QStringLiteral("+48600100200"));
    // The text went to a bare phone number, so the copy shows 0 where a QX number would be.
    ASSERT_TRUE(alaPhone.waitFor(QStringLiteral("forwardedSms \"Będę o 5\" to 0 +48600100200"))) << alaPhone.journal();
    ASSERT_TRUE(qxtest::runUntil([&] {
        // The id after the number isn't known here, so only the beginning is matched. The space at
        // its end keeps 12 from matching 123.
        return ala.observer->events.filter(QStringLiteral("ack seq %1 ").arg(smsSeq)).size() == 1;
    })) << ala.journal();
    ASSERT_EQ(notices.smsSent().size(), 1u);
    EXPECT_EQ(notices.smsSent()[0], std::make_pair(QStringLiteral("+48600100200"), QStringLiteral("Będę o 5")));

    // The notices return the sequence numbers the server used, which are compared with the
    // acknowledgements at the end.
    const std::uint32_t smsIn = notices.sendSmsFromPhone(alaSession, QStringLiteral("+48600"), QStringLiteral("OK"), 200);
    // The id is deliberately wider than 32 bits: the observer gets a qint32, so 4294967296 + 5
    // arrives as 5.
    const std::uint32_t eventIn = notices.sendEvent(alaSession, 0, R"({"flags":["FORCE_CLOSE"]})",
                                                    QStringLiteral("notifications/system-message"), (1ull << 32) + 5);
    // The old form wraps the JSON in XML and is sent without a type of its own; the one reported,
    // "edisc/x", is the JSON's "type" field.
    const std::uint32_t oldEventIn = notices.sendEvent(alaSession, 2, R"(<app_event><![CDATA[{"type":"edisc/x"}]]></app_event>)");
    const std::uint32_t errorIn = notices.sendError(alaSession, 2, 125, 9, {200, 300}, QByteArray("d"));
    // The error was sent last on this session, so once it is heard the earlier notices have been
    // handled and can be checked without waiting.
    ASSERT_TRUE(ala.waitFor(QStringLiteral("serverError 2 message 9 type 125"))) << ala.journal();
    EXPECT_TRUE(ala.observer->has(QStringLiteral("sms \"OK\" from 200 +48600")));
    // The event with the id is reported twice, here as a system message and below as a
    // notification with its type.
    EXPECT_TRUE(ala.observer->has(QStringLiteral("systemMessage 5")));
    EXPECT_TRUE(ala.observer->has(
        QStringLiteral(R"(notification {"flags":["FORCE_CLOSE"]} [notifications/system-message] new)")));
    EXPECT_TRUE(ala.observer->has(QStringLiteral(R"(notification {"type":"edisc/x"} [edisc/x] old)")));

    // Four can be reached before the account's last acknowledgement is in; the pause after it lets
    // that one and any surplus arrive.
    ASSERT_TRUE(qxtest::runUntil([&] { return acksFrom(100).size() >= 4; }));
    settle();
    // Nothing for the token and the settings; the copy of the text to a phone on the other
    // instance is acknowledged there.
    QStringList alaAcks;
    // Reads Ala's session alone, since acksFrom(100) would mix in those of the other instance.
    for (const auto& f : alaSession.receivedOfType(134))
        if (const auto ack = wire::parse<CliAck>(f.body))
            alaAcks << QStringLiteral("%1/%2").arg(ack->acktype()).arg(ack->seq());
    // Each acknowledgement repeats the number of the notice it answers, in the order they were
    // sent: 8 for the text from a phone, 6 for both events, 5 for the error.
    EXPECT_EQ(alaAcks, QStringList({QStringLiteral("8/%1").arg(smsIn), QStringLiteral("6/%1").arg(eventIn),
                                    QStringLiteral("6/%1").arg(oldEventIn), QStringLiteral("5/%1").arg(errorIn)}));
    // Ala's four and one from the other instance, for its copy of the text to the phone.
    EXPECT_EQ(acksFrom(100).size(), 5);
}

} // namespace conference_test
