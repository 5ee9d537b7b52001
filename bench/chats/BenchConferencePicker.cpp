// The conference picker's contact list over 5,000 contacts (Polish names, 300 favourites, 50
// bots, mixed statuses, a few blocked): reloadContacts, which reads each contact's sort key,
// sorts with the locale's collation and cuts the sections, against a plain baseline that sorts
// the same key texts, read beforehand, with a QCollator of the same collation (Polish, case
// left aside: the client's names are Polish whatever the system's language) and cuts the
// sections in one pass. A collator of the process's locale would compare plain code points
// where that locale is C, and the baseline would then skip the collation's work altogether.
// Rounds alternate between the two sides; prints "ratio X.XX" (picker / baseline).
#include "bench/chats/BenchChatsRaw.h"
#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"

#include "protocol/QXClient.h"

#include <QApplication>
#include <QCollator>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>

namespace {

using namespace bench_chats;
using Picker = QXConferenceInvitationContactsViewController;

constexpr int kPickerContacts = 5000;
constexpr int kPickerFavourites = 300;
constexpr int kPickerBots = 50;
constexpr int kPickerBlocked = 40;

const char* const kPickerFirstNames[] = {"Anna", "Łukasz", "Małgorzata", "Zbigniew", "Joanna", "Paweł", "Żaneta", "Ścibor",
                                         "Grażyna", "Andrzej", "Katarzyna", "Michał", "Agnieszka", "Bartłomiej", "Ewa", "Jędrzej"};
const char* const kPickerLastNames[] = {"Nowak", "Kowalska", "Wiśniewski", "Wójcik", "Kamińska", "Lewandowski", "Zieliński",
                                        "Szymańska", "Woźniak", "Dąbrowski", "Kozłowska", "Jankowski", "Mazur", "Kwiatkowska"};

// Some names start with a digit, so that the digit rule of the sections is exercised too.
QString pickerNameOf(int i)
{
    if (i % 97 == 0)
        return QStringLiteral("%1 Firma").arg(i % 10);
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf8(kPickerFirstNames[(i * 7) % 16]), QString::fromUtf8(kPickerLastNames[(i / 16) % 14]))
        .arg(i);
}

struct Fixture {
    std::unique_ptr<Profile> profile;
    std::shared_ptr<Picker> picker;
    QStringList keyTexts;
    std::size_t sections = 0;
};
Fixture* fixture = nullptr;

void fill(Fixture& f)
{
    QXContextMemberMakers makers;
    makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
    QXContextMutable::setMemberMakers(makers);
    f.profile = std::make_unique<Profile>();
    f.profile->profile->setQxId(QStringLiteral("12345"));
    const auto manager = std::dynamic_pointer_cast<QXContactsManagerImpl>(f.profile->context->contactsManager());
    for (int i = 0; i < kPickerContacts; ++i) {
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(1000000 + i));
        create->setShowName(pickerNameOf(i));
        if (i < kPickerFavourites)
            create->setFlagFavourite(true);
        if (i >= kPickerContacts - kPickerBots)
            create->setFlagBot(true);
        if (i % 125 == 1 && i / 125 < kPickerBlocked)
            create->setFlagBlocked(true);
        create->performOn(*manager->dataModel());
    }
    manager->saveManagedObjectContext();
    QXClient& client = *f.profile->context->client();
    for (int i = 0; i < kPickerContacts; ++i)
        manager->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
            client, i % 4 == 0 ? 1 : (i % 4 == 1 ? 3 : 2), 0, QString(), 0x8, quint32(1000000 + i));
    f.picker = Picker::initWithConferenceIdContext(QString(), f.profile->context);
    for (const auto& contact : manager->contacts())
        f.keyTexts << QXContactSortKey(*contact);
}

void ours(Fixture& f)
{
    f.picker->reloadContacts();
    f.sections = f.picker->contactSections().size();
}

// The key texts sorted with the same collation, then one pass cutting the sections by the
// first character of the lower-cased name (digits together).
std::size_t baseline(const QStringList& keyTexts)
{
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(std::size_t(keyTexts.size()));
    for (const QString& text : keyTexts)
        keys.push_back(collator.sortKey(text));
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::vector<QString>> sections;
    QChar previous;
    for (std::size_t index : order) {
        const QString& text = keyTexts[qsizetype(index)];
        const QChar mark = text.size() > 4 ? text.at(4).toLower() : QChar();
        if (sections.empty() || !(mark == previous || (mark.isDigit() && previous.isDigit())))
            sections.emplace_back();
        sections.back().push_back(text);
        previous = mark;
    }
    return sections.size();
}

void BM_PickerReloadContacts(benchmark::State& state)
{
    for (auto _ : state)
        ours(*fixture);
    state.SetItemsProcessed(state.iterations() * kPickerContacts);
}
BENCHMARK(BM_PickerReloadContacts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PickerCollatorBaseline(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(baseline(fixture->keyTexts));
    state.SetItemsProcessed(state.iterations() * kPickerContacts);
}
BENCHMARK(BM_PickerCollatorBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    prepareProcess();
    QApplication app(argc, argv);
    prepareStores(QStringLiteral("pl.qx.bench.conferencepicker"));
    Fixture f;
    fill(f);
    fixture = &f;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::size_t baselineSections = 0;
    const double ratio = alternatingRatio(
        40, [] {}, [&] { ours(f); }, [] {}, [&] { baselineSections = baseline(f.keyTexts); });
    std::printf("contacts %d, sections %zu (baseline %zu)\n", kPickerContacts, f.sections, baselineSections);
    std::printf("ratio %.2f\n", ratio);
    if (f.sections != baselineSections)
        std::printf("the picker and the baseline cut different sections\n");
    fixture = nullptr;
    f.picker.reset();
    f.profile.reset();
    benchmark::Shutdown();
    return 0;
}
