#pragma once

#include "Framework/QXFramework/QXJSONModel/QXItemModel.h"

#include <QUrl>

class QXModuleModel;
class QXPackageModel;

// A group of modules that come in one package (entity "BundleModel").
class QXBundleModel : public QXItemModel {
public:
    // The base, then the names and icon from "common", then the package the caller put under
    // the platform's "package": the bundle joins it, or leaves its package when none is there.
    void setWithDictionary(const QVariantMap& dictionary) override;
    // The base, with common "name" and "icon" and the platform's "pid", each when set.
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;

    QString icon() const { return stringForKey(QStringLiteral("icon")); }
    std::shared_ptr<QXPackageModel> package() const;
    std::vector<std::shared_ptr<QXModuleModel>> modules() const;

    // The name in the device's language (else any), and in a given locale.
    QString name() const;
    QString nameWithLocaleIdentifier(const QString& localeIdentifier) const;
    QUrl iconURL() const;
    // The package's identifier; invalid without a package.
    QVariant packageIdentifier() const;
};
