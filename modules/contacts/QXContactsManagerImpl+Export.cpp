// The export: pending local changes sent to the server in batches, one request at a time.
#include "modules/contacts/QXContactsManagerImpl.h"

#include "modules/contacts/QXContactAttribute.h"
#include "modules/contacts/QXContactAttributeType.h"
#include "modules/contacts/QXContactCUDOperation.h"
#include "modules/contacts/QXContactCUDOperationDataModel.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsAPIHandler.h"
#include "modules/contacts/QXContactsManagerDataModel.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/Log.h"
#include "platform/store/Context.h"
#include "platform/ui/AlertView.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// What the result handlers need from a finished request. The status stays 0 when the request
// carries no result map, and json stays empty when the body was no JSON, which the removal
// handlers treat as no answer.
struct ExportAnswer {
    bool failed = false; // no HTTP answer
    int status = 0;
    std::optional<QJsonValue> json;
};

ExportAnswer exportAnswerOf(const QXAPIDataRequest& request)
{
    ExportAnswer answer;
    answer.failed = request.error().has_value();
    if (const QVariantMap* result = request.resultAs<QVariantMap>()) {
        answer.status = result->value(kQXContactsAPIStatus).toInt();
        if (result->contains(kQXContactsAPIResult))
            answer.json = result->value(kQXContactsAPIResult).toJsonValue();
    }
    return answer;
}

// Answers that say nothing about the changes themselves: the records stay and go out again.
bool isTransientFailure(int status)
{
    // Any other status except 200 and 409, such as 400 or 404, counts as a refusal of a
    // create/update and costs the pending records, so this list decides what is sent again.
    return status == 0 || status == 401 || status == 408 || status == 429 || (status >= 500 && status <= 599);
}

QList<qint64> groupIdsOf(const QJsonValue& gids)
{
    QList<qint64> out;
    for (const QJsonValue& gid : gids.toArray()) {
        // Entries that yield no id are left out instead of spoiling the whole list.
        if (const auto id = QXContactCUDOperation::idFromJson(gid))
            out.append(*id);
    }
    return out;
}

// None when any level of the answer lacks the version. The callers differ then: a create/update
// keeps the held version, the removals set 0.
std::optional<qint64> answerListVersion(const std::optional<QJsonValue>& json)
{
    if (!json || !json->isObject())
        return std::nullopt;
    return QXContactCUDOperation::idFromJson(
        json->toObject().value(QStringLiteral("result")).toObject().value(QStringLiteral("x-contactlist-version")));
}

// The contact's attribute records and the answer's attributes, each sorted by type and walked
// from their ends: where the types meet, the record takes the answer's aid.
void takeAttributeIds(QXContactDataModel& contact, const QJsonArray& answered)
{
    auto records = contact.attributes();
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a->type() < b->type(); });
    std::vector<std::pair<QString, std::optional<qint64>>> entries;
    for (const QJsonValue& element : answered) {
        const QJsonObject attribute = element.toObject();
        entries.emplace_back(attribute.value(QStringLiteral("type")).toString(),
                             QXContactCUDOperation::idFromJson(attribute.value(QStringLiteral("aid"))));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Only the local vectors shrink, not the contact's attributes. With records of types a, b and
    // answered types b (aid 5), c: c is greater than b, so c is dropped; b meets b and takes 5;
    // the answer is used up and a keeps its aid. Equal types pair off from the end, one to one.
    while (!records.empty() && !entries.empty()) {
        const int order = records.back()->type().compare(entries.back().first);
        if (order == 0) {
            // An answered attribute without a usable aid still uses up its record, whose own aid
            // stays.
            if (entries.back().second)
                records.back()->setAid(entries.back().second);
            records.pop_back();
            entries.pop_back();
        } else if (order > 0) {
            records.pop_back();
        } else {
            entries.pop_back();
        }
    }
}

} // namespace

// Folds the records into one operation per contact, in the order each contact first appears; the
// records must come in ascending order of identifier. Records A1, B1, A2 give A1 combined with A2,
// then B1, and combinedAny set. Records without a contact are skipped and do not count as
// combined. Nothing in the store changes here.
QXContactsManagerImpl::CombinedOperations QXContactsManagerImpl::combineRecords(
    const std::vector<std::shared_ptr<QXContactCUDOperationDataModel>>& records)
{
    CombinedOperations combined;
    QHash<store::ObjectID, std::size_t> slotOfContact;
    for (const auto& record : records) {
        const store::ObjectID contact = record->contactID();
        if (contact.isNull())
            continue;
        auto operation = record->createOperation();
        const auto slot = slotOfContact.constFind(contact);
        if (slot == slotOfContact.constEnd()) {
            slotOfContact.insert(contact, combined.operations.size());
            combined.operations.emplace_back(contact, operation);
            continue;
        }
        combined.combinedAny = true;
        auto& earlier = combined.operations[*slot].second;
        earlier = earlier ? earlier->operationByCombineWith(operation) : nullptr;
    }
    // A null operation means nothing is left to send for that contact. Erasing shifts the places
    // noted in slotOfContact, so it has to come last.
    std::erase_if(combined.operations, [](const auto& entry) { return !entry.second; });
    return combined;
}

// Sends at most one request per call. A successful answer's handler updates the records, drops the
// batch and calls this again, so a mixed batch goes out step by step: group removals one at a
// time, then creates and updates together, then deletions, until no sendable record is left.
void QXContactsManagerImpl::exportContactList()
{
    if (importInProgress_ || exportInFlight())
        return;
    const auto list = dataModel();
    if (!list || list->countForKey(QStringLiteral("cudOperations")) == 0)
        return;

    auto batch = list->cudOperationsInOrder();
    CombinedOperations combined = combineRecords(batch);
    if (combined.combinedAny) {
        // Several records of one contact: the batch is written again, one record per contact.
        std::vector<store::ObjectID> contacts;
        for (const auto& record : batch) {
            // Noted before the records go, because they are what leads to contacts that may end up
            // with nothing pending.
            if (!record->contactID().isNull())
                contacts.push_back(record->contactID());
            managedObjectContext_->deleteObject(record);
        }
        for (const auto& [contact, operation] : combined.operations)
            QXContactCUDOperationDataModel::insertForOperationInContactsManagerDataModel(*operation, *list);
        // Only after the combined records are in: the check counts a contact's pending operations,
        // and one that still has something to send must not be deleted.
        deleteContactsLeftOutsideTheList(contacts);
        saveManagedObjectContext();
        // The old batch now holds deleted records. Reading and combining again gives operations
        // that belong to the rewritten records.
        batch = list->cudOperationsInOrder();
        combined = combineRecords(batch);
    }
    if (combined.operations.empty())
        return;

    // With one record per contact by now, no insertion replaces another. Each operation finds its
    // record here, so that the answer can be noted on it.
    QHash<store::ObjectID, std::shared_ptr<QXContactCUDOperationDataModel>> recordOfContact;
    for (const auto& record : batch) {
        if (!record->contactID().isNull())
            recordOfContact.insert(record->contactID(), record);
    }
    std::vector<SentOperation> createUpdate;
    std::vector<SentOperation> deletes;
    for (const auto& [contact, operation] : combined.operations) {
        const SentOperation sent{operation, recordOfContact.value(contact)};
        if (operation->isCreateUpdate())
            createUpdate.push_back(sent);
        if (operation->isDelete())
            deletes.push_back(sent);
    }
    // The whole batch, including records this request does not carry; exportSent_ below holds only
    // the operations that go out now.
    exportCUDDataModels_ = batch;

    // A list without a version is sent as version 0.
    const QVariant version = list->listVersion().value_or(0);
    if (!createUpdate.empty()) {
        // A group the contact left is removed on its own, before anything else of the batch.
        struct GroupRemoval {
            // One kind of removal: its request type, the group's id, and the operation's getters
            // for the flag as it is now and as it was before.
            QString type;
            qint64 gid;
            bool (QXContactCUDOperation::*flag)() const;
            bool (QXContactCUDOperation::*previous)() const;
        };
        static const GroupRemoval removals[] = {
            {kQXContactsExportRemoveFromBlocked, kQXContactGroupBlocked, &QXContactCUDOperation::flagBlocked,
             &QXContactCUDOperation::prevFlagBlocked},
            {kQXContactsExportRemoveFromFavorite, kQXContactGroupFavourites, &QXContactCUDOperation::flagFavourite,
             &QXContactCUDOperation::prevFlagFavourite},
            {kQXContactsExportRemoveFromBots, kQXContactGroupBots, &QXContactCUDOperation::flagBot,
             &QXContactCUDOperation::prevFlagBot},
        };
        // The first match ends the pass, so two contacts taken off the blocked list need two
        // requests. The next pass finds the second one because the answer to the first has changed
        // that record through didRemoveFromGroup().
        for (const GroupRemoval& removal : removals) {
            // A contact the server does not know yet is in no group there: its create says it all.
            const auto cleared = std::find_if(createUpdate.begin(), createUpdate.end(), [&removal](const SentOperation& s) {
                // The contact must have left the group with this change: flag now false, previous
                // flag true. With cid 5, flagBlocked false and prevFlagBlocked true, the request
                // names user "5" and the blocked group.
                return s.operation->cid() && !((*s.operation).*removal.flag)() && ((*s.operation).*removal.previous)();
            });
            if (cleared == createUpdate.end())
                continue;
            exportSent_ = {*cleared};
            QVariantMap params;
            // The 0 is never used, as the search above accepts only operations with a cid.
            params.insert(kQXContactsAPIUser, QString::number(cleared->operation->cid().value_or(0)));
            params.insert(kQXContactsAPIGroupId, QString::number(removal.gid));
            params.insert(kQXContactsAPIListVersion, version);
            exportRequest_ = ExportRequest::GroupRemoval;
            sendExportRequest(removal.type, params);
            return;
        }
        QJsonArray contacts;
        for (const SentOperation& sent : createUpdate)
            contacts.append(sent.operation->proxyForJsonCreateUpdate());
        QJsonObject changes;
        changes.insert(QStringLiteral("groups"), QJsonArray());
        changes.insert(QStringLiteral("contacts"), contacts);
        QVariantMap params;
        params.insert(kQXContactsAPIChanges, changes);
        params.insert(kQXContactsAPIListVersion, version);
        // In the same order as the JSON array built above: handleCreateUpdateResult() matches the
        // answer to it by position, so neither may be sorted or filtered alone.
        exportSent_ = createUpdate;
        exportRequest_ = ExportRequest::CreateUpdate;
        sendExportRequest(kQXContactsExportCreateUpdate, params);
        return;
    }
    // Deletions that ride with changes wait for the next pass.
    QJsonArray contacts;
    for (const SentOperation& sent : deletes)
        contacts.append(sent.operation->proxyForJsonDelete());
    QJsonObject changes;
    changes.insert(QStringLiteral("contacts"), contacts);
    changes.insert(QStringLiteral("gids"), QJsonArray());
    QVariantMap params;
    params.insert(kQXContactsAPIChanges, changes);
    params.insert(kQXContactsAPIListVersion, version);
    exportSent_ = deletes;
    exportRequest_ = ExportRequest::Delete;
    sendExportRequest(kQXContactsExportDelete, params);
}

// The caller has already filled the batch members. If the request can't be started they are
// emptied again here, and the records stay in the store for a later pass.
void QXContactsManagerImpl::sendExportRequest(const QString& type, QVariantMap params)
{
    const auto owner = context();
    const auto engine = owner ? owner->apiDataEngine() : nullptr;
    if (!engine) {
        dropExportBatch();
        return;
    }
    auto request = std::make_shared<QXAPIDataRequest>(std::weak_ptr<QXAPIDataRequestDelegate>(weak_from_this()), type, true);
    request->setParams(std::move(params));
    requestInFlight_ = engine->getData(request);
    // 0 is taken as nothing sent, so the batch is dropped here and not by an answer's handler.
    if (requestInFlight_ == 0)
        dropExportBatch();
}

// Forgets only which records and operations the current request stands for. The records themselves
// stay pending in the store, which is how a failed export gets its second chance.
void QXContactsManagerImpl::dropExportBatch()
{
    exportCUDDataModels_.clear();
    exportSent_.clear();
    exportRequest_ = ExportRequest::None;
}

void QXContactsManagerImpl::deleteContactsLeftOutsideTheList(const std::vector<store::ObjectID>& contactIDs)
{
    // A contact made and deleted before the server heard of it has nothing left to send.
    for (const store::ObjectID& id : contactIDs) {
        const auto contact = std::dynamic_pointer_cast<QXContactDataModel>(managedObjectContext_->objectRegisteredForID(id));
        // The contact must be out of the list and have no pending operation. An id may occur
        // several times, once per former record; after the first deletion isDeleted() skips the
        // repeats.
        if (contact && !contact->isDeleted() && !contact->contactsManager()
            && contact->countForKey(QStringLiteral("cudOperations")) == 0)
            managedObjectContext_->deleteObject(contact);
    }
}

// Sorts the answer by status: a transient failure keeps everything pending, 409 starts an import,
// any other status but 200 gives the changes up, and 200 is applied only if it matches what was
// sent.
void QXContactsManagerImpl::handleCreateUpdateResult(const QXAPIDataRequest& request)
{
    const ExportAnswer answer = exportAnswerOf(request);
    if (answer.failed || isTransientFailure(answer.status)) {
        // No new pass starts from here, which would send the same request again at once; the
        // records wait for the next call of exportContactList().
        dropExportBatch();
        setDataReady(true);
        return;
    }
    if (answer.status == 409) {
        // The list moved on elsewhere: its changes are merged in (the pending ones with them,
        // which then go out again with the new version). Should the import itself be refused,
        // it starts over from the whole list.
        dropExportBatch();
        importContactList();
        return;
    }
    if (answer.status != 200) {
        dropExportBatch();
        setDataReady(true);
        auto* alert = new ui::AlertView(QString(),
                                        QStringLiteral("%1: %2").arg(answer.status).arg(kAlertMessage), {},
                                        QStringLiteral("OK"), {});
        alert->show();
        if (const auto list = dataModel()) {
            // All pending records of the list go, not just this batch's, so the refused changes
            // are not sent again. The loop walks a copy of the relationship, which makes deleting
            // inside it possible.
            for (const auto& record : list->cudOperations())
                managedObjectContext_->deleteObject(record);
        }
        saveManagedObjectContext();
        return;
    }

    // The i-th answered contact is the i-th one sent: an answer that does not hold exactly one
    // entry per contact sent cannot be matched and is taken for no answer.
    const QJsonObject result =
        answer.json && answer.json->isObject() ? answer.json->toObject().value(QStringLiteral("result")).toObject() : QJsonObject();
    const QJsonArray answered = result.value(QStringLiteral("contacts")).toArray();
    // All entries are checked before the first is applied, so a bad answer changes nothing. With
    // three contacts sent, two entries, or three of which one lacks a cid, leave all three
    // pending.
    bool matches = qsizetype(exportSent_.size()) == answered.size();
    for (qsizetype i = 0; matches && i < answered.size(); ++i)
        matches = answered.at(i).isObject() && QXContactCUDOperation::idFromJson(answered.at(i).toObject().value(QStringLiteral("cid")));
    if (!matches) {
        qCWarning(lcQX) << "the contact list's answer does not match the contacts sent; the changes stay pending";
        dropExportBatch();
        setDataReady(true);
        return;
    }
    for (qsizetype i = 0; i < answered.size(); ++i) {
        const QJsonObject entry = answered.at(i).toObject();
        const SentOperation& sent = exportSent_[std::size_t(i)];
        // Looked up again by id because the contact may have gone while the request was under way.
        // Its ids are then skipped, but its record is still brought up to date.
        const auto contact = std::dynamic_pointer_cast<QXContactDataModel>(
            managedObjectContext_->existingObjectWithID(sent.operation->contactModelID()).value);
        if (contact) {
            contact->setCid(QXContactCUDOperation::idFromJson(entry.value(QStringLiteral("cid"))));
            takeAttributeIds(*contact, entry.value(QStringLiteral("attributes")).toArray());
        }
        // The groups in the answer are noted on the record first; didCreateUpdate() and
        // isFinished() in the loop below come after that.
        if (sent.record && !sent.record->isDeleted())
            sent.record->didCreateUpdateAttrByGroups(groupIdsOf(entry.value(QStringLiteral("gids"))));
    }
    for (const auto& record : exportCUDDataModels_) {
        if (record->isDeleted())
            continue;
        record->didCreateUpdate();
        // An unfinished record stays in the store and is picked up by the pass started at the end.
        if (record->isFinished())
            managedObjectContext_->deleteObject(record);
    }
    // An answer without a version leaves the held one in place.
    if (const auto version = answerListVersion(answer.json))
        setListVersion(*version);
    saveManagedObjectContext();
    // Dropped before the next pass, which fills the same members with its own batch.
    dropExportBatch();
    exportContactList();
}

// The shared gate of both removal handlers: true only for a 200 with a JSON body. Otherwise the
// batch is already dropped on return and the caller has to stop. Unlike a refused create/update, a
// refused removal shows no alert and keeps its records.
bool QXContactsManagerImpl::acceptsRemovalAnswer(bool answered, int status)
{
    // Tested before 409, so a 409 without a JSON body counts as no answer and starts no import.
    if (!answered || (status != 200 && status != 409)) {
        dropExportBatch();
        setDataReady(true);
        return false;
    }
    if (status == 409) {
        dropExportBatch();
        importContactList();
        return false;
    }
    return true;
}

// Here the contacts themselves leave the store, and not before: until the server has agreed, the
// record still needs its contact to build the request.
void QXContactsManagerImpl::handleDeleteResult(const QXAPIDataRequest& request)
{
    const ExportAnswer answer = exportAnswerOf(request);
    if (!acceptsRemovalAnswer(!answer.failed && answer.json.has_value(), answer.status))
        return;
    for (const auto& record : exportCUDDataModels_) {
        if (record->isDeleted())
            continue;
        // The batch may hold records of other kinds; only a deletion takes its contact along.
        if (record->kind() == QXContactCUDOperation::KindDelete) {
            if (const auto contact = record->contact())
                managedObjectContext_->deleteObject(contact);
        }
        record->didDelete();
        if (record->isFinished())
            managedObjectContext_->deleteObject(record);
    }
    // An answer without a version sets 0, which the next request then carries.
    setListVersion(answerListVersion(answer.json).value_or(0));
    saveManagedObjectContext();
    dropExportBatch();
    exportContactList();
}

void QXContactsManagerImpl::handleGroupRemovalResult(const QXAPIDataRequest& request)
{
    const ExportAnswer answer = exportAnswerOf(request);
    if (!acceptsRemovalAnswer(!answer.failed && answer.json.has_value(), answer.status))
        return;
    // Only the record that asked for the removal changes: it stops asking for it, and what
    // else it carries is still to be sent.
    const auto& type = request.requestType();
    // The way back from request type to group, the counterpart of the removals table in
    // exportContactList(). Whatever is neither blocked nor favourite falls to the bots group, so a
    // new removal type has to be added in both places.
    const qint64 gid = type == kQXContactsExportRemoveFromBlocked    ? kQXContactGroupBlocked
                     : type == kQXContactsExportRemoveFromFavorite ? kQXContactGroupFavourites
                                                                   : kQXContactGroupBots;
    for (const SentOperation& sent : exportSent_) {
        if (!sent.record || sent.record->isDeleted())
            continue;
        sent.record->didRemoveFromGroup(gid);
        // A record with more to send survives, and the pass below sends the rest: the next group
        // removal, if there is one, or the update itself.
        if (sent.record->isFinished())
            managedObjectContext_->deleteObject(sent.record);
    }
    setListVersion(answerListVersion(answer.json).value_or(0));
    saveManagedObjectContext();
    dropExportBatch();
    exportContactList();
}
