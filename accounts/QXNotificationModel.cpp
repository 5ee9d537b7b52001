/*
 * Converts a stored notification to and from its JSON dictionary.
 */
#include "accounts/QXNotificationModel.h"

void QXNotificationModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    setValueForKey(dictionary.value(QStringLiteral("url")), QStringLiteral("url"));
    setValueForKey(dictionary.value(QStringLiteral("scheme")), QStringLiteral("scheme"));
    // A missing count or text keeps the current value, while a missing url or scheme overwrites
    // it. A count that is not a number becomes 0.
    if (dictionary.contains(QStringLiteral("count")))
        setCount(dictionary.value(QStringLiteral("count")).toInt());
    if (dictionary.contains(QStringLiteral("desc_str")))
        setDescriptionString(dictionary.value(QStringLiteral("desc_str")).toString());
}

QVariantMap QXNotificationModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXJSONModel::proxyForJsonWithDetailLevel(level);
    proxy.insert(QStringLiteral("url"), url());
    if (hasValueForKey(QStringLiteral("scheme")))
        proxy.insert(QStringLiteral("scheme"), scheme());
    // Level 0 carries only the address and scheme on top of the base form.
    if (level != 0) {
        proxy.insert(QStringLiteral("count"), count());
        if (hasValueForKey(QStringLiteral("descriptionString")))
            proxy.insert(QStringLiteral("desc_str"), descriptionString());
    }
    return proxy;
}
