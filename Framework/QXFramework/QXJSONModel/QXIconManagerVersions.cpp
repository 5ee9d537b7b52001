/*
 * Stores the served version and url, and works out whether the icons held are current by comparing
 * the old version with the new one. Writing a version clears the up-to-date flag, so a caller that
 * knows better must set the flag afterwards.
 */
#include "Framework/QXFramework/QXJSONModel/QXIconManagerVersions.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"

namespace {

const QString kIconVersion = QStringLiteral("version");
const QString kIconUrl = QStringLiteral("url");
const QString kIconIsUpToDate = QStringLiteral("isUpToDate");

} // namespace

void QXIconManagerVersions::setWithDictionary(const QVariantMap& dictionary)
{
    // A version that is no 32-bit number reads as a missing one does.
    const qint32 held = qxCheckedNumber<qint32>(version()).value_or(0);
    setValueForKey(dictionary.value(kIconUrl), kIconUrl);
    // This overwrites the version read into held above and clears the flag, so the comparison has
    // to come after it. Held 5 and served 5 gives true; held 3 and served 4 gives false.
    setValueForKey(dictionary.value(kIconVersion), kIconVersion);
    setValueForKey(held >= qxCheckedNumber<qint32>(dictionary.value(kIconVersion)).value_or(0), kIconIsUpToDate);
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
