#pragma once

#include "Framework/QXFramework/QXJSONModel/QXItemsArrayModel.h"

class QXPackageModel;

// The catalog's list of packages (entity "PackagesArrayModel", one record in the root store).
class QXPackagesArrayModel : public QXItemsArrayModel {
public:
    QString itemEntityName() const override { return QStringLiteral("PackageModel"); }

    std::shared_ptr<QXPackageModel> packageForIdentifier(qint32 identifier) const;
};
