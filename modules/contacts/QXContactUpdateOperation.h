#pragma once

#include "modules/contacts/QXContactCUDOperation.h"

// A change of a stored contact's attributes.
class QXContactUpdateOperation : public QXContactCUDOperation {
public:
    using QXContactCUDOperation::QXContactCUDOperation;

    Kind kind() const override { return KindUpdate; }
    // Applies the entries to the contact of the operation's object id.
    void performOn(QXContactsManagerDataModel& list) override;
    // Later update: this update with its entries (the later value wins per type); later
    // delete: the delete; later create: nothing is left.
    std::shared_ptr<QXContactCUDOperation> operationByCombineWith(
        const std::shared_ptr<QXContactCUDOperation>& later) override;
};
