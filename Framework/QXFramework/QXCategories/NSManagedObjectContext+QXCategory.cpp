/*
 * Turns object IDs into objects of the given context, one result per ID, so index i matches in
 * both lists.
 */
#include "Framework/QXFramework/QXCategories/NSManagedObjectContext+QXCategory.h"

std::optional<std::vector<store::ObjectPtr>> managedObjectsWithIds(store::Context& context,
                                                                   const std::vector<store::ObjectID>& ids)
{
    // Only the first ID is checked for null; later ones go to objectWithID unchecked.
    if (ids.empty() || ids.front().isNull())
        return std::nullopt;
    std::vector<store::ObjectPtr> objects;
    objects.reserve(ids.size());
    for (const store::ObjectID& id : ids)
        objects.push_back(context.objectWithID(id));
    return objects;
}
