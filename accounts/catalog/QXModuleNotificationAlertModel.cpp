/*
 * Copies a notification alert's image address and text format from its dictionary into the record,
 * and reaches the rule that owns it.
 */
#include "accounts/catalog/QXModuleNotificationAlertModel.h"

#include "accounts/catalog/QXModuleNotificationModel.h"

void QXModuleNotificationAlertModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    // An absent key still writes, passing an invalid value.
    setValueForKey(dictionary.value(QStringLiteral("imageURL")), QStringLiteral("imageURL"));
    setValueForKey(dictionary.value(QStringLiteral("format")), QStringLiteral("format"));
}

std::shared_ptr<QXModuleNotificationModel> QXModuleNotificationAlertModel::moduleNotification() const
{
    return objectForKeyAs<QXModuleNotificationModel>(QStringLiteral("moduleNotification"));
}
