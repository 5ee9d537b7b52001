#include "platform/ui/SignificantTimeChangeMonitor.h"

#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <chrono>

namespace ui {

SignificantTimeChangeMonitor& SignificantTimeChangeMonitor::shared()
{
    static SignificantTimeChangeMonitor monitor;
    return monitor;
}

void SignificantTimeChangeMonitor::start()
{
    stop();
    clock_ = fnd::Clock::shared();
    day_ = clock_->now().toLocalTime().date();
    scheduleNextDay();
}

void SignificantTimeChangeMonitor::stop()
{
    if (clock_ && task_)
        clock_->cancel(task_);
    task_ = 0;
    clock_.reset();
}

void SignificantTimeChangeMonitor::scheduleNextDay()
{
    const QDateTime now = clock_->now().toLocalTime();
    const QDateTime nextDay = now.date().addDays(1).startOfDay();
    // A wall clock set back makes the wait long, never negative; at least a second between
    // checks keeps a clock that stands at midnight from spinning.
    const qint64 wait = std::max<qint64>(now.msecsTo(nextDay), 1000);
    task_ = clock_->schedule(std::chrono::milliseconds(wait), [this] {
        task_ = 0;
        dayMayHaveChanged();
    });
}

void SignificantTimeChangeMonitor::dayMayHaveChanged()
{
    if (!clock_)
        return;
    const QDate today = clock_->now().toLocalTime().date();
    const bool changed = today != day_;
    day_ = today;
    scheduleNextDay();
    if (changed)
        fnd::NotificationCenter::defaultCenter().post(ApplicationSignificantTimeChangeNotification);
}

} // namespace ui
