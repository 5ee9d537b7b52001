#pragma once

#include "Framework/QXFramework/QXContext/QXContext.h"
#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXSessionRequests.h"
#include "platform/foundation/Observable.h"

#include <QHash>
#include <QString>

#include <any>
#include <memory>
#include <mutex>

class QXAPIDataEngine;
class QXClient;
class QXConfigurator;
class QXConfiguratorManager;
class QXContactStatuses;
class QXContextApplication;
class QXContextManager;
class QXErrorHandler;
class QXNotificationRecords;
class QXProfile;
class QXRootDataManager;

// The one context of a profile: the service locator through which screens, modules and
// services reach the profile and the services working for it. Each service is made on first
// use, under a recursive lock on the context, and lives as long as the context. The root data
// manager and the configuration manager are shared by every context and handed in from outside.
//
// When the context makes the client it at once adds, in this order, the messages controller,
// the notification centre and the contacts manager as the client's observers, so that an
// incoming message is stored before anything else hears of it.
//
// Contexts are made only through the registry (QXContextManager), which never keeps them
// alive: whoever holds the context does.
class QXContextMutable : public QXContext, public fnd::Observable, public std::enable_shared_from_this<QXContextMutable> {
public:
    // A module's own state that outlives its screens (text keys, any values).
    using ModuleContext = QHash<QString, std::any>;

    // The profile's registered context when it has one; else a new context, registered with
    // the registry and set as the profile's context.
    static std::shared_ptr<QXContextMutable> initWithProfileManager(const std::shared_ptr<QXProfile>& profile,
                                                                    const std::shared_ptr<QXContextManager>& manager);
    ~QXContextMutable() override;
    QXContextMutable(const QXContextMutable&) = delete;
    QXContextMutable& operator=(const QXContextMutable&) = delete;

    // ---- Members handed in ----
    const std::shared_ptr<QXProfile>& profile() const { return profile_; }
    std::shared_ptr<QXContextManager> manager() const;
    std::shared_ptr<QXRootDataManager> rootDataManager() const;
    void setRootDataManager(std::shared_ptr<QXRootDataManager> rootDataManager);
    std::shared_ptr<QXConfiguratorManager> configuratorManager() const;
    void setConfiguratorManager(std::shared_ptr<QXConfiguratorManager> configuratorManager);
    // The configuration manager's current configuration, read afresh each time.
    std::shared_ptr<QXConfigurator> configurator() const;
    // How far the server's clock is ahead of the device's, in seconds (0 without a manager).
    double serverTimeInterval() const;

    // ---- Members made on first use ----
    std::shared_ptr<QXAPIDataEngine> apiDataEngine();
    // The requests made with the session's token outside the engine (main thread).
    QXSessionRequests& sessionRequests() { return sessionRequests_; }
    // The session has ended: every web request made for it stops, the engine's and the others.
    void endSessionRequests();
    void setApiDataEngine(std::shared_ptr<QXAPIDataEngine> engine);
    std::shared_ptr<QXErrorHandler> errorHandler() override;
    void setErrorHandler(std::shared_ptr<QXErrorHandler> errorHandler);
    std::shared_ptr<QXClient> client();
    std::shared_ptr<QXMessagesController> messagesController();
    std::shared_ptr<QXNotificationCenter> notificationCenter();
    std::shared_ptr<QXContactsManager> contactsManager();
    // The contacts manager as the profile uses it (made when needed); null without one.
    std::shared_ptr<QXContactStatuses> contactStatuses();
    // The notification centre as the shell reads it (made when needed); null without one.
    std::shared_ptr<QXNotificationRecords> notificationRecords();
    // For observers' key paths: "notificationCenter" is the notification centre (made when
    // needed), so that "notificationCenter.<scheme>" follows one module's notifications.
    QVariant valueForKey(const QString& key) const override;
    std::shared_ptr<QXChatsInterlocutorContactManager> interlocutorsManager();
    std::shared_ptr<QXEdiscManager> ediscManager();
    std::shared_ptr<QXInvitationsList> invitationsList();
    std::shared_ptr<QXHistoryStatusManager> historyStatusManager();
    // The history manager as the profile records into it (made when needed); null without one.
    std::shared_ptr<QXStatusDescriptionHistory> statusDescriptionHistory();

    // ---- Module state ----
    // The scheme's dictionary ("chats"), made empty on first request.
    std::shared_ptr<ModuleContext> contextForModuleScheme(const QString& scheme);
    template <class ModuleController>
    std::shared_ptr<ModuleContext> contextForModule(const ModuleController& module)
    {
        return contextForModuleScheme(module.urlScheme());
    }
    // Removes the key from every module's dictionary.
    void fromContextsForModulesRemoveObjectForKey(const QString& key);

    // ---- QXContext ----
    QString profileAccessToken() const override;
    QString profileQxId() const override;
    QString profileQxPassword() const override;
    QUrl webLoginBase() const override;
    QList<QUrl> webServiceBaseURLs() const override;

    // ---- Set up once by the application ----
    static void setMemberMakers(QXContextMemberMakers makers);
    static QXContextMemberMakers memberMakers();
    // The application delegate as the clients need it; without one a sign-in starts at once,
    // with push notifications off.
    static void setApplication(std::weak_ptr<QXContextApplication> application);
    static std::shared_ptr<QXContextApplication> application();

private:
    class ClientContext;

    QXContextMutable(std::shared_ptr<QXProfile> profile, std::shared_ptr<QXContextManager> manager);
    std::shared_ptr<QXClientDelegate> messagesControllerObserver();

    const std::shared_ptr<QXProfile> profile_;
    mutable std::recursive_mutex lock_;
    // Guards the members handed in from outside, which are read without the context's lock.
    mutable std::mutex sharedMembersMutex_;
    std::shared_ptr<QXContextManager> manager_;
    std::shared_ptr<QXRootDataManager> rootDataManager_;
    std::shared_ptr<QXConfiguratorManager> configuratorManager_;
    std::shared_ptr<ClientContext> clientContext_;

    std::shared_ptr<QXAPIDataEngine> apiDataEngine_;
    QXSessionRequests sessionRequests_;
    std::shared_ptr<QXErrorHandler> errorHandler_;
    std::shared_ptr<QXClient> client_;
    QXContextClientObserver<QXMessagesController> messagesController_;
    QXContextClientObserver<QXNotificationCenter> notificationCenter_;
    QXContextClientObserver<QXContactsManager> contactsManager_;
    std::shared_ptr<QXChatsInterlocutorContactManager> interlocutorsManager_;
    std::shared_ptr<QXEdiscManager> ediscManager_;
    std::shared_ptr<QXInvitationsList> invitationsList_;
    std::shared_ptr<QXHistoryStatusManager> historyStatusManager_;
    QHash<QString, std::shared_ptr<ModuleContext>> moduleContexts_;
};
