#pragma once

#include "tests/app/StopAtRenameSupport.h"
#include "tests/support/EventLoop.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>

namespace app_test {

// The demo server as `scripts/qx run` starts it: a process of its own on a folder.
class DemoServerProcess {
public:
    // Generous: the first run makes the demo's certificate authority.
    static constexpr int kStartMs = 120000;

    struct Start {
        // Bytes (RLIM_INFINITY: none): no file of the process grows past it, a write beyond it
        // failing (EFBIG) where a full disc would fail it, at the flush of what was buffered.
        // Only the soft limit: setFileSizeLimit moves it while the demo runs.
        rlim_t fileSizeLimit = RLIM_INFINITY;
        // The process is stopped at its first rename onto a file of this name, the new content
        // written whole beside it: killed, or held there (the write under way) until SIGCONT.
        QString stopAtRenameOnto;
        bool holdAtRename = false;
    };

    explicit DemoServerProcess(const QString& folder, rlim_t fileSizeLimit = RLIM_INFINITY)
        : DemoServerProcess(folder, Start{fileSizeLimit, {}, false})
    {
    }
    DemoServerProcess(const QString& folder, const Start& start)
    {
        const rlim_t fileSizeLimit = start.fileSizeLimit;
        process_.setChildProcessModifier([fileSizeLimit] {
            // As a shell starts it: an ignored signal stays ignored across the exec, and this
            // test process may ignore SIGXFSZ (its file-size limits do), which by default ends a
            // process that writes past its limit; the demo must see to that itself.
            ::signal(SIGXFSZ, SIG_DFL);
            if (fileSizeLimit == RLIM_INFINITY)
                return;
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = fileSizeLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        if (!start.stopAtRenameOnto.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            stopAtRename(environment, start.stopAtRenameOnto, start.holdAtRename);
            process_.setProcessEnvironment(environment);
        }
        process_.start(QStringLiteral(QX_DEMO_SERVER), {QStringLiteral("--folder"), folder});
    }
    ~DemoServerProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kStartMs);
        }
    }
    DemoServerProcess(const DemoServerProcess&) = delete;
    DemoServerProcess& operator=(const DemoServerProcess&) = delete;

    // Whether it says that all its services listen (its base written) before it ends.
    bool ready()
    {
        QDeadlineTimer deadline(kStartMs);
        while (!out_.contains("qx-demo-server: configuration base ")) {
            if (!process_.waitForReadyRead(int(deadline.remainingTime())) && !process_.bytesAvailable())
                return false;
            out_ += process_.readAllStandardOutput();
        }
        return true;
    }
    // How it ends by itself.
    bool ends() { return process_.state() == QProcess::NotRunning || process_.waitForFinished(kStartMs); }
    // The running demo's files may grow to `bytes` from now on (RLIM_INFINITY: any size): the disc
    // fills or has room again under it.
    bool setFileSizeLimit(rlim_t bytes)
    {
        rlimit limit{};
        if (::prlimit(pid_t(process_.processId()), RLIMIT_FSIZE, nullptr, &limit) != 0)
            return false;
        limit.rlim_cur = bytes;
        return ::prlimit(pid_t(process_.processId()), RLIMIT_FSIZE, &limit, nullptr) == 0;
    }
    // What it said on the standard error so far.
    QString errorText()
    {
        err_ += process_.readAllStandardError();
        return QString::fromUtf8(err_);
    }
    // Whether it comes to a halt (SIGSTOP) in time.
    bool halts()
    {
        const QString stat = QStringLiteral("/proc/%1/stat").arg(process_.processId());
        return qxtest::runUntil(
            [&] {
                // The state follows the name in parentheses, which may hold spaces of its own.
                QFile file(stat);
                const QByteArray line = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                const qsizetype end = line.lastIndexOf(") ");
                return end >= 0 && line.mid(end + 2, 1) == "T";
            },
            std::chrono::milliseconds(kStartMs));
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QByteArray out_;
    QByteArray err_;
};

} // namespace app_test
