/*
 * Holds one subscription to a theme manager's change notification. observe ends the old
 * subscription before it looks at the new manager, so a null manager simply unsubscribes.
 */
#include "Framework/QXFramework/QXAppDelegateServices/QXThemeChangeObserver.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

QXThemeChangeObserver::~QXThemeChangeObserver()
{
    reset();
}

void QXThemeChangeObserver::observe(std::shared_ptr<QXThemeManager> manager, std::function<void()> updateTheme)
{
    reset();
    if (!manager)
        return;
    manager_ = std::move(manager);
    fnd::NotificationCenter& center = manager_->notificationCenter();
    registration_ = fnd::ObserverRegistration(
        center, center.addObserver(kQXThemeChangedNotification, nullptr,
                                   [updateTheme = std::move(updateTheme)](const fnd::Notification&) {
                                       if (updateTheme)
                                           updateTheme();
                                   }));
}

void QXThemeChangeObserver::reset()
{
    // The registration refers to the manager's notification centre, so it must end before the
    // manager, perhaps held only here, is released.
    registration_.reset();
    manager_.reset();
}
