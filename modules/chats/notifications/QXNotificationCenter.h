#pragma once

#include "modules/chats/notifications/QXNotification.h"

#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXNotificationRecords.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/store/FetchRequest.h"
#include "protocol/QXClientDelegate.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QXContextMutable;
class QXModuleNotificationModel;
class QXNotificationCenterApplication;
class QXChatsRowsWithNews;
class QXNotificationModel;
class QXProfileModel;

namespace ui {
class LocalNotification;
}

// The profile's notification centre: counts notifications per module URL in records of the
// root store (one record per URL, kept across restarts until the screen showing its content
// removes it), makes them heard (a sound while the application is active, a desktop
// notification while it is not, silence during do-not-disturb) and runs the catalog modules'
// notification rules against every server event of the session.
//
// Observable keys: "notifications", "recentNotificationsCount" and each module scheme (whose
// value is the list of that module's notifications, QXNotification); every change announces
// the keys it touches. Made by the context through the member maker (registerMemberMaker) as
// the client's second observer. Main thread only.
class QXNotificationCenter : public QXNotificationRecords,
                             public QXClientDelegate,
                             public ui::AlertViewDelegate,
                             public std::enable_shared_from_this<QXNotificationCenter> {
public:
    static inline const QString kRecentNotificationsCountKey = QStringLiteral("recentNotificationsCount");
    static inline const QString kServerNotificationDescription = QStringLiteral("Server notification");
    static inline const QString kModuleURLKey = QStringLiteral("module_url");
    static inline const QString kSchemeKey = QStringLiteral("scheme");
    static inline const QString kRecentIndexURL = QStringLiteral("qx-recent:/index");
    static inline const QString kChatsScheme = QStringLiteral("qx-chats");

    // initWithContext:
    explicit QXNotificationCenter(const std::shared_ptr<QXContextMutable>& context);
    ~QXNotificationCenter() override;

    // Puts the centre's maker into the context's member makers.
    static void registerMemberMaker(QXContextMemberMakers& makers);
    // The application the centres ask whether it is active and for its sound player. Without
    // one the shared application's state answers and nothing is played.
    static void setApplication(std::shared_ptr<QXNotificationCenterApplication> application);

    // ---- Records ----
    std::vector<std::shared_ptr<const QXNotificationRecord>> notifications() const override;
    // The stored records of the profile.
    std::vector<std::shared_ptr<QXNotificationModel>> notificationModels() const;
    std::shared_ptr<QXProfileModel> profileModel() const;
    // The records of "qx-chats".
    int recentNotificationsCount() const;
    std::shared_ptr<QXNotificationModel> notificationWithUrl(const QString& url) const;
    std::vector<std::shared_ptr<QXNotificationModel>> notificationModelsWithScheme(const QString& scheme) const;
    // The records of the catalog's modules this application has, each counted once.
    int countForAppInstalledModules() const override;
    // The recent list's rows that show something new.
    const std::shared_ptr<QXChatsRowsWithNews>& rowsWithNews() const { return rowsWithNews_; }
    int recentRowsWithNews() override;

    // Counts the notification in its URL's record, saves, and makes it heard. A notification
    // without URL is ignored.
    void addNotification(const QXNotification& notification);
    // The same for a notification of the notification service, whose item `data` gives the
    // text of the desktop notification.
    void addNotificationAndNotificationData(const QXNotification& notification, const QVariantMap& data);
    // Counts the notification in its URL's record and saves, heard nowhere: neither a sound nor
    // a desktop notification.
    void addNotificationQuietly(const QXNotification& notification);
    // Removes the URL's record, with its desktop notification; nothing when there is none.
    void removeNotificationWithURL(const QUrl& url);

    // The record form the shell knows: adds a notification made of it standing for its count
    // (null without scheme or URL); removes by the record's URL; removes every record of a
    // scheme (how many went).
    std::shared_ptr<const QXNotificationRecord> addNotification(QXNotificationRecord record);
    bool removeNotification(const std::shared_ptr<const QXNotificationRecord>& record);
    int removeNotificationsWithScheme(const QString& scheme);

    // ---- Desktop notifications of records ----
    void cancelLocalNotificationWithNotificationModel(const QXNotificationModel& record);
    void storeLocalNotificationWithNotificationModel(const std::shared_ptr<ui::LocalNotification>& notification,
                                                     const QXNotificationModel& record);
    // By the text of the record's stored identity; in memory only.
    const std::map<QString, std::shared_ptr<ui::LocalNotification>>& scheduledLocalNotifications() const
    {
        return scheduledLocalNotifications_;
    }
    bool localNotificationScheduled() const { return localNotificationScheduled_; }
    void applicationDidBecomeActiveNotification(const fnd::Notification& notification);

    // ---- Module rules ----
    void clientDidReceiveNotificationOfTypeOldFormat(QXClient& client, const QJsonValue& notification,
                                                     const QString& type, bool oldFormat) override;
    void executeNotificationWithEventDict(const std::shared_ptr<QXModuleNotificationModel>& rule,
                                          const QVariantMap& event);
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;
    void registerModulesNotifications();
    const std::vector<std::shared_ptr<QXModuleNotificationModel>>& notificationsConfigs() const
    {
        return notificationsConfigs_;
    }
    const std::shared_ptr<QXModuleNotificationModel>& currentNotification() const { return currentNotification_; }
    // Whether every condition of the rule holds for the event (a rule without any never fires).
    static bool ruleMatchesEvent(const QXModuleNotificationModel& rule, const QVariantMap& event);

    // Announces a change of every key (the records belong to another profile now).
    void handleCurrentProfileDidChange();

    // "notifications": every record as a QXNotification; "recentNotificationsCount";
    // "recentRowsWithNews"; any other key is read as a scheme: the list of its notifications.
    QVariant valueForKey(const QString& key) const override;
    QVariantList notificationsWithScheme(const QString& scheme) const;

private:
    // A request for this profile's records that also satisfy `predicate`; none without a profile.
    std::optional<store::FetchRequest> recordsFetch(const store::Predicate& predicate) const;
    void addNotificationWithData(const QXNotification& notification, const QVariantMap* data, int times,
                                 bool heard = true);
    void announce(const QString& scheme, const std::function<void()>& change);
    // Removes records of one scheme under one announcement and one save.
    void removeRecords(const QString& scheme, const std::vector<std::shared_ptr<QXNotificationModel>>& records);
    void scheduleLocalNotification(const QXNotification& notification, const QVariantMap* data,
                                   const QXNotificationModel& record);
    bool isDoNotDisturb() const;
    bool isApplicationActive() const;
    QStringList moduleSchemes() const;

    std::weak_ptr<QXContextMutable> context_;
    std::shared_ptr<QXChatsRowsWithNews> rowsWithNews_;
    fnd::Observation rowsWithNewsObservation_;
    std::vector<std::shared_ptr<QXModuleNotificationModel>> notificationsConfigs_;
    std::shared_ptr<QXModuleNotificationModel> currentNotification_;
    bool localNotificationScheduled_ = false;
    std::map<QString, std::shared_ptr<ui::LocalNotification>> scheduledLocalNotifications_;
    // The shell's view of each record, one object per URL while the record lives.
    mutable std::map<QString, std::shared_ptr<QXNotificationRecord>> recordViews_;
    // The last answer of notifications(), good while the profile's set of records stays.
    mutable std::vector<std::shared_ptr<const QXNotificationRecord>> records_;
    mutable bool recordsValid_ = false;
    mutable std::weak_ptr<QXProfileModel> recordsProfile_;
    mutable fnd::Observation recordsOfProfile_;
    fnd::ObserverRegistration becomeActive_;
};
