/*
 * Builds a profile's services on demand and ties their lifetimes together. A getter takes the
 * recursive context lock, calls the registered maker if its member is still empty, and keeps the
 * result, so makers can call other getters on the same thread. Members handed in from outside have
 * their own mutex and can be read without waiting for a maker. The client reaches back through
 * ClientContext, which holds the context weakly and answers with empty values once it is gone. The
 * destructor takes the services down in a fixed order, detaching the observers before it releases
 * the client.
 */
#include "accounts/QXContextMutable.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContactStatuses.h"
#include "accounts/QXStatusDescriptionHistory.h"
#include "accounts/QXContextApplication.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXNotificationRecords.h"
#include "accounts/QXProfile.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXErrorHandler/QXErrorHandler.h"
#include "protocol/QXClient.h"
#include "protocol/QXClientContext.h"

namespace {

// Guards the two process-wide values below, the makers and the application. It is not recursive,
// so no maker or application call may run while it is held; the accessors at the end of the file
// therefore return copies.
std::mutex& contextSetupMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A function-local static is built on first use, so a subsystem may register at start-up without
// depending on the order in which globals are initialised.
QXContextMemberMakers& contextMemberMakers()
{
    static QXContextMemberMakers makers;
    return makers;
}

std::weak_ptr<QXContextApplication>& contextApplication()
{
    static std::weak_ptr<QXContextApplication> application;
    return application;
}

} // namespace

// What the profile's client needs of its context, answered from the profile, the configuration
// and the application delegate. Owned by the context; the client holds it weakly.
class QXContextMutable::ClientContext : public QXClientContext {
public:
    // The context owns this object, so a strong reference back would form a cycle and the context
    // would never be destroyed.
    explicit ClientContext(std::weak_ptr<QXContextMutable> context) : context_(std::move(context)) {}

    QString profileQxId() const override
    {
        const auto context = context_.lock();
        return context ? context->profileQxId() : QString();
    }
    QString profileAccessToken() const override
    {
        const auto context = context_.lock();
        return context ? context->profileAccessToken() : QString();
    }
    bool profileIsAuthorized() const override
    {
        const auto context = context_.lock();
        const auto profile = context ? context->profile() : nullptr;
        return profile && profile->isAuthorized();
    }
    void profileLogout() override
    {
        // The local strong reference keeps the context, and with it the profile, alive until
        // logout returns, even if the last other holder lets go meanwhile.
        if (const auto context = context_.lock())
            context->profile()->logout();
    }
    QString appMsgServer() const override
    {
        // The user's address was refused: no built-in balancer stands in for it.
        if (QXConfiguratorManager::refusedConfigurationServiceBase().refusal != QXConfiguratorManager::BaseRefusal::None)
            return QString();
        const auto configurator = currentConfigurator();
        return configurator ? configurator->appMsgServer() : QString();
    }
    QString acceptedServerDomain() const override
    {
        const auto context = context_.lock();
        const auto manager = context ? context->configuratorManager() : nullptr;
        return manager ? manager->acceptedServerDomain() : QString();
    }
    QString outletAuthEmbeddedURLWithIMTokenAndURL(const QString& token, const QString& url) const override
    {
        const auto configurator = currentConfigurator();
        return configurator ? configurator->outletAuthEmbeddedURLWithIMTokenAndURL(token, url) : QString();
    }
    std::shared_ptr<QXClientDelegate> messagesController() override
    {
        const auto context = context_.lock();
        // Asking for the observer makes the messages controller if it does not exist yet, so this
        // call can run a maker under the context's lock.
        return context ? context->messagesControllerObserver() : nullptr;
    }
    void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client) override
    {
        // Either branch has to lead to a reconnect, or the sign-in would never go on. With no
        // application the client reconnects at once with an empty device token.
        if (const auto application = QXContextMutable::application())
            application->checkDatabaseStateWithClient(client);
        else if (client)
            client->reconnectWithDeviceTokenAndState(QString(), false);
    }
    void setNetworkActivityIndicatorVisible(bool visible) override
    {
        if (const auto application = QXContextMutable::application())
            application->setNetworkActivityIndicatorVisible(visible);
    }
    void showLoginView() override
    {
        if (const auto application = QXContextMutable::application())
            application->showLoginView();
    }

private:
    // Null both when the context is gone and when it has no configuration manager, so callers have
    // a single case to test.
    std::shared_ptr<QXConfigurator> currentConfigurator() const
    {
        const auto context = context_.lock();
        return context ? context->configurator() : nullptr;
    }

    std::weak_ptr<QXContextMutable> context_;
};

std::shared_ptr<QXContextMutable> QXContextMutable::initWithProfileManager(const std::shared_ptr<QXProfile>& profile,
                                                                          const std::shared_ptr<QXContextManager>& manager)
{
    if (!profile)
        return nullptr;
    // The lookup passes false for create. With true the registry would call this function again
    // for a profile that has no context, and the two would recurse without end.
    if (manager) {
        if (auto existing = manager->contextWithProfileCreate(profile, false))
            return existing;
    }
    std::shared_ptr<QXContextMutable> context(new QXContextMutable(profile, manager));
    // Made here and not in the constructor, because a weak reference to the context can be taken
    // only once a shared_ptr owns it.
    context->clientContext_ = std::make_shared<ClientContext>(context);
    // Registered before the profile learns of the context, so a lookup through the registry made
    // from within setContext finds this one and does not make a second.
    if (manager)
        manager->registerContext(context);
    profile->setContext(context);
    return context;
}

QXContextMutable::QXContextMutable(std::shared_ptr<QXProfile> profile, std::shared_ptr<QXContextManager> manager)
    : profile_(std::move(profile)), manager_(std::move(manager))
{
    moduleContexts_.reserve(2);
}

// By now shared_from_this would throw, so the teardown works on the fields directly and calls none
// of the getters that make members on first use.
QXContextMutable::~QXContextMutable()
{
    moduleContexts_.clear();
    profile_->setContext({});
    if (manager_) {
        // The registry finds the entry through context.profile(), so this has to run while
        // profile_ is still alive.
        manager_->unregisterContext(*this);
        manager_.reset();
    }
    apiDataEngine_.reset();
    errorHandler_.reset();
    rootDataManager_.reset();
    ediscManager_.reset();
    invitationsList_.reset();
    historyStatusManager_.reset();
    // Others may still hold the client, so dropping this reference need not destroy it. The
    // observers are taken off while they still exist; one is null when its subsystem registered no
    // maker.
    if (client_) {
        for (const auto& observer : {messagesController_.observer, notificationCenter_.observer, contactsManager_.observer}) {
            if (observer)
                client_->removeDelegate(observer.get());
        }
    }
    client_.reset();
    interlocutorsManager_.reset();
    contactsManager_ = {};
    messagesController_ = {};
    notificationCenter_ = {};
    clientContext_.reset();
}

// ---- Members handed in ----

std::shared_ptr<QXContextManager> QXContextMutable::manager() const
{
    // The pointer is copied out under the mutex, so the caller's object stays alive even if a
    // setter replaces the member right afterwards.
    std::lock_guard lock(sharedMembersMutex_);
    return manager_;
}

std::shared_ptr<QXRootDataManager> QXContextMutable::rootDataManager() const
{
    std::lock_guard lock(sharedMembersMutex_);
    return rootDataManager_;
}

void QXContextMutable::setRootDataManager(std::shared_ptr<QXRootDataManager> rootDataManager)
{
    // Lock order: the context's lock first, then the shared members' mutex. Makers already hold
    // the first when they read a shared member, so taking the two the other way round could
    // deadlock.
    std::lock_guard contextLock(lock_);
    std::lock_guard lock(sharedMembersMutex_);
    rootDataManager_ = std::move(rootDataManager);
}

std::shared_ptr<QXConfiguratorManager> QXContextMutable::configuratorManager() const
{
    std::lock_guard lock(sharedMembersMutex_);
    return configuratorManager_;
}

void QXContextMutable::setConfiguratorManager(std::shared_ptr<QXConfiguratorManager> configuratorManager)
{
    std::lock_guard contextLock(lock_);
    std::lock_guard lock(sharedMembersMutex_);
    configuratorManager_ = std::move(configuratorManager);
}

std::shared_ptr<QXConfigurator> QXContextMutable::configurator() const
{
    // The manager is copied out first and asked with the shared members' mutex released, so its
    // own work cannot block the other readers.
    const auto manager = configuratorManager();
    return manager ? manager->currentConfigurator() : nullptr;
}

double QXContextMutable::serverTimeInterval() const
{
    const auto manager = configuratorManager();
    return manager ? manager->serverTimeInterval() : 0.0;
}

// ---- Members made on first use ----

std::shared_ptr<QXAPIDataEngine> QXContextMutable::apiDataEngine()
{
    std::lock_guard lock(lock_);
    if (!apiDataEngine_)
        apiDataEngine_ = std::make_shared<QXAPIDataEngine>(weak_from_this());
    return apiDataEngine_;
}

void QXContextMutable::endSessionRequests()
{
    // The engine is copied out and cancelled without the context's lock, so whatever the
    // cancelling sets off does not keep other threads waiting for it. The field is read directly
    // because apiDataEngine() would make an engine just to cancel nothing.
    std::shared_ptr<QXAPIDataEngine> engine;
    {
        std::lock_guard lock(lock_);
        engine = apiDataEngine_;
    }
    if (engine)
        engine->cancelAllRequests();
    sessionRequests_.endSession();
}

void QXContextMutable::setApiDataEngine(std::shared_ptr<QXAPIDataEngine> engine)
{
    std::lock_guard lock(lock_);
    // Callers that already hold the earlier engine keep it. Setting null makes the next
    // apiDataEngine() call build a fresh one.
    apiDataEngine_ = std::move(engine);
}

std::shared_ptr<QXErrorHandler> QXContextMutable::errorHandler()
{
    std::lock_guard lock(lock_);
    if (!errorHandler_)
        errorHandler_ = std::make_shared<QXErrorHandler>();
    return errorHandler_;
}

void QXContextMutable::setErrorHandler(std::shared_ptr<QXErrorHandler> errorHandler)
{
    std::lock_guard lock(lock_);
    errorHandler_ = std::move(errorHandler);
}

std::shared_ptr<QXClient> QXContextMutable::client()
{
    std::lock_guard lock(lock_);
    if (!client_) {
        // Stored before the makers below run: a maker that asks for client() comes back in on the
        // same thread and gets this client, where an empty field would start a second one. The
        // observers are not yet added at that point.
        client_ = QXClient::initWithContext(clientContext_);
        // The order the client tells its observers in: the message is stored first.
        messagesController();
        notificationCenter();
        contactsManager();
        // The order of this list decides, not the order of making. If the messages controller's
        // maker asks for the contacts manager, that one is made first but is still added last.
        for (const auto& observer : {messagesController_.observer, notificationCenter_.observer, contactsManager_.observer})
            client_->addDelegate(observer);
    }
    return client_;
}

std::shared_ptr<QXMessagesController> QXContextMutable::messagesController()
{
    std::lock_guard lock(lock_);
    if (!messagesController_.member) {
        // memberMakers() returns a copy and has released the setup mutex before the maker runs, so
        // the maker can call other getters that read the makers too. It must not ask for its own
        // member: the field is filled only after it returns, so the call would run the maker
        // again. With no maker the field stays empty and the next call tries again.
        if (const auto make = memberMakers().messagesController)
            messagesController_ = make(shared_from_this());
    }
    return messagesController_.member;
}

std::shared_ptr<QXClientDelegate> QXContextMutable::messagesControllerObserver()
{
    std::lock_guard lock(lock_);
    // Called for its effect of filling the pair; the observer half is then read under the same
    // lock.
    messagesController();
    return messagesController_.observer;
}

std::shared_ptr<QXNotificationCenter> QXContextMutable::notificationCenter()
{
    std::lock_guard lock(lock_);
    if (!notificationCenter_.member) {
        if (const auto make = memberMakers().notificationCenter)
            notificationCenter_ = make(shared_from_this());
    }
    return notificationCenter_.member;
}

std::shared_ptr<QXContactsManager> QXContextMutable::contactsManager()
{
    std::lock_guard lock(lock_);
    if (!contactsManager_.member) {
        if (const auto make = memberMakers().contactsManager)
            contactsManager_ = make(shared_from_this());
    }
    return contactsManager_.member;
}

std::shared_ptr<QXContactStatuses> QXContextMutable::contactStatuses()
{
    std::lock_guard lock(lock_);
    // Makes the manager if needed. The cast below gives null when there is no observer or when it
    // does not implement QXContactStatuses.
    contactsManager();
    // The manager's type is the contacts subsystem's: it is reached through its observer side.
    return std::dynamic_pointer_cast<QXContactStatuses>(contactsManager_.observer);
}

std::shared_ptr<QXNotificationRecords> QXContextMutable::notificationRecords()
{
    std::lock_guard lock(lock_);
    notificationCenter();
    // Like the contacts manager, the centre's type is an upper subsystem's: reached through its
    // observer side.
    return std::dynamic_pointer_cast<QXNotificationRecords>(notificationCenter_.observer);
}

QVariant QXContextMutable::valueForKey(const QString& key) const
{
    if (key == QStringLiteral("notificationCenter")) {
        // Made on first use like every member; reading it changes nothing observers could see.
        const auto centre = const_cast<QXContextMutable*>(this)->notificationRecords();
        // A missing centre becomes an invalid QVariant and not a variant holding a null object.
        // Keys other than this one go to the base class.
        return centre ? fnd::variantFromObject(centre) : QVariant();
    }
    return fnd::Observable::valueForKey(key);
}

std::shared_ptr<QXChatsInterlocutorContactManager> QXContextMutable::interlocutorsManager()
{
    std::lock_guard lock(lock_);
    if (!interlocutorsManager_) {
        if (const auto make = memberMakers().interlocutorsManager)
            interlocutorsManager_ = make(shared_from_this());
    }
    return interlocutorsManager_;
}

std::shared_ptr<QXEdiscManager> QXContextMutable::ediscManager()
{
    std::lock_guard lock(lock_);
    if (!ediscManager_) {
        // One copy of the whole set, so the registration and the maker come from the same set even
        // if setMemberMakers runs in between.
        const QXContextMemberMakers makers = memberMakers();
        if (makers.ediscManager) {
            // The request types go into the engine first, so the manager can rely on them from its
            // constructor on. apiDataEngine() takes the context's lock again, which works because
            // the lock is recursive, and makes the engine if there is none.
            if (makers.registerEdiscRequestsInAPIDataEngine)
                makers.registerEdiscRequestsInAPIDataEngine(*apiDataEngine());
            ediscManager_ = makers.ediscManager(shared_from_this());
        }
    }
    return ediscManager_;
}

std::shared_ptr<QXInvitationsList> QXContextMutable::invitationsList()
{
    std::lock_guard lock(lock_);
    if (!invitationsList_) {
        if (const auto make = memberMakers().invitationsList)
            invitationsList_ = make(shared_from_this());
    }
    return invitationsList_;
}

std::shared_ptr<QXHistoryStatusManager> QXContextMutable::historyStatusManager()
{
    std::lock_guard lock(lock_);
    if (!historyStatusManager_) {
        if (const auto make = memberMakers().historyStatusManager)
            historyStatusManager_ = make(shared_from_this());
    }
    return historyStatusManager_;
}

std::shared_ptr<QXStatusDescriptionHistory> QXContextMutable::statusDescriptionHistory()
{
    // The result is not kept here: the history manager is the stored member, and the view is asked
    // for anew on each call. It is null if either the manager or its view function is missing.
    const auto manager = historyStatusManager();
    const auto view = memberMakers().statusDescriptionHistory;
    return manager && view ? view(manager) : nullptr;
}

// ---- Module state ----

std::shared_ptr<QXContextMutable::ModuleContext> QXContextMutable::contextForModuleScheme(const QString& scheme)
{
    std::lock_guard lock(lock_);
    // operator[] inserts a null entry for a new scheme, which is filled at once, so the loop that
    // removes a key never meets a null dictionary. The lock covers this lookup but not the
    // caller's later use of the shared dictionary.
    auto& moduleContext = moduleContexts_[scheme];
    if (!moduleContext) {
        moduleContext = std::make_shared<ModuleContext>();
        moduleContext->reserve(8);
    }
    return moduleContext;
}

void QXContextMutable::fromContextsForModulesRemoveObjectForKey(const QString& key)
{
    std::lock_guard lock(lock_);
    // The dictionaries are held by pointer, so the removal shows in those the modules already
    // hold. Removing an absent key does nothing, and std::as_const keeps the loop from detaching
    // the hash.
    for (const auto& moduleContext : std::as_const(moduleContexts_))
        moduleContext->remove(key);
}

// ---- QXContext ----

QString QXContextMutable::profileAccessToken() const
{
    return profile_->accessToken();
}

QString QXContextMutable::profileQxId() const
{
    return profile_->qxId();
}

QString QXContextMutable::profileQxPassword() const
{
    return profile_->qxPassword();
}

QUrl QXContextMutable::webLoginBase() const
{
    const auto manager = configuratorManager();
    return manager ? manager->webLoginBase() : QUrl();
}

QList<QUrl> QXContextMutable::webServiceBaseURLs() const
{
    QList<QUrl> bases;
    const auto configuration = configurator();
    if (!configuration)
        return bases;
    // Keeps the first occurrence and drops empty, invalid and repeated addresses. If the texts for
    // indexes 0 and 1 are the same valid URL, the list gets it once, at the position of index 0.
    const auto add = [&bases](const QString& text) {
        const QUrl url(text);
        if (!text.isEmpty() && url.isValid() && !bases.contains(url))
            bases.append(url);
    };
    for (int index = 0; index < QXConfigurator::kQXAPICount; ++index)
        add(configuration->urlForQXAPI(index));
    // These two resource addresses pass through the same filter, so one that equals an API address
    // adds nothing.
    add(configuration->resForQXAPI(9));
    add(configuration->resForQXAPI(12));
    return bases;
}

// ---- Set up once by the application ----

void QXContextMutable::setMemberMakers(QXContextMemberMakers makers)
{
    std::lock_guard lock(contextSetupMutex());
    // Replaces the whole set, so a maker missing from the new one is gone. Members that contexts
    // have already made stay as they are.
    contextMemberMakers() = std::move(makers);
}

QXContextMemberMakers QXContextMutable::memberMakers()
{
    std::lock_guard lock(contextSetupMutex());
    return contextMemberMakers();
}

void QXContextMutable::setApplication(std::weak_ptr<QXContextApplication> application)
{
    std::lock_guard lock(contextSetupMutex());
    contextApplication() = std::move(application);
}

std::shared_ptr<QXContextApplication> QXContextMutable::application()
{
    std::lock_guard lock(contextSetupMutex());
    // Turns the weak reference into a strong one for the caller: null before setApplication and
    // after the application is destroyed, otherwise alive for as long as the caller holds it.
    return contextApplication().lock();
}
