#pragma once

#include "Framework/QXFramework/QXJSONModel/QXItemsArrayModel.h"

class QXBundleModel;

// The catalog's list of bundles (entity "BundlesArrayModel", one record in the root store).
class QXBundlesArrayModel : public QXItemsArrayModel {
public:
    QString itemEntityName() const override { return QStringLiteral("BundleModel"); }

    std::shared_ptr<QXBundleModel> bundleForIdentifier(qint32 identifier) const;
};
