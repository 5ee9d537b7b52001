#pragma once

#include "platform/store/ObjectID.h"

#include <QString>

#include <memory>
#include <vector>

namespace store {

class Object;

// Posted on fnd::NotificationCenter::defaultCenter() with the saving context as the object.
// Will-save comes first, before anything is validated or written (observers may still change
// objects); did-save follows the commit and carries a ContextSaveInfo as its payload.
inline const QString kContextWillSaveNotification = QStringLiteral("ContextWillSaveNotification");
inline const QString kContextDidSaveNotification = QStringLiteral("ContextDidSaveNotification");

// What a save wrote. The objects belong to the saving context's thread; another context merges
// the save by the IDs (Context::mergeChangesFromContextDidSaveNotification), on its own thread.
struct ContextSaveInfo {
    QString storeIdentifier;
    std::vector<std::shared_ptr<Object>> inserted;
    std::vector<std::shared_ptr<Object>> updated;
    std::vector<std::shared_ptr<Object>> deleted;
    std::vector<ObjectID> insertedIDs;
    std::vector<ObjectID> updatedIDs;
    std::vector<ObjectID> deletedIDs;
};

} // namespace store
