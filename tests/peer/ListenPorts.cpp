#include "tests/peer/ListenPorts.h"

#include <mutex>

namespace peer {

namespace {

struct ListenPlan {
    std::mutex mutex;
    bool active = false;
    std::vector<quint16> preferred;
    std::size_t taken = 0;
    std::vector<quint16> recorded;
};

ListenPlan& listenPlan()
{
    static ListenPlan plan;
    return plan;
}

} // namespace

void ListenPorts::plan(std::vector<quint16> preferred)
{
    ListenPlan& plan = listenPlan();
    std::lock_guard lock(plan.mutex);
    plan.active = true;
    plan.preferred = std::move(preferred);
    plan.taken = 0;
    plan.recorded.clear();
}

void ListenPorts::clear()
{
    ListenPlan& plan = listenPlan();
    std::lock_guard lock(plan.mutex);
    plan.active = false;
    plan.preferred.clear();
    plan.taken = 0;
    plan.recorded.clear();
}

quint16 ListenPorts::next()
{
    ListenPlan& plan = listenPlan();
    std::lock_guard lock(plan.mutex);
    if (!plan.active || plan.taken >= plan.preferred.size())
        return 0;
    return plan.preferred[plan.taken++];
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
