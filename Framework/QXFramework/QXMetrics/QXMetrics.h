#pragma once

#include "platform/foundation/Clock.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

// The process's stopwatch: named measurements, started and stopped by key, timed on the
// shared clock.
class QXMetrics {
public:
    static QXMetrics& sharedQXMetrics();

    // (Re)starts the measurement of `key`.
    void start(const QString& key);
    // Ends the measurement of `key`, logs it and returns the time taken; none when the key was
    // never started (or already stopped).
    std::optional<fnd::Duration> stop(const QString& key);

private:
    QXMetrics() = default;

    std::mutex mutex_;
    QHash<QString, fnd::Duration> timers_;
};
