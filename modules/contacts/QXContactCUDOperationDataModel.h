#pragma once

#include "platform/store/Object.h"

#include <QList>

#include <optional>
#include <vector>

class QXContactAttribute;
class QXContactCUDOperation;
class QXContactDataModel;
class QXContactsManagerDataModel;

// A pending operation record (entity "ContactCUDOperationDataModel"): a local change the
// server has not confirmed yet, kept in its list until every part of it has been sent. Its
// attribute records belong to no contact; the answers of the export remove from it what has
// been sent.
class QXContactCUDOperationDataModel : public store::Object {
public:
    // The order of the list's pending records: one past the highest identifier the list held
    // when this one was inserted (the number of records it held, while none was removed).
    qint64 identifier() const { return int64ForKey(QStringLiteral("identifier")); }
    void setIdentifier(qint64 identifier) { setValueForKey(identifier, QStringLiteral("identifier")); }
    // 0 the base operation, 1 create, 2 update, 3 delete.
    qint32 kind() const { return int32ForKey(QStringLiteral("kind")); }
    void setKind(qint32 kind) { setValueForKey(kind, QStringLiteral("kind")); }
    std::optional<qint64> cid() const;
    void setCid(std::optional<qint64> cid);
    std::vector<std::shared_ptr<QXContactAttribute>> attributes() const;
    // The contact the operation concerns; none when it had no contact.
    std::shared_ptr<QXContactDataModel> contact() const;
    store::ObjectID contactID() const { return objectIDForKey(QStringLiteral("contact")); }
    void setContact(const std::shared_ptr<QXContactDataModel>& contact);

    // A new record of the list's store for the operation, joined to the list.
    static std::shared_ptr<QXContactCUDOperationDataModel> insertForOperationInContactsManagerDataModel(
        const QXContactCUDOperation& operation, QXContactsManagerDataModel& list);
    // The operation of the record's kind, made from the record.
    std::shared_ptr<QXContactCUDOperation> createOperation() const;

    // The values written to the server were sent: the attribute records with a value and a
    // type that is not local go.
    void didCreateUpdate();
    // The deletions were sent: the attribute records without a value and of a type that is not
    // local go.
    void didDelete();
    // The server's groups of the contact after a create or update: the flag pair of each group
    // in it goes (nothing when it holds all three).
    void didCreateUpdateAttrByGroups(const QList<qint64>& gids);
    // The removal of the contact from a group was confirmed: that group's flag pair goes.
    void didRemoveFromGroup(qint64 gid);
    // Nothing is left that the server must still learn (only local types, or nothing).
    bool isFinished() const;

private:
    void removeAttributesOfTypes(const QStringList& types);
};
