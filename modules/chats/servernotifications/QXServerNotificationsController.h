#pragma once

#include "modules/chats/servernotifications/QXServerNotification.h"

#include "Framework/QXFramework/QXURLConnection/QXURLConnectionDelegate.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Observable.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QXContextMutable;
class QXImageController;
class QXURLConnection;
namespace fnd {
class Timer;
}
namespace net {
class HttpConnection;
}

// The profile's list of server notifications (game and contact invitations, game moves, feed
// and e-disc news, notes of web apps, gifts). New items are completed in the background from
// the service's templates, dictionaries and icons, then join the list newest first, stay
// brand-new for a moment, get a "qx-chats" record in the notification centre, and every change
// of their state is reported to the notification service. Items expire at their expiry time.
// The list lives in memory only; the templates are kept in a file between runs.
//
// Observable key "count": an arrival is announced as a change of "count", a removal at index i
// as the removal of the values at i. Owned by the messages controller; the list, the timer and
// the reports belong to the main thread, the completions run on a queue of their own.
class QXServerNotificationsController : public fnd::Observable,
                                        public QXURLConnectionDelegate,
                                        public std::enable_shared_from_this<QXServerNotificationsController> {
public:
    static inline const QString kCountKey = QStringLiteral("count");
    // Announced around every change of the items marked new.
    static inline const QString kBrandNewNotificationsKey = QStringLiteral("brandNewNotifications");
    static inline const QString kItemsKey = QStringLiteral("items");
    static inline const QString kContentKey = QStringLiteral("content");
    static inline const QString kTemplatesVersionKey = QStringLiteral("templatesVersion");
    static inline const QString kTemplatesFileName = QStringLiteral("notification_templates.json");
    static inline const QString kSystemNotificationURLFormat = QStringLiteral("qx-chats:/notifications/%1");
    static inline const QString kSystemNotificationURLPrefix = QStringLiteral("qx-chats:/notifications/");
    static inline const QString kTemplateBodyKey = QStringLiteral("templateBody");
    static inline const QString kIconIdKey = QStringLiteral("iconId");
    static constexpr double kBrandNewSeconds = 2.0;

    // initWithContext: makes the controller, clears the records left by the last run, reads
    // the stored templates and starts their download.
    static std::shared_ptr<QXServerNotificationsController> initWithContext(
        const std::shared_ptr<QXContextMutable>& context);
    explicit QXServerNotificationsController(const std::shared_ptr<QXContextMutable>& context);
    ~QXServerNotificationsController() override;
    QXServerNotificationsController(const QXServerNotificationsController&) = delete;
    QXServerNotificationsController& operator=(const QXServerNotificationsController&) = delete;

    // ---- The list ----
    qsizetype count() const { return qsizetype(notifications_.size()); }
    const std::vector<QXServerNotificationPtr>& notifications() const { return notifications_; }
    // Null outside the list.
    QXServerNotificationPtr notification(qsizetype index) const;
    QXServerNotificationPtr notificationForId(const QString& id) const;
    // The first item whose "id" text equals `id`; -1 when none.
    qsizetype indexOfNotificationWithId(const QString& id) const;
    // The first item whose "args" hold an equal "invitationId"; -1 when none.
    qsizetype notificationIndexForInvitation(const QVariant& invitationId) const;
    // The item released last (of equal "releaseAt" values the last in list order); null for an
    // empty list.
    QXServerNotificationPtr newestNotification() const;

    // ---- Arrival ----
    // The items of an event's data: "items", else "content" "items" (the other way round when
    // `contentFirst`); anything else gives none.
    static QVariantList itemsOfEventData(const QVariantMap& data, bool contentFirst);
    // The items of a generic event's data ("items", or "content" "items"). A batch announcing a
    // newer template version waits for the templates (fetched off the main thread); it is
    // dropped when they are still older afterwards. Later batches wait behind it, in order.
    void addNotifications(const QVariantMap& data);
    // Sets "realExpiresAt" and completes a copy of the item in the background.
    void addNotification(const QVariantMap& item);
    // The completed item joins the list (nothing when its "id" is already listed).
    void enableNotification(const QXServerNotificationPtr& item);
    // The server's states: "NS_EXPIRED" consumes the listed item.
    void notificationsStatusUpdate(const QVariantMap& data);

    // ---- State changes ----
    void consumeNotification(qsizetype index);
    bool consumeNotificationWithId(const QString& id);
    void consumeNotificationWithNotification(const QXServerNotificationPtr& item);
    void dismissNotification(qsizetype index);
    void deleteNotification(qsizetype index);
    void deleteNotificationWithNotification(const QXServerNotification& item);
    void markNotificationAsRead(const QXServerNotificationPtr& item);
    void markAllNotificationsAsViewed();
    void clearBrandNewNotification(const QXServerNotificationPtr& item);
    bool isBrandNewNotification(const QXServerNotificationPtr& item) const;
    const std::vector<QXServerNotificationPtr>& brandNewNotifications() const { return brandNewNotifications_; }

    // ---- Reports and records ----
    void updateStatusAndPost(const QString& state, const QXServerNotificationPtr& item);
    // Reports the item's state; nothing without item, "id" or "state".
    void postNotificationStatusUpdate(const QXServerNotificationPtr& item);
    QString notificationsURL() const;
    static QUrl systemNotificationURL(const QXServerNotification& item);
    void clearSystemNotifications();

    // ---- Expiry ----
    void launchExpireTimer();
    void expireNotifications();
    bool hasExpirationTimer() const;

    // ---- Templates (QXServerNotificationsController+Templates.cpp) ----
    void readTemplatesFromDisk();
    void writeTemplatesToDisk();
    static QString templatesFile();
    // Asynchronous: on the main thread, answered there. Synchronous: blocks the calling thread
    // (never the main thread: a batch waits for it on a worker). Nothing while one runs.
    void updateTemplatesFromServerToVersion(bool asynchronous, quint32 version);
    // Takes a newer template set from a parsed answer; whether it was taken.
    bool updateTemplatesFromJSON(const QJsonValue& answer);
    qint32 templatesVersion() const;
    QVariantMap templates() const;
    bool isTemplatesRequestRunning() const { return templatesRequestRunning_; }

    // ---- Template engine (any thread) ----
    // {"templateBody", "iconId"}; none when the item names an unknown template.
    std::optional<QVariantMap> stringWithTemplatedNotification(const QVariantMap& item);
    std::optional<QVariantMap> stringWithTemplateNotification(const QString& name, const QVariantMap& item);
    bool checkTemplateValidityForNotification(const QVariantMap&) const { return true; }
    QString argumentValueForNotificationWithDefinition(const QVariantMap& item, const QVariantMap& definition);
    QString userArgumentValueForNotificationWithDefinition(const QVariantMap& item, const QVariantMap& definition);
    QString profileArgumentValueForNotificationWithDefinition(const QVariantMap& item, const QVariantMap& definition);
    QString textArgumentValueForNotificationWithDefinition(const QVariantMap& item, const QVariantMap& definition);
    QString iconArgumentValueForNotificationWithDefinition(const QVariantMap& item, const QVariantMap& definition);
    QString dictArgumentValueForNotificationWithDefinition(const QVariantMap& item, const QVariantMap& definition);
    static QVariant valueForPathInNotification(const QString& path, const QVariantMap& item);
    static QVariant valueForPathComponentsOnLevelInNotification(const QStringList& components, qsizetype level,
                                                                const QVariantMap& item);
    // The label of an entry of a server-side dictionary, downloading the dictionary when it
    // is missing or older than `minVersion`; none when it is still not held.
    std::optional<QVariant> dictionaryEntryForDictionaryMinVersion(const QString& entry, const QString& dictionary,
                                                                   float minVersion);
    void downloadDictionary(const QString& dictionary);
    // The dictionary-service answer's table: {"dict": {id text: label}, "ver": version}; none
    // when the answer is no JSON object with a status of 0.
    static std::optional<QVariantMap> dictionaryFromAnswer(const QByteArray& answer);
    QVariantMap dictionaries() const;

    // ---- Completion ----
    // The icon URLs of an icon id at 30 and 60 pixels; empty without an icon base.
    QString iconURLForSize(const QString& iconId, int size) const;
    std::shared_ptr<QXImageController> imageController() const { return imageController_; }

    // The template connection's answers; other connections are forgotten.
    void qxConnectionWithTagDidReceiveResponseCodeAndData(QXURLConnection& connection, qint32 tag,
                                                          qint32 responseCode, const QByteArray& data) override;
    void qxConnectionWithTagDidFailWithError(QXURLConnection& connection, qint32 tag,
                                             const std::optional<fnd::Error>& error) override;

    QVariant valueForKey(const QString& key) const override;

private:
    std::shared_ptr<QXContextMutable> context() const { return context_.lock(); }
    void removeAtIndex(qsizetype index);
    void removeFromBrandNew(const QXServerNotificationPtr& item);
    void removeSystemNotification(const QXServerNotification& item);
    void consumeFromIndexWithReport(qsizetype index, const QString& state);
    void processPendingBatches();
    void addBatchItems(const QVariantMap& data);
    QUrl templatesURL(quint32 version) const;
    // Facts of the main thread asked from a completion (contacts, profile).
    QString showNameOfContact(qint64 number) const;
    QString profileName() const;

    std::weak_ptr<QXContextMutable> context_;
    std::vector<QXServerNotificationPtr> notifications_;
    std::vector<QXServerNotificationPtr> brandNewNotifications_;
    std::shared_ptr<fnd::Timer> expirationTimer_;
    std::vector<std::shared_ptr<net::HttpConnection>> reportConnections_;
    std::shared_ptr<QXURLConnection> templatesConnection_;
    bool templatesRequestRunning_ = false;
    // Batches waiting for a template update, oldest first.
    std::deque<QVariantMap> pendingBatches_;
    bool waitingForTemplates_ = false;
    // Fixed at creation: the configuration is read on the main thread.
    QString templatesBase_;
    QString dictionariesBase_;
    QString iconsBase_;
    std::shared_ptr<QXImageController> imageController_;
    std::unique_ptr<fnd::SerialQueue> notificationsQueue_;

    // The template and dictionary tables: read and replaced from several threads.
    mutable std::mutex tablesLock_;
    QVariantMap templates_;
    qint32 templatesVersion_ = 0;
    QVariantMap dictionaries_;
    // One dictionary download at a time, without holding the tables while it runs.
    std::mutex dictionaryDownloadLock_;
};
