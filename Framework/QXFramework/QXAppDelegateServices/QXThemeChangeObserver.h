#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>

class QXThemeManager;

// Calls a themed object's updateTheme whenever the theme manager announces a change, on the
// manager's own notification centre. Kept as a member of the object: the registration ends
// with it, and it keeps the manager (and so its centre) alive meanwhile.
class QXThemeChangeObserver {
public:
    QXThemeChangeObserver() = default;
    QXThemeChangeObserver(const QXThemeChangeObserver&) = delete;
    QXThemeChangeObserver& operator=(const QXThemeChangeObserver&) = delete;
    ~QXThemeChangeObserver();

    // Registers `updateTheme` with the manager (replacing an earlier registration); nothing
    // with a null manager.
    void observe(std::shared_ptr<QXThemeManager> manager, std::function<void()> updateTheme);
    void reset();

private:
    std::shared_ptr<QXThemeManager> manager_;
    fnd::ObserverRegistration registration_;
};
