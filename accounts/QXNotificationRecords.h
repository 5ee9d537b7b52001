#pragma once

#include "platform/foundation/Observable.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

// One notification the profile holds: the module scheme it belongs to ("qx-chats"), the URL it
// opens, its text, how many events it stands for and the sound it was raised with.
struct QXNotificationRecord {
    QString scheme;
    QUrl url;
    QString description;
    int count = 1;
    QString sound;
};

// The profile's notification centre as the shell sees it: an observable set of records. Every
// change of the set is announced under "notifications" (and under the scheme of each record
// added or removed). The chat model implements it; the root screen and its action bar reach it
// through the context (QXContextMutable::notificationRecords) without knowing that subsystem.
class QXNotificationRecords : public fnd::Observable {
public:
    static inline const QString kNotificationsKey = QStringLiteral("notifications");
    static inline const QString kRecentRowsWithNewsKey = QStringLiteral("recentRowsWithNews");

    // The records, in no particular order; each is one object for as long as it is in the set.
    virtual std::vector<std::shared_ptr<const QXNotificationRecord>> notifications() const = 0;
    // The number of records whose module is one of the catalog's modules that this application
    // has (the icon badge).
    virtual int countForAppInstalledModules() const = 0;

    // The rows of the recent list that show something new (a conversation with unread texts, a
    // notification still marked new): what the list's module-bar entry and toolbox icon count.
    // Read from what the rows draw, not from the records; its value and every change of it
    // under "recentRowsWithNews".
    virtual int recentRowsWithNews() = 0;
    // Calls `changed` after every change of that number, until the observation ends.
    [[nodiscard]] fnd::Observation observeRecentRowsWithNews(std::function<void()> changed)
    {
        return observe(kRecentRowsWithNewsKey, {}, [changed = std::move(changed)](const fnd::KeyValueChange&) { changed(); });
    }

    // Calls `changed` with the records after every change of the set, until the observation
    // ends.
    [[nodiscard]] fnd::Observation observeNotifications(
        std::function<void(const std::vector<std::shared_ptr<const QXNotificationRecord>>&)> changed)
    {
        // No new value asked for: the records are read once, by `changed`, rather than turned
        // into a list of every notification at each change.
        return observe(kNotificationsKey, {},
                       [this, changed = std::move(changed)](const fnd::KeyValueChange&) { changed(notifications()); });
    }
};
