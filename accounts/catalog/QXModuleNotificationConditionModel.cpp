/*
 * Copies one condition's dictionary into the record; the bool conversion stores false for a
 * missing "fixedValue", while "keypath" and "value" are passed on as found.
 */
#include "accounts/catalog/QXModuleNotificationConditionModel.h"

void QXModuleNotificationConditionModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    setValueForKey(dictionary.value(QStringLiteral("keypath")), QStringLiteral("keypath"));
    setValueForKey(dictionary.value(QStringLiteral("value")), QStringLiteral("value"));
    setValueForKey(dictionary.value(QStringLiteral("fixedValue")).toBool(), QStringLiteral("fixedValue"));
}
