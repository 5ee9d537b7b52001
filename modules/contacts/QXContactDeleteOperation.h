#pragma once

#include "modules/contacts/QXContactCUDOperation.h"

// The removal of a contact. Made from a stored contact it asks the server to delete every
// attribute the server knows (by aid); for a contact the server never knew (no cid) it carries
// nothing.
class QXContactDeleteOperation : public QXContactCUDOperation {
public:
    QXContactDeleteOperation();
    explicit QXContactDeleteOperation(const QXContactDataModel& contact);
    explicit QXContactDeleteOperation(const QXContactCUDOperationDataModel& record);
    explicit QXContactDeleteOperation(const QJsonObject& serverEntry);

    Kind kind() const override { return KindDelete; }
    // Takes the contact out of its list and unbinds its live data; the contact stays in the
    // store until the server has confirmed the deletion.
    void performOn(QXContactsManagerDataModel& list) override;
    // Nothing follows a delete.
    std::shared_ptr<QXContactCUDOperation> operationByCombineWith(
        const std::shared_ptr<QXContactCUDOperation>& later) override;

    void makeAttributesDelete();

protected:
    void attributesDidChange() override { makeAttributesDelete(); }
};
