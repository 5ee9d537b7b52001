// The demo server for trying the client out (not part of the product): every service the
// client needs, on 127.0.0.1, with one demo account. See README.md.
#include "platform/foundation/ProcessLock.h"
#include "platform/foundation/StopSignals.h"
#include "platform/foundation/WholeFile.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/ListenPorts.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Why a write in `folder` fails (errno; 0 when it does not): the lock file says only that it
// could not be made, and a full disk is what a user can mend. Tried on a file with no name, so
// that nothing is left behind whatever happens; a block's worth, flushed, as a lock's few bytes
// need a block of their own.
int writeRefusal(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR ? 0 : errno;
    const QByteArray block(4096, '\n');
    int code = 0;
    for (qsizetype done = 0; done < block.size() && code == 0;) {
        const ssize_t n = ::write(fd, block.constData() + done, size_t(block.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            code = n == 0 ? ENOSPC : errno;
    }
    if (code == 0 && ::fsync(fd) != 0)
        code = errno;
    ::close(fd);
    return code;
}

// A write refused for want of room: the disk, the user's quota, or the file-size limit the demo
// was started under (which fails every write as a full disk does).
bool isNoRoom(int code)
{
    return code == ENOSPC || code == EDQUOT || code == EFBIG;
}

} // namespace

int main(int argc, char** argv)
{
    // The services draw pictures with text (ads, thumbnails), which needs the fonts of a GUI
    // application; the server shows no window, so the offscreen platform serves any display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A write past the file-size limit fails and is refused as one on a full disk is, rather
    // than ending the demo halfway through a line of its log.
    std::signal(SIGXFSZ, SIG_IGN);
    QGuiApplication app(argc, argv);
    // A stop (the script's, a terminal's Ctrl-C or its closing) is taken from here on, so one
    // that comes while the server starts or right after it says it is ready still ends it in
    // order: its base removed, its lock let go.
    const fnd::StopSignals stopSignals([] { QCoreApplication::quit(); });
    QCoreApplication::setApplicationName(QStringLiteral("qx-demo-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback services with a demo account, for trying the client out."));
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("folder"), QStringLiteral("Where the CA is kept and the base is written."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption numberOption(QStringLiteral("number"), QStringLiteral("The demo account's number."),
                                          QStringLiteral("NUMBER"), QStringLiteral("1000001"));
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("The demo account's password."),
                                            QStringLiteral("PASSWORD"), QStringLiteral("demo1234"));
    const QCommandLineOption contactsOption(QStringLiteral("contacts"),
                                            QStringLiteral("How many contacts the account has (at least 12)."),
                                            QStringLiteral("N"), QStringLiteral("12"));
    const QCommandLineOption historyOption(QStringLiteral("history"),
                                           QStringLiteral("How many archived texts, over the first 500 contacts (0: a few weeks')."),
                                           QStringLiteral("M"), QStringLiteral("0"));
    parser.addOptions({folderOption, numberOption, passwordOption, contactsOption, historyOption});
    parser.process(app);
    if (!parser.isSet(folderOption)) {
        std::fprintf(stderr, "qx-demo-server: --folder DIR is needed\n");
        return 2;
    }
    const QString folder = QDir(parser.value(folderOption)).absolutePath();
    bool numeric = false;
    parser.value(numberOption).toInt(&numeric);
    if (!numeric) {
        std::fprintf(stderr, "qx-demo-server: the number must be digits\n");
        return 2;
    }

    // One server per folder: two would each write their whole record over the other's, and
    // take each other's base and ports. The lock goes with this process; one a killed run left
    // behind is taken over.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "qx-demo-server: cannot make %s\n", qPrintable(folder));
        return 1;
    }
    QLockFile lock(folder + QStringLiteral("/lock"));
    lock.setStaleLockTime(0);
    if (!fnd::ProcessLock::tryTake(lock)) {
        qint64 holder = 0;
        QString host;
        QString application;
        if (lock.error() == QLockFile::LockFailedError && lock.getLockInfo(&holder, &host, &application))
            std::fprintf(stderr, "qx-demo-server: another demo server (process %lld on %s) runs on %s and holds %s; stop it "
                                 "first or give this one another folder\n",
                         holder, qPrintable(host.isEmpty() ? QStringLiteral("this machine") : host), qPrintable(folder),
                         qPrintable(lock.fileName()));
        else if (const int code = writeRefusal(folder); isNoRoom(code))
            std::fprintf(stderr, "qx-demo-server: cannot lock %s: the disk is full (%s); make room there or give the demo "
                                 "another folder\n",
                         qPrintable(lock.fileName()), std::strerror(code));
        else
            std::fprintf(stderr, "qx-demo-server: cannot lock %s%s%s\n", qPrintable(lock.fileName()), code ? ": " : "",
                         code ? std::strerror(code) : "");
        return 1;
    }
    // What the writes of a killed run left beside the files it keeps (the record and its parts,
    // the e-disc's index and stored files, the ports, the base, the certificates) goes before
    // this run writes anything; the folder is this run's now.
    fnd::WholeFile::removeLeftovers(folder);
    // A base left by a run that did not end names ports nobody may listen on now; this run's
    // comes once all listen.
    QFile::remove(folder + QStringLiteral("/configuration-base"));

    const peer::TestCertificateAuthority authority(QStringLiteral("QX Demo"), folder + QStringLiteral("/ca"));
    peer::DemoServer::Settings settings;
    settings.number = parser.value(numberOption);
    settings.password = parser.value(passwordOption);
    // What the demo has offered the user is kept beside its ports: once per data root.
    settings.folder = folder;
    // Nobody reads back what this run was asked: it keeps no request past its answer.
    settings.recordRequests = false;
    bool contactsOk = false;
    bool historyOk = false;
    settings.contacts = parser.value(contactsOption).toInt(&contactsOk);
    settings.history = parser.value(historyOption).toInt(&historyOk);
    if (!contactsOk || !historyOk || settings.contacts < 0 || settings.contacts > 100000 || settings.history < 0
        || settings.history > 10000000) {
        std::fprintf(stderr, "qx-demo-server: --contacts and --history take numbers (up to 100000 and 10000000)\n");
        return 2;
    }
    // The services listen where the last run on this folder did, when those ports are free:
    // a client restarted against this run finds them where its kept configuration says.
    const QString portsPath = folder + QStringLiteral("/ports");
    std::vector<quint16> lastPorts;
    if (QFile last(portsPath); last.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : last.readAll().split('\n')) {
            bool ok = false;
            const uint port = line.trimmed().toUInt(&ok);
            if (ok && port > 0 && port <= 65535)
                lastPorts.push_back(quint16(port));
        }
    }
    peer::ListenPorts::plan(lastPorts);
    peer::DemoServer server(authority, settings);
    QByteArray usedPorts;
    for (const quint16 port : peer::ListenPorts::recorded())
        usedPorts += QByteArray::number(port) + '\n';
    if (QString error; !fnd::WholeFile::write(portsPath, usedPorts, &error))
        std::fprintf(stderr, "qx-demo-server: %s\n", qPrintable(error));
    server.imServer().addLoginObserver([](peer::IMSession& session) {
        if (session.account())
            std::printf("qx-demo-server: %d signed in\n", session.account()->number);
        std::fflush(stdout);
    });

    // The client reads the base and the CA from here; the file appears only once all listen.
    if (QString error; !fnd::WholeFile::write(folder + QStringLiteral("/configuration-base"),
                                              server.configurationBase().toString().toUtf8() + '\n', &error, 0644)) {
        std::fprintf(stderr, "qx-demo-server: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("qx-demo-server: configuration base %s, CA %s, account %s\n", qPrintable(server.configurationBase().toString()),
                qPrintable(authority.caFile()), qPrintable(settings.number));
    std::fflush(stdout);

    const int status = QCoreApplication::exec();
    QFile::remove(folder + QStringLiteral("/configuration-base"));
    return status;
}
