/*
 * Ties a toolbox entry to its module and converts its placement to and from a dictionary. The two
 * directions differ: applying expects the module record itself under "module", while the proxy
 * carries only its identifier as "mid", so a caller must find the record before applying such
 * data.
 */
#include "accounts/catalog/QXToolboxModuleModel.h"

#include "accounts/catalog/QXModuleModel.h"

#include "platform/foundation/KeyValueCoding.h"

void QXToolboxModuleModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    const auto newModule = fnd::objectFromVariant<QXModuleModel>(dictionary.value(QStringLiteral("module")));
    // The link is made from the module's side, and an entry already tied to that module is not
    // added again. `shared_from_this()` requires the entry to be owned by a shared pointer
    // already.
    if (newModule && newModule != module())
        newModule->addObjectForKey(shared_from_this(), QStringLiteral("toolboxes"));
    setValueForKey(dictionary.value(QStringLiteral("order")), QStringLiteral("order"));
    setValueForKey(dictionary.value(QStringLiteral("location")), QStringLiteral("location"));
}

QVariantMap QXToolboxModuleModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXJSONModel::proxyForJsonWithDetailLevel(level);
    const QVariant mid = moduleIdentifier();
    // An entry without a module yields an invalid identifier, so "mid" is left out rather than
    // written empty.
    if (mid.isValid())
        proxy.insert(QStringLiteral("mid"), mid);
    if (hasValueForKey(QStringLiteral("order")))
        proxy.insert(QStringLiteral("order"), order());
    if (hasValueForKey(QStringLiteral("location")))
        proxy.insert(QStringLiteral("location"), location());
    return proxy;
}

std::shared_ptr<QXModuleModel> QXToolboxModuleModel::module() const
{
    return objectForKeyAs<QXModuleModel>(QStringLiteral("module"));
}

QVariant QXToolboxModuleModel::moduleIdentifier() const
{
    const auto owner = module();
    return owner ? QVariant(owner->identifier()) : QVariant();
}
