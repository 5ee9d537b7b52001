#include "tests/support/FileSizeLimit.h"

#include "tests/support/EventLoop.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qxtest {

FileSizeLimit::FileSizeLimit(off_t bytes)
{
    earlierHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        earlier_ = static_cast<off_t>(limit.rlim_cur);
        earlierKnown_ = true;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    if (earlierKnown_ && ::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(earlier_);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, earlierHandler_);
}

QString inChildProcess(const std::function<QString()>& body)
{
    // What is queued on this thread (a notification an earlier test posted and never let the
    // loop deliver) is this process's to handle: handled here, before the fork, it is neither
    // handled twice nor taken by the child's observers for something the child did.
    if (QCoreApplication::instance())
        drainEvents();
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("no pipe to a child");
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return QStringLiteral("no child process");
    }
    if (child == 0) {
        ::close(channel[0]);
        const QByteArray answer = body().toUtf8();
        qsizetype sent = 0;
        while (sent < answer.size()) {
            const ssize_t n = ::write(channel[1], answer.constData() + sent, size_t(answer.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        // Neither the test framework's nor anybody's exit handlers run twice.
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    // A bound for a hung child only.
    QDeadlineTimer deadline(120 * 1000);
    bool hung = false;
    for (;;) {
        pollfd wait{channel[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, 10);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            // This process's peers go on serving the child meanwhile.
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
            if (deadline.hasExpired()) {
                hung = true;
                ::kill(child, SIGKILL);
                break;
            }
            continue;
        }
        char piece[4096];
        const ssize_t n = ::read(channel[0], piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(piece, n);
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (hung)
        return QStringLiteral("the child process hung");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child process ended with status %1: %2").arg(status).arg(QString::fromUtf8(answer));
    return QString::fromUtf8(answer);
}

} // namespace qxtest
