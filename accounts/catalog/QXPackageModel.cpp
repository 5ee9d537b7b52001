/*
 * Moves the store identifier between the nested platform map of the dictionary and a flat
 * `appstoreID` field, leaving the other item data to the base class. Reading and writing use the
 * same `platformKey()`, so the value returns to where it was found.
 */
#include "accounts/catalog/QXPackageModel.h"

#include "accounts/catalog/QXBundleModel.h"

void QXPackageModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXItemModel::setWithDictionary(dictionary);
    const QVariantMap platform = dictionary.value(platformKey()).toMap();
    // Without this test a dictionary lacking the key would overwrite a stored identifier with an
    // invalid value.
    if (platform.contains(QStringLiteral("appstore_id")))
        setValueForKey(platform.value(QStringLiteral("appstore_id")), QStringLiteral("appstoreID"));
}

QVariantMap QXPackageModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXItemModel::proxyForJsonWithDetailLevel(level);
    if (hasValueForKey(QStringLiteral("appstoreID"))) {
        // Starts from the map the base may have written, so its other platform entries survive the
        // insert below.
        QVariantMap platform = proxy.value(platformKey()).toMap();
        platform.insert(QStringLiteral("appstore_id"), appstoreID());
        proxy.insert(platformKey(), platform);
    }
    return proxy;
}

std::vector<std::shared_ptr<QXBundleModel>> QXPackageModel::bundles() const
{
    return objectsForKeyAs<QXBundleModel>(QStringLiteral("bundles"));
}
