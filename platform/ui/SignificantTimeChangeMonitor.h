#pragma once

#include "platform/foundation/Clock.h"

#include <QDate>
#include <QString>

#include <memory>

namespace ui {

// Posted on the default centre, with no object, when the local day changes.
inline const QString ApplicationSignificantTimeChangeNotification =
    QStringLiteral("UIApplicationSignificantTimeChangeNotification");

// Watches the shared clock for the start of a new local day and posts the significant-time-
// change notification then, as the phone does at midnight: lists showing "today" and
// "yesterday" redraw their dates. The application starts it when it launches.
class SignificantTimeChangeMonitor {
public:
    static SignificantTimeChangeMonitor& shared();

    // Follows the clock that is shared now; starting again restarts on the current one.
    void start();
    void stop();
    bool isRunning() const { return bool(clock_); }

private:
    void scheduleNextDay();
    void dayMayHaveChanged();

    std::shared_ptr<fnd::Clock> clock_;
    fnd::Clock::TaskId task_ = 0;
    QDate day_;
};

} // namespace ui
