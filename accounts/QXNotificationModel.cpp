#include "accounts/QXNotificationModel.h"

void QXNotificationModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    setValueForKey(dictionary.value(QStringLiteral("url")), QStringLiteral("url"));
    setValueForKey(dictionary.value(QStringLiteral("scheme")), QStringLiteral("scheme"));
}

QVariantMap QXNotificationModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXJSONModel::proxyForJsonWithDetailLevel(level);
    proxy.insert(QStringLiteral("url"), url());
    if (hasValueForKey(QStringLiteral("scheme")))
        proxy.insert(QStringLiteral("scheme"), scheme());
    return proxy;
}
