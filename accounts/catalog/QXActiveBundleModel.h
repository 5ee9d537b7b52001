#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

class QXBundleModel;

// A catalog bundle active for a profile (entity "ActiveBundleModel").
class QXActiveBundleModel : public QXJSONModel {
public:
    // The bundle record the caller put under "bundle": the record joins its actives.
    void setWithDictionary(const QVariantMap& dictionary) override;
    // "bid" when there is a bundle.
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;

    std::shared_ptr<QXBundleModel> bundle() const;
    QVariant bundleIdentifier() const; // invalid without a bundle
};
