/*
 * Keeps a pending contact change in the store as a record with attribute records, and turns it
 * back into an operation object. Insertion copies an operation's kind, cid and entries into a new
 * record and appends that to the list; createOperation goes the other way, choosing the class by
 * the stored kind. As parts of the change are reported done, the did… methods delete the matching
 * attribute records, and isFinished tells whether any non-local one is left. Nothing here deletes
 * the operation record itself, even once it is finished.
 */
#include "modules/contacts/QXContactCUDOperationDataModel.h"

#include "modules/contacts/QXContactAttribute.h"
#include "modules/contacts/QXContactAttributeType.h"
#include "modules/contacts/QXContactCUDOperation.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactDeleteOperation.h"
#include "modules/contacts/QXContactUpdateOperation.h"
#include "modules/contacts/QXContactorModel.h"
#include "modules/contacts/QXContactsManagerDataModel.h"

#include "platform/store/Context.h"

#include <algorithm>

namespace {

// Pairs a group with its flag type and the type that notes the flag's earlier value, so that both
// are dropped together. A group without a flag gives an empty list, which removeAttributesOfTypes
// treats as nothing to do.
QStringList flagPairOfGroup(qint64 gid)
{
    switch (gid) {
    case kQXContactGroupBlocked:
        return {kQXContactAttributeTypeFlagBlocked, kQXContactAttributeTypePrevFlagBlocked};
    case kQXContactGroupFavourites:
        return {kQXContactAttributeTypeFlagFavourite, kQXContactAttributeTypePrevFlagFavourite};
    case kQXContactGroupBots:
        return {kQXContactAttributeTypeFlagBot, kQXContactAttributeTypePrevFlagBot};
    default:
        return {};
    }
}

} // namespace

std::optional<qint64> QXContactCUDOperationDataModel::cid() const
{
    // Keeps a missing cid apart from a stored cid of 0.
    if (!hasValueForKey(QStringLiteral("cid")))
        return std::nullopt;
    return int64ForKey(QStringLiteral("cid"));
}

void QXContactCUDOperationDataModel::setCid(std::optional<qint64> cid)
{
    setValueForKey(cid ? QVariant(*cid) : QVariant(), QStringLiteral("cid"));
}

std::vector<std::shared_ptr<QXContactAttribute>> QXContactCUDOperationDataModel::attributes() const
{
    return objectsForKeyAs<QXContactAttribute>(QStringLiteral("attributes"));
}

std::shared_ptr<QXContactDataModel> QXContactCUDOperationDataModel::contact() const
{
    return objectForKeyAs<QXContactDataModel>(QStringLiteral("contact"));
}

void QXContactCUDOperationDataModel::setContact(const std::shared_ptr<QXContactDataModel>& contact)
{
    setObjectForKey(contact, QStringLiteral("contact"));
}

std::shared_ptr<QXContactCUDOperationDataModel> QXContactCUDOperationDataModel::insertForOperationInContactsManagerDataModel(
    const QXContactCUDOperation& operation, QXContactsManagerDataModel& list)
{
    store::Context* context = list.managedObjectContext();
    if (!context)
        return nullptr;
    auto record = context->insertNewObjectForEntityForNameAs<QXContactCUDOperationDataModel>(QXContactorModel::kOperationEntity);
    if (!record)
        return nullptr;
    // The cast gives null when the id belongs to an object of another class.
    if (!operation.contactModelID().isNull())
        record->setContact(std::dynamic_pointer_cast<QXContactDataModel>(context->objectWithID(operation.contactModelID())));
    // One past the highest identifier held: the count of records, unless earlier ones were
    // removed meanwhile; a reused number would leave two records of one contact unordered.
    qint64 identifier = list.countForKey(QStringLiteral("cudOperations"));
    // With identifiers 1 and 2 held after 0 was removed, the count gives 2, which is taken; the
    // loop raises it to 3. The new record joins the list only afterwards, so it does not count
    // itself.
    for (const auto& held : list.cudOperations())
        identifier = std::max(identifier, held->identifier() + 1);
    record->setIdentifier(identifier);
    operation.setAttributesToModel(*record);
    list.addObjectForKey(record, QStringLiteral("cudOperations"));
    return record;
}

std::shared_ptr<QXContactCUDOperation> QXContactCUDOperationDataModel::createOperation() const
{
    switch (kind()) {
    case QXContactCUDOperation::KindCreate:
        return std::make_shared<QXContactCreateOperation>(*this);
    case QXContactCUDOperation::KindUpdate:
        return std::make_shared<QXContactUpdateOperation>(*this);
    case QXContactCUDOperation::KindDelete:
        return std::make_shared<QXContactDeleteOperation>(*this);
    // An unknown kind still yields an object, the base operation, whose performOn does nothing.
    default:
        return std::make_shared<QXContactCUDOperation>(*this);
    }
}

void QXContactCUDOperationDataModel::didCreateUpdate()
{
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    for (const auto& attribute : attributes()) {
        // Attributes without a value are deletions and stay until didDelete. A record holding both
        // sorts therefore needs both calls before isFinished can be true.
        if (attribute->hasValue() && !QXContactAttributeTypeIsLocal(attribute->type()))
            context->deleteObject(attribute);
    }
}

void QXContactCUDOperationDataModel::didDelete()
{
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    // attributes() returns a separate vector of shared pointers, so deleting records does not
    // disturb the loop.
    for (const auto& attribute : attributes()) {
        if (!attribute->hasValue() && !QXContactAttributeTypeIsLocal(attribute->type()))
            context->deleteObject(attribute);
    }
}

void QXContactCUDOperationDataModel::didCreateUpdateAttrByGroups(const QList<qint64>& gids)
{
    if (gids.contains(kQXContactGroupBlocked) && gids.contains(kQXContactGroupFavourites)
        && gids.contains(kQXContactGroupBots))
        return;
    for (const qint64 gid : {kQXContactGroupBlocked, kQXContactGroupFavourites, kQXContactGroupBots}) {
        if (gids.contains(gid))
            removeAttributesOfTypes(flagPairOfGroup(gid));
    }
}

// Both flag records go whether or not they hold a value, unlike in didCreateUpdate and didDelete.
void QXContactCUDOperationDataModel::didRemoveFromGroup(qint64 gid)
{
    removeAttributesOfTypes(flagPairOfGroup(gid));
}

// Local attributes do not keep a record pending, and a record with no attributes counts as
// finished.
bool QXContactCUDOperationDataModel::isFinished() const
{
    for (const auto& attribute : attributes()) {
        if (!QXContactAttributeTypeIsLocal(attribute->type()))
            return false;
    }
    return true;
}

void QXContactCUDOperationDataModel::removeAttributesOfTypes(const QStringList& types)
{
    store::Context* context = managedObjectContext();
    if (!context || types.isEmpty())
        return;
    for (const auto& attribute : attributes()) {
        if (types.contains(attribute->type()))
            context->deleteObject(attribute);
    }
}
