/*
 * Ties an active-bundle record to its catalog bundle on reading and writes that bundle's
 * identifier out as "bid".
 */
#include "accounts/catalog/QXActiveBundleModel.h"

#include "accounts/catalog/QXBundleModel.h"

#include "platform/foundation/KeyValueCoding.h"

void QXActiveBundleModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    const auto newBundle = fnd::objectFromVariant<QXBundleModel>(dictionary.value(QStringLiteral("bundle")));
    // The link is made from the bundle's side, and only for a different bundle, so reading the
    // same data again adds nothing; without a bundle record the present link stays.
    if (newBundle && newBundle != bundle())
        newBundle->addObjectForKey(shared_from_this(), QStringLiteral("actives"));
}

QVariantMap QXActiveBundleModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXJSONModel::proxyForJsonWithDetailLevel(level);
    const QVariant bid = bundleIdentifier();
    if (bid.isValid())
        proxy.insert(QStringLiteral("bid"), bid);
    return proxy;
}

std::shared_ptr<QXBundleModel> QXActiveBundleModel::bundle() const
{
    return objectForKeyAs<QXBundleModel>(QStringLiteral("bundle"));
}

QVariant QXActiveBundleModel::bundleIdentifier() const
{
    const auto owner = bundle();
    return owner ? QVariant(owner->identifier()) : QVariant();
}
