#pragma once

#include "modules/contacts/QXContactsManager.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"
#include "accounts/QXContextMemberMakers.h"
#include "protocol/QXClientDelegate.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

class QXContactCUDOperationDataModel;
class QXContactExternals;
class QXContactsManagerDataModel;
class QXContactsManagerServices;
class QXContextMutable;

namespace fnd {
struct Notification;
class Timer;
} // namespace fnd
namespace store {
class Context;
class Coordinator;
class ObjectID;
} // namespace store

// The profile's contact list: kept in the contact store "Contacter.db", in step with the
// contact-list web service, and following the contacts' statuses from the IM session.
//
// Store and synchronisation: a local change is shown at once, kept as a pending operation and
// sent in the background (export); the server's list is fetched and merged whenever the server
// reports a newer list version or a new access token arrives (import), pending changes merged
// with the server's by fixed rules. Import and export never overlap. A failed import is tried
// again after 15 s; a 409 (stale list version) rebuilds the list from the server.
//
// Statuses: the third observer of the profile's client. Status changes and extended statuses
// go into each number's live data (QXContactExternals); after each login and import the list
// is sent to the IM server; around a reconnection in the background status changes can be
// held back until the server has answered (they are applied 0.5 s after the last of them, at
// most 5 s after the notification).
//
// Made by the profile's context on first use (contextMemberMaker); everything on the main
// thread; the table of live data is the one thing guarded by a lock.
class QXContactsManagerImpl : public QXContactsManager,
                              public QXClientDelegate,
                              public QXAPIDataRequestDelegate,
                              public std::enable_shared_from_this<QXContactsManagerImpl> {
public:
    using ServicesMaker = std::function<std::shared_ptr<QXContactsManagerServices>(const std::shared_ptr<QXContextMutable>&)>;

    static constexpr double kImportRetryInterval = 15.0;
    static constexpr double kStatusBufferingFirstWait = 5.0;
    static constexpr double kStatusBufferingSettleWait = 0.5;
    inline static const QString kAlertMessage = QStringLiteral("Wystąpił błąd synchronizacji kontaktu!");

    // initWithContext: opens the store (a store file of another model is migrated, and then
    // every list imports its whole contents again), and follows the profile's access token.
    static std::shared_ptr<QXContactsManagerImpl> initWithContext(const std::shared_ptr<QXContextMutable>& context,
                                                                  std::shared_ptr<QXContactsManagerServices> services = {});
    ~QXContactsManagerImpl() override;
    QXContactsManagerImpl(const QXContactsManagerImpl&) = delete;
    QXContactsManagerImpl& operator=(const QXContactsManagerImpl&) = delete;

    // The maker for QXContextMemberMakers::contactsManager (registers the status subsystem's
    // extended-status kinds as well).
    static std::function<QXContextClientObserver<QXContactsManager>(const std::shared_ptr<QXContextMutable>&)>
    contextMemberMaker(ServicesMaker services = {});

    std::shared_ptr<QXContextMutable> context() const { return context_.lock(); }
    const std::shared_ptr<QXContactsManagerServices>& services() const { return services_; }
    const std::shared_ptr<store::Coordinator>& storeCoordinator() const { return storeCoordinator_; }
    const std::shared_ptr<store::Context>& managedObjectContext() const { return managedObjectContext_; }
    // The profile's list, loaded on first use (none without a number).
    std::shared_ptr<QXContactsManagerDataModel> dataModel();

    // ---- Store and synchronisation ----
    Contacts contacts() override;
    bool isDataReady() const override { return isDataReady_; }
    void setDataReady(bool ready);
    std::optional<qint64> listVersion();
    void setListVersion(std::optional<qint64> version);
    bool importInProgress() const { return importInProgress_; }
    // While an import's save is merged in: the list's own change notices are not passed on,
    // the manager announces the whole list once around the merge, its caches refilled.
    bool isMergingImport() const { return mergingImport_; }
    bool exportInFlight() const { return !exportCUDDataModels_.empty(); }

    bool performCUDOperation(const std::shared_ptr<QXContactCUDOperation>& operation) override;
    void importContactList();
    // The answer of an import request, as handleResult passes it on: the server's list merged
    // into the store with the pending changes (a 409 starts the import afresh).
    void handleImportResult(const QXAPIDataRequest& request);
    void exportContactList();
    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override;
    void resetContactList();
    void resetContactListsVersionsForAllUins();
    void deleteDataModel();
    // Whether a server entry may be taken in: YES without attributes; else its first
    // "QXNumber" attribute must hold a positive number (entries are read up to it, and one that
    // is not an object ends the reading with NO).
    static bool verifyContactDictionary(const QJsonObject& entry);
    void saveManagedObjectContext();
    static void saveManagedObjectContext(store::Context& context);

    // ---- Live data and look-ups ----
    std::shared_ptr<QXContactExternals> contactExternalsWithUin(qint64 uin);
    Contacts contactsWithValidUin() override;
    Contacts contactWithUin(qint64 uin) override;
    Contacts contactsWithUins(const QSet<qint64>& uins) override;
    Contacts contactWithCid(qint64 cid) override;
    Contacts contactsWithQuery(const QString& text) override;
    QSet<QString> contactStringUins() override;
    QSet<qint64> contactUins() override;

    // ---- Statuses ----
    void bufferStatusChangesUntilNotifingServer() override;
    void clearStatuses() override;
    void sendContactListNotification();
    // 0 not buffering, 1 waiting for the contact-list notification, 2 settling.
    unsigned bufferStatusChangesState() const { return bufferStatusChangesState_; }
    void endStatusChangesBuffering(fnd::Timer& timer);

    // ---- Services of the layers above ----
    void resetListeningForUnknownInterlocutor(qint64 uin);
    quint32 avatarVersionForUin(const QString& uin);

    // ---- QXClientDelegate ----
    void clientDidLoginWithQXNumber(QXClient& client, qint32 qxNumber) override;
    void clientDidDisconnect(QXClient& client) override;
    void clientDidReceiveDisconnect(QXClient& client) override;
    void clientDidNotLogin(QXClient& client) override;
    void clientDidNotConnectWithError(QXClient& client, const QString& error) override;
    void clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
        QXClient& client, quint32 status, quint32 flags, const QString& description, quint32 capabilities,
        quint32 qxNumber) override;
    void clientDidReceiveContactListNotification(QXClient& client) override;
    void clientDidReceiveContactListChangeVersion(QXClient& client, quint32 version) override;
    void clientDidReceiveExtendedStatusForQXNumber(QXClient& client, const std::shared_ptr<QXExtendedStatus>& status,
                                                   qint32 qxNumber) override;
    void clientDidReceiveExtendedStatusDumpEnd(QXClient& client) override;
    void clientDidReceiveNotificationOfTypeOldFormat(QXClient& client, const QJsonValue& notification,
                                                     const QString& type, bool oldFormat) override;
    void clientDidReceiveAccessToken(QXClient& client, const QString& accessToken) override;

private:
    struct BufferedStatus {
        quint32 status = 0;
        QString description; // null: none
        quint32 flags = 0;
        quint32 capabilities = 0;
    };
    enum class ExportRequest { None, CreateUpdate, Delete, GroupRemoval };
    struct SentOperation {
        std::shared_ptr<QXContactCUDOperation> operation;
        std::shared_ptr<QXContactCUDOperationDataModel> record;
    };
    struct CombinedOperations {
        // In the order in which their contacts first appear among the records.
        std::vector<std::pair<store::ObjectID, std::shared_ptr<QXContactCUDOperation>>> operations;
        bool combinedAny = false;
    };

    QXContactsManagerImpl(const std::shared_ptr<QXContextMutable>& context,
                          std::shared_ptr<QXContactsManagerServices> services);
    void start();

    // Store (QXContactsManagerImpl+Store.cpp)
    void openStore();
    void loadDataModel();
    // The caches of the list's contacts, filled from their attributes in one fetch.
    void loadAttributesCaches(QXContactsManagerDataModel& list);
    void resetList(QXContactsManagerDataModel& list);
    void releaseDataModel();
    QString profileNumberText() const;
    bool isOwnNumber(qint64 number) const;

    // Import (QXContactsManagerImpl+Import.cpp)
    void updateContactListWithVersionAndAnswer(qint64 version, const QJsonObject& answer);
    // `changed`: the import's own copies of the contacts whose attributes it wrote; the
    // caches of the list's contacts are refilled from them (the others' stay as they are).
    void mergeSavedImport(const std::optional<fnd::Notification>& didSave,
                          const std::vector<std::shared_ptr<QXContactDataModel>>& changed);
    void importContactListFinish();
    void scheduleImportRetry();

    // Export (QXContactsManagerImpl+Export.cpp)
    static CombinedOperations combineRecords(const std::vector<std::shared_ptr<QXContactCUDOperationDataModel>>& records);
    void sendExportRequest(const QString& type, QVariantMap params);
    void handleCreateUpdateResult(const QXAPIDataRequest& request);
    void handleDeleteResult(const QXAPIDataRequest& request);
    void handleGroupRemovalResult(const QXAPIDataRequest& request);
    // A deletion or group-removal answer that is no success ends the batch (a 409 imports the
    // list first); true when the answer is to be applied.
    bool acceptsRemovalAnswer(bool answered, int status);
    void dropExportBatch();
    void deleteContactsLeftOutsideTheList(const std::vector<store::ObjectID>& contactIDs);

    // Statuses (QXContactsManagerImpl+Statuses.cpp, +ExtendedStatuses.cpp, +Events.cpp)
    void applyStatusChange(qint64 uin, quint32 status, quint32 flags, const QString& description,
                           quint32 capabilities);
    void statusChangeForAllContacts(quint32 status);
    void stopStatusBufferingTimer();
    void scheduleStatusBufferingTimer(double seconds);
    void resetAvatarDumpBookkeeping();
    void handleGamesList(const QJsonValue& data);
    void handleNewNotification(const QJsonValue& payload);
    std::vector<std::shared_ptr<QXContactExternals>> allExternals();

    std::weak_ptr<QXContextMutable> context_;
    std::shared_ptr<QXContactsManagerServices> services_;
    std::shared_ptr<store::Coordinator> storeCoordinator_;
    std::shared_ptr<store::Context> managedObjectContext_;
    std::shared_ptr<QXContactsManagerDataModel> dataModel_;
    bool storeNeedsFullImport_ = false;

    bool importInProgress_ = false;
    bool mergingImport_ = false;
    bool isDataReady_ = true;
    std::shared_ptr<fnd::Timer> importRetryTimer_;
    std::uint32_t requestInFlight_ = 0;
    std::vector<std::shared_ptr<QXContactCUDOperationDataModel>> exportCUDDataModels_;
    ExportRequest exportRequest_ = ExportRequest::None;
    std::vector<SentOperation> exportSent_;
    std::optional<QJsonValue> gamesInProgressEventCache_;

    std::mutex externalsMutex_;
    QHash<qint64, std::shared_ptr<QXContactExternals>> contactExternals_;
    unsigned bufferStatusChangesState_ = 0;
    QHash<qint64, BufferedStatus> statusChangesBuffer_;
    std::shared_ptr<fnd::Timer> endStatusChangesBuffering_;
    std::deque<QList<qint64>> cliNotifyContactsLists_;
    std::optional<QSet<qint64>> initialAvatarExtStatusDump_;
    bool didFinishInitialAvatarExtStatusesDump_ = false;
};
