/*
 * Rebuilds a list's items from a versioned dictionary and finds, exports or refreshes them through
 * the store context. New contents do not update old items: those are deleted, the relationship is
 * emptied, and the inherited merge then creates an item for each entry kept. The merge needs the
 * entity name that subclasses give in itemEntityName().
 */
#include "Framework/QXFramework/QXJSONModel/QXItemsArrayModel.h"

#include "platform/store/Context.h"

namespace {

const QString kArrayItems = QStringLiteral("items");
const QString kItemIdentifier = QStringLiteral("identifier");

} // namespace

QString QXItemsArrayModel::itemEntityName() const
{
    return {};
}

void QXItemsArrayModel::versionedSetWithDictionary(const QVariantMap& dictionary)
{
    QXVersionedModel::versionedSetWithDictionary(dictionary);

    QVariantList kept;
    for (const QVariant& entry : dictionary.value(kArrayItems).toList()) {
        // An entry that is not a dictionary becomes an empty map here, has no platform key and is
        // dropped.
        const QVariant platformEntry = entry.toMap().value(platformKey());
        if (platformEntry.isValid() && !platformEntry.isNull())
            kept.append(entry);
    }

    if (store::Context* context = managedObjectContext()) {
        for (const store::ObjectPtr& item : objectsForKey(kArrayItems))
            context->deleteObject(item);
    }
    // With the relationship empty, the merge below finds no models to match, so each kept entry is
    // an insert, even when two share an "id".
    setObjectsForKey({}, kArrayItems);

    mergeModelsWithEntityNameBySelectorWithArrayByKey(
        kArrayItems, itemEntityName(),
        [](const QXJSONModel& model) { return model.valueForKey(kItemIdentifier); }, kept,
        QStringLiteral("id"));
}

QVariantMap QXItemsArrayModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXVersionedModel::proxyForJsonWithDetailLevel(level);
    if (level != kServerDetailLevel) {
        const auto current = items();
        // The vector is rebuilt because a vector of item pointers does not convert to a vector of
        // ModelPtr, though each pointer does.
        proxy.insert(kArrayItems, proxyForJsonWithModelsWithDetailLevel(
                                 std::vector<ModelPtr>(current.begin(), current.end()), level));
    }
    return proxy;
}

std::shared_ptr<QXItemModel> QXItemsArrayModel::itemForIdentifier(qint32 identifier) const
{
    store::Context* context = managedObjectContext();
    const QString entityName = itemEntityName();
    if (!context || entityName.isEmpty())
        return nullptr;
    store::FetchRequest request(entityName);
    // The predicate names the identifier and not this list, so an item of the same entity in
    // another list can match too.
    request.setPredicate(store::key(kItemIdentifier) == store::Expression::constant(identifier));
    const store::FetchResult result = context->executeFetchRequest(request);
    if (!result.ok() || result.objects.empty())
        return nullptr;
    return std::dynamic_pointer_cast<QXItemModel>(result.objects.back());
}

void QXItemsArrayModel::forceFault()
{
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    for (const store::ObjectPtr& item : objectsForKey(kArrayItems))
        context->refreshObjectMergeChanges(item, false);
    context->refreshObjectMergeChanges(shared_from_this(), false);
}

std::vector<std::shared_ptr<QXItemModel>> QXItemsArrayModel::items() const
{
    return objectsForKeyAs<QXItemModel>(kArrayItems);
}
