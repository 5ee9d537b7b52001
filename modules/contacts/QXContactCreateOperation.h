#pragma once

#include "modules/contacts/QXContactCUDOperation.h"

// A new contact. Its entries never delete anything: only entries with a value (or of a local
// type) are kept.
class QXContactCreateOperation : public QXContactCUDOperation {
public:
    QXContactCreateOperation();
    explicit QXContactCreateOperation(const QXContactDataModel& contact);
    explicit QXContactCreateOperation(const QXContactCUDOperationDataModel& record);
    explicit QXContactCreateOperation(const QJsonObject& serverEntry);

    Kind kind() const override { return KindCreate; }
    // Inserts the contact into the list's store (its cid, number and attributes) and takes its
    // object id; a number on the manager's list is no longer an unknown chat partner.
    void performOn(QXContactsManagerDataModel& list) override;
    // Later create or delete: nothing is left; later update: this create with its entries.
    std::shared_ptr<QXContactCUDOperation> operationByCombineWith(
        const std::shared_ptr<QXContactCUDOperation>& later) override;

    void removeAttributeDeletes();

protected:
    void attributesDidChange() override { removeAttributeDeletes(); }
};
