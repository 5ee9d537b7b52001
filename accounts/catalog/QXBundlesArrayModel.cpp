/*
 * Finds a bundle by identifier, giving null when the item is no QXBundleModel.
 */
#include "accounts/catalog/QXBundlesArrayModel.h"

#include "accounts/catalog/QXBundleModel.h"

std::shared_ptr<QXBundleModel> QXBundlesArrayModel::bundleForIdentifier(qint32 identifier) const
{
    return std::dynamic_pointer_cast<QXBundleModel>(itemForIdentifier(identifier));
}
