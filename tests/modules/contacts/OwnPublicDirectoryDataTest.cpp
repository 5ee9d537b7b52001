// The profile's own public-directory data: a "pubdir" status of the own number from the loopback
// IM server makes the profile read its person from the loopback directory, once per timestamp.
#include "tests/modules/contacts/DirectoryTestSupport.h"

#include "accounts/QXProfileModel.h"
#include "protocol/QXClientDelegate.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/ExtendedStatuses.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"

namespace contacts_test {
namespace {

class OwnPublicDirectoryDataTest : public DirectoryTest {
protected:
    void SetUp() override
    {
        DirectoryTest::SetUp();
        QXContextMemberMakers makers = QXContextMutable::memberMakers();
        QXPubDirAPIHandler::registerMemberMaker(makers);
        QXContextMutable::setMemberMakers(makers);
        server.addAccount({12345, QString(), QStringLiteral("secret")});
        server.serverNotices().setAccessToken(kToken);
        balancer.pointTo(QStringLiteral("localhost"), server.port());
        configuration->setAcceptedServerDomain(QStringLiteral("localhost"));
        configuration->setCurrentConfigurator(configuratorWithServices(
            {{QStringLiteral("appmsg"), apiURL(balancer.baseURL())},
             {QStringLiteral("unicontacter"), apiURL(service.baseURL().toString())},
             {QStringLiteral("pubdir"), apiURL(directory.baseURL().toString())}}));
        profile->setQxPassword(QStringLiteral("secret"));
        publish(QStringLiteral("Kraków"), "1700000000");
    }

    void publish(const QString& city, const QByteArray& timestamp)
    {
        directory.addPerson(QStringLiteral("12345"), {{QStringLiteral("label"), QStringLiteral("Jan Kowalski")},
                                                      {QStringLiteral("age"), 33},
                                                      {QStringLiteral("gender"), 2},
                                                      {QStringLiteral("city"), city}});
        statuses.setPublicDirectory(12345, timestamp);
    }
    qsizetype ownLookUps() const
    {
        qsizetype count = 0;
        for (const auto& request : directory.requests())
            count += request.path() == QStringLiteral("/persons/12345.json") ? 1 : 0;
        return count;
    }
    void signIn()
    {
        profile->loginByAppWithStatusCode(2);
        ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    }

    // The process ends and starts again on the same stores.
    void restart()
    {
        closeStores();
        openProfile();
        openContext();
        profile->setQxPassword(QStringLiteral("secret")); // the keychain may be absent outside the sandbox
    }

    // Heard after the profile (an earlier observer of the client) has taken in the statuses.
    struct DumpEnds : QXClientDelegate {
        int count = 0;
        void clientDidReceiveExtendedStatusDumpEnd(QXClient&) override { ++count; }
    };

    peer::IMServer server;
    peer::ExtendedStatuses statuses{server};
    peer::LoadBalancer balancer;
};

TEST_F(OwnPublicDirectoryDataTest, ANewTimestampFetchesTheDataOnceAndTheProfileTakesIt)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->hasPublicDirectoryData(); }));
    EXPECT_EQ(profile->name(), QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(profile->age(), 33);
    // A person's own page carries no gender (only search results do): the record keeps "0".
    EXPECT_EQ(profile->gender(), 0);
    EXPECT_EQ(profile->city(), QStringLiteral("Kraków"));
    EXPECT_EQ(profile->model()->attributeValueForName(QStringLiteral("pubdirTimestamp")).toString(), QStringLiteral("1700000000"));
    EXPECT_EQ(ownLookUps(), 1);

    // The same timestamp again asks nothing.
    statuses.announce(12345);
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(ownLookUps(), 1);

    // Changed data with a new timestamp is read again.
    publish(QStringLiteral("Gdańsk"), "1700000500");
    statuses.announce(12345);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->city() == QStringLiteral("Gdańsk"); }));
    EXPECT_EQ(ownLookUps(), 2);

    // Another number's status is not the profile's.
    statuses.setPublicDirectory(555, "1700000900");
    statuses.announce(555);
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(ownLookUps(), 2);
}

TEST_F(OwnPublicDirectoryDataTest, AfterARestartTheKnownTimestampAsksNothingAndTheDataStays)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->hasPublicDirectoryData(); }));
    ASSERT_EQ(ownLookUps(), 1);
    restart();
    EXPECT_EQ(profile->city(), QStringLiteral("Kraków"));
    EXPECT_EQ(profile->name(), QStringLiteral("Jan Kowalski"));
    ASSERT_NO_FATAL_FAILURE(signIn());
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(ownLookUps(), 1);
}

TEST_F(OwnPublicDirectoryDataTest, AnAnswerWithoutThePersonLeavesTheNumberAsTheName)
{
    directory.setFault(peer::PublicDirectoryService::Fault::FailureStatus);
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(qxtest::runUntil([&] { return ownLookUps() == 1 && profile->publicDirectoryRequestId() == 0; }));
    EXPECT_EQ(profile->name(), QStringLiteral("12345"));
    EXPECT_FALSE(profile->hasPublicDirectoryData());
}

// The server may send the statuses before the session's access token, without which the
// directory does not answer: the name read from the directory must survive a sign-out, a sign-in
// whose token comes late and a restart.
TEST_F(OwnPublicDirectoryDataTest, TheNameSurvivesASignInWhoseTokenComesAfterTheStatusesAndARestart)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->hasPublicDirectoryData(); }));
    ASSERT_EQ(profile->name(), QStringLiteral("Jan Kowalski"));
    profile->logout();
    ASSERT_FALSE(profile->hasPublicDirectoryData());

    server.serverNotices().setAccessToken(std::nullopt);
    const auto ends = std::make_shared<DumpEnds>();
    context->client()->addDelegate(ends);
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(qxtest::runUntil([&] { return ends->count == 1; }));
    qxtest::drainEvents();
    EXPECT_EQ(profile->name(), QStringLiteral("Jan Kowalski")) << "nothing was asked without the token";
    EXPECT_EQ(ownLookUps(), 1);

    server.serverNotices().setAccessToken(kToken);
    server.serverNotices().sendLoginNotices(*server.openSessionsOf(12345).back());
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->hasPublicDirectoryData(); }));
    EXPECT_EQ(profile->name(), QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(ownLookUps(), 2);
    context->client()->removeDelegate(ends.get());

    restart();
    EXPECT_EQ(profile->name(), QStringLiteral("Jan Kowalski"));
    ASSERT_NO_FATAL_FAILURE(signIn());
    qxtest::drainEvents();
    EXPECT_EQ(profile->name(), QStringLiteral("Jan Kowalski"));
}

// A directory that gives no answer says nothing about the person: the record keeps what it had,
// and the same status asks again.
TEST_F(OwnPublicDirectoryDataTest, AnAnswerThatNeverCameKeepsTheDataAndTheSameStatusAsksAgain)
{
    using Fault = peer::PublicDirectoryService::Fault;
    for (const Fault fault : {Fault::ServerError, Fault::NotJson}) {
        SCOPED_TRACE(int(fault));
        if (!profile->isLogged()) {
            ASSERT_NO_FATAL_FAILURE(signIn());
        }
        ASSERT_TRUE(qxtest::runUntil([&] { return profile->hasPublicDirectoryData() && profile->publicDirectoryRequestId() == 0; }));
        const QString city = profile->city();
        const QString next = city == QStringLiteral("Gdańsk") ? QStringLiteral("Kraków") : QStringLiteral("Gdańsk");
        const qsizetype before = ownLookUps();
        directory.setFault(fault, 1);
        const QByteArray timestamp = QByteArray::number(1700001000 + int(fault));
        publish(next, timestamp);
        statuses.announce(12345);
        ASSERT_TRUE(qxtest::runUntil([&] { return ownLookUps() == before + 1 && profile->publicDirectoryRequestId() == 0; }));
        EXPECT_EQ(profile->name(), QStringLiteral("Jan Kowalski"));
        EXPECT_EQ(profile->city(), city);
        EXPECT_TRUE(profile->model()->attributeValueForName(QStringLiteral("pubdirTimestamp")).isNull());

        statuses.announce(12345);
        ASSERT_TRUE(qxtest::runUntil([&] { return profile->city() == next; }));
        EXPECT_EQ(profile->model()->attributeValueForName(QStringLiteral("pubdirTimestamp")).toByteArray(), timestamp);
    }
}

} // namespace
} // namespace contacts_test
