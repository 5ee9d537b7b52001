// The client as a user starts it from a terminal: a flag that needs a value and has none (or one
// it cannot use), a flag given twice, or a data root nothing can be kept in, is refused in a
// "qx: " line and the client ends with status 1, before it makes any folder or opens a window;
// the flag after it is never taken for its value. One client owns a data root, however close
// together two start. A write past a file-size limit fails rather than ending the client, and a
// start takes away what a client killed in the middle of a write left. `scripts/qx run` keeps
// the demo and the client under the data root the user names.
#include "app/QXDataRootLock.h"
#include "app/QXLinkForwarder.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/StopAtRenameSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileSizeLimit.h"

#include "QXBundleVersion.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace app_test {
namespace {

// Generous: a client starting beside two busy processes on two cores.
constexpr std::chrono::milliseconds kClientStart = std::chrono::seconds(120);

// Makes `folder` a disk with no byte free for this process and its children: a small file system
// of their own (in a user and mount namespace of their own), filled up. Whether it could; run in
// a child process that has not started a thread.
bool onAFullDisk(const char* folder)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    const auto put = [](const char* file, const char* text) {
        const int fd = ::open(file, O_WRONLY);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, text, std::strlen(text)) == ssize_t(std::strlen(text));
        ::close(fd);
        return written;
    };
    char map[64];
    put("/proc/self/setgroups", "deny");
    std::snprintf(map, sizeof map, "0 %u 1", unsigned(uid));
    if (!put("/proc/self/uid_map", map))
        return false;
    std::snprintf(map, sizeof map, "0 %u 1", unsigned(gid));
    if (!put("/proc/self/gid_map", map))
        return false;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", folder, "tmpfs", 0, "size=64k") != 0)
        return false;
    char fill[256];
    std::snprintf(fill, sizeof fill, "%s/fill", folder);
    const int fd = ::open(fill, O_WRONLY | O_CREAT, 0600);
    if (fd < 0)
        return false;
    static const char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    ::close(fd);
    return true;
}

// How the client is started besides its command line and data root.
struct ClientStart {
    QString workingFolder;
    // Run by the superuser, the client keeps its user but loses the powers that override
    // write permissions, so a folder's permission bits hold for it. Another user (say,
    // nobody) would not do: the build, and so the client and its libraries, may lie in a
    // folder closed to everyone but its owner. Taken out of the bounding set, the powers stay
    // lost across the exec, where a superuser's are otherwise given back in full.
    bool unprivileged = false;
    // Bytes, 0: none. No file of the client grows past it (prlimit --fsize).
    rlim_t fileSizeLimit = 0;
    // The client is killed at its first rename onto a file of this name, the new content
    // written whole beside it.
    QString killAtRenameOnto;
    // Set: the default data root lies under this XDG_DATA_HOME; with `defaultDataRoot`,
    // QX_DATA_ROOT is not set and the client goes there.
    QString dataHome;
    bool defaultDataRoot = false;
    // A folder made a disk with no byte free for the client (onAFullDisk).
    QByteArray fullDiskAt;
    // Set: the client has no display to show its window on, no runtime folder named, and this
    // folder for its temporary files.
    QString withoutDisplayTemporaryFolder;
};

// The client started headless, with the environment's data root at `dataRoot` (a flag on the
// command line takes its place); killed if still running at the end.
class ClientProcess {
public:
    ClientProcess(const QStringList& arguments, const QString& dataRoot, const ClientStart& start = ClientStart())
    {
        const bool unprivileged = start.unprivileged && ::geteuid() == 0;
        const rlim_t fileSizeLimit = start.fileSizeLimit;
        const QByteArray fullDiskAt = start.fullDiskAt;
        process_.setChildProcessModifier([unprivileged, fileSizeLimit, fullDiskAt] {
            if (!fullDiskAt.isEmpty() && !onAFullDisk(fullDiskAt.constData()))
                ::_exit(126);
            // As a shell starts it: an ignored signal stays ignored across the exec, and this
            // test process may ignore SIGXFSZ (its file-size limits do).
            ::signal(SIGXFSZ, SIG_DFL);
            if (fileSizeLimit > 0) {
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (unprivileged
                && (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0
                    || ::prctl(PR_CAPBSET_DROP, CAP_FOWNER, 0, 0, 0) != 0))
                ::_exit(127);
        });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QX_DATA_ROOT"), dataRoot);
        if (!start.dataHome.isEmpty())
            environment.insert(QStringLiteral("XDG_DATA_HOME"), start.dataHome);
        if (start.defaultDataRoot)
            environment.remove(QStringLiteral("QX_DATA_ROOT"));
        if (!start.killAtRenameOnto.isEmpty())
            stopAtRename(environment, start.killAtRenameOnto, false);
        if (!start.withoutDisplayTemporaryFolder.isEmpty()) {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
                environment.remove(QLatin1String(name));
            environment.insert(QStringLiteral("TMPDIR"), start.withoutDisplayTemporaryFolder);
        }
        process_.setProcessEnvironment(environment);
        if (!start.workingFolder.isEmpty())
            process_.setWorkingDirectory(start.workingFolder);
        process_.start(QStringLiteral(QX_CLIENT), arguments);
    }
    ~ClientProcess()
    {
        if (isRunning()) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    // Whether it ends by itself in time.
    bool ends()
    {
        return qxtest::runUntil([this] { return !isRunning(); }, kClientStart);
    }
    void kill()
    {
        process_.kill();
        process_.waitForFinished();
    }
    void signal(int number) { ::kill(pid_t(process_.processId()), number); }
    int exitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
    // What it said on standard error, its last line alone.
    QString said()
    {
        said_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return said_;
    }
    QString lastLine() { return said().trimmed().section(QLatin1Char('\n'), -1); }
    // What it printed on standard output.
    QString printed()
    {
        printed_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
        return printed_;
    }

private:
    QProcess process_;
    QString said_;
    QString printed_;
};

// A client owns the data root and takes links: it answers the bare "qx:" a later start sends.
bool clientAnswersOn(const QString& dataRoot)
{
    return QXLinkForwarder(QXLinkForwarder::socketPathForDataRoot(dataRoot)).forward(QUrl(QStringLiteral("qx:")), 1000);
}

// The client started with `arguments` from a folder of its own, as from a terminal: it must end
// by itself with status 1, having made no folder there and kept nothing on the environment's
// data root (were the refusal missed, it would run headless on that root). Its last line.
QString refusalOf(const QStringList& arguments)
{
    QTemporaryDir workingFolder;
    QTemporaryDir dataRoot;
    if (!workingFolder.isValid() || !dataRoot.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return {};
    }
    ClientStart start;
    start.workingFolder = workingFolder.path();
    ClientProcess client(arguments, dataRoot.path(), start);
    if (!client.ends()) {
        ADD_FAILURE() << "the client ran";
        return {};
    }
    EXPECT_EQ(client.exitCode(), 1) << client.said().toStdString();
    EXPECT_TRUE(QDir(workingFolder.path()).isEmpty()) << "no folder is made for a flag";
    EXPECT_TRUE(QDir(dataRoot.path()).isEmpty()) << "nothing is kept on the root of the environment";
    return client.lastLine();
}

TEST(ClientCommandLineTest, AFlagWithoutItsValueIsRefusedWithStatusOne)
{
    struct Case {
        QStringList arguments;
        QString named; // the flag the line names
        bool withoutValue = true; // false: a value it cannot use
    };
    const Case cases[] = {
        {{"--data-root", "--server", "https://cfg.example"}, "--data-root"},
        {{"--data-root"}, "--data-root"},
        {{"--data-root="}, "--data-root"},
        {{"--server", "https://cfg.example", "--data-root", ""}, "--data-root"},
        {{"--server"}, "--server"},
        {{"--server", "--data-root", "data"}, "--server"},
        {{"--configuration-base="}, "--configuration-base"},
        {{"--configuration-test-base", "--data-root", "data"}, "--configuration-test-base"},
        {{"--scale", "--data-root", "data"}, "--scale"},
        {{"--scale", "big"}, "--scale", false},
        {{"--scale=0"}, "--scale", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const QString line = refusalOf(c.arguments);
        EXPECT_TRUE(line.startsWith(QStringLiteral("qx: ") + c.named)) << line.toStdString();
        EXPECT_EQ(line.contains(QStringLiteral(" is given without its value")), c.withoutValue) << line.toStdString();
    }
}

// Asked for its options, the client prints them on standard output and ends with status 0, as a
// command does: it opens no window and makes nothing, neither the data root it was given nor the
// default one, nor a folder where it was started. The version is answered the same way.
TEST(ClientCommandLineTest, HelpPrintsTheOptionsAndEndsWithNothingMade)
{
    struct Case {
        QStringList arguments;
        bool help = true; // false: the version
    };
    const Case cases[] = {
        {{"--help"}},
        {{"-h"}},
        {{"--scale", "2", "--help"}},
        {{"--data-root", "--help"}},
        {{"--help", "--no-such-option"}},
        {{"-platform", "offscreen", "--help"}},
        {{"--version"}, false},
    };
    for (const Case& c : cases) {
        for (const bool defaultDataRoot : {false, true}) {
            SCOPED_TRACE(c.arguments.join(' ').toStdString());
            SCOPED_TRACE(defaultDataRoot ? "on the default data root" : "on QX_DATA_ROOT");
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            const QString workingFolder = folder.filePath(QStringLiteral("here"));
            ASSERT_TRUE(QDir().mkpath(workingFolder));
            const QString dataRoot = folder.filePath(QStringLiteral("root"));
            const QString dataHome = folder.filePath(QStringLiteral("home-data"));
            ClientStart start;
            start.workingFolder = workingFolder;
            start.dataHome = dataHome;
            start.defaultDataRoot = defaultDataRoot;
            ClientProcess client(c.arguments, dataRoot, start);
            ASSERT_TRUE(client.ends()) << "the client ran";
            EXPECT_EQ(client.exitCode(), 0) << client.said().toStdString();
            const QString printed = client.printed();
            if (c.help) {
                EXPECT_TRUE(printed.startsWith(QStringLiteral("Usage: qx "))) << printed.toStdString();
                for (const char* option : {"--data-root DIR", "--server URL", "--configuration-base URL",
                                           "--configuration-test-base URL", "--scale N", "-h, --help", "--version",
                                           "-platform", "--webEngineArgs"})
                    EXPECT_TRUE(printed.contains(QLatin1String(option))) << option << " is not told: " << printed.toStdString();
            } else {
                EXPECT_EQ(printed, QStringLiteral("qx " QX_BUNDLE_VERSION "\n"));
            }
            EXPECT_EQ(client.said(), QString()) << "nothing is said on standard error";
            EXPECT_TRUE(QDir(workingFolder).isEmpty()) << "a folder is made where it was started";
            EXPECT_FALSE(QFileInfo::exists(dataRoot)) << "the data root is made";
            EXPECT_FALSE(QFileInfo::exists(dataHome)) << "the default data folder is made";
        }
    }
}

// An option the client does not know (a mistyped one above all: "--data-rot DIR" would start on
// the default data root) is refused in a "qx: " line with status 1, before anything is made.
TEST(ClientCommandLineTest, AnUnknownOptionIsRefusedWithStatusOne)
{
    struct Case {
        QStringList arguments;
        QString named;
    };
    const Case cases[] = {
        {{"--data-rot", "/tmp/qx-elsewhere"}, "--data-rot"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"-x"}, "-x"},
        {{"--scale", "2", "--verbose"}, "--verbose"},
        {{"qx:1001", "--helpme"}, "--helpme"},
        {{"-platform", "offscreen", "--scal=2"}, "--scal=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(refusalOf(c.arguments), QStringLiteral("qx: unknown option \"%1\" (qx --help lists the options); "
                                                         "the client does not start")
                                              .arg(c.named));
    }
}

// Refusing an unknown option is all the client says and does, also started where it has no
// display and no runtime folder: no word of the display, of the superuser's web pages or of a
// runtime folder the toolkit would make among the temporary files.
TEST(ClientCommandLineTest, AnUnknownOptionIsTheOnlyWordWithoutADisplay)
{
    for (const QStringList& arguments : {QStringList{"--bogus"}, QStringList{"-platform", "xcb", "--bogus"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QTemporaryDir temporary;
        QTemporaryDir dataRoot;
        ASSERT_TRUE(temporary.isValid() && dataRoot.isValid());
        ClientStart start;
        start.withoutDisplayTemporaryFolder = temporary.path();
        ClientProcess client(arguments, dataRoot.path(), start);
        ASSERT_TRUE(client.ends()) << "the client ran";
        EXPECT_EQ(client.exitCode(), 1);
        EXPECT_EQ(client.said(), QStringLiteral("qx: unknown option \"--bogus\" (qx --help lists the options); the "
                                                "client does not start\n"));
        EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_TRUE(QDir(dataRoot.path()).isEmpty());
    }
}

// The toolkit's own options, and the page engine's after --webEngineArgs, are no options the
// client refuses: it starts with them and owns its data root.
TEST(ClientCommandLineTest, TheToolkitsOwnOptionsStillWork)
{
    const QStringList cases[] = {
        {"-platform", "offscreen", "-reverse"},
        {"--platform", "offscreen", "-style", "fusion"},
        {"-qwindowgeometry", "640x960+0+0", "--webEngineArgs", "--disable-gpu", "--no-such-chromium-flag"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QTemporaryDir dataRoot;
        ASSERT_TRUE(dataRoot.isValid());
        ClientProcess client(arguments, dataRoot.path());
        EXPECT_TRUE(qxtest::runUntil([&] { return clientAnswersOn(dataRoot.path()) || !client.isRunning(); },
                                     kClientStart));
        EXPECT_TRUE(client.isRunning()) << client.said().toStdString();
    }
}

// A flag given twice would be read once by one part of the client and once by another (the data
// root from the first, the server from the last): the user's data would go where they did not
// say, without a word. Refused, with neither folder made.
TEST(ClientCommandLineTest, AFlagGivenTwiceIsRefusedWithStatusOne)
{
    struct Case {
        QStringList arguments;
        QString said; // what the line says after "qx: "
    };
    const Case cases[] = {
        {{"--data-root", "first", "--data-root", "second"}, "--data-root is given twice"},
        {{"--data-root=first", "--data-root", "second"}, "--data-root is given twice"},
        {{"--scale", "2", "--data-root", "first", "--scale=3"}, "--scale is given twice"},
        {{"--server", "https://a.example", "--configuration-base", "https://b.example"},
         "--server is given twice (the second time as --configuration-base)"},
        {{"--configuration-test-base=https://a.example", "--configuration-test-base=https://a.example"},
         "--configuration-test-base is given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(refusalOf(c.arguments), QStringLiteral("qx: ") + c.said + QStringLiteral("; the client does not start"));
    }
}

// A root the client could keep nothing in would start at "Dodaj konto" as if new, and lose
// every account added there: it is refused instead, and what is there stays as it was.
TEST(ClientCommandLineTest, ADataRootNothingCanBeKeptInIsRefusedWithStatusOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile notes(file);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("kept");
    }
    // The superuser writes into any folder: the client runs without that power (see ClientProcess).
    const QString readOnly = folder.filePath(QStringLiteral("QX"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    struct Case {
        const char* name;
        QString root;
        QString said;
        bool unprivileged = false;
    };
    const Case cases[] = {
        {"a regular file", file, QStringLiteral("qx: the data root \"%1\" is not a folder").arg(file)},
        {"a folder inside a regular file", file + QStringLiteral("/QX"),
         QStringLiteral("qx: the data root \"%1/QX\" cannot be made").arg(file)},
        {"a folder that cannot be written", readOnly,
         QStringLiteral("qx: the data root \"%1\" cannot be written").arg(readOnly), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir environmentRoot;
        ClientStart start;
        start.unprivileged = c.unprivileged;
        ClientProcess client({QStringLiteral("--data-root"), c.root}, environmentRoot.path(), start);
        ASSERT_TRUE(client.ends()) << "the client ran";
        EXPECT_EQ(client.exitCode(), 1) << client.said().toStdString();
        EXPECT_TRUE(client.lastLine().startsWith(c.said)) << client.said().toStdString();
    }
    QFile notes(file);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("kept"));
    EXPECT_TRUE(QDir(readOnly).isEmpty());
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Two clients on one data root would each open its stores and write over the other: whatever
// the timing, one stays and the other says that the client runs there already and ends; a
// lock left by a killed client does not keep the next one out.
TEST(ClientCommandLineTest, OneClientOwnsADataRootWhateverTheTiming)
{
    struct Case {
        const char* name;
        bool afterAKilledClient;
        int starts;
        unsigned long apartMs;
    };
    const Case cases[] = {
        {"two started at the same moment", false, 2, 0},
        {"two started 0.3 s apart", false, 2, 300},
        {"one started over the lock of a killed client", true, 1, 0},
        {"two started at once over the lock of a killed client", true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dataRoot;
        ASSERT_TRUE(dataRoot.isValid());
        const QString root = dataRoot.path();
        if (c.afterAKilledClient) {
            ClientProcess killed({}, root);
            ASSERT_TRUE(qxtest::runUntil([&] { return clientAnswersOn(root); }, kClientStart)) << killed.said().toStdString();
            killed.kill();
            ASSERT_TRUE(QFile::exists(QXDataRootLock::lockPathForDataRoot(root)));
        }
        std::vector<std::unique_ptr<ClientProcess>> clients;
        for (int i = 0; i < c.starts; ++i) {
            if (i > 0 && c.apartMs > 0)
                QThread::msleep(c.apartMs);
            clients.push_back(std::make_unique<ClientProcess>(QStringList(), root));
        }
        if (c.starts == 2) {
            ASSERT_TRUE(qxtest::runUntil([&] { return !clients[0]->isRunning() || !clients[1]->isRunning(); },
                                         kClientStart))
                << "both stay up";
            ClientProcess& ended = clients[0]->isRunning() ? *clients[1] : *clients[0];
            EXPECT_EQ(ended.exitCode(), 0) << ended.said().toStdString();
            EXPECT_EQ(ended.lastLine(), QStringLiteral("qx: QX already runs on the data root \"%1\"; this start ends")
                                            .arg(QDir(root).absolutePath()));
        }
        EXPECT_TRUE(qxtest::runUntil([&] { return clientAnswersOn(root); }, kClientStart));
        const int running = int(std::count_if(clients.begin(), clients.end(), [](const auto& client) { return client->isRunning(); }));
        EXPECT_EQ(running, 1);
    }

    // A later start with a link hands it to the owner.
    QTemporaryDir dataRoot;
    const QString root = dataRoot.path();
    ClientProcess owner({}, root);
    ASSERT_TRUE(qxtest::runUntil([&] { return clientAnswersOn(root); }, kClientStart)) << owner.said().toStdString();
    ClientProcess later({QStringLiteral("qx:1001")}, root);
    ASSERT_TRUE(later.ends());
    EXPECT_EQ(later.exitCode(), 0) << later.said().toStdString();
    EXPECT_EQ(later.lastLine(), QStringLiteral("qx: QX already runs on the data root \"%1\"; the link was handed to it")
                                    .arg(QDir(root).absolutePath()));
    EXPECT_TRUE(owner.isRunning());
}

// Asked to end (a desktop session ending, a service manager), the client ends as closing its
// window does: with status 0, its stores saved and its settings written on the way out, which
// the last write of a clean end (no quit left unfinished) shows.
TEST(ClientCommandLineTest, StoppedByASignalTheClientEndsAsClosingItsWindowDoes)
{
    QTemporaryDir dataRoot;
    ASSERT_TRUE(dataRoot.isValid());
    const QString settings = dataRoot.filePath(QStringLiteral("Library/Preferences/QX.defaults"));
    const auto quitLeftUnfinished = [&] {
        return fnd::UserDefaults(settings).boolForKey(QStringLiteral("intentionalAppQuit"));
    };
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(QFile::remove(settings) || !QFile::exists(settings));
        ClientProcess client({}, dataRoot.path());
        // A first start of this version marks its quit unfinished until it ends cleanly.
        ASSERT_TRUE(qxtest::runUntil(quitLeftUnfinished, kClientStart)) << client.said().toStdString();
        client.signal(number);
        ASSERT_TRUE(client.ends()) << client.said().toStdString();
        EXPECT_EQ(client.exitCode(), 0) << client.said().toStdString();
        EXPECT_FALSE(quitLeftUnfinished());
    }
}

// A client killed while writing its settings leaves their new content beside them. The next
// start takes that away before it writes anything, and leaves the settings, and what a user
// keeps beside them under a name much like it, as they were.
TEST(ClientCommandLineTest, AStartRemovesWhatAClientKilledWhileWritingItsSettingsLeft)
{
    QTemporaryDir dataRoot;
    ASSERT_TRUE(dataRoot.isValid());
    const QString root = dataRoot.path();
    const QDir preferences(root + QStringLiteral("/Library/Preferences"));
    const QString settings = preferences.filePath(QStringLiteral("QX.defaults"));
    const QString usersCopy = preferences.filePath(QStringLiteral("QX.defaults.backup"));
    const auto othersThere = [&] {
        QStringList names = preferences.entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(QStringLiteral("QX.defaults"));
        names.removeAll(QStringLiteral("QX.defaults.backup"));
        return names;
    };
    {
        ClientProcess first({}, root);
        ASSERT_TRUE(qxtest::runUntil([&] { return clientAnswersOn(root) && QFile::exists(settings); }, kClientStart))
            << first.said().toStdString();
        first.kill();
    }
    {
        QFile copy(usersCopy);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("the user's");
    }
    const QByteArray before = [&] {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());

    ClientStart killedAtTheRename;
    killedAtTheRename.killAtRenameOnto = QStringLiteral("QX.defaults");
    ClientProcess killed({}, root, killedAtTheRename);
    ASSERT_TRUE(killed.ends()) << killed.said().toStdString();
    const QStringList left = othersThere();
    ASSERT_EQ(left.size(), 1) << "the killed write's copy, and nothing of the start before: "
                              << left.join(' ').toStdString();
    EXPECT_TRUE(left.front().contains(QStringLiteral("QX.defaults"))) << left.front().toStdString();
    QFile kept(settings);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before) << "the settings stay as they were";
    kept.close();

    ClientProcess next({}, root);
    ASSERT_TRUE(qxtest::runUntil([&] { return clientAnswersOn(root); }, kClientStart)) << next.said().toStdString();
    EXPECT_EQ(othersThere(), QStringList());
    QFile copy(usersCopy);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("the user's"));
    EXPECT_FALSE(fnd::UserDefaults(settings).persistentValues().isEmpty()) << "the settings are read";
}

// A data root that holds much besides the client's folders (a home folder given as the root, the
// demo server's folder under `scripts/qx run`): a start looks for leftovers only in its own
// folders. A large tree elsewhere, full of copies named as a killed write's, is neither taken
// nor walked.
TEST(ClientCommandLineTest, AStartLooksForLeftoversOnlyInTheClientsOwnFolders)
{
    QTemporaryDir dataRoot;
    ASSERT_TRUE(dataRoot.isValid());
    const QString root = dataRoot.path();
    const QString copyName = QStringLiteral(".ports.aB3xY9.unfinished");
    const auto keep = [](const QString& path, const QByteArray& content) {
        QFile file(path);
        return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    QStringList others;
    for (int i = 0; i < 2000; ++i)
        others << root + QStringLiteral("/server/%1/%2/").arg(i / 50).arg(i % 50) + copyName;
    for (const QString& other : others)
        ASSERT_TRUE(keep(other, "the demo's"));
    const QString own = root + QStringLiteral("/Library/Caches/.picture.png.Qw12Er.unfinished");
    ASSERT_TRUE(keep(own, "a killed write's"));

    ClientProcess client({}, root);
    ASSERT_TRUE(qxtest::runUntil([&] { return clientAnswersOn(root); }, kClientStart)) << client.said().toStdString();
    EXPECT_FALSE(QFile::exists(own)) << "the client's own folders are swept";
    EXPECT_EQ(std::count_if(others.cbegin(), others.cend(), [](const QString& other) { return QFile::exists(other); }),
              others.size());
}

// Under a file-size limit that leaves room for nothing it keeps (prlimit --fsize), each write of
// the client fails as on a full disk, and is said; the client goes on, still owns its root, and
// ends cleanly when asked.
TEST(ClientCommandLineTest, AWritePastTheFileSizeLimitFailsAndTheClientGoesOn)
{
    QTemporaryDir dataRoot;
    ASSERT_TRUE(dataRoot.isValid());
    const QString root = dataRoot.path();
    ClientStart limited;
    limited.fileSizeLimit = 256;
    ClientProcess client({}, root, limited);
    ASSERT_TRUE(qxtest::runUntil(
        [&] { return client.said().contains(QStringLiteral("UserDefaults: cannot write")) || !client.isRunning(); },
        kClientStart));
    ASSERT_TRUE(client.isRunning()) << "it ended: " << client.said().toStdString();
    EXPECT_TRUE(clientAnswersOn(root));

    // Asked to end as a desktop session asks, with writes still waiting to be tried again: it
    // ends cleanly and says what was not kept.
    client.signal(SIGTERM);
    ASSERT_TRUE(client.ends());
    EXPECT_EQ(client.exitCode(), 0) << client.said().toStdString();
    EXPECT_TRUE(client.said().contains(QStringLiteral("could not be written"))) << client.said().toStdString();
}

// With no byte free on the disk of its data root the client does not start, and says so on the
// terminal and in a window, which stays until the user has read it (here: until the client is
// asked to end), for a user who started it from the desktop sees no terminal.
TEST(ClientCommandLineTest, AStartOnADiskWithNoByteFreeIsRefusedInAWindowToo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString disk = folder.path() + QStringLiteral("/disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    const QByteArray diskPath = QFile::encodeName(disk);
    if (!qxtest::inChildProcess([&] { return onAFullDisk(diskPath.constData()) ? QString() : QStringLiteral("no"); }).isEmpty())
        GTEST_SKIP() << "no file system of its own can be made here (no user namespaces)";
    ClientStart full;
    full.fullDiskAt = diskPath;
    ClientProcess client({}, disk + QStringLiteral("/root"), full);
    const QString refusal = QStringLiteral("is full; the client does not start");
    ASSERT_TRUE(qxtest::runUntil([&] { return client.said().contains(refusal) || !client.isRunning(); }, kClientStart));
    EXPECT_TRUE(client.said().contains(refusal)) << client.said().toStdString();
    EXPECT_TRUE(client.isRunning()) << "no window waits for the user: " << client.said().toStdString();
    client.signal(SIGTERM);
    ASSERT_TRUE(client.ends());
    EXPECT_EQ(client.exitCode(), 1);
}

// `scripts/qx run` as a user starts it on this build, its output kept in a file beside the
// folders it is given (the demo server says much); killed if still running at the end.
class FrontDoor {
public:
    FrontDoor(const QStringList& arguments, const QProcessEnvironment& environment, const QString& log)
        : log_(log)
    {
        process_.setProcessEnvironment(environment);
        process_.setStandardOutputFile(log);
        process_.setStandardErrorFile(log, QIODevice::Append);
        process_.start(QStringLiteral(QX_SOURCE_ROOT "/scripts/qx"), QStringList{QStringLiteral("run")} + arguments);
    }
    ~FrontDoor()
    {
        if (process_.state() != QProcess::NotRunning) {
            // The script's own end stops the demo; the client goes with its data root's owner.
            process_.terminate();
            process_.waitForFinished();
        }
    }
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    bool ends() { return qxtest::runUntil([this] { return !isRunning(); }, kClientStart); }
    int exitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
    QString said() const
    {
        QFile file(log_);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    QProcess process_;
    QString log_;
};

// The environment of a user's terminal on this build: the default data root in a folder of the
// test's, a phone screen drawn offscreen, the build left as it is.
QProcessEnvironment terminalEnvironment(const QString& dataHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QX_BUILD_DIR"), QStringLiteral(QX_BUILD_ROOT));
    environment.insert(QStringLiteral("QX_JOBS"), QStringLiteral("2"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.remove(QStringLiteral("QX_DATA_ROOT"));
    environment.remove(QStringLiteral("QX_CONFIGURATION_BASE"));
    return environment;
}

// The process that holds the data root, as its lock names it; 0 when none does.
qint64 ownerOf(const QString& dataRoot)
{
    qint64 pid = 0;
    QString host;
    QString application;
    QLockFile lock(QXDataRootLock::lockPathForDataRoot(dataRoot));
    return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
}

// The folder the user names (with the flag, or QX_DATA_ROOT) holds the demo and the client's
// data; the default folder and any other one named stay untouched. The client's end stops the
// demo with it.
TEST(FrontDoorTest, TheDemoAndTheClientKeepTheirFilesUnderTheDataRootTheUserNames)
{
    struct Case {
        const char* name;
        bool flag;       // named with --data-root
        bool joined;     // as "--data-root=DIR"
        bool environment; // QX_DATA_ROOT names a folder (the named one when no flag is given)
    };
    const Case cases[] = {
        {"--data-root DIR", true, false, false},
        {"--data-root=DIR over QX_DATA_ROOT", true, true, true},
        {"QX_DATA_ROOT alone", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString named = folder.filePath(QStringLiteral("named"));
        const QString other = folder.filePath(QStringLiteral("other"));
        const QString dataHome = folder.filePath(QStringLiteral("home-data"));
        const QString defaultRoot = dataHome + QStringLiteral("/QX/QX");
        QProcessEnvironment environment = terminalEnvironment(dataHome);
        if (c.environment)
            environment.insert(QStringLiteral("QX_DATA_ROOT"), c.flag ? other : named);
        QStringList arguments;
        if (c.flag && c.joined)
            arguments << QStringLiteral("--data-root=") + named;
        else if (c.flag)
            arguments << QStringLiteral("--data-root") << named;
        FrontDoor door(arguments, environment, folder.filePath(QStringLiteral("run.log")));

        // Wherever the client went, it is found and ended there.
        const QStringList roots{named + QStringLiteral("/demo"), other + QStringLiteral("/demo"),
                                defaultRoot + QStringLiteral("/demo")};
        QString used;
        ASSERT_TRUE(qxtest::runUntil([&] {
            for (const QString& root : roots)
                if (QFile::exists(QXDataRootLock::lockPathForDataRoot(root)) && clientAnswersOn(root))
                    used = root;
            return !used.isEmpty() || !door.isRunning();
        }, kClientStart));
        ASSERT_FALSE(used.isEmpty()) << "the run ended without a client: " << door.said().toStdString();
        const qint64 client = ownerOf(used);
        EXPECT_EQ(used, roots[0]) << door.said().toStdString();
        EXPECT_TRUE(QFile::exists(named + QStringLiteral("/demo/server/configuration-base"))) << "the demo runs there";
        EXPECT_FALSE(QFileInfo::exists(dataHome + QStringLiteral("/QX"))) << "the default folder is made";
        EXPECT_FALSE(QFileInfo::exists(other)) << "the folder of the environment is used";

        ASSERT_GT(client, 0);
        ASSERT_EQ(::kill(pid_t(client), SIGTERM), 0);
        ASSERT_TRUE(door.ends()) << door.said().toStdString();
        EXPECT_FALSE(QFile::exists(named + QStringLiteral("/demo/server/lock"))) << "the demo still runs";
    }
}

// A data root named twice at the front door is the client's refusal, before any demo starts.
TEST(FrontDoorTest, ADataRootNamedTwiceIsRefusedBeforeTheDemoStarts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString dataHome = folder.filePath(QStringLiteral("home-data"));
    const QString first = folder.filePath(QStringLiteral("first"));
    const QString second = folder.filePath(QStringLiteral("second"));
    FrontDoor door({QStringLiteral("--data-root"), first, QStringLiteral("--data-root=") + second},
                   terminalEnvironment(dataHome), folder.filePath(QStringLiteral("run.log")));
    ASSERT_TRUE(door.ends());
    EXPECT_EQ(door.exitCode(), 1) << door.said().toStdString();
    EXPECT_EQ(door.said().trimmed().section(QLatin1Char('\n'), -1),
              QStringLiteral("qx: --data-root is given twice; the client does not start"))
        << door.said().toStdString();
    for (const QString& made : {first, second, dataHome})
        EXPECT_FALSE(QFileInfo::exists(made)) << made.toStdString();
}

} // namespace
} // namespace app_test
