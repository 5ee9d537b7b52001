// The contact list screen with 5,000 contacts in the manager (Polish names, 300 favourites, 50
// bots, mixed statuses and descriptions), each phase against a plain baseline on the same
// names in the same run:
//  1. open: make the screen, fill, sort, lay out and render the first screen offscreen, against
//     a QListView over a QStringListModel sorted with QCollator and rendered once;
//  2. search: the matching pass for "an" and for "12" (no pause), against a filter of a
//     std::vector<QString> with the same folding rule;
//  3. burst: 5,000 status changes (1,000 crossing availability) while shown, the 2-second
//     re-sort on the manual clock and one render, against 5,000 QStandardItemModel::setData,
//     one std::sort and one render.
// Prints each phase's processor time, the baseline's, "ratio X.XX" and the cells made.
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/contacts/list/QXContactsSearchPass.h"
#include "modules/contacts/list/QXContactsViewControllerIndex.h"
#include "modules/status/QXContactExternals.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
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
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "protocol/QXClient.h"
#include "resources/QXResources.h"
#include "tests/peer/ContactListService.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int kContacts = 5000;
constexpr int kFavourites = 300;
constexpr int kBots = 50;
constexpr int kCrossing = 1000;
// The service account and the active profile are both given this number and token, so the import
// signs in as the account that owns the contacts.
const QString kNumber = QStringLiteral("12345");
const QString kToken = QStringLiteral("bench-token");

const char* const kFirstNames[] = {"Anna", "Łukasz", "Małgorzata", "Zbigniew", "Joanna", "Paweł", "Żaneta", "Ścibor",
                                   "Grażyna", "Andrzej", "Katarzyna", "Michał", "Agnieszka", "Bartłomiej", "Ewa", "Jędrzej"};
const char* const kLastNames[] = {"Nowak", "Kowalska", "Wiśniewski", "Wójcik", "Kamińska", "Lewandowski", "Zieliński",
                                  "Szymańska", "Woźniak", "Dąbrowski", "Kozłowska", "Jankowski", "Mazur", "Kwiatkowska",
                                  "Krawczyk", "Piotrowski", "Grabowska", "Nowakowski", "Pawłowska", "Michalski"};

// First names repeat every 16 contacts and last names move on once per 16, so pairs recur after
// 320. The trailing index keeps each name unique: 37 gives 37 % 16 = 5 and 37 / 16 = 2, hence
// "Paweł Wiśniewski 37". The moduli must equal the lengths of the two arrays.
QString nameOf(int i)
{
    return QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kFirstNames[i % 16]), QString::fromUtf8(kLastNames[(i / 16) % 20])).arg(i);
}

// One object serves as both the application delegate and the provider of app services, which is
// how screen code can reach a theme manager without the real application.
class ThemedDelegate : public ui::ApplicationDelegate, public QXAppDelegateServices {
public:
    std::shared_ptr<QXThemeManager> themeManager() override
    {
        // Made on the first request and kept, so later callers share one theme manager and its
        // construction falls into whichever phase asks first.
        if (!manager_)
            manager_ = std::make_shared<QXThemeManager>();
        return manager_;
    }

private:
    std::shared_ptr<QXThemeManager> manager_;
};

// Tests the condition before handling events, so work that is already done returns true at once.
// Otherwise it pumps the Qt event loop in slices of up to 10 ms, which lets network replies and
// timers run on this thread, and gives up with false after limitMs (five minutes by default).
bool runUntil(const std::function<bool()>& done, int limitMs = 300000)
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

// Processor time of the process, in milliseconds.
double cpuMs()
{
    // CLOCK_PROCESS_CPUTIME_ID adds up all threads of the process, so work handed to other threads
    // still counts and the figure can exceed wall time.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Timing {
    double cpu = 0;
    double wall = 0;
};

// Runs the work exactly once, on the calling thread. Anything a phase should not pay for has to be
// built before the call, as the baselines do with their models and views.
Timing measure(const std::function<void()>& work)
{
    QElapsedTimer wall;
    wall.start();
    const double start = cpuMs();
    work();
    return {cpuMs() - start, double(wall.nsecsElapsed()) / 1e6};
}

void report(const char* phase, const Timing& ours, const Timing& baseline, double goal, const QString& extra)
{
    // Only processor time enters the ratio; wall time is printed for information. For example, 30
    // ms against 12 ms gives 2.50, which meets a goal of 3.0. The test for a positive baseline
    // avoids a division by zero. A missed goal is only printed and does not change the exit code.
    const double ratio = baseline.cpu > 0 ? ours.cpu / baseline.cpu : 0;
    std::printf("%-7s ours %9.2f ms (wall %9.2f)  baseline %9.2f ms (wall %9.2f)  ratio %.2f  goal <= %.1f %s  %s\n", phase,
                ours.cpu, ours.wall, baseline.cpu, baseline.wall, ratio, goal, ratio <= goal ? "met" : "MISSED",
                extra.toUtf8().constData());
}

// Each rendered image feeds this sum and main reads it in its return value, so the rendering has a
// result that is used.
int bitmapSink = 0;
void consume(const QImage& image)
{
    bitmapSink += image.width() + image.pixel(0, 0) % 7;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no keychain: nothing here is secret
    QApplication application(argc, argv);
    qxInitResources();

    // The data root is moved here before any manager is created, so the run works on an empty
    // directory that is deleted when main ends.
    QTemporaryDir dataRoot;
    fnd::paths::setDataRoot(dataRoot.path());
    QXRootDataManager::setKeychainService(QStringLiteral("pl.qx.bench.contactlist"));
    net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
    peer::ContactListService service;
    service.addAccount(kNumber, kToken);
    QStringList names;
    for (int i = 0; i < kContacts; ++i) {
        names << nameOf(i);
        // Contact i has the number 1000000 + i. The status loops below rebuild the same number to
        // address it, so the formulas must stay in step.
        QList<std::pair<QString, QString>> attributes{{QStringLiteral("QXNumber"), QString::number(1000000 + i)},
                                                      {QStringLiteral("ShowName"), names.last()}};
        // Favourites are indexes 0 to 299 and bots 4950 to 4999, so no contact is both.
        if (i < kFavourites)
            attributes.push_back({QStringLiteral("FlagFavourite"), QStringLiteral("1")});
        if (i >= kContacts - kBots)
            attributes.push_back({QStringLiteral("FlagBot"), QStringLiteral("1")});
        service.addContact(kNumber, attributes);
    }
    auto configurator = std::make_shared<QXConfigurator>();
    // The configuration holds a single API entry, pointing at the local service's address, and is
    // installed before the context that will use it.
    const QJsonObject apis{{QStringLiteral("unicontacter"), QJsonObject{{QStringLiteral("url"), service.baseURL().toString()}}}};
    configurator->loadFromJSON(QJsonObject{{QStringLiteral("result"),
                                            QJsonObject{{QStringLiteral("status"), 0},
                                                        {QStringLiteral("configs"), QJsonArray{QJsonObject{{QStringLiteral("apis"), apis}}}}}}});
    auto configuration = std::make_shared<QXConfiguratorManager>();
    configuration->setShouldReloadConfigurator(false);
    configuration->setCurrentConfigurator(configurator);
    // The maker is registered before the context is created; the cast to QXContactsManagerImpl
    // below depends on the context building that very type.
    QXContextMemberMakers makers;
    makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
    QXContextMutable::setMemberMakers(makers);
    auto root = std::make_shared<QXRootDataManager>();
    auto profiles = QXProfileManager::initWithRootDataManager(root);
    auto registry = QXContextManager::init();
    auto profile = profiles->activeProfile();
    profile->setQxId(kNumber);
    profile->setAccessToken(kToken);
    auto context = QXContextMutable::initWithProfileManager(profile, registry);
    context->setRootDataManager(root);
    context->setConfiguratorManager(configuration);
    auto manager = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
    manager->importContactList();
    // Waits for the import and also for any export in flight, so leftover sync work does not run
    // inside a timed phase. The exact count then guards the comparison: with fewer contacts the
    // ratios would mean nothing, so the run stops with exit code 1.
    if (!runUntil([&] { return !manager->importInProgress() && !manager->exportInFlight(); })
        || manager->contacts().size() != std::size_t(kContacts)) {
        std::fprintf(stderr, "the import did not finish with %d contacts\n", kContacts);
        return 1;
    }
    QXClient& client = *context->client();
    // Gives a starting mix before the screen exists, so none of it is timed. Of every four
    // contacts one gets status 1, one gets 3 and two get 2; every third has a description, so
    // contact 3 gets status 2 and "opis 3".
    for (int i = 0; i < kContacts; ++i)
        manager->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
            client, i % 4 == 0 ? 1 : (i % 4 == 1 ? 3 : 2), 0, i % 3 == 0 ? QStringLiteral("opis %1").arg(i) : QString(), 0x8,
            quint32(1000000 + i));

    auto delegate = std::make_shared<ThemedDelegate>();
    ui::Application::sharedApplication().setDelegate(delegate);
    ui::View::setAnimationsEnabled(false);
    // Installed after the import, which runs in real time, and before the screen, so the screen's
    // delayed re-sort waits for advance() instead of two real seconds.
    fnd::ScopedManualClock clock;
    ui::Window window;
    window.makeKeyAndVisible();

    // ---- 1. open ----
    std::shared_ptr<QXContactsViewControllerIndex> screen;
    // The screen is kept outside the lambda because the search and burst phases go on using it.
    const Timing openOurs = measure([&] {
        screen = QXModuleViewController::initWithContext<QXContactsViewControllerIndex>(context);
        window.setRootViewController(screen);
        ui::TestDriver::layout();
        consume(ui::TestDriver::renderView(screen->view()));
    });
    const int cellsMade = int(screen->tableView()->visibleCells().size());
    QStringListModel listModel;
    QListView listView;
    const Timing openBaseline = measure([&] {
        // Sorts a copy: names must stay in index order, since the burst baseline looks them up
        // with names.at(i).
        QStringList sorted = names;
        QCollator collator;
        std::sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        listModel.setStringList(sorted);
        listView.setModel(&listModel);
        listView.resize(320, 480);
        consume(listView.grab().toImage());
    });
    report("open", openOurs, openBaseline, 3.0,
           QStringLiteral("(%1 contacts shown, %2 cells made)").arg(screen->contacts().size()).arg(cellsMade));

    // ---- 2. search ----
    std::vector<QXContactsSearchEntry> snapshot;
    // Building the entries and their sort keys stays outside the timing, so only the matching is
    // measured. Each entry stores its position in the screen's contact order.
    for (std::size_t i = 0; i < screen->contacts().size(); ++i) {
        const auto& contact = screen->contacts()[i];
        snapshot.push_back({i, contact->uinString(), contact->showName(), QXContactSortKey(*contact)});
    }
    std::size_t found = 0;
    const Timing searchOurs = measure([&] {
        for (const char* query : {"an", "12"})
            found += QXContactsSearchPass::match(snapshot, QString::fromLatin1(query))->size();
    });
    // These are bare names, while the entries above also carry the number, so the two printed
    // counts need not agree.
    std::vector<QString> plain(names.begin(), names.end());
    std::size_t plainFound = 0;
    const Timing searchBaseline = measure([&] {
        for (const char* query : {"an", "12"}) {
            const QString q = QString::fromLatin1(query);
            std::vector<QString> hits;
            for (const QString& name : plain)
                if (QXContactsSearchPass::nameMatches(name, q))
                    hits.push_back(name);
            plainFound += hits.size();
        }
    });
    report("search", searchOurs, searchBaseline, 1.5, QStringLiteral("(%1 results, baseline %2)").arg(found).arg(plainFound));

    // ---- 3. burst ----
    const Timing burstOurs = measure([&] {
        // Descriptions use the same formula as the first loop, so a contact's text stays the same
        // here and only its status can differ.
        for (int i = 0; i < kContacts; ++i) {
            // The first 1,000 cross between available and unavailable; the rest stay available.
            const quint32 status = i < kCrossing ? (i % 4 == 0 ? 2 : 1) : (i % 2 ? 3 : 2);
            manager->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
                client, status, 0, i % 3 == 0 ? QStringLiteral("opis %1").arg(i) : QString(), 0x8, quint32(1000000 + i));
        }
        // Moves the manual clock on by the re-sort delay, so the re-sort falls inside the
        // measurement and before the single layout and render.
        clock->advance(fnd::seconds(QXContactsViewControllerIndex::kMoveContactsDelay));
        ui::TestDriver::layout();
        consume(ui::TestDriver::renderView(screen->view()));
    });
    // The model, its texts and the view are prepared untimed; the baseline pays only for the
    // changes, the sort and one grab.
    QStandardItemModel itemModel(kContacts, 1);
    for (int i = 0; i < kContacts; ++i)
        itemModel.setData(itemModel.index(i, 0), names.at(i));
    QListView itemView;
    itemView.setModel(&itemModel);
    itemView.resize(320, 480);
    std::vector<std::pair<int, QString>> keyed;
    const Timing burstBaseline = measure([&] {
        // Writes to UserRole, which leaves the displayed names alone and gives the sort its group:
        // 1 for the first 1,000 rows, 2 for the others.
        for (int i = 0; i < kContacts; ++i)
            itemModel.setData(itemModel.index(i, 0), i < kCrossing ? 1 : 2, Qt::UserRole);
        keyed.clear();
        for (int i = 0; i < kContacts; ++i)
            keyed.emplace_back(itemModel.data(itemModel.index(i, 0), Qt::UserRole).toInt(), names.at(i));
        QCollator collator;
        std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            // The higher group comes first, so row 1000 (group 2) precedes row 999 (group 1)
            // whatever their names; the collator decides only within a group.
            return a.first != b.first ? a.first > b.first : collator.compare(a.second, b.second) < 0;
        });
        consume(itemView.grab().toImage());
    });
    report("burst", burstOurs, burstBaseline, 3.0,
           QStringLiteral("(%1 changes, %2 crossing, %3 cells shown)").arg(kContacts).arg(kCrossing).arg(screen->tableView()->visibleCells().size()));

    // Lets go from the outside in: the window drops the screen, then the screen, manager and
    // context references go. The client reference comes from the context and must not be used
    // after this. The delegate is cleared from the application while the local object is still
    // alive.
    window.setRootViewController(nullptr);
    screen.reset();
    manager.reset();
    context.reset();
    QXContextMutable::setMemberMakers({});
    ui::Application::sharedApplication().setDelegate(std::weak_ptr<ui::ApplicationDelegate>());
    return bitmapSink == -1 ? 1 : 0;
}
