/*
 * Applies an attribute change to the stored contact and merges it with the operation that follows.
 * A missing context, object id or contact makes performOn() do nothing.
 */
#include "modules/contacts/QXContactUpdateOperation.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerDataModel.h"

#include "platform/store/Context.h"

void QXContactUpdateOperation::performOn(QXContactsManagerDataModel& list)
{
    store::Context* context = list.managedObjectContext();
    if (!context || contactModelID().isNull())
        return;
    const auto found = context->existingObjectWithID(contactModelID());
    if (const auto contact = std::dynamic_pointer_cast<QXContactDataModel>(found.value)) {
        // Comes first, while the contact still holds the values from before this update.
        noteBaseValuesOfContact(*contact);
        setAttributesToContact(*contact);
    }
}

std::shared_ptr<QXContactCUDOperation> QXContactUpdateOperation::operationByCombineWith(
    const std::shared_ptr<QXContactCUDOperation>& later)
{
    if (!later)
        return nullptr;
    if (later->kind() == KindUpdate) {
        takeEntriesOf(*later);
        // Requires that a shared pointer already owns this operation.
        return shared_from_this();
    }
    if (later->kind() == KindDelete)
        return later;
    return nullptr;
}
