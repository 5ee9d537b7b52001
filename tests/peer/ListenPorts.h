#pragma once

#include <QtGlobal>

#include <vector>

namespace peer {

// The ports a process's listeners try first, in the order they start listening. The demo server
// gives the ports of its last run on the same data root, so that a client restarted against a
// new run finds its services where they were; a port taken since is replaced by a free one.
// Without a plan every listener takes a free port, as the tests want.
class ListenPorts {
public:
    // Starts a plan: the listeners from now on try `preferred` in order and are recorded.
    static void plan(std::vector<quint16> preferred);
    // Starts a plan whose listeners take free ports below the system's range of ephemeral ports:
    // a test that stops its servers and starts them again on the same ports then finds them
    // free, as no other process that asks for any free port is handed one of them meanwhile.
    static void planBelowEphemeralPorts();
    // Ends the plan: listeners take free ports again.
    static void clear();
    // The port the next listener should try first; 0 when there is no plan or it is used up.
    static quint16 next();
    // The port a listener ended up on (recorded only under a plan).
    static void record(quint16 port);
    // The recorded ports, in listening order.
    static std::vector<quint16> recorded();

    // Listens with `listen(port)` (true on success) on the planned port, else on a free one,
    // and records where it ended up (`actual()` after a listen).
    template <class Listen, class Actual>
    static void listenPlanned(Listen listen, Actual actual)
    {
        // A port below the ephemeral range may be held by another test: another one is tried.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const quint16 wanted = next();
            if (wanted != 0 && listen(wanted))
                return record(actual());
            if (wanted == 0 || !isBelowEphemeralPlan())
                break;
        }
        listen(0);
        record(actual());
    }

private:
    static constexpr int kAttempts = 50;
    static bool isBelowEphemeralPlan();
};

} // namespace peer
