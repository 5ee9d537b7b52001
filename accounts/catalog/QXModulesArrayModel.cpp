/*
 * Applies a new module list without losing the states saved in the old records, and finds modules
 * by identifier or scheme. States are copied out by identifier, the base applies the list, and the
 * copies are written to the records that now carry the same identifiers.
 */
#include "accounts/catalog/QXModulesArrayModel.h"

#include "accounts/catalog/QXModuleModel.h"

#include <QHash>

namespace {

const QString kItemIdentifier = QStringLiteral("identifier");
const QString kItemState = QStringLiteral("state");
const QString kItemStateCounter = QStringLiteral("profileSwitchCntrForState");

} // namespace

void QXModulesArrayModel::versionedSetWithDictionary(const QVariantMap& dictionary)
{
    struct SavedState {
        QVariant state;
        QVariant counter;
    };
    // Holds values rather than records, so it does not depend on the old items once the base has
    // run. With 7 saved and a new list of 7 and 9, 7 gets its state back, 9 is left as the list
    // made it; a saved module missing from the list is dropped.
    QHash<qint64, SavedState> saved;
    for (const auto& item : items()) {
        const QVariant state = item->valueForKey(kItemState);
        // The counter travels only with a state: a module without one is left out and keeps
        // whatever the new list gives it.
        if (!state.isNull() && state.isValid())
            saved.insert(item->int64ForKey(kItemIdentifier), {state, item->valueForKey(kItemStateCounter)});
    }
    QXItemsArrayModel::versionedSetWithDictionary(dictionary);
    if (saved.isEmpty())
        return;
    for (const auto& item : items()) {
        const auto found = saved.constFind(item->int64ForKey(kItemIdentifier));
        if (found == saved.constEnd())
            continue;
        item->setValueForKey(found->state, kItemState);
        item->setValueForKey(found->counter, kItemStateCounter);
    }
}

std::shared_ptr<QXModuleModel> QXModulesArrayModel::moduleForIdentifier(qint32 identifier) const
{
    return std::dynamic_pointer_cast<QXModuleModel>(itemForIdentifier(identifier));
}

std::shared_ptr<QXModuleModel> QXModulesArrayModel::moduleForScheme(const QString& scheme) const
{
    for (const auto& item : items()) {
        auto module = std::dynamic_pointer_cast<QXModuleModel>(item);
        if (module && module->scheme() == scheme)
            return module;
    }
    return nullptr;
}
