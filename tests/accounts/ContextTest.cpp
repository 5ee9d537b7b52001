#include "tests/accounts/AccountsTestSupport.h"
#include "tests/accounts/ContextMembers.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXSessionRequests.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXErrorHandler/QXErrorHandler.h"
#include "protocol/QXClient.h"
#include "protocol/QXNetwork.h"
#include "tests/support/EventLoop.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <thread>

namespace accounts_test {
namespace {

// Each test gets fresh makers, root data, profile manager and registry, plus one profile that
// already has an id. No context is made here, so a test can count from zero what its own calls
// create.
class ContextTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // The makers are set on the class, not on one context, and they keep a pointer to this
        // fixture's members. Each test therefore installs its own before asking for a context.
        QXContextMutable::setMemberMakers(members.makers());
        root = std::make_shared<QXRootDataManager>();
        manager = QXProfileManager::initWithRootDataManager(root);
        qxtest::drainEvents();
        registry = QXContextManager::init();
        // Relies on the manager starting with at least one profile, since front() on an empty list
        // is undefined.
        profile = manager->profiles().front();
        profile->setQxId(QStringLiteral("1001")); // further empty profiles are new ones
    }

    MemberMakersForTest members;
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> manager;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
};

// Builds a loaded configurator whose only varying part is the appmsg address. The text goes into
// the JSON as it is, so it must not contain quotes or backslashes.
std::shared_ptr<QXConfigurator> configuratorWithBalancer(const QString& balancer)
{
    auto configurator = std::make_shared<QXConfigurator>();
    // arg() replaces only a percent sign followed by a digit, so %1 is filled while %IMTOKEN% and
    // %url% survive as placeholders for the configurator.
    const QByteArray answer = QStringLiteral(R"({"result": {"status": 0, "revision": 3, "argsHash": "h",
        "configs": [{"apis": {"appmsg": {"url": "%1"}, "edisc": {"url": "https://dysk.example/api"}},
                     "outlets": {"auth": {"embedded": "https://w.example/?t=%IMTOKEN%&u=%url%"}}}]}})")
                                 .arg(balancer)
                                 .toUtf8();
    configurator->loadFromJSON(QJsonDocument::fromJson(answer).object());
    return configurator;
}

TEST_F(ContextTest, AProfileHasAtMostOneLivingContext)
{
    EXPECT_FALSE(registry->contextWithProfileCreate(profile, false)) << "asking without creating makes nothing";

    auto context = registry->contextWithProfile(profile);
    ASSERT_TRUE(context);
    EXPECT_EQ(profile->context(), context);
    EXPECT_EQ(context->manager(), registry);
    EXPECT_EQ(registry->contextWithProfile(profile), context);
    // Despite its name, this call gives back the living context when the profile already has one.
    EXPECT_EQ(QXContextMutable::initWithProfileManager(profile, registry), context);

    // The registry does not keep it: once the holder lets go, it is gone.
    const std::weak_ptr<QXContextMutable> first = context;
    // This was the test's only strong pointer. If the registry, the profile or the context's own
    // members held another, the weak pointer would not expire.
    context.reset();
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(profile->context());
    EXPECT_FALSE(registry->contextWithProfileCreate(profile, false));
    auto second = registry->contextWithProfileCreate(profile, true);
    ASSERT_TRUE(second);
    EXPECT_EQ(registry->contextWithProfileCreate(profile, false), second);

    // Another profile has its own.
    const auto other = manager->emptyProfile();
    // emptyProfile() can give a different profile only because SetUp() gave the first one an id;
    // otherwise the rest would compare a profile with itself.
    ASSERT_NE(other, profile);
    auto otherContext = registry->contextWithProfile(other);
    EXPECT_NE(otherContext, second);
    EXPECT_EQ(otherContext->profile(), other);
}

TEST_F(ContextTest, TheClientTellsTheMessagesControllerFirstThenTheNotificationCentreThenTheContacts)
{
    auto context = registry->contextWithProfile(profile);
    auto client = context->client();
    ASSERT_TRUE(client);
    // Asking for the client is enough to make all three observers, because they have to be
    // registered before the first event arrives.
    EXPECT_EQ(members.made, 3);
    EXPECT_EQ(context->client(), client);

    // An observer added later hears after the three.
    auto screen = std::make_shared<RecordingMember>(QStringLiteral("screen"), context, &members.heard);
    client->addDelegate(screen);
    // Calls the client the way its network would, so the event passes through the client to its
    // delegates in order.
    client->networkDidReceiveAccessToken(*client->qxNetwork(), QStringLiteral("token"));
    EXPECT_EQ(members.heard, (QStringList{QStringLiteral("messages"), QStringLiteral("notifications"),
                                          QStringLiteral("contacts"), QStringLiteral("screen")}));

    // The readers answer the very objects the client tells.
    EXPECT_EQ(context->messagesController()->context.lock(), context);
    members.heard.clear();
    // These calls go straight to the members, in the opposite order to the client's. The list can
    // match only if each reader returns its own object and not a neighbour's.
    context->contactsManager()->clientDidReceiveAccessToken(*client, {});
    context->notificationCenter()->clientDidReceiveAccessToken(*client, {});
    EXPECT_EQ(members.heard, (QStringList{QStringLiteral("contacts"), QStringLiteral("notifications")}));
    EXPECT_EQ(members.made, 3) << "nothing is made twice";

    // When the context goes, its members stop hearing the client.
    const std::weak_ptr<QXMessagesController> messages = context->messagesController();
    context.reset();
    EXPECT_TRUE(messages.expired());
    members.heard.clear();
    // The same event as before now reaches only the screen, which the test itself holds.
    client->networkDidReceiveAccessToken(*client->qxNetwork(), QStringLiteral("token"));
    EXPECT_EQ(members.heard, QStringList{QStringLiteral("screen")});
}

TEST_F(ContextTest, MembersAreMadeOnceOnFirstUse)
{
    auto context = registry->contextWithProfile(profile);
    EXPECT_EQ(members.made, 0);
    EXPECT_TRUE(context->interlocutorsManager());
    EXPECT_TRUE(context->historyStatusManager());
    EXPECT_TRUE(context->invitationsList());
    const auto edisc = context->ediscManager();
    ASSERT_TRUE(edisc);
    EXPECT_TRUE(edisc->engineHadEdiscRequests) << "the e-disc requests are registered before the manager is made";
    // The four are the interlocutors, history status, invitations and e-disc members. Registering
    // the e-disc requests does not add to the count.
    EXPECT_EQ(members.made, 4);
    EXPECT_EQ(context->ediscManager(), edisc);
    EXPECT_EQ(context->apiDataEngine()->context(), context);

    // First use from two threads at once still makes one of each.
    std::shared_ptr<QXErrorHandler> fromWorker;
    // Either thread may come first. The worker's result is read only after join(), which orders
    // its write before the comparison.
    std::thread worker([&] { fromWorker = context->errorHandler(); });
    const auto fromMain = context->errorHandler();
    worker.join();
    EXPECT_EQ(fromWorker, fromMain);

    // Without a maker a member stays empty.
    QXContextMutable::setMemberMakers({});
    // Needs a context of its own, made after the makers were cleared.
    auto other = QXContextMutable::initWithProfileManager(manager->emptyProfile(), registry);
    EXPECT_FALSE(other->messagesController());
    EXPECT_TRUE(other->client()) << "a client without observers";
}

TEST_F(ContextTest, ModuleContextsAreKeptPerScheme)
{
    auto context = registry->contextWithProfile(profile);
    auto chats = context->contextForModuleScheme(QStringLiteral("chats"));
    EXPECT_TRUE(chats->isEmpty());
    // The map is shared, not copied: what is inserted here is seen by the next caller who asks for
    // the same scheme.
    chats->insert(QStringLiteral("kQXModuleStayedAlive"), std::make_shared<int>(1));
    chats->insert(QStringLiteral("other"), 2);
    EXPECT_EQ(context->contextForModuleScheme(QStringLiteral("chats")), chats);
    EXPECT_TRUE(context->contextForModuleScheme(QStringLiteral("contacts"))->isEmpty());

    // Removal works on a key across the modules' maps and names no scheme. An unknown key leaves
    // both entries in place; the known one then takes one of the two.
    context->fromContextsForModulesRemoveObjectForKey(QStringLiteral("nobody-has-it"));
    EXPECT_EQ(chats->size(), 2);
    context->fromContextsForModulesRemoveObjectForKey(QStringLiteral("kQXModuleStayedAlive"));
    EXPECT_EQ(chats->keys(), QStringList{QStringLiteral("other")});

    // A type with nothing but urlScheme() is enough for contextForModule(), which must find the
    // same map as the scheme's text does.
    struct Module {
        QString urlScheme() const { return QStringLiteral("chats"); }
    };
    EXPECT_EQ(context->contextForModule(Module{}), chats);
}

TEST_F(ContextTest, TheConfigurationIsReadAfreshAndServesTheClient)
{
    auto configuration = std::make_shared<QXConfiguratorManager>();
    configuration->setAcceptedServerDomain(QStringLiteral("example"));
    auto context = registry->contextWithProfile(profile);
    context->setConfiguratorManager(configuration);
    context->setRootDataManager(root);
    EXPECT_EQ(context->rootDataManager(), root);

    configuration->setShouldReloadConfigurator(false);
    const auto before = configuratorWithBalancer(QStringLiteral("https://lb1.example"));
    configuration->setCurrentConfigurator(before);
    // The context must ask its manager each time. A pointer kept from this first read would still
    // be the old configurator after the next one is set.
    EXPECT_EQ(context->configurator(), before);
    const auto after = configuratorWithBalancer(QStringLiteral("https://lb2.example"));
    configuration->setCurrentConfigurator(after);
    EXPECT_EQ(context->configurator(), after) << "a refreshed configuration is seen at once";

    EXPECT_TRUE(context->webServiceBaseURLs().contains(QUrl(QStringLiteral("https://dysk.example/api"))));
    // The e-disc address is the same in both configurators, so only lb2 proves that the list comes
    // from the newer one.
    EXPECT_TRUE(context->webServiceBaseURLs().contains(QUrl(QStringLiteral("https://lb2.example"))));

    // Both values are set after the context was made, so it has to read them from the profile and
    // not from a copy taken earlier.
    profile->setAccessToken(QStringLiteral("T0K"));
    profile->setQxId(QStringLiteral("12345"));
    EXPECT_EQ(context->profileAccessToken(), QStringLiteral("T0K"));
    EXPECT_EQ(context->profileQxId(), QStringLiteral("12345"));
    EXPECT_EQ(after->outletAuthEmbeddedURLWithIMTokenAndURL(QStringLiteral("T0K"), QStringLiteral("x")),
              QStringLiteral("https://w.example/?t=T0K&u=x"));
    EXPECT_EQ(after->urlForQXAPI(12), QString());
    EXPECT_EQ(after->urlForQXAPI(16), QString());
}

} // namespace
} // namespace accounts_test

// The end of a session stops each request registered for it once; a request that left first,
// or one whose owner another stop ended, is not stopped; one started from a stop belongs to the
// next session.
TEST(SessionRequestsTest, TheEndStopsEachRequestOnceAndOnlyThoseStillOpen)
{
    QXSessionRequests requests;
    QStringList stopped;
    const auto left = requests.add([&] { stopped << QStringLiteral("left"); });
    // Both keys are declared ahead of the closures that capture them by reference. The first gets
    // its value only after the owner is registered, yet before the session ends and the closure
    // runs.
    QXSessionRequests::Key endedByOther = 0;
    QXSessionRequests::Key startedFromAStop = 0;
    requests.add([&] {
        stopped << QStringLiteral("owner");
        // This owner takes another's request down with it, and asks anew at once.
        requests.remove(endedByOther);
        // The set of requests changes while endSession() is going through it. The new request must
        // neither be stopped in this round nor be lost.
        startedFromAStop = requests.add([&] { stopped << QStringLiteral("next session"); });
    });
    endedByOther = requests.add([&] { stopped << QStringLiteral("ended by other"); });
    requests.add([&] { stopped << QStringLiteral("plain"); });
    requests.remove(left);
    // Zero, the starting value of the keys above, belongs to no request, and removing it must
    // change nothing.
    requests.remove(0);

    requests.endSession();
    // Sorting leaves the order in which the owner and the plain request are stopped out of the
    // comparison.
    stopped.sort();
    EXPECT_EQ(stopped, (QStringList{QStringLiteral("owner"), QStringLiteral("plain")}));
    EXPECT_NE(startedFromAStop, 0u);
    // Of the four requests registered first, one left and three went with the session, so the one
    // that remains was added during the stop.
    EXPECT_EQ(requests.count(), 1);

    stopped.clear();
    requests.endSession();
    EXPECT_EQ(stopped, QStringList{QStringLiteral("next session")});
    EXPECT_EQ(requests.count(), 0);
}
