#include "tests/modules/contacts/ContactsTestSupport.h"

#include "protocol/QXClientContext.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/MessagesRelay.h"

namespace contacts_test {
namespace {

// Another account's session on the same IM server: a contact that is online.
class PeerClientContext : public QXClientContext {
public:
    QString number;
    QString balancer;
    QString profileQxId() const override { return number; }
    QString profileAccessToken() const override { return QString(); }
    bool profileIsAuthorized() const override { return false; }
    void profileLogout() override {}
    QString appMsgServer() const override { return balancer; }
    QString acceptedServerDomain() const override { return QStringLiteral("localhost"); }
    QString outletAuthEmbeddedURLWithIMTokenAndURL(const QString&, const QString&) const override { return QString(); }
    std::shared_ptr<QXClientDelegate> messagesController() override { return nullptr; }
    void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client) override
    {
        client->reconnectWithDeviceTokenAndState(QString(), false);
    }
    void setNetworkActivityIndicatorVisible(bool) override {}
    void showLoginView() override {}
};

// A profile signs in against the loopback IM server and takes its contact list from the
// loopback contact-list service: the access token starts the import, the list goes to the IM
// server, whose answer brings the contacts' statuses; local and remote changes go both ways,
// through a version conflict.
class ContactsEndToEndTest : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        server.addAccount({12345, QString(), QStringLiteral("secret")});
        server.addAccount({555, QString(), QStringLiteral("friend-secret")});
        server.serverNotices().setAccessToken(kToken);
        balancer.pointTo(QStringLiteral("localhost"), server.port());
        service.attachIMServer(server);
        configuration->setAcceptedServerDomain(QStringLiteral("localhost"));
        configuration->setCurrentConfigurator(configuratorWithServices(
            {{QStringLiteral("appmsg"), apiURL(balancer.baseURL())},
             {QStringLiteral("unicontacter"), apiURL(service.baseURL().toString())}}));
        profile->setQxPassword(QStringLiteral("secret"));
        profile->setAccessToken(QString());
    }
    void TearDown() override
    {
        if (friendClient)
            friendClient->disconnect();
        ContactsTest::TearDown();
    }

    void signInFriend()
    {
        friendContext->number = QStringLiteral("555");
        friendContext->balancer = balancer.baseURL();
        friendClient = QXClient::initWithContext(friendContext);
        friendClient->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
            555, std::nullopt, QStringLiteral("friend-secret"), 2, 0, std::nullopt);
        ASSERT_TRUE(qxtest::runUntil([&] { return friendClient->isLoggedIn(); }));
    }
    std::shared_ptr<QXContactDataModel> waitForContact(const QString& name)
    {
        std::shared_ptr<QXContactDataModel> found;
        qxtest::runUntil([&] { return (found = contactNamed(name)) != nullptr; });
        return found;
    }

    peer::IMServer server;
    peer::MessagesRelay relay{server};
    peer::LoadBalancer balancer;
    std::shared_ptr<PeerClientContext> friendContext = std::make_shared<PeerClientContext>();
    std::shared_ptr<QXClient> friendClient;
};

TEST_F(ContactsEndToEndTest, ASignedInProfileSyncsItsListAndFollowsStatuses)
{
    const qint64 friendCid = service.addContact(kOwnNumber, {{QStringLiteral("QXNumber"), QStringLiteral("555")},
                                                             {QStringLiteral("ShowName"), QStringLiteral("Przyjaciel")}});
    service.addContact(kOwnNumber, {{QStringLiteral("QXNumber"), QStringLiteral("556")},
                                    {QStringLiteral("ShowName"), QStringLiteral("Nieobecny")},
                                    {QStringLiteral("FlagFriend"), QStringLiteral("1")}});
    signInFriend();

    profile->loginByAppWithStatusCode(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    const auto online = waitForContact(QStringLiteral("Przyjaciel"));
    ASSERT_TRUE(online);
    const auto away = contactNamed(QStringLiteral("Nieobecny"));
    ASSERT_TRUE(away);
    // The IM server learnt the list with the type bytes and answered with the statuses.
    ASSERT_TRUE(qxtest::runUntil([&] { return online->statusCode() == 2 && away->statusCode() == 1; }))
        << online->statusCode() << " " << away->statusCode();
    const auto told = relay.contactListOf(*server.sessions().back());
    EXPECT_EQ(told.size(), 2u);
    EXPECT_TRUE(std::find(told.begin(), told.end(), std::pair<std::uint32_t, std::uint8_t>{556, 3}) != told.end());
    EXPECT_EQ(manager()->listVersion(), service.version(kOwnNumber));

    // The friend's next status reaches the contact.
    friendClient->setStatusWithFlagsAndDescription(3, 0, std::nullopt);
    EXPECT_TRUE(qxtest::runUntil([&] { return online->statusCode() == 3; }));

    // A local change goes to the service.
    auto rename = std::make_shared<QXContactUpdateOperation>(*away);
    rename->setShowNameWithAid(QStringLiteral("Daleko"), away->showNameAid());
    ASSERT_TRUE(manager()->performCUDOperation(rename));
    ASSERT_TRUE(settle());
    EXPECT_EQ(service.contactWithQXNumber(kOwnNumber, QStringLiteral("556"))->valueOf(QStringLiteral("ShowName")),
              QStringLiteral("Daleko"));

    // Another device's change is announced by the IM server and imported.
    service.setAttribute(kOwnNumber, friendCid, QStringLiteral("ShowName"), QStringLiteral("Kumpel"));
    EXPECT_TRUE(qxtest::runUntil([&] { return online->showName() == QStringLiteral("Kumpel"); }));

    // A change made elsewhere but not yet announced: the next export meets a version conflict,
    // takes the change in and goes out again.
    service.setAnnounceChanges(false);
    service.addContact(kOwnNumber, {{QStringLiteral("QXNumber"), QStringLiteral("557")}, {QStringLiteral("ShowName"), QStringLiteral("Nowy")}});
    const qsizetype before = service.requests().size();
    auto again = std::make_shared<QXContactUpdateOperation>(*away);
    again->setShowNameWithAid(QStringLiteral("Blisko"), away->showNameAid());
    ASSERT_TRUE(manager()->performCUDOperation(again));
    ASSERT_TRUE(settle());
    QStringList statuses;
    for (const auto& request : service.requests().mid(before))
        statuses << request.method;
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("POST"), QStringLiteral("GET"), QStringLiteral("POST")}));
    EXPECT_EQ(service.contactWithQXNumber(kOwnNumber, QStringLiteral("556"))->valueOf(QStringLiteral("ShowName")),
              QStringLiteral("Blisko"));
    EXPECT_EQ(showNames(manager()->contacts()),
              (QStringList{QStringLiteral("Blisko"), QStringLiteral("Kumpel"), QStringLiteral("Nowy")}));
    EXPECT_EQ(manager()->listVersion(), service.version(kOwnNumber));
    EXPECT_EQ(pendingCount(), 0u);
}

} // namespace
} // namespace contacts_test
