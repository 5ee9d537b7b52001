// The contact list at the size of a large account: 5,000 contacts imported from the loopback
// contact-list service (HTTPS, the whole list in one answer, merged into the store through the
// second context), then the statuses that follow a login: 5,000 changes, each applied to its
// contact's live data and re-announced by the stored contact that a list screen observes;
// once as they arrive, once held back by status buffering and applied together. Prints the
// time of each phase and the process's peak memory. During the import a stand-in list screen
// refills on every announcement of the list, reading each contact's sort key as the screen
// sorts: how often it refilled and what the reading cost.
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactProtocol.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/status/QXContactExternals.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/net/TrustStore.h"
#include "protocol/QXClient.h"
#include "tests/peer/ContactListService.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace {

// QX_BENCH_CONTACTS sets another size (for profiling a smaller list).
const int kContacts = qEnvironmentVariableIntValue("QX_BENCH_CONTACTS") > 0 ? qEnvironmentVariableIntValue("QX_BENCH_CONTACTS") : 5000;
const QString kNumber = QStringLiteral("12345");
const QString kToken = QStringLiteral("bench-token");

bool runUntil(const std::function<bool()>& done, int limitMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

long peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Bench {
    QTemporaryDir dataRoot;
    peer::ContactListService service;
    std::shared_ptr<QXConfiguratorManager> configuration = std::make_shared<QXConfiguratorManager>();
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;
    std::shared_ptr<QXContactsManagerImpl> manager;
    std::vector<fnd::Observation> screen; // what a list screen observes of each contact
    std::uint64_t announcements = 0;

    void setUp()
    {
        fnd::paths::setDataRoot(dataRoot.path());
        QXRootDataManager::setKeychainService(QStringLiteral("pl.qx.bench.contacts"));
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        service.addAccount(kNumber, kToken);
        for (int i = 0; i < kContacts; ++i) {
            service.addContact(kNumber, {{QStringLiteral("QXNumber"), QString::number(1000000 + i)},
                                         {QStringLiteral("ShowName"), QStringLiteral("Kontakt %1").arg(i)},
                                         {QStringLiteral("MobilePhone"), QStringLiteral("600%1").arg(i, 6, 10, QLatin1Char('0'))},
                                         {QStringLiteral("FlagFriend"), QStringLiteral("1")}},
                               i % 10 == 0 ? QSet<qint64>{3} : QSet<qint64>{});
        }
        auto configurator = std::make_shared<QXConfigurator>();
        const QJsonObject apis{{QStringLiteral("unicontacter"), QJsonObject{{QStringLiteral("url"), service.baseURL().toString()}}}};
        configurator->loadFromJSON(QJsonObject{{QStringLiteral("result"),
                                                QJsonObject{{QStringLiteral("status"), 0},
                                                            {QStringLiteral("configs"), QJsonArray{QJsonObject{{QStringLiteral("apis"), apis}}}}}}});
        configuration->setShouldReloadConfigurator(false);
        configuration->setCurrentConfigurator(configurator);
        QXContextMemberMakers makers;
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
        QXContextMutable::setMemberMakers(makers);
        root = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = profiles->activeProfile();
        profile->setQxId(kNumber);
        profile->setAccessToken(kToken);
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(root);
        context->setConfiguratorManager(configuration);
        manager = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
    }

    bool import()
    {
        manager->importContactList();
        return runUntil([this] { return !manager->importInProgress() && !manager->exportInFlight(); });
    }

    void observeLikeAListScreen()
    {
        for (const auto& contact : manager->contacts())
            screen.push_back(contact->observe(QStringLiteral("statusCode"), {}, [this](const fnd::KeyValueChange&) { ++announcements; }));
    }

    void statusBurst(quint32 status)
    {
        QXClient& client = *context->client();
        for (int i = 0; i < kContacts; ++i)
            manager->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
                client, status, 0, i % 3 == 0 ? QStringLiteral("opis %1").arg(i) : QString(), 0x8, quint32(1000000 + i));
    }
};

Bench* bench = nullptr;

void BM_StatusBurstAfterLogin(benchmark::State& state)
{
    quint32 status = 2;
    for (auto _ : state) {
        bench->statusBurst(status);
        status = status == 2 ? 3 : 2;
    }
    state.SetItemsProcessed(state.iterations() * kContacts);
}
BENCHMARK(BM_StatusBurstAfterLogin)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no keychain: nothing here is secret
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    Bench state;
    bench = &state;
    state.setUp();

    int refills = 0;
    double refillMs = 0;
    fnd::Observation listScreen = state.manager->observe(QStringLiteral("contacts"), {}, [&](const fnd::KeyValueChange&) {
        QElapsedTimer reading;
        reading.start();
        for (const auto& contact : state.manager->contacts())
            benchmark::DoNotOptimize(QXContactSortKey(*contact));
        refillMs += double(reading.nsecsElapsed()) / 1e6;
        ++refills;
    });

    QElapsedTimer timer;
    timer.start();
    if (!state.import() || state.manager->contacts().size() != std::size_t(kContacts)) {
        std::fprintf(stderr, "the import did not finish with %d contacts\n", kContacts);
        return 1;
    }
    const double importMs = double(timer.nsecsElapsed()) / 1e6;
    state.observeLikeAListScreen();

    // After a login: the list goes to the server, the statuses come back one by one.
    QXClient& client = *state.context->client();
    timer.restart();
    state.manager->clientDidLoginWithQXNumber(client, kNumber.toInt());
    state.statusBurst(2);
    state.manager->clientDidReceiveContactListNotification(client);
    const double burstMs = double(timer.nsecsElapsed()) / 1e6;
    const std::uint64_t burstAnnouncements = state.announcements;

    // After a reconnection in the background: the burst is held and applied in one go.
    fnd::ScopedManualClock clock;
    state.manager->bufferStatusChangesUntilNotifingServer();
    timer.restart();
    state.manager->clientDidLoginWithQXNumber(client, kNumber.toInt());
    state.statusBurst(4);
    clock->advance(fnd::seconds(0.5));
    const double bufferedMs = double(timer.nsecsElapsed()) / 1e6;
    const bool applied = state.manager->bufferStatusChangesState() == 0
                      && state.manager->contactExternalsWithUin(1000000)->statusCode() == 4;

    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nimport of %d contacts:                  %10.1f ms\n", kContacts, importMs);
    std::printf("list refills during the import:           %10d (%.1f ms reading their sort keys)\n", refills, refillMs);
    std::printf("status burst after login (%d changes): %10.1f ms (%llu announcements)\n", kContacts, burstMs,
                static_cast<unsigned long long>(burstAnnouncements));
    std::printf("buffered burst, applied at the end:       %10.1f ms (%s)\n", bufferedMs, applied ? "applied" : "NOT APPLIED");
    std::printf("peak memory:                              %10.1f MiB\n", double(peakMemoryKiB()) / 1024.0);
    state.screen.clear();
    listScreen.reset();
    state.manager.reset();
    state.context.reset();
    QXContextMutable::setMemberMakers({});
    return applied ? 0 : 1;
}
