#include "accounts/catalog/QXModulesArrayModel.h"

#include "accounts/catalog/QXModuleModel.h"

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
