/*
 * Turns one rule's dictionary into a record with a child condition record per list element, and
 * reads the children and the module back through typed lookups. The children are inserted into
 * this record's own store context, so the record must already belong to one when the dictionary is
 * applied.
 */
#include "accounts/catalog/QXModuleNotificationModel.h"

#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXModuleNotificationConditionModel.h"

#include "platform/store/Context.h"

void QXModuleNotificationModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    for (const char* key : {"URL", "badge", "sound", "message", "imageURL"})
        setValueForKey(dictionary.value(QLatin1String(key)), QLatin1String(key));
    // Absent, this becomes false; the keys above are handed an invalid value instead.
    setValueForKey(dictionary.value(QStringLiteral("alert")).toBool(), QStringLiteral("alert"));

    const QVariantList conditions = dictionary.value(QStringLiteral("conditions")).toList();
    store::Context* context = managedObjectContext();
    // Without a context the plain fields above stay set, but no condition can be created.
    if (!context || conditions.isEmpty())
        return;
    for (const QVariant& entry : conditions) {
        auto condition = context->insertNewObjectForEntityForNameAs<QXModuleNotificationConditionModel>(
            QStringLiteral("ModuleNotificationConditionModel"));
        // A record that cannot be created costs only its own element; the rest are still read.
        if (!condition)
            continue;
        condition->setWithDictionary(entry.toMap());
        addObjectForKey(condition, QStringLiteral("conditions"));
    }
}

std::vector<std::shared_ptr<QXModuleNotificationConditionModel>> QXModuleNotificationModel::conditions() const
{
    return objectsForKeyAs<QXModuleNotificationConditionModel>(QStringLiteral("conditions"));
}

std::shared_ptr<QXModuleModel> QXModuleNotificationModel::module() const
{
    return objectForKeyAs<QXModuleModel>(QStringLiteral("module"));
}
