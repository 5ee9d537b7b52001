// The desktop client at scale, offscreen, against the demo server (a child process) with 5,000
// contacts (statuses and descriptions) and 100,000 archived texts over 500 chats; the client's
// own store takes 100,000 texts over 500 chats through its receiving path.
//
// Prints, each on its own line: the time from the start of the process to the login screen
// drawn (wall and CPU), the time from the sign-in tap to the contact list drawn with every
// contact (wall and CPU), "ratio X.XX" of that time over a baseline (the same 5,000 contacts read from a plain
// SQLite file into a plain Qt list view, drawn), "rss_signed_in_mib N", "rss_open_chat_mib N"
// (after opening the chat of 10,000 texts, before any web page), "idle_cpu_list_percent X.X"
// and "idle_cpu_chat_percent X.X" (CPU used during 10 s left alone on each screen, as a share
// of one core, the chat's once its texts are all marked read). The web pages' cost in lines of
// their own, back on the list: a page of the demo's web applications opened, loaded and closed
// five times; "rss_before_web_mib N", "rss_after_web_mib N" and "web_first_page_mib N" (what
// the first page left), "idle_cpu_list_after_web_percent X.X" (10 s on the list after the
// first), "rss_after_web_<n>_mib N" and "web_cycle_<n>_added_kib N" (what that page added)
// after each further one, "web_cycle_growth_mib X.XX" (what each further page adds, on
// average), "idle_cpu_list_after_5_webs_percent X.X" and "web_page_windows_shown N" (the
// pages' own windows seen over the client's: 0 offscreen, where no page is shown). Also the same
// span for the account signed out and in again from its row on the login screen, its contacts
// already stored ("sign_in_again_to_list_s", "ratio_sign_in_again" over the same baseline): the
// first sign-in waits for the server's whole list, this one does not. For the sign-out (from the
// call to the login screen drawn, "sign_out_to_login_s") and both sign-ins, "..._longest_stall_ms"
// is the longest time the main thread's event loop went without a turn: how long the screen stood
// still at most; the sign-out's lines again, starting "with_texts_", once the client keeps the
// 100,000 texts and shows their chat. The demo server runs apart, so memory and CPU are the
// client's alone.
//
// Run it inside a private keyring (as `scripts/qx test` runs the tests) so that the profile's
// password can be kept as the client keeps it. It runs offscreen unless QT_QPA_PLATFORM says
// otherwise; with "--real-window" it starts its own X server (Xvfb) and shows the client in a
// real window through xcb, where the web pages are windows of their own.
#include "app/QXDesktopStartup.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXRootDataManager.h"
#include "accounts/login/QXAddProfileViewController.h"
#include "accounts/login/QXLoginProfileTableViewCell.h"
#include "accounts/login/QXLoginViewController.h"
#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "platform/foundation/Paths.h"
#include "platform/net/CookieStore.h"
#include "platform/net/ManualReachability.h"
#include "platform/net/Reachability.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"
#include "protocol/QXClient.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewEngine.h"
#include "shell/QXAppDelegate.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "shell/web/QXWebAppController.h"
#include "shell/web/QXWebViewController.h"
#include "tests/peer/DemoServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <sqlite3.h>

#include <csignal>
#include <sys/prctl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <functional>
#include <future>
#include <optional>

namespace {

constexpr int kContacts = 5000;
constexpr int kArchivedTexts = 100000;
// The client's own store takes the 100,000 texts over 500 chats through its receiving path,
// 10,000 of them in the chat that is opened.
constexpr int kStoredChats = 500;
constexpr int kOpenChatTexts = 10000;
constexpr int kStoredTexts = kArchivedTexts;
constexpr int kIdleSeconds = 10;

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Wall time since the process started, from the kernel's start time of the process.
double secondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Field 22 of the whole line is the start time in clock ticks; 20 after the name's end.
    const double started = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    return uptime.readAll().split(' ').value(0).toDouble() - started;
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return long(line.mid(6).trimmed().split(' ').value(0).toLongLong());
    return -1;
}

int residentMiB()
{
    return int(residentKiB() / 1024);
}

// Sleeps between events: spinning here would count this loop's own polling as the client's CPU.
// The ticker wakes the loop to check the limit when nothing else happens.
bool runUntil(const std::function<bool()>& done, int seconds = 300)
{
    QElapsedTimer timer;
    timer.start();
    QTimer ticker;
    ticker.start(100);
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The process's CPU over `seconds` of the event loop left alone, as a share of one core.
double idleCpuPercent(int seconds)
{
    const double before = processCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (processCpuSeconds() - before) * 100.0 / seconds;
}

// The longest time between two turns of the main thread's event loop while it runs: a timer of
// no interval fires at every turn. Only while measuring, as it keeps the loop from sleeping.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    }
    void start()
    {
        longest_ = 0;
        last_.start();
        timer_.start();
    }
    // Counts the time up to now as a turn (before a call that may block).
    void turn()
    {
        longest_ = std::max(longest_, last_.nsecsElapsed());
        last_.restart();
    }
    double stopMilliseconds()
    {
        turn();
        timer_.stop();
        return double(longest_) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer last_;
    qint64 longest_ = 0;
};

struct Person {
    std::int32_t number;
    QString name;
};

// The contacts the client shows, in the order of their numbers, the echo contact first.
std::vector<Person> listedPeople(QXContextMutable& context)
{
    std::vector<Person> people;
    for (const auto& contact : context.contactsManager()->contacts()) {
        if (const auto uin = contact->uin())
            people.push_back({std::int32_t(*uin), contact->showName()});
    }
    std::sort(people.begin(), people.end(), [](const Person& a, const Person& b) { return a.number < b.number; });
    return people;
}

// A child that ends with this process, however it ends (a crash or an engine's abort included):
// left over it would go on serving and hold the caller's output open.
void dieWithParent(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// An X server of its own for the real window's case, on a display number it picks itself
// (told on its output): two benchmarks started together never share one.
class XServerProcess {
public:
    bool start()
    {
        dieWithParent(process_);
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QElapsedTimer timer;
        timer.start();
        while (!process_.canReadLine() && process_.state() != QProcess::NotRunning && timer.elapsed() < 20000)
            process_.waitForReadyRead(100);
        bool ok = false;
        const int display = process_.readLine().trimmed().toInt(&ok);
        if (!ok) {
            process_.kill();
            process_.waitForFinished(5000);
            return false;
        }
        qputenv("DISPLAY", QStringLiteral(":%1").arg(display).toUtf8());
        return true;
    }
    ~XServerProcess()
    {
        process_.terminate();
        if (!process_.waitForFinished(10000))
            process_.kill();
    }

private:
    QProcess process_;
};

// The demo server as a child process, so that the client's memory and CPU are measured alone.
class DemoServerProcess {
public:
    explicit DemoServerProcess(const QString& folder) : folder_(folder)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dieWithParent(process_);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(QStringLiteral(QX_DEMO_SERVER), {QStringLiteral("--folder"), folder, QStringLiteral("--contacts"),
                                                         QString::number(kContacts), QStringLiteral("--history"),
                                                         QString::number(kArchivedTexts)});
    }
    ~DemoServerProcess()
    {
        process_.terminate();
        if (!process_.waitForFinished(10000))
            process_.kill();
    }

    // The configuration base, once every service listens (empty when the server never came).
    QUrl waitForBase()
    {
        QFile base(folder_ + QStringLiteral("/configuration-base"));
        QElapsedTimer timer;
        timer.start();
        while (!base.exists() && process_.state() != QProcess::NotRunning && timer.elapsed() < 600000)
            QThread::msleep(50);
        if (!base.open(QIODevice::ReadOnly))
            return {};
        return QUrl(QString::fromUtf8(base.readAll().trimmed()));
    }
    QString caFile() const { return folder_ + QStringLiteral("/ca/ca.pem"); }

private:
    QString folder_;
    QProcess process_;
};

void exec(sqlite3* db, const char* sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The baseline: the same contacts from a plain SQLite file into a plain list view, drawn.
double baselineSeconds(const QString& folder, const std::vector<Person>& people)
{
    const QByteArray path = (folder + QStringLiteral("/baseline.sqlite")).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    exec(db, "CREATE TABLE contacts (number INTEGER PRIMARY KEY, name TEXT, status INTEGER, description TEXT)");
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO contacts VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    for (const auto& person : people) {
        const QByteArray name = person.name.toUtf8();
        sqlite3_bind_int(insert, 1, person.number);
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, 2);
        sqlite3_bind_text(insert, 4, "Opis", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    sqlite3_close(db);

    QElapsedTimer timer;
    timer.start();
    sqlite3_open(path.constData(), &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, description FROM contacts ORDER BY name", -1, &select, nullptr);
    QStringList rows;
    while (sqlite3_step(select) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0))) + u'\n'
                    + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)));
    sqlite3_finalize(select);
    sqlite3_close(db);
    QStringListModel model(rows);
    QListView view;
    view.resize(320, 480);
    view.setModel(&model);
    view.show();
    benchmark::DoNotOptimize(view.grab());
    return double(timer.nsecsElapsed()) / 1e9;
}

// Texts from the partners into the client's store as the IM server delivers them.
int storeTexts(QXContextMutable& context, const std::vector<Person>& people)
{
    const auto messages = context.messagesController();
    const auto client = context.client();
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    quint64 id = 1;
    const auto receive = [&](std::int32_t from, int i) {
        messages
            ->clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
                *client, QStringLiteral("Wiadomość %1 z archiwum rozmów").arg(i), id++, 9, QString(), {}, from,
                start.addSecs(i), qint32(i), false, false);
        if (i % 200 == 0)
            QCoreApplication::processEvents();
    };
    int stored = 0;
    for (int i = 0; i < kOpenChatTexts; ++i)
        receive(peer::DemoServer::kEchoNumber, stored++);
    if constexpr (kStoredChats > 1) {
        const int perChat = (kStoredTexts - kOpenChatTexts) / (kStoredChats - 1);
        for (int chat = 1; chat < kStoredChats; ++chat)
            for (int i = 0; i < perChat; ++i)
                receive(people[std::size_t(chat)].number, stored++);
    }
    return stored;
}

} // namespace

int main(int argc, char** argv)
{
    XServerProcess xserver;
    const bool realWindow =
        std::any_of(argv + 1, argv + argc, [](const char* arg) { return std::strcmp(arg, "--real-window") == 0; });
    if (realWindow) {
        if (!xserver.start()) {
            std::fprintf(stderr, "no X server could be started for the real window\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        std::printf("window real (xcb)\n");
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the tests run: the engine's own sandbox cannot start for the superuser, nor inside
    // the private keyring's.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QX_KEYRING_PASSWORD"))
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Before main: the process and its libraries loaded.
    const double loadedWall = secondsSinceProcessStart();
    const double loadedCpu = processCpuSeconds();
    QElapsedTimer clientWall;
    clientWall.start();
    double clientCpu = processCpuSeconds();
    QApplication app(argc, argv);
    const double clientWallBefore = double(clientWall.nsecsElapsed()) / 1e9;
    const double clientCpuBefore = processCpuSeconds() - clientCpu;
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dataRoot;
    fnd::paths::setDataRoot(dataRoot.path());
    QXRootDataManager::setKeychainService(QStringLiteral("pl.qx.bench.session.")
                                          + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QTemporaryDir serverFolder;
    DemoServerProcess demo(serverFolder.path());
    const QUrl base = demo.waitForBase();
    if (base.isEmpty()) {
        std::fprintf(stderr, "the demo server never came\n");
        return 1;
    }
    net::trust::setExtraCAFiles({demo.caFile()});
    net::CookieStore::setSharedHTTPCookieStorage(std::make_shared<net::CookieStore>());
    const auto reachability = std::make_shared<net::ManualReachability>();
    net::Reachability::setReachabilityForInternetConnection(reachability);
    // The real window's case runs as the client does, its screens animated.
    ui::View::setAnimationsEnabled(realWindow);

    const peer::DemoServer::Settings settings;
    QXConfiguratorManager::setConfigurationServiceBases(base, {});
    auto configuration = std::make_shared<QXConfiguratorManager>();
    configuration->setAcceptedServerDomain(base.host());
    {
        configuration->setRequestTimeoutInterval(30);
        auto fetched = std::async(std::launch::async, [&] { return configuration->currentConfigurator(); });
        runUntil([&] { return fetched.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        fetched.get();
        configuration->setRequestTimeoutInterval(QXConfiguratorManager::kRequestTimeoutInterval);
    }

    // ---- Start to the first screen: the loading, the application object and the client's own
    // start-up (the demo server's making and the configuration fetch left out) ----
    clientWall.restart();
    clientCpu = processCpuSeconds();
    qxPrepareSubsystems();
    const auto delegate = qxMakeDesktopAppDelegate();
    delegate->setConfiguratorManager(configuration);
    ui::Window window;
    delegate->setWindow(&window);
    ui::Application::sharedApplication().setDelegate(delegate);
    // The real window shows the screens in the client's desktop window, whose web pages are
    // windows of their own over it; offscreen nothing shows them.
    std::unique_ptr<ui::WindowHost> host;
    if (realWindow) {
        host = std::make_unique<ui::WindowHost>();
        host->show();
    }
    delegate->applicationDidFinishLaunchingWithOptions(&ui::Application::sharedApplication(), {});
    ui::Application::sharedApplication().becomeActive();
    QXAddProfileViewController* form = nullptr;
    if (!runUntil([&] {
            ui::TestDriver::layout();
            const auto login = delegate->loginViewController();
            form = login ? dynamic_cast<QXAddProfileViewController*>(login->modalViewController().get()) : nullptr;
            return form != nullptr;
        })) {
        std::fprintf(stderr, "the login screen never came\n");
        return 1;
    }
    ui::TestDriver::renderScreen();
    std::printf("first_screen_s %.2f\n", loadedWall + clientWallBefore + double(clientWall.nsecsElapsed()) / 1e9);
    std::printf("first_screen_cpu_s %.2f\n", loadedCpu + clientCpuBefore + processCpuSeconds() - clientCpu);
    std::fflush(stdout);

    // ---- Sign-in to the contact list drawn with every contact ----
    ui::TestDriver::typeText(form->uinTextField(), settings.number);
    ui::TestDriver::typeText(form->passwordTextField(), settings.password);
    QElapsedTimer signIn;
    signIn.start();
    const double signInCpu = processCpuSeconds();
    StallMeter stalls;
    stalls.start();
    ui::TestDriver::tap(form->loginButton());
    const auto context = [&] { return delegate->currentContext(); };
    // Seconds from the tap until the contact list is drawn with every contact, or none.
    const auto listDrawnAfter = [&](const QElapsedTimer& tap) -> std::optional<double> {
        if (!runUntil([&] {
                const auto current = context();
                const auto contacts = current ? current->contactsManager() : nullptr;
                return delegate->loginViewController() == nullptr && contacts
                       && contacts->contacts().size() >= std::size_t(kContacts) && delegate->moduleController();
            }))
            return std::nullopt;
        ui::TestDriver::layout();
        ui::TestDriver::renderScreen();
        return double(tap.nsecsElapsed()) / 1e9;
    };
    const std::optional<double> listed = listDrawnAfter(signIn);
    if (!listed) {
        std::fprintf(stderr, "the contact list never showed every contact\n");
        return 1;
    }
    const double signInSeconds = *listed;
    const double signInStall = stalls.stopMilliseconds();
    std::printf("sign_in_to_list_s %.2f\n", signInSeconds);
    // The process's CPU over the same span (every thread): a loaded machine stretches the wall
    // time, not this.
    std::printf("sign_in_to_list_cpu_s %.2f\n", processCpuSeconds() - signInCpu);
    std::printf("sign_in_longest_stall_ms %.0f\n", signInStall);
    const std::vector<Person> people = listedPeople(*context());
    const double baseline = baselineSeconds(dataRoot.path(), people);
    std::printf("baseline_s %.3f\n", baseline);
    std::printf("ratio %.2f\n", signInSeconds / baseline);
    // Once the sign-in's last deferred work (the freed heap handed back) has run.
    idleCpuPercent(1);
    std::printf("rss_signed_in_mib %d\n", residentMiB());
    std::fflush(stdout);

    std::printf("idle_cpu_list_percent %.1f\n", idleCpuPercent(kIdleSeconds));
    std::fflush(stdout);

    // ---- Signed out, then in again from the account's row: its contacts are stored already ----
    // Lines of the sign-out (to the login screen drawn) and, when asked, of the sign-in again,
    // each name starting with `prefix`.
    const auto signOutAndInAgain = [&](const char* prefix, bool inAgain) {
        QElapsedTimer signOut;
        signOut.start();
        stalls.start();
        context()->profile()->logout();
        QXLoginProfileTableViewCell* row = nullptr;
        if (!runUntil([&] {
                ui::TestDriver::layout();
                const auto login = delegate->loginViewController();
                row = login ? dynamic_cast<QXLoginProfileTableViewCell*>(
                                  login->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0)))
                            : nullptr;
                return row != nullptr && !context()->profile()->isLogged();
            })) {
            std::fprintf(stderr, "the login screen never came back\n");
            return false;
        }
        ui::TestDriver::renderScreen();
        std::printf("%ssign_out_to_login_s %.2f\n", prefix, double(signOut.nsecsElapsed()) / 1e9);
        std::printf("%ssign_out_longest_stall_ms %.0f\n", prefix, stalls.stopMilliseconds());
        std::fflush(stdout);
        if (!inAgain)
            return true;
        QElapsedTimer again;
        again.start();
        stalls.start();
        ui::TestDriver::tap(row);
        const std::optional<double> listedAgain = listDrawnAfter(again);
        const double signInAgainStall = stalls.stopMilliseconds();
        if (!listedAgain) {
            std::fprintf(stderr, "the contact list never came back\n");
            return false;
        }
        std::printf("%ssign_in_again_to_list_s %.2f\n", prefix, *listedAgain);
        std::printf("%sratio_sign_in_again %.2f\n", prefix, *listedAgain / baseline);
        std::printf("%ssign_in_again_longest_stall_ms %.0f\n", prefix, signInAgainStall);
        std::fflush(stdout);
        return true;
    };
    if (!signOutAndInAgain("", true))
        return 1;

    // ---- A chat of 10,000 texts among 100,000 stored ----
    QElapsedTimer storing;
    storing.start();
    const int stored = storeTexts(*context(), people);
    std::printf("stored_texts %d in %.1f s (%.2f ms a text)\n", stored, double(storing.nsecsElapsed()) / 1e9,
                double(storing.nsecsElapsed()) / 1e6 / stored);
    delegate->showModuleForURLAnimated(
        QXChatsCaller::caller()->activeChatURLWithInterlocutors({qint64(peer::DemoServer::kEchoNumber)}), false);
    runUntil([&] { return delegate->modalModuleController() != nullptr; }, 30);
    ui::TestDriver::layout();
    ui::TestDriver::renderScreen();
    std::printf("rss_open_chat_mib %d\n", residentMiB());
    std::fflush(stdout);
    // Opening the chat marks its 10,000 unread texts read in timed rounds: that is work the
    // user asked for, not idling, so the idle measure starts once it is done.
    QElapsedTimer reading;
    reading.start();
    const auto echo = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(peer::DemoServer::kEchoNumber,
                                                                                        *context());
    const auto chat = echo ? QXChatsChat::activeChatWithInterlocutorsInContext({echo}, *context()) : nullptr;
    if (!chat || !runUntil([&] { return !chat->hasUnreadMessages(); }, 300)) {
        std::fprintf(stderr, "the open chat's texts were never all marked read\n");
        return 1;
    }
    std::printf("marked_read_s %.1f\n", double(reading.nsecsElapsed()) / 1e9);
    std::printf("idle_cpu_chat_percent %.1f\n", idleCpuPercent(kIdleSeconds));
    std::fflush(stdout);

    // ---- The web pages' cost, back on the list: a page of the demo's web applications opened,
    // loaded and closed five times ----
    if (const auto chatModule = delegate->modalModuleController())
        delegate->removeModalModuleController(chatModule);
    runUntil([&] { return !delegate->modalModuleController() && delegate->moduleController(); }, 30);
    // An alert or a sheet left up (the link's loss after the long stores, the demo's e-disc
    // invitation, which may also come while the pages come and go) is answered as a user would:
    // under it the page stays hidden and costs what a hidden page costs.
    const auto answerWhatIsUp = [] {
        while (ui::AlertView* alert = ui::TestDriver::visibleAlertView()) {
            std::fprintf(stderr, "an alert was up: %s\n", qPrintable(alert->message()));
            ui::TestDriver::pressAlertButtonAtIndex(alert->cancelButtonIndex());
        }
        for (int answered = 0; answered < 10; ++answered) {
            ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
            if (!sheet)
                break;
            std::fprintf(stderr, "a sheet was up: %s\n", qPrintable(sheet->title()));
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        }
    };
    answerWhatIsUp();
    ui::TestDriver::layout();
    ui::TestDriver::renderScreen();
    idleCpuPercent(1);
    const long kibBeforeWeb = residentKiB();
    std::printf("rss_before_web_mib %ld\n", kibBeforeWeb / 1024);
    std::fflush(stdout);
    int pageWindowsShown = 0;
    const auto openAndCloseWebPage = [&] {
        answerWhatIsUp();
        delegate->showWebAppForURLSchemeTitleIconAnimated(base.resolved(QUrl(QStringLiteral("/apps/page/gra"))),
                                                          QStringLiteral("gra"), QStringLiteral("Gra"), QUrl(), true);
        auto webApp = std::dynamic_pointer_cast<QXWebAppController>(delegate->toolbox()->extAppWebViewController());
        if (!webApp || !runUntil([&] {
                ui::TestDriver::layout();
                const auto page = webApp->webViewController();
                return page->isViewLoaded() && page->webView() && !page->webView()->URL().isEmpty()
                       && !page->webView()->isLoading() && page->loadingIndicator()->isHidden();
            }, 60)) {
            std::fprintf(stderr, "the web application's page never loaded\n");
            return false;
        }
        ui::TestDriver::renderScreen();
        // The page's own window over the client's, in the real window's case: a page that never
        // showed would cost nothing here.
        int shown = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets())
            shown += widget->isVisible() && widget != host.get() ? 1 : 0;
        pageWindowsShown = std::max(pageWindowsShown, shown);
        if (realWindow && !shown)
            std::fprintf(stderr, "the page showed no window of its own%s\n",
                         ui::Application::sharedApplication().areNativeViewsCovered() ? ": a screen covers it" : "");
        webApp->webViewController()->close();
        // Let go here: held while waiting, the closed screen would keep its page, and the
        // pages' profile with it, and the figures would be an open page's.
        webApp.reset();
        if (!runUntil([&] {
                return !delegate->toolbox()->extAppWebViewController() && !ui::WebViewEngine::shared().holdsProfile();
            }, 30)) {
            std::fprintf(stderr, "the closed web application was still held, or the pages' profile\n");
            return false;
        }
        ui::TestDriver::layout();
        ui::TestDriver::renderScreen();
        // Once what the closing left to the event loop has run (the freed heap handed back
        // among it), as after the sign-in.
        idleCpuPercent(2);
        return true;
    };
    constexpr int kWebCycles = 5;
    if (!openAndCloseWebPage())
        return 1;
    std::printf("idle_cpu_list_after_web_percent %.1f\n", idleCpuPercent(kIdleSeconds));
    const long kibAfterFirstWeb = residentKiB();
    std::printf("rss_after_web_mib %ld\n", kibAfterFirstWeb / 1024);
    std::printf("web_first_page_mib %ld\n", (kibAfterFirstWeb - kibBeforeWeb) / 1024);
    std::fflush(stdout);
    // Read in KiB: what a cycle adds is a fraction of a MiB.
    long kibBeforeCycle = kibAfterFirstWeb;
    for (int cycle = 2; cycle <= kWebCycles; ++cycle) {
        if (!openAndCloseWebPage())
            return 1;
        const long kib = residentKiB();
        std::printf("rss_after_web_%d_mib %ld\n", cycle, kib / 1024);
        std::printf("web_cycle_%d_added_kib %ld\n", cycle, kib - kibBeforeCycle);
        std::fflush(stdout);
        kibBeforeCycle = kib;
    }
    std::printf("idle_cpu_list_after_%d_webs_percent %.1f\n", kWebCycles, idleCpuPercent(kIdleSeconds));
    std::printf("web_cycle_growth_mib %.2f\n",
                double(residentKiB() - kibAfterFirstWeb) / 1024.0 / (kWebCycles - 1));
    std::printf("web_page_windows_shown %d\n", pageWindowsShown);
    std::fflush(stdout);

    // The chat shown again for the sign-out with the texts.
    delegate->showModuleForURLAnimated(
        QXChatsCaller::caller()->activeChatURLWithInterlocutors({qint64(peer::DemoServer::kEchoNumber)}), false);
    runUntil([&] { return delegate->modalModuleController() != nullptr; }, 30);
    ui::TestDriver::layout();
    ui::TestDriver::renderScreen();

    // ---- The sign-out again, with the 100,000 texts stored and their chat open ----
    if (!signOutAndInAgain("with_texts_", false))
        return 1;

    if (context() && context()->client())
        context()->client()->disconnect();
    ui::Application::sharedApplication().setDelegate({});
    return 0;
}
