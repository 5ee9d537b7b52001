#include "Framework/QXFramework/QXJSONModel/QXVersionedModel.h"

namespace {

const QString kServedVersion = QStringLiteral("ver");

} // namespace

void QXVersionedModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    const QVariant served = dictionary.value(kServedVersion);
    if (version().toInt() < served.toInt()) {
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
