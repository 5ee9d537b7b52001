#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

// The version record of the icon set (entity "IconManagerVersions"): the served `version` and
// `url`, and whether the icons held are up to date.
class QXIconManagerVersions : public QXJSONModel {
public:
    // Takes "url" and "version"; up to date when the version held before is at least the new
    // one (missing versions count 0).
    void setWithDictionary(const QVariantMap& dictionary) override;
    // At every level but the server's: "url" and "version".
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;
    // Any new `version` makes the record out of date until told otherwise.
    void setValueForKey(const QVariant& value, const QString& key) override;

    QVariant version() const { return valueForKey(QStringLiteral("version")); }
    QVariant url() const { return valueForKey(QStringLiteral("url")); }
    bool isUpToDate() const { return boolForKey(QStringLiteral("isUpToDate")); }
};
