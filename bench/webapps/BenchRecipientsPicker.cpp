// The web apps' notification recipients picker over 5,000 contacts (Polish names, 300
// favourites, 50 bots, mixed statuses, a few blocked, some names beginning with a digit):
// reloadContacts, which reads each contact's sort key, sorts with the locale's collation and
// cuts the runs, against a plain baseline that sorts the same key texts, read beforehand, with
// std::sort over the keys of the same Polish QCollator and cuts plain structs into runs in one
// pass. Rounds time both sides in turn; prints the median of their "ratio X.XX" (picker / baseline).
#include "bench/PairedRatio.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/webapps/QXExternalAppsNotificationContactsViewController.h"

#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXModuleDataModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Paths.h"
#include "protocol/QXClient.h"

#include <QApplication>
#include <QCollator>
#include <QCollatorSortKey>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

namespace {

using Picker = QXExternalAppsNotificationContactsViewController;

constexpr int kRecipientsContacts = 5000;
constexpr int kRecipientsFavourites = 300;
constexpr int kRecipientsBots = 50;
constexpr int kRecipientsBlocked = 40;
constexpr int kRecipientsRounds = 40;

const char* const kRecipientsFirstNames[] = {"Anna", "Łukasz", "Małgorzata", "Zbigniew", "Joanna", "Paweł",
                                             "Żaneta", "Ścibor", "Grażyna", "Andrzej", "Katarzyna", "Michał",
                                             "Agnieszka", "Bartłomiej", "Ewa", "Jędrzej"};
const char* const kRecipientsLastNames[] = {"Nowak", "Kowalska", "Wiśniewski", "Wójcik", "Kamińska",
                                            "Lewandowski", "Zieliński", "Szymańska", "Woźniak", "Dąbrowski",
                                            "Kozłowska", "Jankowski", "Mazur", "Kwiatkowska"};

// Some names begin with a digit, so that the digit rule of the runs is exercised too.
QString recipientNameOf(int i)
{
    if (i % 97 == 0)
        return QStringLiteral("%1 Firma").arg(i % 10);
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf8(kRecipientsFirstNames[(i * 7) % 16]), QString::fromUtf8(kRecipientsLastNames[(i / 16) % 14]))
        .arg(i);
}

// One profile with the contacts manager, on its own data root.
struct Fixture {
    QTemporaryDir dataRoot;
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;
    std::shared_ptr<Picker> picker;
    QStringList keyTexts;
    std::size_t runs = 0;
};
Fixture* fixture = nullptr;

void fill(Fixture& f)
{
    QXContextMemberMakers makers;
    makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
    QXContextMutable::setMemberMakers(makers);
    fnd::paths::setDataRoot(f.dataRoot.path());
    f.root = std::make_shared<QXRootDataManager>();
    f.profiles = QXProfileManager::initWithRootDataManager(f.root);
    f.registry = QXContextManager::init();
    f.profile = f.profiles->activeProfile();
    f.profile->setQxId(QStringLiteral("12345"));
    f.context = QXContextMutable::initWithProfileManager(f.profile, f.registry);
    f.context->setRootDataManager(f.root);

    const auto manager = std::dynamic_pointer_cast<QXContactsManagerImpl>(f.context->contactsManager());
    for (int i = 0; i < kRecipientsContacts; ++i) {
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(1000000 + i));
        create->setShowName(recipientNameOf(i));
        if (i < kRecipientsFavourites)
            create->setFlagFavourite(true);
        if (i >= kRecipientsContacts - kRecipientsBots)
            create->setFlagBot(true);
        if (i % 125 == 1 && i / 125 < kRecipientsBlocked)
            create->setFlagBlocked(true);
        create->performOn(*manager->dataModel());
    }
    manager->saveManagedObjectContext();
    QXClient& client = *f.context->client();
    for (int i = 0; i < kRecipientsContacts; ++i)
        manager->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
            client, i % 4 == 0 ? 1 : (i % 4 == 1 ? 3 : 2), 0, QString(), 0x8, quint32(1000000 + i));
    f.picker = Picker::initWithContextAndMessageAndClientIdAndLimitAndURI(f.context, QStringLiteral("Zagrajmy"),
                                                                         QStringLiteral("k1"), std::nullopt,
                                                                         QStringLiteral("https://www.qx.pl/#app/gra"), {});
    for (const auto& contact : manager->contacts())
        f.keyTexts << QXContactSortKey(*contact);
}

void ours(Fixture& f)
{
    f.picker->reloadContacts();
    f.runs = f.picker->sections().size();
}

// The key texts with their run marks, sorted with std::sort over the collation's keys, then one
// pass cutting plain structs into runs by the first character of the lower-cased name (the
// text after the four marks; digits together).
struct PlainEntry {
    QCollatorSortKey key;
    QChar mark;
    const QString* text;
};

std::size_t baseline(const QStringList& keyTexts)
{
    // The picker's comparison: Polish, letter case aside.
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<PlainEntry> entries;
    entries.reserve(std::size_t(keyTexts.size()));
    for (const QString& text : keyTexts)
        entries.push_back({collator.sortKey(text), text.size() > 4 ? text.at(4).toLower() : QChar(), &text});
    std::sort(entries.begin(), entries.end(), [](const PlainEntry& a, const PlainEntry& b) { return a.key.compare(b.key) < 0; });
    std::vector<std::vector<const QString*>> runs;
    QChar previous;
    for (const PlainEntry& entry : entries) {
        if (runs.empty() || !(entry.mark == previous || (entry.mark.isDigit() && previous.isDigit())))
            runs.emplace_back();
        runs.back().push_back(entry.text);
        previous = entry.mark;
    }
    return runs.size();
}

void BM_RecipientsPickerReloadContacts(benchmark::State& state)
{
    for (auto _ : state)
        ours(*fixture);
    state.SetItemsProcessed(state.iterations() * kRecipientsContacts);
}
BENCHMARK(BM_RecipientsPickerReloadContacts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecipientsCollatorBaseline(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(baseline(fixture->keyTexts));
    state.SetItemsProcessed(state.iterations() * kRecipientsContacts);
}
BENCHMARK(BM_RecipientsCollatorBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen, and without the keychain: nothing here is secret.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication app(argc, argv);
    QXRootDataManager::setKeychainService(QStringLiteral("pl.qx.bench.recipientspicker"));
    QXModuleDataModelRegistry::setModules({});
    Fixture f;
    fill(f);
    fixture = &f;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::size_t baselineRuns = 0;
    const double ratio = bench::medianRatio(
        kRecipientsRounds, [&] { return bench::secondsOf([&] { ours(f); }); },
        [&] { return bench::secondsOf([&] { baselineRuns = baseline(f.keyTexts); }); });
    std::printf("contacts %d, runs %zu (baseline %zu)\n", kRecipientsContacts, f.runs, baselineRuns);
    std::printf("ratio %.2f\n", ratio);
    if (f.runs != baselineRuns)
        std::printf("the picker and the baseline cut different runs\n");
    fixture = nullptr;
    f.picker.reset();
    f.context.reset();
    f.profile.reset();
    benchmark::Shutdown();
    return 0;
}
