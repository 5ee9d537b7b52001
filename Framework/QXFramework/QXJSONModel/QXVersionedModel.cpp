/*
 * Applies the base part of each dictionary unconditionally and lets the versioned part through
 * only when the served number is strictly greater than the stored one.
 */
#include "Framework/QXFramework/QXJSONModel/QXVersionedModel.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"

namespace {

const QString kServedVersion = QStringLiteral("ver");

} // namespace

void QXVersionedModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    // A served version that is no 32-bit number is no newer version (4294967297 is not 1).
    const QVariant served = dictionary.value(kServedVersion);
    const std::optional<qint32> servedNumber = qxCheckedNumber<qint32>(served);
    // A stored version that gives no number counts as 0, so a first "ver" of 1 is applied, while
    // 0, a negative number or a repeat of the stored version is skipped.
    if (servedNumber && qxCheckedNumber<qint32>(version()).value_or(0) < *servedNumber) {
        setVersion(served);
        versionedSetWithDictionary(dictionary);
    }
}

void QXVersionedModel::versionedSetWithDictionary(const QVariantMap&)
{
}

QVariantMap QXVersionedModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXJSONModel::proxyForJsonWithDetailLevel(level);
    proxy.insert(kServedVersion, version());
    return proxy;
}
