#pragma once

#include "Framework/QXFramework/QXJSONModel/QXItemModel.h"

class QXBundleModel;

// An application of the catalog in the App Store (entity "PackageModel").
class QXPackageModel : public QXItemModel {
public:
    // The base, then `appstoreID` from the platform's "appstore_id" when it is there.
    void setWithDictionary(const QVariantMap& dictionary) override;
    // The base, with the platform's "appstore_id" when set.
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;

    QVariant appstoreID() const { return valueForKey(QStringLiteral("appstoreID")); }
    std::vector<std::shared_ptr<QXBundleModel>> bundles() const;
};
