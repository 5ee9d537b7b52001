/*
 * Fills a bundle record from a catalog dictionary and writes it out again. The "common" part
 * carries the names and the icon; the part under the platform's key carries the package, which
 * arrives as a record but leaves as the identifier "pid". The link to the package is changed
 * through the package's own "bundles" relation, and the getters read it back from the bundle's
 * "package" key.
 */
#include "accounts/catalog/QXBundleModel.h"

#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXPackageModel.h"

#include "platform/foundation/KeyValueCoding.h"

namespace {

const QString kBundleNames = QStringLiteral("names");
const QString kBundleIcon = QStringLiteral("icon");
const QString kBundlePackage = QStringLiteral("package");
// A relation of the package record, unlike the keys above, which belong to the bundle.
const QString kBundleBundles = QStringLiteral("bundles");

} // namespace

void QXBundleModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXItemModel::setWithDictionary(dictionary);
    const QVariantMap common = dictionary.value(QStringLiteral("common")).toMap();
    const QVariantMap platform = dictionary.value(platformKey()).toMap();

    setLocalizedStringsWithEntityNameDictionary(kBundleNames, QStringLiteral("BundleName"),
                                                common.value(QStringLiteral("name")).toMap());
    setValueForKey(common.value(kBundleIcon), kBundleIcon);

    const auto newPackage = fnd::objectFromVariant<QXPackageModel>(platform.value(kBundlePackage));
    const auto current = package();
    if (newPackage) {
        // Joining is skipped when the package is unchanged, so repeated reading does not ask for
        // the same link twice.
        if (newPackage != current)
            newPackage->addObjectForKey(shared_from_this(), kBundleBundles);
    } else if (current) {
        current->removeObjectForKey(shared_from_this(), kBundleBundles);
    }
}

QVariantMap QXBundleModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXItemModel::proxyForJsonWithDetailLevel(level);
    // toMap returns a copy, so the changed map has to be put back into the proxy below; what the
    // base wrote there is kept.
    QVariantMap common = proxy.value(QStringLiteral("common")).toMap();
    common.insert(QStringLiteral("name"), proxyForJsonWithLocalizedStrings(kBundleNames));
    if (hasValueForKey(kBundleIcon))
        common.insert(kBundleIcon, icon());
    proxy.insert(QStringLiteral("common"), common);
    // Without a package the platform part stays as the base left it.
    if (const auto owner = package()) {
        QVariantMap platform = proxy.value(platformKey()).toMap();
        platform.insert(QStringLiteral("pid"), owner->identifier());
        proxy.insert(platformKey(), platform);
    }
    return proxy;
}

std::shared_ptr<QXPackageModel> QXBundleModel::package() const
{
    return objectForKeyAs<QXPackageModel>(kBundlePackage);
}

std::vector<std::shared_ptr<QXModuleModel>> QXBundleModel::modules() const
{
    return objectsForKeyAs<QXModuleModel>(QStringLiteral("modules"));
}

QString QXBundleModel::name() const
{
    return localizedStringWithDefaultLocale(kBundleNames);
}

QString QXBundleModel::nameWithLocaleIdentifier(const QString& localeIdentifier) const
{
    return localizedStringWithLocaleIdentifier(kBundleNames, localeIdentifier);
}

QUrl QXBundleModel::iconURL() const
{
    return icon().isEmpty() ? QUrl() : QUrl(icon());
}

QVariant QXBundleModel::packageIdentifier() const
{
    const auto owner = package();
    return owner ? QVariant(owner->identifier()) : QVariant();
}
