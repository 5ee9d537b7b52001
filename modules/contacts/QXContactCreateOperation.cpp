/*
 * Turns a create operation into a stored contact and folds later updates into it. The entries come
 * from a contact, a pending record or a server entry, and these three constructors drop deletions,
 * since a contact not yet created has nothing to delete. performOn then fills a new record in the
 * list's store, and operationByCombineWith lets one create carry the entries of a later update.
 */
#include "modules/contacts/QXContactCreateOperation.h"

#include "modules/contacts/QXContactAttributeType.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactorModel.h"
#include "modules/contacts/QXContactsManagerDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"

#include "platform/store/Context.h"

#include <limits>

QXContactCreateOperation::QXContactCreateOperation() = default;

QXContactCreateOperation::QXContactCreateOperation(const QXContactDataModel& contact) : QXContactCUDOperation(contact)
{
    // A virtual call made by the base constructor would not reach this class's
    // attributesDidChange, so the filter runs here, once the base has its entries.
    removeAttributeDeletes();
}

QXContactCreateOperation::QXContactCreateOperation(const QXContactCUDOperationDataModel& record)
    : QXContactCUDOperation(record)
{
    removeAttributeDeletes();
}

QXContactCreateOperation::QXContactCreateOperation(const QJsonObject& serverEntry) : QXContactCUDOperation(serverEntry)
{
    removeAttributeDeletes();
}

void QXContactCreateOperation::removeAttributeDeletes()
{
    auto& entries = mutableAttributes();
    entries.removeIf([](const Entry& entry) {
        return !entry.contains(QStringLiteral("value"))
            && !QXContactAttributeTypeIsLocal(entry.value(QStringLiteral("type")).toString());
    });
}

void QXContactCreateOperation::performOn(QXContactsManagerDataModel& list)
{
    store::Context* context = list.managedObjectContext();
    if (!context)
        return;
    auto contact = context->insertNewObjectForEntityForNameAs<QXContactDataModel>(QXContactorModel::kContactEntity);
    if (!contact)
        return;
    contact->setCid(cid());
    // Without a number entry no uin is set here. A number above the qint64 maximum is capped,
    // because a plain cast would make it negative.
    if (getAttrForType(kQXContactAttributeTypeQXNumber))
        contact->setUin(qint64(std::min<quint64>(qxNumber(), quint64(std::numeric_limits<qint64>::max()))));
    setAttributesToContact(*contact);
    contact->setObjectForKey(list.shared_from_this(), QStringLiteral("contactsManager"));
    setContactModelID(contact->objectID());
    if (const auto owner = list.owner()) {
        if (const auto number = contact->uin())
            owner->resetListeningForUnknownInterlocutor(*number);
    }
}

std::shared_ptr<QXContactCUDOperation> QXContactCreateOperation::operationByCombineWith(
    const std::shared_ptr<QXContactCUDOperation>& later)
{
    if (!later || later->kind() != KindUpdate)
        return nullptr;
    takeEntriesOf(*later);
    return shared_from_this();
}
