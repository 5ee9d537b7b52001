#include "Framework/QXFramework/QXJSONModel/QXIconManagerVersions.h"

namespace {

const QString kIconVersion = QStringLiteral("version");
const QString kIconUrl = QStringLiteral("url");
const QString kIconIsUpToDate = QStringLiteral("isUpToDate");

} // namespace

void QXIconManagerVersions::setWithDictionary(const QVariantMap& dictionary)
{
    const int held = version().toInt();
    setValueForKey(dictionary.value(kIconUrl), kIconUrl);
    setValueForKey(dictionary.value(kIconVersion), kIconVersion);
    setValueForKey(held >= dictionary.value(kIconVersion).toInt(), kIconIsUpToDate);
    QXJSONModel::setWithDictionary(dictionary);
}

QVariantMap QXIconManagerVersions::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXJSONModel::proxyForJsonWithDetailLevel(level);
    if (level != kServerDetailLevel) {
        proxy.insert(kIconUrl, url());
        proxy.insert(kIconVersion, version());
    }
    return proxy;
}

void QXIconManagerVersions::setValueForKey(const QVariant& value, const QString& key)
{
    QXJSONModel::setValueForKey(value, key);
    if (key == kIconVersion)
        QXJSONModel::setValueForKey(false, kIconIsUpToDate);
}
