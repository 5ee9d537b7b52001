/*
 * Narrows the base lookup by identifier to a package; a failed cast gives null.
 */
#include "accounts/catalog/QXPackagesArrayModel.h"

#include "accounts/catalog/QXPackageModel.h"

std::shared_ptr<QXPackageModel> QXPackagesArrayModel::packageForIdentifier(qint32 identifier) const
{
    return std::dynamic_pointer_cast<QXPackageModel>(itemForIdentifier(identifier));
}
