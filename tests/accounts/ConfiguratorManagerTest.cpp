/*
 * Runs a configurator manager against loopback HTTPS services and checks when it fetches, caches,
 * refreshes, falls back or refuses an address. A read travels from a worker thread to a peer
 * served by the main thread's event loop, and the answer's bytes land in the cache file, from
 * which later reads build their object. A server address ending in ".invalid" shows that the
 * bundled default was used instead. The service bases belong to the manager class and the
 * environment variable to the process, so tests that change them must do so before the read
 * concerned, and the address tests clear them again.
 */
#include "tests/accounts/ConfiguratorTestSupport.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManagerDelegate.h"

#include "platform/foundation/Clock.h"
#include "tests/peer/ConfigurationService.h"

#include <atomic>
#include <thread>

namespace accounts_test {
namespace {

using namespace std::chrono_literals;

// Counts the reports of a server error. The count is a plain int, so tests run the main event loop
// with drainEvents() before they read it there.
class CountingConfiguratorDelegate : public QXConfiguratorManagerDelegate {
public:
    int serverErrors = 0;
    void configuratorServerError() override { ++serverErrors; }
};

// Gives each test a service, a manager and a counting delegate of its own. The members are
// destroyed in reverse order, so the fixture lets go of its manager before the service that
// manager talks to.
class ConfiguratorManagerTest : public ConfigurationTest {
protected:
    void SetUp() override
    {
        ConfigurationTest::SetUp();
        // This address tells the service's answer from the bundled default in the tests below.
        service.setAPIURL(QStringLiteral("appmsg"), QStringLiteral("https://lb.loopback"));
        useService(service);
        // Only this first manager gets the delegate: one that a test makes later with
        // makeManager() has none, so its errors are not counted.
        manager->setDelegate(delegate);
    }

    // The base is set for the class, not for one manager, so it also holds for managers made
    // afterwards. The second base, used in the test environment, is left empty.
    static void useService(const peer::ConfigurationService& configurationService)
    {
        QXConfiguratorManager::setConfigurationServiceBases(configurationService.baseURL(), {});
    }

    // Its requests wait past the product's short time-out, as the test fetch does: on a loaded
    // machine (or under the sanitizers) the first TLS exchange can outlast it, and an answer would
    // turn into the built-in configuration. The time-out itself has its own test.
    static std::shared_ptr<QXConfiguratorManager> makeManager()
    {
        auto made = std::make_shared<QXConfiguratorManager>();
        made->setRequestTimeoutInterval(30);
        return made;
    }

    // Reads and refreshes run off the main thread, which serves the peers, and are waited for
    // past the requests' time-out.
    static constexpr std::chrono::seconds kServedLimit{60};

    // Reads on another thread because a fetch blocks its caller, and the peer can answer only
    // while the main loop runs. The lambda looks up the manager when it runs, so a test that has
    // replaced it reads through the new one.
    std::shared_ptr<QXConfigurator> current()
    {
        return offMainThread([this] { return manager->currentConfigurator(); }, kServedLimit);
    }

    // Asks for the configuration of a profile and waits for the outcome. Unlike current(), which
    // may be answered from memory or the cache, this sends a request even when a configuration is
    // in use.
    void refresh(const QXConfiguratorManager::ProfileQuery& query = {QStringLiteral("12345"), 30, 1, QStringLiteral("Kraków")})
    {
        offMainThread([&] { manager->updateConfiguratorWithProfileQuery(query); }, kServedLimit);
    }

    peer::ConfigurationService service;
    std::shared_ptr<QXConfiguratorManager> manager = makeManager();
    std::shared_ptr<CountingConfiguratorDelegate> delegate = std::make_shared<CountingConfiguratorDelegate>();
};

TEST_F(ConfiguratorManagerTest, WithoutTheServiceTheDefaultIsUsedAndTheNextRequestFetches)
{
    // Nothing is expected to listen on port 1 of the loopback address, so the fetch fails without
    // any peer taking part.
    QXConfiguratorManager::setConfigurationServiceBases(QUrl(QStringLiteral("https://127.0.0.1:1")), {});
    const auto offline = current();
    ASSERT_TRUE(offline);
    EXPECT_TRUE(offline->loadSucceeded()) << "the bundled default";
    EXPECT_TRUE(offline->appMsgServer().endsWith(QStringLiteral(".invalid")));
    // A default written to the cache would pass for a fetched configuration, and the next read
    // would not ask the service again.
    EXPECT_FALSE(QFile::exists(cachePath()));

    // The manager stays the same and only the base changes, so the default it handed out must not
    // have been kept as the current configuration.
    useService(service);
    const auto fetched = current();
    EXPECT_EQ(fetched->appMsgServer(), QStringLiteral("https://lb.loopback"));
    EXPECT_EQ(fileContent(cachePath()), service.answerBody()) << "cached exactly as received";
    ASSERT_EQ(service.requests().size(), 1);
    // With no configuration in use there is no revision or hash to send, so the first request
    // carries setup=1 alone.
    EXPECT_EQ(service.requests()[0].url.query(), QStringLiteral("setup=1"));
    EXPECT_EQ(service.requests()[0].header("Accept"), QByteArray("application/json"));

    // The cache is read once more, then the same object is answered.
    const auto reread = current();
    // The pointers are compared, not the contents: a different object with the same data shows
    // that the file was parsed again.
    EXPECT_NE(reread, fetched);
    EXPECT_EQ(current(), reread);
    EXPECT_EQ(service.requests().size(), 1) << "a cached configuration is not fetched again";
}

// A restart keeps the cache of its own base; a restart against another base (a demo run on new
// ports) fetches afresh before anything signs in with the old servers.
TEST_F(ConfiguratorManagerTest, TheCacheBelongsToTheBaseItCameFrom)
{
    ASSERT_EQ(current()->appMsgServer(), QStringLiteral("https://lb.loopback"));
    ASSERT_EQ(service.requests().size(), 1);

    // A new manager stands for a restart: what was held in memory is gone, while the cache file
    // and the class's base remain.
    manager = makeManager();
    EXPECT_EQ(current()->appMsgServer(), QStringLiteral("https://lb.loopback"));
    EXPECT_EQ(service.requests().size(), 1) << "the same base: the kept file";

    // Both services listen at once, so their base URLs differ and the cached file no longer
    // matches the base in use.
    peer::ConfigurationService other;
    other.setAPIURL(QStringLiteral("appmsg"), QStringLiteral("https://other.loopback"));
    useService(other);
    manager = makeManager();
    EXPECT_EQ(current()->appMsgServer(), QStringLiteral("https://other.loopback"));
    EXPECT_EQ(other.requests().size(), 1) << "another base: fetched afresh";
    EXPECT_EQ(fileContent(cachePath()), other.answerBody());

    // Back to the first base, which does not answer: its old servers are not trusted blindly either.
    QXConfiguratorManager::setConfigurationServiceBases(QUrl(QStringLiteral("https://127.0.0.1:1")), {});
    // The base now matches neither service, and the file on disk holds the second one's answer.
    // With the fetch failing as well, only the bundled default is left.
    manager = makeManager();
    EXPECT_TRUE(current()->appMsgServer().endsWith(QStringLiteral(".invalid"))) << "the default, not another base's servers";
}

TEST_F(ConfiguratorManagerTest, AnAnswerWithoutSuccessIsNeitherCachedNorUsed)
{
    // Here the service is reached and does answer, so it is the content of the answer that is
    // turned down, not the connection.
    service.setFault(peer::ConfigurationService::Fault::StatusOne);
    const auto configuration = current();
    EXPECT_TRUE(configuration->loadSucceeded());
    EXPECT_TRUE(configuration->appMsgServer().endsWith(QStringLiteral(".invalid"))) << "the default, never none";
    EXPECT_FALSE(QFile::exists(cachePath()));
}

TEST_F(ConfiguratorManagerTest, AProfileRefreshReplacesTheCacheOnlyForANewAnswer)
{
    service.setArgsHash(QStringLiteral("h1"));
    service.setRevision(5);
    // Three reads settle the object: the first fetches, the second parses the cache file, and the
    // third gets that same object again. With fewer, the comparison with "before" in the loop
    // could see a new object although nothing was refreshed.
    const auto first = current();
    current();
    const auto inUse = current();
    ASSERT_EQ(inUse->argHash(), QStringLiteral("h1"));
    const QByteArray cachedBefore = fileContent(cachePath());

    // The rows run in order, each on what the one before left. Hash h1 with revision 5 stands
    // through the first three; the error row carries h2 and 9, which would replace it if the
    // answer were good. The fourth row moves to h1 and 6, so the last changes the hash alone, from
    // h1 to h2 at revision 6.
    const struct {
        const char* name;
        const char* argsHash;
        int revision;
        peer::ConfigurationService::Fault fault;
        bool replaces;
    } cases[] = {
        {"same hash, same revision", "h1", 5, peer::ConfigurationService::Fault::None, false},
        {"same hash, lower revision", "h1", 4, peer::ConfigurationService::Fault::None, false},
        {"an error answer", "h2", 9, peer::ConfigurationService::Fault::StatusOne, false},
        {"same hash, higher revision", "h1", 6, peer::ConfigurationService::Fault::None, true},
        {"a new hash", "h2", 6, peer::ConfigurationService::Fault::None, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto before = current();
        const QByteArray cached = fileContent(cachePath());
        service.setArgsHash(QString::fromLatin1(k.argsHash));
        service.setRevision(k.revision);
        service.setFault(k.fault);
        refresh();
        EXPECT_FALSE(QFile::exists(stagedPath())) << "nothing is left staged";
        if (!k.replaces) {
            EXPECT_EQ(fileContent(cachePath()), cached);
            // A raised flag would send the next read back to the file, so it has to stay down when
            // the file was not replaced.
            EXPECT_FALSE(manager->shouldReloadConfigurator());
            EXPECT_EQ(current(), before);
            continue;
        }
        EXPECT_EQ(fileContent(cachePath()), service.answerBody());
        const auto after = current();
        EXPECT_NE(after, before);
        EXPECT_EQ(after->argHash(), QString::fromLatin1(k.argsHash));
        EXPECT_EQ(after->revision().toInt(), k.revision);
    }
    EXPECT_NE(first, inUse);
    // Shows that the loop did replace the cache at least once over its run.
    EXPECT_NE(cachedBefore, fileContent(cachePath()));
}

TEST_F(ConfiguratorManagerTest, TheProfileRequestCarriesTheCurrentConfigurationAndEscapedValues)
{
    service.setArgsHash(QStringLiteral("a&b=c"));
    service.setRevision(3);
    // This read comes first because the refresh sends the revision and hash of the configuration
    // in use. It also makes the setup request, so the profile request is the second one.
    current();
    refresh({QStringLiteral("12345"), 30, 2, QStringLiteral("Kraków & Co")});
    ASSERT_EQ(service.requests().size(), 2);
    const peer::WebRequest request = service.requests()[1];
    // FullyEncoded keeps the escapes visible. The & and = inside the hash become %26 and %3D, so
    // they cannot split the query; ó is sent as its two UTF-8 bytes, %C3%B3, and a space as %20.
    EXPECT_EQ(request.url.query(QUrl::FullyEncoded),
              QStringLiteral("revision=3&argsHash=a%26b%3Dc&uin=12345&age=30&gender=2&city=Krak%C3%B3w%20%26%20Co"));
}

TEST_F(ConfiguratorManagerTest, ServerTimeComesFromTheDateHeader)
{
    // The clock stands still, so the time between setting the date and reading the answer does not
    // enter the difference, and exact values can be expected.
    fnd::ScopedManualClock clock;
    // The interval is the server's time minus the local one: an hour ahead gives 3600, a minute
    // behind gives -60.
    service.setServerDate(clock->now().addSecs(3600));
    current();
    EXPECT_DOUBLE_EQ(manager->serverTimeInterval(), 3600.0);

    service.setFault(peer::ConfigurationService::Fault::NoDate);
    service.setServerDate(clock->now().addSecs(-60));
    // A refresh is needed here, as a plain read would be answered without a request and bring no
    // date.
    refresh();
    EXPECT_DOUBLE_EQ(manager->serverTimeInterval(), 3600.0) << "no Date header: unchanged";

    service.setFault(peer::ConfigurationService::Fault::None);
    refresh();
    EXPECT_DOUBLE_EQ(manager->serverTimeInterval(), -60.0);
}

TEST_F(ConfiguratorManagerTest, AnUntrustedCertificateIsReportedOnceUntilAFetchSucceeds)
{
    // The certificate comes from an authority the client does not trust, so the TLS handshake
    // fails before any HTTP request can be sent.
    peer::ConfigurationService impostor(peer::TestCertificateAuthority::untrusted());
    useService(impostor);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto configuration = current();
        EXPECT_TRUE(configuration->appMsgServer().endsWith(QStringLiteral(".invalid"))) << "the default";
    }
    qxtest::drainEvents();
    EXPECT_TRUE(manager->serverCertificateError());
    EXPECT_EQ(delegate->serverErrors, 1);
    EXPECT_TRUE(impostor.requests().isEmpty()) << "nothing is sent over a refused connection";

    useService(service);
    current();
    EXPECT_FALSE(manager->serverCertificateError());
    useService(impostor);
    // The last success left both an object in memory and a file. The flag drops the first and the
    // removal the second, so that the next read has to fetch and meets the impostor again.
    manager->setShouldReloadConfigurator(true);
    QFile::remove(cachePath());
    current();
    qxtest::drainEvents();
    EXPECT_EQ(delegate->serverErrors, 2) << "told again after a success";
}

TEST_F(ConfiguratorManagerTest, ASlowServiceBlocksAReaderOnlyForTheTimeOut)
{
    // Replaces the fixture's 30 seconds with 0.3, which is the 300 ms checked below.
    manager->setRequestTimeoutInterval(0.3);
    service.setFault(peer::ConfigurationService::Fault::Slow);
    QElapsedTimer elapsed;
    elapsed.start();
    // On the main thread, whose loop also serves the peer: no answer can come, so only the
    // time-out ends the wait (a reader held for good would never get here). How long past the
    // time-out it returns depends on the machine's load, so only the lower bound is checked.
    const auto configuration = manager->currentConfigurator();
    EXPECT_GE(elapsed.elapsed(), 300) << "the reader waited for the service, up to its time-out";
    EXPECT_TRUE(configuration->appMsgServer().endsWith(QStringLiteral(".invalid")));
    service.releaseSlowAnswers();
}

TEST_F(ConfiguratorManagerTest, ARunningRefreshDoesNotHoldReadersBack)
{
    const auto inUse = current();
    current();
    const auto settled = current();
    service.setFault(peer::ConfigurationService::Fault::Slow);
    // A new hash makes the refresh's answer one that replaces the configuration, so the end of the
    // test can tell that it arrived.
    service.setArgsHash(QStringLiteral("other"));

    std::atomic<bool> done = false;
    // A thread of its own instead of refresh(), which would wait for the end, while this test has
    // to read in the middle.
    std::thread refresher([&] {
        manager->updateConfiguratorWithProfileQuery({QStringLiteral("12345"), 0, 0, QString()});
        done = true;
    });
    // The first request was the initial fetch; once the second has arrived, the refresh is under
    // way and waiting for its answer.
    ASSERT_TRUE(qxtest::runUntil([&] { return service.requests().size() == 2; }));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(manager->currentConfigurator(), settled);
    // Held back, the reader would wait out the refresh's time-out (30 s): a bound far from it holds
    // however loaded the machine is.
    EXPECT_LT(elapsed.elapsed(), 10000);
    service.releaseSlowAnswers();
    // The loop has to run until the refresh ends, because it also delivers the peer's answer.
    // Joining first would stop the loop, and the refresher would wait for its time-out.
    EXPECT_TRUE(qxtest::runUntil([&] { return done.load(); }));
    refresher.join();
    EXPECT_EQ(manager->currentConfigurator()->argHash(), QStringLiteral("other"));
    EXPECT_NE(inUse, settled);
}

TEST_F(ConfiguratorManagerTest, TheProductionBaseIsHttpsAndOverridable)
{
    QXConfiguratorManager::setConfigurationServiceBases({}, {});
    const QUrl builtIn = QXConfiguratorManager::configurationServiceBase(false);
    EXPECT_EQ(builtIn.scheme(), QStringLiteral("https"));

    // Set directly, a plain http address is passed over for the built-in base; one given in the
    // arguments leaves no base at all, as the next test shows.
    QXConfiguratorManager::setConfigurationServiceBases(QUrl(QStringLiteral("http://plain.example")), {});
    EXPECT_EQ(QXConfiguratorManager::configurationServiceBase(false), builtIn) << "plain http is refused";

    // The https rule applies to the production base: the test base is accepted with plain http.
    QXConfiguratorManager::initFromArguments({QStringLiteral("qx"), QStringLiteral("--configuration-base"),
                                              QStringLiteral("https://cfg.example:8443"),
                                              QStringLiteral("--configuration-test-base"),
                                              QStringLiteral("http://cfg-test.example")});
    EXPECT_EQ(QXConfiguratorManager::configurationServiceBase(false), QUrl(QStringLiteral("https://cfg.example:8443")));
    EXPECT_EQ(QXConfiguratorManager::configurationServiceBase(true), QUrl(QStringLiteral("http://cfg-test.example")));

    QXConfiguratorManager::setConfigurationServiceBases({}, {});
    qputenv("QX_CONFIGURATION_BASE", "https://env.example");
    // The variable is looked up when the base is asked for, so it takes effect without another
    // call to initFromArguments().
    EXPECT_EQ(QXConfiguratorManager::configurationServiceBase(false), QUrl(QStringLiteral("https://env.example")));
    qputenv("QX_CONFIGURATION_BASE", "http://env.example");
    EXPECT_EQ(QXConfiguratorManager::configurationServiceBase(false), builtIn);
    // The environment is shared by the whole process, so a variable left behind would change the
    // base for later tests.
    qunsetenv("QX_CONFIGURATION_BASE");
}

// An address the user names that is not an https address is refused, said why, and replaced
// by nothing: neither it nor the built-in base is asked.
TEST_F(ConfiguratorManagerTest, AServerAddressThatIsNotHttpsIsRefusedWithoutFallingBack)
{
    using Refusal = QXConfiguratorManager::BaseRefusal;
    QXConfiguratorManager::setConfigurationServiceBases({}, {});
    // Taken while no base and no variable is set, so that the "built-in" rows have something to
    // compare with.
    const QString builtIn = QXConfiguratorManager::configurationServiceBase(false).toString();
    struct Case {
        QStringList arguments;
        const char* environment; // QX_CONFIGURATION_BASE; null: not set
        Refusal refusal;
        QString base; // the production base in use afterwards ("built-in": the build's own)
    };
    // The less obvious rows: in "--server --scale 2" the next flag is not taken as the address; a
    // flag without a value is refused even when the variable holds a good address; "--serverless"
    // is a different flag although it begins with "--server". An empty variable counts as not set,
    // whereas an empty "--server" value is refused.
    const Case cases[] = {
        {{"--server", "https://cfg.example:8443"}, nullptr, Refusal::None, "https://cfg.example:8443"},
        {{"--server=https://cfg.example"}, nullptr, Refusal::None, "https://cfg.example"},
        {{"--configuration-base=https://cfg.example"}, nullptr, Refusal::None, "https://cfg.example"},
        {{"--configuration-base", "https://cfg.example", "--scale", "2"}, nullptr, Refusal::None, "https://cfg.example"},
        {{"--server", "http://cfg.example"}, nullptr, Refusal::NotHttps, ""},
        {{"--server=ftp://cfg.example"}, nullptr, Refusal::NotHttps, ""},
        {{"--configuration-base", "http://cfg.example"}, nullptr, Refusal::NotHttps, ""},
        {{"--configuration-base=http://cfg.example"}, nullptr, Refusal::NotHttps, ""},
        {{"--server", "cfg.example"}, nullptr, Refusal::NotAnAddress, ""},
        {{"--server", "https//cfg example"}, nullptr, Refusal::NotAnAddress, ""},
        {{"--server", "https://"}, nullptr, Refusal::NotAnAddress, ""},
        {{"--server", ""}, nullptr, Refusal::NotAnAddress, ""},
        // A flag without its value is refused, never passed over for the built-in deployment.
        {{"--server"}, nullptr, Refusal::NotAnAddress, ""},
        {{"--configuration-base"}, "https://env.example", Refusal::NotAnAddress, ""},
        {{"--server="}, nullptr, Refusal::NotAnAddress, ""},
        {{"--server", "--scale", "2"}, nullptr, Refusal::NotAnAddress, ""},
        {{"--serverless", "https://cfg.example"}, nullptr, Refusal::None, "built-in"},
        {{}, "http://env.example", Refusal::NotHttps, ""},
        {{}, "https://env.example", Refusal::None, "https://env.example"},
        {{}, "", Refusal::None, "built-in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.arguments.join(' ') + QStringLiteral(" env ") + QString::fromUtf8(c.environment ? c.environment : "unset"))
                         .toStdString());
        // Clears the base and refusal that the previous row left in the class.
        QXConfiguratorManager::setConfigurationServiceBases({}, {});
        if (c.environment)
            qputenv("QX_CONFIGURATION_BASE", c.environment);
        QXConfiguratorManager::initFromArguments(QStringList{QStringLiteral("qx")} + c.arguments);
        // Checked before the variable is removed, since the base may be read from it at this
        // moment.
        EXPECT_EQ(QXConfiguratorManager::configurationServiceBase(false),
                  QUrl(c.base == QLatin1String("built-in") ? builtIn : c.base));
        qunsetenv("QX_CONFIGURATION_BASE");
        const auto refused = QXConfiguratorManager::refusedConfigurationServiceBase();
        EXPECT_EQ(refused.refusal, c.refusal);
        const QString message = QXConfiguratorManager::refusedConfigurationServiceBaseMessage(true);
        EXPECT_EQ(message.isEmpty(), c.refusal == Refusal::None);
        if (c.refusal != Refusal::None) {
            EXPECT_TRUE(message.contains(refused.text));
            EXPECT_TRUE(message.contains(c.refusal == Refusal::NotHttps ? QStringLiteral("https://")
                                                                       : QStringLiteral("to nie jest adres")))
                << message.toStdString();
            // Nothing is fetched: not the refused base, not the built-in one.
            auto manager = std::make_shared<QXConfiguratorManager>();
            // A manager made after the refusal must honour it too, since the refusal is kept by
            // the class.
            EXPECT_FALSE(manager->loadGlobalConfigurationFromServer());
        }
    }
    QXConfiguratorManager::setConfigurationServiceBases({}, {});
    // Clearing the bases forgets the refusal as well, so it does not reach the tests that follow.
    EXPECT_EQ(QXConfiguratorManager::refusedConfigurationServiceBase().refusal, Refusal::None);
}

TEST_F(ConfiguratorManagerTest, TheTestEnvironmentPreferenceChoosesTheOtherBase)
{
    peer::ConfigurationService testService;
    // An address of its own shows which of the two running services answered.
    testService.setAPIURL(QStringLiteral("appmsg"), QStringLiteral("https://lb.test-environment"));
    QXConfiguratorManager::setConfigurationServiceBases(service.baseURL(), testService.baseURL());
    // Set before the first read, because that read fetches and so has to choose between the bases.
    fnd::UserDefaults::standardUserDefaults()->setBoolForKey(true, kQXTestEnvironmentKey);
    EXPECT_EQ(current()->appMsgServer(), QStringLiteral("https://lb.test-environment"));
    EXPECT_TRUE(service.requests().isEmpty());
}

} // namespace
} // namespace accounts_test
