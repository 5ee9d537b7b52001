/*
 * Creates and tears down a profile's contact manager, and routes local changes and web-service
 * answers. The function from contextMemberMaker calls initWithContext, which constructs the object
 * and then runs start to open the store and register the request handlers. The property methods go
 * through dataModel, which loads the list on first use and may return none. performCUDOperation
 * changes the list, records the change, saves and starts the export; answers come back to
 * handleResult, which checks them against requestInFlight_ and hands them on by type.
 */
#include "modules/contacts/QXContactsManagerImpl.h"

#include "modules/contacts/QXContactCUDOperation.h"
#include "modules/contacts/QXContactCUDOperationDataModel.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsAPIHandler.h"
#include "modules/contacts/QXContactsManagerDataModel.h"
#include "modules/contacts/QXContactsManagerServices.h"
#include "modules/contacts/directory/QXPubDirAPIHandler.h"
#include "modules/status/QXExtendedStatusKinds.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Timer.h"
#include "platform/store/Context.h"

std::shared_ptr<QXContactsManagerImpl> QXContactsManagerImpl::initWithContext(
    const std::shared_ptr<QXContextMutable>& context, std::shared_ptr<QXContactsManagerServices> services)
{
    // Construction and start are separate steps because shared_from_this and weak_from_this work
    // only once a shared_ptr owns the object.
    std::shared_ptr<QXContactsManagerImpl> manager(new QXContactsManagerImpl(context, std::move(services)));
    manager->start();
    return manager;
}

QXContactsManagerImpl::QXContactsManagerImpl(const std::shared_ptr<QXContextMutable>& context,
                                             std::shared_ptr<QXContactsManagerServices> services)
    : context_(context), services_(std::move(services))
{
}

void QXContactsManagerImpl::start()
{
    openStore();
    QXAPIHandler::registerHandlerClass(QXAPIHandlerClass::of<QXContactsAPIHandler>());
    if (const auto owner = context()) {
        if (const auto engine = owner->apiDataEngine())
            QXContactsAPIHandler::registerRequestsInAPIDataEngine(*engine);
    }
    // The profile, the chats and the recent list read people's directory data through the
    // engine of a profile whose contacts are running.
    QXPubDirAPIHandler::registerInContext(context());
}

QXContactsManagerImpl::~QXContactsManagerImpl()
{
    if (const auto owner = context()) {
        // The engine knows this object as a delegate by its plain address, so its requests are
        // cancelled before that address becomes invalid.
        if (const auto engine = owner->apiDataEngine())
            engine->cancelRequestsForDelegate(this);
    }
    if (importRetryTimer_)
        importRetryTimer_->invalidate();
    // The contacts let go of their live data before the table is emptied below. The lock is taken
    // only after this, as it cannot be taken twice by one thread.
    releaseDataModel();
    gamesInProgressEventCache_.reset();
    stopStatusBufferingTimer();
    std::lock_guard lock(externalsMutex_);
    contactExternals_.clear();
}

std::function<QXContextClientObserver<QXContactsManager>(const std::shared_ptr<QXContextMutable>&)>
QXContactsManagerImpl::contextMemberMaker(ServicesMaker services)
{
    // Runs once when the maker is created, not for each profile that later uses it.
    QXExtendedStatusKinds::registerKinds();
    return [services](const std::shared_ptr<QXContextMutable>& context) {
        // Without a maker the defaults hold: avatar versions go to the application's avatar manager.
        const auto manager = initWithContext(context, services ? services(context) : std::make_shared<QXContactsManagerServices>());
        // The same object fills both places, as the contacts member and as the observer of the
        // client.
        return QXContextClientObserver<QXContactsManager>{manager, manager};
    };
}

// ---- Properties ----

QXContactsManager::Contacts QXContactsManagerImpl::contacts()
{
    const auto list = dataModel();
    return list ? list->contacts() : Contacts();
}

void QXContactsManagerImpl::setDataReady(bool ready)
{
    // An unchanged value stops here, so changeValueForKey is called only for a real change.
    if (ready == isDataReady_)
        return;
    changeValueForKey(QStringLiteral("dataReady"), isDataReady_, ready);
}

std::optional<qint64> QXContactsManagerImpl::listVersion()
{
    const auto list = dataModel();
    // No value can mean that there is no list or that the list has no version; callers cannot tell
    // the two apart.
    return list ? list->listVersion() : std::nullopt;
}

void QXContactsManagerImpl::setListVersion(std::optional<qint64> version)
{
    if (const auto list = dataModel())
        list->setListVersion(version);
}

// ---- A local change ----

bool QXContactsManagerImpl::performCUDOperation(const std::shared_ptr<QXContactCUDOperation>& operation)
{
    // Refused while an import runs, so that a local change cannot slip in under the merge. The
    // caller has to handle false, as nothing is queued for later.
    if (importInProgress_ || !operation)
        return false;
    const auto list = dataModel();
    if (!list)
        return false;
    // The change and its pending record go into one save, so neither is stored without the other,
    // and the export starts only after that. True means accepted locally, not that the server has
    // it.
    operation->performOn(*list);
    QXContactCUDOperationDataModel::insertForOperationInContactsManagerDataModel(*operation, *list);
    saveManagedObjectContext();
    exportContactList();
    return true;
}

// ---- Answers of the web service ----

void QXContactsManagerImpl::handleResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    // Only the answer to the current request counts: with 8 in flight, a late answer to 7 is
    // dropped.
    if (!request || request->requestId() != requestInFlight_)
        return;
    // Cleared before the handlers run, because they may start the next request; clearing
    // afterwards would wipe its number and its answer would be ignored.
    requestInFlight_ = 0;
    // Any type not named below ends up as a group removal, so a new kind of request needs its own
    // branch.
    const QString& type = request->requestType();
    if (type == kQXContactsImport)
        handleImportResult(*request);
    else if (type == kQXContactsExportCreateUpdate)
        handleCreateUpdateResult(*request);
    else if (type == kQXContactsExportDelete)
        handleDeleteResult(*request);
    else
        handleGroupRemovalResult(*request);
}

// ---- Services of the layers above ----

void QXContactsManagerImpl::resetListeningForUnknownInterlocutor(qint64 uin)
{
    if (services_)
        services_->resetListeningForUnknownInterlocutor(uin);
}

quint32 QXContactsManagerImpl::avatarVersionForUin(const QString& uin)
{
    // Without services every number has avatar version 0.
    return services_ ? services_->avatarVersionForUin(uin) : 0;
}
