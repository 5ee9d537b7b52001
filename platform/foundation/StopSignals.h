#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace fnd {

// Takes SIGTERM, SIGINT and SIGHUP for as long as it lives and turns each into a call of `stop`
// from the event loop, so a process asked to end (a session ending, a service stopping it, a
// terminal's Ctrl-C) ends as its own way of closing would, keeping what it holds. A signal handler may do next to nothing safely: it only writes a byte
// into a pipe, whose reading end the loop watches. A signal that comes before the loop runs
// waits in the pipe, so a stop asked for during start-up is carried out once it has finished.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void drain();

    std::function<void()> stop_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace fnd
