#include "platform/foundation/StopSignals.h"

#include "platform/foundation/Log.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace fnd {

namespace {

constexpr std::array<int, 3> kStopSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's ends, read by the handler: one pipe for the process, as the handlers are.
int writeEnd = -1;
int readEnd = -1;
std::array<struct sigaction, kStopSignals.size()> previousActions;

void onStopSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe holds a stop already; nothing more is needed.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(std::function<void()> stop) : stop_(std::move(stop))
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcQX) << "No pipe for stop signals: they end the process at once";
        return;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // System calls under way when a signal comes go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i)
        ::sigaction(kStopSignals[i], &action, &previousActions[i]);
}

StopSignals::~StopSignals()
{
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i)
        ::sigaction(kStopSignals[i], &previousActions[i], nullptr);
    notifier_.reset();
    ::close(readEnd);
    ::close(writeEnd);
    readEnd = writeEnd = -1;
}

void StopSignals::drain()
{
    char bytes[64];
    while (::read(readEnd, bytes, sizeof bytes) > 0) {
    }
    stop_();
}

} // namespace fnd
