/*
 * Reads an item's identifier from the dictionary's "id" and writes it back under the same key, so
 * the two directions agree.
 */
#include "Framework/QXFramework/QXJSONModel/QXItemModel.h"

#include "Framework/QXFramework/QXJSONModel/QXItemsArrayModel.h"

void QXItemModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    // A missing or non-numeric "id" turns into 0, so such items share identifier 0.
    setIdentifier(dictionary.value(QStringLiteral("id")).toInt());
}

QVariantMap QXItemModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXJSONModel::proxyForJsonWithDetailLevel(level);
    proxy.insert(QStringLiteral("id"), identifier());
    proxy.insert(QStringLiteral("common"), QVariantMap());
    proxy.insert(platformKey(), QVariantMap());
    return proxy;
}

std::shared_ptr<QXItemsArrayModel> QXItemModel::array() const
{
    return objectForKeyAs<QXItemsArrayModel>(QStringLiteral("array"));
}
