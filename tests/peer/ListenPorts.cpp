#include "tests/peer/ListenPorts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <mutex>

namespace peer {

namespace {

struct ListenPlan {
    std::mutex mutex;
    bool active = false;
    bool belowEphemeral = false;
    std::vector<quint16> preferred;
    std::size_t taken = 0;
    std::vector<quint16> recorded;
};

ListenPlan& listenPlan()
{
    static ListenPlan plan;
    return plan;
}

// The lowest port the system hands out when asked for any free one (Linux's default otherwise).
quint16 lowestEphemeralPort()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int low = QString::fromLatin1(range.readAll()).simplified().split(QLatin1Char(' ')).value(0).toInt(&ok);
        if (ok && low > 0 && low <= 65535)
            return quint16(low);
    }
    return 32768;
}

// Where the ports below the ephemeral range are picked: above the well-known and the usual
// service ports.
constexpr quint16 kLowestPickedPort = 10000;

} // namespace

void ListenPorts::plan(std::vector<quint16> preferred)
{
    ListenPlan& plan = listenPlan();
    std::lock_guard lock(plan.mutex);
    plan.active = true;
    plan.belowEphemeral = false;
    plan.preferred = std::move(preferred);
    plan.taken = 0;
    plan.recorded.clear();
}

void ListenPorts::planBelowEphemeralPorts()
{
    plan({});
    ListenPlan& plan = listenPlan();
    std::lock_guard lock(plan.mutex);
    // Without room below the range the listeners take any free port, as without a plan.
    plan.belowEphemeral = lowestEphemeralPort() > kLowestPickedPort + 1000;
}

bool ListenPorts::isBelowEphemeralPlan()
{
    ListenPlan& plan = listenPlan();
    std::lock_guard lock(plan.mutex);
    return plan.active && plan.belowEphemeral;
}

void ListenPorts::clear()
{
    ListenPlan& plan = listenPlan();
    std::lock_guard lock(plan.mutex);
    plan.active = false;
    plan.belowEphemeral = false;
    plan.preferred.clear();
    plan.taken = 0;
    plan.recorded.clear();
}

quint16 ListenPorts::next()
{
    ListenPlan& plan = listenPlan();
    std::lock_guard lock(plan.mutex);
    if (!plan.active)
        return 0;
    if (plan.taken < plan.preferred.size())
        return plan.preferred[plan.taken++];
    if (!plan.belowEphemeral)
        return 0;
    return quint16(QRandomGenerator::global()->bounded(int(kLowestPickedPort), int(lowestEphemeralPort())));
}

void ListenPorts::record(quint16 port)
{
    ListenPlan& plan = listenPlan();
    std::lock_guard lock(plan.mutex);
    if (plan.active)
        plan.recorded.push_back(port);
}

std::vector<quint16> ListenPorts::recorded()
{
    ListenPlan& plan = listenPlan();
    std::lock_guard lock(plan.mutex);
    return plan.recorded;
}

} // namespace peer
