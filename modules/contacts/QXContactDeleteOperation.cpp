/*
 * Turns a contact, a stored record or a server entry into a list of attribute deletions. The
 * constructors that take a source fill the entries and then pass them through
 * makeAttributesDelete(), which drops the values, or the whole list when there is no cid.
 * performOn() makes the local half of the removal by detaching the contact from its list.
 */
#include "modules/contacts/QXContactDeleteOperation.h"

#include "modules/contacts/QXContactAttribute.h"
#include "modules/contacts/QXContactAttributeType.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerDataModel.h"

#include "platform/store/Context.h"

QXContactDeleteOperation::QXContactDeleteOperation() = default;

QXContactDeleteOperation::QXContactDeleteOperation(const QXContactDataModel& contact) : QXContactCUDOperation(contact)
{
    QList<Entry> entries;
    for (const auto& attribute : contact.attributes()) {
        const QString type = attribute->type();
        if (QXContactAttributeTypeIsLocal(type))
            continue;
        Entry entry;
        entry.insert(QStringLiteral("type"), type);
        // An attribute without an aid still gets an entry, which then carries its type alone.
        if (const auto aid = attribute->aid())
            entry.insert(QStringLiteral("aid"), *aid);
        entries.append(entry);
    }
    mutableAttributes() = entries;
    makeAttributesDelete();
}

QXContactDeleteOperation::QXContactDeleteOperation(const QXContactCUDOperationDataModel& record)
    : QXContactCUDOperation(record)
{
    // Needed here although attributesDidChange() does the same: a virtual call made while the base
    // constructor runs does not reach this class's override.
    makeAttributesDelete();
}

QXContactDeleteOperation::QXContactDeleteOperation(const QJsonObject& serverEntry) : QXContactCUDOperation(serverEntry)
{
    makeAttributesDelete();
}

void QXContactDeleteOperation::makeAttributesDelete()
{
    auto& entries = mutableAttributes();
    if (!cid()) {
        entries.clear();
        return;
    }
    // Entries of a local type keep their value. A second pass changes nothing, so this may run
    // after every change.
    for (Entry& entry : entries) {
        if (!QXContactAttributeTypeIsLocal(entry.value(QStringLiteral("type")).toString()))
            entry.remove(QStringLiteral("value"));
    }
}

void QXContactDeleteOperation::performOn(QXContactsManagerDataModel& list)
{
    store::Context* context = list.managedObjectContext();
    if (!context || contactModelID().isNull())
        return;
    const auto found = context->existingObjectWithID(contactModelID());
    const auto contact = std::dynamic_pointer_cast<QXContactDataModel>(found.value);
    if (!contact)
        return;
    contact->setObjectForKey(nullptr, QStringLiteral("contactsManager"));
    contact->unbindExternals();
}

std::shared_ptr<QXContactCUDOperation> QXContactDeleteOperation::operationByCombineWith(
    const std::shared_ptr<QXContactCUDOperation>&)
{
    return nullptr;
}
