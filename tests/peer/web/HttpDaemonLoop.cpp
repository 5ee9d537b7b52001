/*
 * Funnels three triggers into run(): epoll readiness, the daemon's own timeout and a rerun asked
 * for. Each run steps the daemon once, sets the timeout timer anew and then calls afterRun.
 */
#include "tests/peer/web/HttpDaemonLoop.h"

#include <microhttpd.h>

#include <limits>

#include <unistd.h>

namespace peer {

namespace {

int daemonEpollDescriptor(MHD_Daemon* daemon)
{
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
    return info ? info->epoll_fd : -1;
}

} // namespace

HttpDaemonLoop::HttpDaemonLoop(MHD_Daemon* daemon)
    : daemon_(daemon), events_(daemonEpollDescriptor(daemon), QSocketNotifier::Read), owner_(::getpid())
{
    due_.setSingleShot(true);
    soon_.setSingleShot(true);
    QObject::connect(&events_, &QSocketNotifier::activated, &events_, [this] { run(); });
    QObject::connect(&due_, &QTimer::timeout, &due_, [this] { run(); });
    QObject::connect(&soon_, &QTimer::timeout, &soon_, [this] { run(); });
}

void HttpDaemonLoop::run()
{
    if (::getpid() != owner_) {
        // The notifier is level-triggered: left enabled in a child, unread events would wake it
        // again and again.
        events_.setEnabled(false);
        due_.stop();
        soon_.stop();
        return;
    }
    // A handler that turns the event loop (or resumes a connection) must not run the daemon
    // inside its own run.
    if (running_) {
        runSoon();
        return;
    }
    running_ = true;
    MHD_run(daemon_);
    running_ = false;
    MHD_UNSIGNED_LONG_LONG timeout = 0;
    // The wait can change with every run; without one, a timer left from before must not fire.
    if (MHD_get_timeout(daemon_, &timeout) == MHD_YES)
        due_.start(int(std::min<MHD_UNSIGNED_LONG_LONG>(timeout, std::numeric_limits<int>::max())));
    else
        due_.stop();
    if (afterRun)
        afterRun();
}

void HttpDaemonLoop::runSoon()
{
    // Several requests before the loop turns share one run.
    if (!soon_.isActive())
        soon_.start(0);
}

} // namespace peer
