// The demo server as `scripts/qx run` starts it, a process of its own on a folder of a data
// root: while it runs it holds that folder, and a second one started there refuses with a word
// and leaves the first's files alone; once the first has ended, killed or not, the folder is
// free again.
#include "platform/foundation/WholeFile.h"
#include "tests/app/DemoServerProcess.h"
#include "tests/app/StopAtRenameSupport.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include "tests/peer/ConfigurationService.h"
#include "tests/support/EventLoop.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>
#include <signal.h>

namespace app_test {
namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `folder` (hidden ones too), as paths inside it.
QSet<QString> filesBelow(const QString& folder)
{
    QSet<QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(folder).relativeFilePath(it.next()));
    return files;
}

TEST(DemoServerProcessTest, ASecondServerOnAFolderInUseRefusesAndLeavesTheFirstsFilesAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString basePath = folder.filePath(QStringLiteral("configuration-base"));
    const QString statePath = folder.filePath(QStringLiteral("demo-state.json"));

    auto first = std::make_unique<DemoServerProcess>(folder.path());
    ASSERT_TRUE(first->ready());
    const QByteArray base = contentOf(basePath);
    const QByteArray state = contentOf(statePath);
    ASSERT_FALSE(base.isEmpty());
    ASSERT_FALSE(state.isEmpty());

    DemoServerProcess second(folder.path());
    ASSERT_FALSE(second.ready()) << "it does not start";
    ASSERT_TRUE(second.ends());
    EXPECT_NE(second.process().exitCode(), 0);
    const QString word = QString::fromUtf8(second.process().readAllStandardError());
    EXPECT_TRUE(word.contains(QStringLiteral("another demo server"))) << word.toStdString();
    EXPECT_TRUE(word.contains(folder.filePath(QStringLiteral("lock")))) << "it names the lock file: " << word.toStdString();
    EXPECT_EQ(contentOf(basePath), base) << "the first's base stays";
    EXPECT_EQ(contentOf(statePath), state) << "the first's record stays";

    // The first killed: its lock and base stay behind, and the next run takes the folder over.
    first->process().kill();
    ASSERT_TRUE(first->ends());
    first.reset();
    DemoServerProcess third(folder.path());
    ASSERT_TRUE(third.ready());
    EXPECT_FALSE(contentOf(basePath).isEmpty());
    // Stopped as the script stops it: its base goes with it.
    third.process().terminate();
    ASSERT_TRUE(third.ends());
    EXPECT_FALSE(QFile::exists(basePath));
}

// A lock file left by a run killed elsewhere (a data root in a home shared between machines, a
// container with a new host name each start) names a process this machine cannot ask about:
// nobody holds it open, so the next run takes it over.
TEST(DemoServerProcessTest, ALockLeftUnderAnotherHostOrMachineIsTakenOver)
{
    const struct {
        const char* name;
        QByteArray lines; // pid, application, host name, machine id, boot id
    } left[] = {
        {"another host name", "999999\nqx-demo-server\nbuild-container-7f3a\n\n\n"},
        {"another machine id", "999999\nqx-demo-server\nother-desk\n0123456789abcdef0123456789abcdef\nb00t\n"},
    };
    for (const auto& c : left) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QFile lock(folder.filePath(QStringLiteral("lock")));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(c.lines);
        lock.close();
        DemoServerProcess server(folder.path());
        ASSERT_TRUE(server.ready()) << server.process().readAllStandardError().toStdString();
        EXPECT_NE(contentOf(folder.filePath(QStringLiteral("lock"))), c.lines) << "the lock is this run's now";
        server.process().terminate();
        ASSERT_TRUE(server.ends());
    }
}

// The script stops the demo with SIGTERM, a terminal with SIGINT (Ctrl-C) or SIGHUP (closed):
// however soon after the ready line it comes, the server ends in order, leaving neither its
// base nor its lock behind, and the next run starts on the same folder.
TEST(DemoServerProcessTest, AStopRightAfterTheReadyLineEndsItInOrder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString basePath = folder.filePath(QStringLiteral("configuration-base"));
    const QString lockPath = folder.filePath(QStringLiteral("lock"));
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DemoServerProcess server(folder.path());
        ASSERT_TRUE(server.ready());
        ASSERT_EQ(::kill(pid_t(server.process().processId()), c.signal), 0);
        ASSERT_TRUE(server.ends());
        EXPECT_EQ(server.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(server.process().exitCode(), 0) << server.process().readAllStandardError().constData();
        EXPECT_FALSE(QFile::exists(basePath));
        EXPECT_FALSE(QFile::exists(lockPath));
    }
}

// A disc that takes no more of the demo's files (a file-size limit of the process, so that each
// write fails at the flush of its bytes, as on a full disc): the demo still starts and says what
// it cannot write, and its record, its e-disc's index and its log stay as the last run left them,
// whole, for the next run to go on from.
TEST(DemoServerProcessTest, WritesThatFailAtTheFlushLeaveTheKeptFilesWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList kept = {QStringLiteral("demo-state.json"), QStringLiteral("edisc/index.json")};
    {
        DemoServerProcess first(folder.path());
        ASSERT_TRUE(first.ready());
        first.process().terminate();
        ASSERT_TRUE(first.ends());
    }
    // A record of a run before the log, whose changes the next start moves into the log: the
    // log, and after it the record, are written at the start.
    QFile record(folder.filePath(kept[0]));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    QJsonObject sections = QJsonDocument::fromJson(record.readAll()).object();
    record.close();
    ASSERT_FALSE(sections.isEmpty());
    QJsonArray changes;
    for (int i = 0; i < 20; ++i)
        changes.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("interlocutorDeleted")},
                                   {QStringLiteral("id"), QStringLiteral("%1").arg(2000000 + i)},
                                   {QStringLiteral("type"), 1}});
    sections.insert(QStringLiteral("archiveChanges"), changes);
    ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    record.write(QJsonDocument(sections).toJson());
    record.close();
    QMap<QString, QByteArray> before;
    for (const QString& name : kept)
        before.insert(name, contentOf(folder.filePath(name)));
    ASSERT_GT(before.value(kept[1]).size(), 600);

    // Room for the lock, the ports and the base, not for a record, an index or a log.
    DemoServerProcess limited(folder.path(), 512);
    ASSERT_TRUE(limited.ready()) << limited.process().readAllStandardError().toStdString();
    limited.process().kill();
    ASSERT_TRUE(limited.ends());
    const QString word = QString::fromUtf8(limited.process().readAllStandardError());
    EXPECT_TRUE(word.contains(QStringLiteral("index.json"))) << "it says what it cannot write: " << word.toStdString();
    for (const QString& name : kept)
        EXPECT_EQ(contentOf(folder.filePath(name)), before.value(name)) << name.toStdString() << " stays whole";
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("demo-state.archive.log")))
                 && contentOf(folder.filePath(QStringLiteral("demo-state.archive.log"))).isEmpty())
        << "no empty log";

    // The next run, with room again, reads all of it: nothing is set aside as damaged.
    DemoServerProcess next(folder.path());
    ASSERT_TRUE(next.ready());
    next.process().terminate();
    ASSERT_TRUE(next.ends());
    const QString nextWord = QString::fromUtf8(next.process().readAllStandardError());
    EXPECT_FALSE(nextWord.contains(QStringLiteral("cannot be read"))) << nextWord.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("demo-state.json.bad"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("edisc/index.json.bad"))));
}

// The feed's activity of a demo that ran for years, or a number no demo could reach (edited by
// hand): the server is ready all the same, without doing each minute again; the number it cannot
// take is refused with a word, and the activity starts afresh.
TEST(DemoServerProcessTest, AStartOnYearsOfFeedActivityComesReady)
{
    const struct {
        const char* name;
        QByteArray steps;
        bool refused;
    } cases[] = {{"nine years of minutes", "4800000", false}, {"four billion", "4000000000", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QFile record(folder.filePath(QStringLiteral("demo-state.json")));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write("{\"lifeActivity\": " + c.steps + "}");
        record.close();
        DemoServerProcess server(folder.path());
        ASSERT_TRUE(server.ready()) << server.process().readAllStandardError().toStdString();
        server.process().terminate();
        ASSERT_TRUE(server.ends());
        const QString word = QString::fromUtf8(server.process().readAllStandardError());
        EXPECT_EQ(word.contains(QStringLiteral("the kept activity of the feed (%1)").arg(QString::fromLatin1(c.steps))), c.refused)
            << word.toStdString();
    }
}

// A run killed in the middle of writing a kept file leaves the new content beside the old; the
// next start takes that away, whichever file it was (the record, the e-disc's index, the ports,
// the base), and leaves the kept files and what a user keeps beside them, however alike its
// name, as they were.
TEST(DemoServerProcessTest, AStartRemovesWhatARunKilledWhileWritingLeft)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList usersOwn = {QStringLiteral("demo-state.json.backup"), QStringLiteral("demo-state.json.aB3xY9"),
                                  QStringLiteral("edisc/index.json.old")};
    // The first run writes its record once its e-disc is there: killed at that write.
    {
        DemoServerProcess killed(folder.path(), {RLIM_INFINITY, QStringLiteral("demo-state.json"), false});
        ASSERT_TRUE(killed.ends());
        ASSERT_EQ(killed.process().exitStatus(), QProcess::CrashExit);
        ASSERT_FALSE(QFile::exists(folder.filePath(QStringLiteral("demo-state.json"))));
    }
    QSet<QString> kept;
    {
        DemoServerProcess first(folder.path());
        ASSERT_TRUE(first.ready());
        first.process().terminate();
        ASSERT_TRUE(first.ends());
        kept = filesBelow(folder.path());
    }
    for (const QString& name : kept)
        EXPECT_FALSE(name.contains(QStringLiteral("demo-state.json."))) << name.toStdString();
    ASSERT_TRUE(kept.contains(QStringLiteral("demo-state.json")));
    ASSERT_TRUE(kept.contains(QStringLiteral("edisc/index.json")));
    for (const QString& name : usersOwn) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's");
        kept.insert(name);
    }

    // Each start writes the e-disc's index, the ports and the base in this order: each is killed
    // at a later one than the start before.
    const struct {
        QString name;
        QString path;
    } killedAts[] = {{QStringLiteral("index.json"), QStringLiteral("edisc/index.json")},
                     {QStringLiteral("ports"), QStringLiteral("ports")},
                     {QStringLiteral("configuration-base"), QStringLiteral("configuration-base")}};
    for (const auto& [killedAt, path] : killedAts) {
        SCOPED_TRACE(killedAt.toStdString());
        const QByteArray before = contentOf(folder.filePath(path));
        const QByteArray record = contentOf(folder.filePath(QStringLiteral("demo-state.json")));
        DemoServerProcess killed(folder.path(), {RLIM_INFINITY, killedAt, false});
        ASSERT_TRUE(killed.ends());
        ASSERT_EQ(killed.process().exitStatus(), QProcess::CrashExit);
        // What this start left, and nothing of the start before it.
        QSet<QString> left = filesBelow(folder.path());
        left.subtract(kept);
        left.remove(QStringLiteral("lock"));
        ASSERT_EQ(left.size(), 1) << QStringList(left.begin(), left.end()).join(' ').toStdString();
        EXPECT_TRUE(left.begin()->contains(killedAt)) << left.begin()->toStdString();
        EXPECT_EQ(contentOf(folder.filePath(path)), before) << "the file stays as it was";
        EXPECT_EQ(contentOf(folder.filePath(QStringLiteral("demo-state.json"))), record);
    }

    DemoServerProcess next(folder.path());
    ASSERT_TRUE(next.ready());
    next.process().terminate();
    ASSERT_TRUE(next.ends());
    EXPECT_EQ(filesBelow(folder.path()), kept);
    for (const QString& name : usersOwn)
        EXPECT_EQ(contentOf(folder.filePath(name)), QByteArray("the user's")) << name.toStdString();
    const QString word = QString::fromUtf8(next.process().readAllStandardError());
    EXPECT_FALSE(word.contains(QStringLiteral("cannot be read"))) << word.toStdString();
}

// The copy a live process is writing is never taken for a killed run's, even from a process
// that does not hold the folder: the run held in the middle of writing its ports keeps its copy,
// and once let go finishes the write and comes ready.
TEST(DemoServerProcessTest, TheCopyOfAWriteUnderWayIsNotTaken)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DemoServerProcess held(folder.path(), {RLIM_INFINITY, QStringLiteral("ports"), true});
    ASSERT_TRUE(held.halts());
    const auto copies = [&] {
        QStringList found;
        for (const QString& name : filesBelow(folder.path()))
            if (name.startsWith(QStringLiteral(".ports.")))
                found << name;
        return found;
    };
    ASSERT_EQ(copies().size(), 1);

    EXPECT_EQ(fnd::WholeFile::removeLeftovers(folder.path()), 0);
    EXPECT_EQ(copies().size(), 1);

    ASSERT_EQ(::kill(pid_t(held.process().processId()), SIGCONT), 0);
    ASSERT_TRUE(held.ready()) << held.process().readAllStandardError().toStdString();
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_FALSE(contentOf(folder.filePath(QStringLiteral("ports"))).isEmpty());
    held.process().terminate();
    ASSERT_TRUE(held.ends());
}

// The resident memory of a running process, in bytes.
qint64 residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// A GET of the demo's, its certificate taken as it is (the test does not read the demo's CA).
std::unique_ptr<QNetworkReply> fetch(QNetworkAccessManager& network, const QUrl& url, qint64 readBuffer = 0)
{
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    reply->ignoreSslErrors();
    if (readBuffer > 0)
        reply->setReadBufferSize(readBuffer);
    return reply;
}

// A large file kept by an earlier run, read through its public link by somebody who takes it
// slowly: the demo reads it from the disk as the reader takes it, holding no copy of it, and
// answers another request meanwhile. Bytes changed on the disk since they were kept never
// arrive as the whole file.
TEST(DemoServerProcessTest, ALargeKeptFileIsReadFromTheDiskAsTheReaderTakesIt)
{
    constexpr qint64 kSize = 64 << 20;
    const struct {
        const char* name;
        bool changedOnDisk;
    } cases[] = {{"as kept", false}, {"a byte changed on the disk", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QByteArray bytes(kSize, Qt::Uninitialized);
        for (qint64 i = 0; i < kSize; ++i)
            bytes[i] = char((i * 7919) >> 9);
        const QString name = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("edisc/files"))));
        QFile stored(folder.filePath(QStringLiteral("edisc/files/") + name));
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        if (c.changedOnDisk)
            bytes[kSize / 2] = char(~bytes[kSize / 2]);
        ASSERT_EQ(stored.write(bytes), kSize);
        stored.close();
        const QString path = QStringLiteral("/me/file/user/duży.bin");
        const QJsonObject index{
            {QStringLiteral("nodes"),
             QJsonArray{QJsonObject{{QStringLiteral("path"), path},
                                    {QStringLiteral("entry"), QJsonObject{{QStringLiteral("name"), QStringLiteral("duży.bin")},
                                                                          {QStringLiteral("node_type"), QStringLiteral("file")},
                                                                          {QStringLiteral("file_size"), QString::number(kSize)},
                                                                          {QStringLiteral("mod_time"), 1700000000}}},
                                    {QStringLiteral("file"), name}}}},
            {QStringLiteral("tickets"), QJsonArray{}},
            {QStringLiteral("publicLinks"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("7")},
                                                                  {QStringLiteral("path"), path}}}},
            {QStringLiteral("nextTicket"), 501},
            {QStringLiteral("nextPublicLink"), 8}};
        QFile indexFile(folder.filePath(QStringLiteral("edisc/index.json")));
        ASSERT_TRUE(indexFile.open(QIODevice::WriteOnly));
        indexFile.write(QJsonDocument(index).toJson());
        indexFile.close();

        DemoServerProcess server(folder.path());
        ASSERT_TRUE(server.ready()) << server.process().readAllStandardError().toStdString();
        const QUrl base(QString::fromUtf8(contentOf(folder.filePath(QStringLiteral("configuration-base"))).trimmed())
                        + peer::ConfigurationService::kPath);
        QNetworkAccessManager network;
        const auto configuration = [&] {
            const auto reply = fetch(network, base);
            EXPECT_TRUE(qxtest::runUntil([&] { return reply->isFinished(); }));
            return QJsonDocument::fromJson(reply->readAll()).object();
        };
        const QJsonObject answer = configuration();
        const QString edisc = answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("configs")).toArray()
                                  .at(0).toObject().value(QStringLiteral("apis")).toObject().value(QStringLiteral("edisc"))
                                  .toObject().value(QStringLiteral("url")).toString();
        ASSERT_FALSE(edisc.isEmpty()) << QJsonDocument(answer).toJson().toStdString();
        const qint64 before = residentBytes(server.process().processId());
        ASSERT_GT(before, 0);

        // The reader holds at most 256 KiB: the rest waits on the demo's side.
        const auto download = fetch(network, QUrl(edisc + QStringLiteral("/p/7")), 256 * 1024);
        QByteArray received;
        ASSERT_TRUE(qxtest::runUntil([&] {
            received += download->readAll();
            return received.size() >= 4096 || download->isFinished();
        }));
        if (!c.changedOnDisk) {
            ASSERT_FALSE(download->isFinished()) << download->errorString().toStdString() << " "
                                                 << download->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() << " "
                                                 << received.size();
        }
        EXPECT_LT(residentBytes(server.process().processId()) - before, kSize / 2)
            << "the demo holds no copy of the file while it is read";
        EXPECT_FALSE(configuration().isEmpty()) << "another request is answered meanwhile";

        ASSERT_TRUE(qxtest::runUntil([&] {
            received += download->readAll();
            return download->isFinished();
        }, std::chrono::seconds(120)));
        received += download->readAll();
        if (c.changedOnDisk) {
            EXPECT_NE(received, bytes) << "never the changed bytes as the whole file";
            EXPECT_NE(download->error(), QNetworkReply::NoError);
        } else {
            EXPECT_EQ(download->error(), QNetworkReply::NoError) << download->errorString().toStdString();
            EXPECT_TRUE(received == bytes) << received.size();
        }
        server.process().terminate();
        ASSERT_TRUE(server.ends());
    }
}

} // namespace
} // namespace app_test
