#pragma once

#include "modules/chats/notifications/QXNotification.h"

#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXNotificationRecords.h"
#include "protocol/QXClientDelegate.h"

#include <QStringList>
#include <QVariantList>

#include <functional>

#include <memory>
#include <vector>

class QXContextMutable;

// The profile's notification centre: the set of notification records, each of one module's
// scheme. Adding or removing records announces "notifications" and the key of each scheme
// concerned, so that "notificationCenter.<scheme>" can be observed; the value of a scheme's key
// is the list of its notifications (QXNotification). Made by the context through the member
// maker (registerMemberMaker); it observes the profile's client. Main thread only.
class QXNotificationCenter : public QXNotificationRecords, public QXClientDelegate {
public:
    // initWithContext:
    explicit QXNotificationCenter(const std::shared_ptr<QXContextMutable>& context);
    ~QXNotificationCenter() override;

    // Puts the centre's maker into the context's member makers.
    static void registerMemberMaker(QXContextMemberMakers& makers);

    std::vector<std::shared_ptr<const QXNotificationRecord>> notifications() const override;
    int countForAppInstalledModules() const override;

    // Adds a record (a record without scheme is refused: nothing could count it); the added
    // object, or null.
    std::shared_ptr<const QXNotificationRecord> addNotification(QXNotificationRecord record);
    // Removes that record object; false when it is not in the set.
    bool removeNotification(const std::shared_ptr<const QXNotificationRecord>& record);
    // Removes every record of the scheme; how many went.
    int removeNotificationsWithScheme(const QString& scheme);

    // "notifications": every record as a QXNotification; any other key is read as a scheme:
    // the list of its notifications.
    QVariant valueForKey(const QString& key) const override;
    QVariantList notificationsWithScheme(const QString& scheme) const;

private:
    void announce(const QStringList& schemes, const std::function<void()>& change);

    std::weak_ptr<QXContextMutable> context_;
    std::vector<std::shared_ptr<const QXNotificationRecord>> records_;
};
