// The import: the server's list fetched and merged into the store with the pending changes.
#include "modules/contacts/QXContactsManagerImpl.h"

#include "modules/contacts/QXContactAttribute.h"
#include "modules/contacts/QXContactAttributeType.h"
#include "modules/contacts/QXContactCUDOperationDataModel.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactDeleteOperation.h"
#include "modules/contacts/QXContactUpdateOperation.h"
#include "modules/contacts/QXContactsAPIHandler.h"
#include "modules/contacts/QXContactsManagerDataModel.h"
#include "modules/contacts/QXContactorModel.h"
#include "modules/status/QXTextValues.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/store/ContextSaveInfo.h"
#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Errors.h"
#include "platform/store/FetchRequest.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <chrono>

namespace {

QJsonObject importResultObject(const QJsonObject& answer)
{
    return answer.value(QStringLiteral("result")).toObject();
}

bool isNonEmptyArray(const QJsonValue& value)
{
    return value.isArray() && !value.toArray().isEmpty();
}

// A create made again from everything the contact holds, without cid or aids: the server
// dropped the contact while the user was still editing it.
std::shared_ptr<QXContactCUDOperation> operationToRecreateContact(QXContactDataModel& contact)
{
    auto create = std::make_shared<QXContactCreateOperation>();
    QList<QXContactCUDOperation::Entry> entries;
    for (const auto& attribute : contact.attributes()) {
        const QString type = attribute->type();
        if (!attribute->hasValue() || (QXContactAttributeTypeIsLocal(type) && !QXContactAttributeTypeIsExported(type)))
            continue;
        entries.append({{QStringLiteral("type"), type}, {QStringLiteral("value"), attribute->value()}});
        attribute->setAid(std::nullopt);
    }
    create->setAttributes(entries);
    create->setContactModelID(contact.objectID());
    contact.setCid(std::nullopt);
    return create;
}

} // namespace

void QXContactsManagerImpl::importContactList()
{
    if (importInProgress_ || exportInFlight())
        return;
    const auto owner = context();
    const auto list = dataModel();
    const auto engine = owner ? owner->apiDataEngine() : nullptr;
    if (!list || !engine)
        return;
    importInProgress_ = true;
    auto request = std::make_shared<QXAPIDataRequest>(std::weak_ptr<QXAPIDataRequestDelegate>(weak_from_this()),
                                                      kQXContactsImport, true);
    request->addParamForKey(profileNumberText(), kQXContactsAPIUser);
    request->addParamForKey(list->listVersion().value_or(0), kQXContactsAPIListVersion);
    requestInFlight_ = engine->getData(request);
    if (requestInFlight_ == 0)
        importContactListFinish();
}

void QXContactsManagerImpl::handleImportResult(const QXAPIDataRequest& request)
{
    if (const auto& error = request.error()) {
        importContactListFinish();
        // Without a token the request never left, and a cancelled one went with its session:
        // the next token's arrival starts the next import.
        if (!(error->domain == kQXAPIDataEngineErrorDomain && error->code == QXAPIDataEngineErrorNeedsAccessToken)
            && !QXAPIDataOperation::isCancelledError(error))
            scheduleImportRetry();
        return;
    }
    const QVariantMap* result = request.resultAs<QVariantMap>();
    const int status = result ? result->value(kQXContactsAPIStatus).toInt() : 0;
    const QJsonValue json = result ? result->value(kQXContactsAPIResult).toJsonValue() : QJsonValue();
    if (status == 200 && json.isObject()
        && importResultObject(json.toObject()).value(QStringLiteral("contacts")).isArray()) {
        saveManagedObjectContext();
        const qint64 version = QXContactCUDOperation::idFromJson(
                                   importResultObject(json.toObject()).value(QStringLiteral("x-contactlist-version")))
                                   .value_or(0);
        setDataReady(false);
        updateContactListWithVersionAndAnswer(version, json.toObject());
        // The import's context and rows are gone by now: their memory (tens of MiB at thousands
        // of contacts) goes back once the list has been drawn. Not at once: handing back the
        // pages costs a tenth of a second at that size, which the list's first drawing would wait for.
        fnd::dispatchAfter(std::chrono::milliseconds(500), [] { fnd::memory::releaseFreedHeap(); });
    } else if (status == 409) {
        importInProgress_ = false;
        resetContactList();
        importContactList();
    } else {
        if (status == 200)
            qCWarning(lcQX) << "the contact list's answer holds no list; nothing was changed";
        importContactListFinish();
    }
}

bool QXContactsManagerImpl::verifyContactDictionary(const QJsonObject& entry)
{
    const QJsonValue attributes = entry.value(QStringLiteral("attributes"));
    if (!attributes.isArray() || attributes.toArray().isEmpty())
        return true;
    for (const QJsonValue& element : attributes.toArray()) {
        if (!element.isObject())
            return false;
        const QJsonObject attribute = element.toObject();
        if (attribute.value(QStringLiteral("type")).toString() != kQXContactAttributeTypeQXNumber)
            continue;
        const QJsonValue value = attribute.value(QStringLiteral("value"));
        return value.isString() && qxIntegerValue(value.toString()) > 0;
    }
    return false;
}

void QXContactsManagerImpl::updateContactListWithVersionAndAnswer(qint64 version, const QJsonObject& answer)
{
    // The update works in a context of its own, merged into the main one when saved.
    const auto scratch = storeCoordinator_->newManagedObjectContext();
    // It ends with this call: a save that fails leaves the import for its next run, not for a
    // retry of a context already gone.
    if (scratch)
        scratch->setSavesAgainByItself(false);
    const auto list = scratch ? std::dynamic_pointer_cast<QXContactsManagerDataModel>(
                                    scratch->existingObjectWithID(dataModel_->objectID()).value)
                              : nullptr;
    if (!list) {
        importContactListFinish();
        return;
    }

    // 1. Both sides by cid, descending, consumed from their ends (smallest cid first). The
    // local side also holds the contacts whose deletion still waits to be sent: the server
    // still lists them, and they must not come back as new contacts meanwhile.
    const auto records = list->cudOperationsInOrder();
    std::vector<std::shared_ptr<QXContactDataModel>> local;
    for (const auto& contact : list->contacts()) {
        if (contact->cid())
            local.push_back(contact);
    }
    for (const auto& record : records) {
        const auto contact = record->kind() == QXContactCUDOperation::KindDelete ? record->contact() : nullptr;
        if (contact && contact->cid() && !contact->contactsManager()
            && std::find(local.begin(), local.end(), contact) == local.end())
            local.push_back(contact);
    }
    std::stable_sort(local.begin(), local.end(), [](const auto& a, const auto& b) { return *a->cid() > *b->cid(); });

    // A cid names one contact: an entry repeating one already listed is passed by, or the walk
    // would take it for a new contact and the list would hold two under one cid.
    std::vector<std::pair<qint64, QJsonObject>> server;
    QSet<qint64> listedCids;
    for (const QJsonValue& element : importResultObject(answer).value(QStringLiteral("contacts")).toArray()) {
        const QJsonObject entry = element.toObject();
        const auto cid = QXContactCUDOperation::idFromJson(entry.value(QStringLiteral("cid")));
        if (!cid)
            qCWarning(lcQX) << "a contact of the server's list without a cid was passed by";
        else if (listedCids.contains(*cid))
            qCWarning(lcQX) << "a contact listed twice by the server was taken once";
        else {
            listedCids.insert(*cid);
            server.emplace_back(*cid, entry);
        }
    }
    std::stable_sort(server.begin(), server.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    // 2-3. The walk: at most one server operation per step.
    std::vector<std::shared_ptr<QXContactCUDOperation>> serverOperations;
    while (!local.empty() || !server.empty()) {
        const std::shared_ptr<QXContactDataModel> contact = local.empty() ? nullptr : local.back();
        const std::pair<qint64, QJsonObject>* entry = server.empty() ? nullptr : &server.back();
        const int order = !contact ? 1 : (!entry ? -1 : (*contact->cid() < entry->first ? -1 : (*contact->cid() == entry->first ? 0 : 1)));
        const bool valid = entry && verifyContactDictionary(entry->second);
        if (order < 0) {
            serverOperations.push_back(std::make_shared<QXContactDeleteOperation>(*contact));
            local.pop_back();
        } else if (order == 0) {
            // An entry that cannot be read is passed by: it is no reason to drop the contact.
            if (valid && (isNonEmptyArray(entry->second.value(QStringLiteral("attributes")))
                          || isNonEmptyArray(entry->second.value(QStringLiteral("gids"))))) {
                auto update = std::make_shared<QXContactUpdateOperation>(entry->second);
                update->setContactModelID(contact->objectID());
                serverOperations.push_back(update);
            } else if (!valid) {
                qCWarning(lcQX) << "a contact of the server's list could not be read; it was left as it is";
            }
            local.pop_back();
            server.pop_back();
        } else {
            if (valid)
                serverOperations.push_back(std::make_shared<QXContactCreateOperation>(entry->second));
            server.pop_back();
        }
    }

    // 5. The merge with the pending operations, combined per contact.
    const CombinedOperations combined = combineRecords(records);
    QHash<store::ObjectID, std::shared_ptr<QXContactCUDOperation>> pending;
    for (const auto& [id, operation] : combined.operations)
        pending.insert(id, operation);
    std::vector<std::shared_ptr<QXContactCUDOperation>> toPerform;
    std::vector<std::shared_ptr<QXContactCUDOperation>> toKeep;
    std::vector<store::ObjectID> touched;
    for (const auto& operation : serverOperations) {
        const store::ObjectID id = operation->contactModelID();
        std::shared_ptr<QXContactCUDOperation> first = id.isNull() ? nullptr : pending.take(id);
        std::shared_ptr<QXContactCUDOperation> second = operation;
        const bool editMeetsDeletion = first && first->kind() == QXContactCUDOperation::KindUpdate
                                    && operation->kind() == QXContactCUDOperation::KindDelete;
        QXContactCUDOperation::mergeOperationsLocalServer(first, second);
        if (!id.isNull())
            touched.push_back(id);
        if (first)
            toPerform.push_back(first);
        if (second && editMeetsDeletion) {
            // The edited contact stays on the list; it goes back to the server as a new one.
            const auto contact = std::dynamic_pointer_cast<QXContactDataModel>(scratch->existingObjectWithID(id).value);
            if (contact)
                second = operationToRecreateContact(*contact);
        }
        if (second)
            toKeep.push_back(second);
    }

    // 6. The pending records of every contact the server changed give way to what the merge kept.
    for (const auto& record : records) {
        const store::ObjectID contactID = record->contactID();
        if (!contactID.isNull() && std::find(touched.begin(), touched.end(), contactID) != touched.end())
            scratch->deleteObject(record);
    }
    for (const auto& operation : toKeep)
        QXContactCUDOperationDataModel::insertForOperationInContactsManagerDataModel(*operation, *list);

    // 7. The server's changes, in the order of the walk. Each operation goes once performed: the
    // next contacts' objects take the memory of its entries instead of fresh pages.
    serverOperations.clear();
    std::vector<store::ObjectID> written;
    written.reserve(toPerform.size());
    for (auto& operation : toPerform) {
        operation->performOn(*list);
        if (operation->kind() != QXContactCUDOperation::KindDelete && !operation->contactModelID().isNull())
            written.push_back(operation->contactModelID());
        operation.reset();
    }
    // Contacts the server deleted (and old contacts replaced by new ones) have no list and
    // nothing pending any more: they go from the store.
    for (const store::ObjectID& id : touched) {
        const auto contact = std::dynamic_pointer_cast<QXContactDataModel>(scratch->existingObjectWithID(id).value);
        if (contact && !contact->isDeleted() && !contact->contactsManager()
            && contact->countForKey(QStringLiteral("cudOperations")) == 0)
            scratch->deleteObject(contact);
    }

    // The contacts whose attributes the server's changes wrote, for the caches after the merge.
    std::vector<std::shared_ptr<QXContactDataModel>> changed;
    changed.reserve(written.size());
    for (const store::ObjectID& id : written) {
        if (auto contact = std::dynamic_pointer_cast<QXContactDataModel>(scratch->existingObjectWithID(id).value))
            changed.push_back(std::move(contact));
    }

    // 8. The new version, saved in the second context.
    list->setListVersion(version);
    std::optional<fnd::Notification> didSave;
    const auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        store::kContextDidSaveNotification, scratch.get(), [&didSave](const fnd::Notification& notification) {
            // The copy also holds the objects the import made: the caches are refilled from them
            // after the merge, instead of reading them back from the store.
            didSave = notification;
        });
    const auto error = scratch->save();
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
    if (error) {
        qCWarning(lcQXStore) << "saving the imported contact list failed:" << error->debugDescription();
        importContactListFinish();
        // The server keeps the list: the import runs again rather than a scratch save.
        if (store::isPassingFailure(*error))
            scheduleImportRetry();
        return;
    }
    mergeSavedImport(didSave, changed);
}

void QXContactsManagerImpl::mergeSavedImport(const std::optional<fnd::Notification>& didSave,
                                             const std::vector<std::shared_ptr<QXContactDataModel>>& changed)
{
    if (const auto owner = context()) {
        if (const auto root = owner->rootDataManager())
            root->save();
    }
    willChangeValueForKey(QStringLiteral("contacts"));
    // Observers refilled on the list's own notice would read every new contact's attributes
    // from the store one by one, before the caches below hold them.
    mergingImport_ = true;
    if (didSave)
        managedObjectContext_->mergeChangesFromContextDidSaveNotification(*didSave);
    // The caches take the server's edits before the change is announced: whoever refills and
    // sorts on the announcement must see the new names and flags.
    // The import's context still holds what it wrote: reading thousands of attribute records
    // back from the store would cost more than the import itself. A contact the import did not
    // write has the same attributes as before, and so the same caches.
    if (dataModel_) {
        // The list's contacts in one read: whoever sorts them next would otherwise load the new
        // ones from the store one row at a time. Held until the list holds them.
        store::FetchRequest rows(QXContactorModel::kContactEntity);
        rows.setPredicate(store::key(QStringLiteral("contactsManager")) == dataModel_->shared_from_this());
        rows.setReturnsObjectsAsFaults(false);
        const store::FetchResult loaded = managedObjectContext_->executeFetchRequest(rows);
        QHash<store::ObjectID, const QXContactDataModel*> written;
        written.reserve(qsizetype(changed.size()));
        for (const auto& contact : changed)
            written.insert(contact->objectID(), contact.get());
        for (const auto& contact : dataModel_->contacts()) {
            // First: a contact moved to another number drops its caches with its live data.
            contact->refreshAfterMerge();
            if (const QXContactDataModel* copy = written.value(contact->objectID())) {
                contact->bindEmptyAttributesCache();
                for (const auto& attribute : copy->attributes())
                    contact->bindCachedAttribute(*attribute);
            }
        }
    }
    mergingImport_ = false;
    didChangeValueForKey(QStringLiteral("contacts"));
    sendContactListNotification();
    importContactListFinish();
}

void QXContactsManagerImpl::importContactListFinish()
{
    importInProgress_ = false;
    setDataReady(true);
    if (gamesInProgressEventCache_) {
        const QJsonValue parked = *gamesInProgressEventCache_;
        gamesInProgressEventCache_.reset();
        handleGamesList(parked);
    }
    resetAvatarDumpBookkeeping();
    exportContactList();
}

void QXContactsManagerImpl::scheduleImportRetry()
{
    if (importRetryTimer_)
        importRetryTimer_->invalidate();
    const std::weak_ptr<QXContactsManagerImpl> weak = weak_from_this();
    importRetryTimer_ = fnd::Timer::scheduled(fnd::seconds(kImportRetryInterval), false, weak, [weak](fnd::Timer&) {
        if (const auto manager = weak.lock())
            manager->importContactList();
    });
}
