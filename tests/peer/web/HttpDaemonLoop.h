#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>

#include <sys/types.h>

struct MHD_Daemon;

namespace peer {

// Runs an HTTP server daemon that has no thread of its own (libmicrohttpd in its epoll mode) on
// the event loop of the thread that made it: whenever its epoll descriptor has events, when its
// own timeouts are due, and soon after a connection was resumed. Every callback of the daemon
// then runs on that thread, between the other events of the loop.
class HttpDaemonLoop {
public:
    // `daemon` outlives this.
    explicit HttpDaemonLoop(MHD_Daemon* daemon);
    HttpDaemonLoop(const HttpDaemonLoop&) = delete;
    HttpDaemonLoop& operator=(const HttpDaemonLoop&) = delete;

    // Runs the daemon now; from inside one of its callbacks, once that run is over.
    void run();
    // Runs it from the event loop, once whatever is running now returned (after a resume).
    void runSoon();
    // Told after each run, to arm what watches the connections from outside.
    std::function<void()> afterRun;

private:
    MHD_Daemon* daemon_;
    QSocketNotifier events_;
    // The daemon's own next timeout, and the run asked for after a resume.
    QTimer due_;
    QTimer soon_;
    bool running_ = false;
    // A child forked from this process shares the daemon's epoll instance and sockets with it;
    // were both to run the daemon, each would act on connections the other's memory describes.
    // The process that made the daemon serves; a child leaves it alone.
    pid_t owner_;
};

} // namespace peer
