#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

// A JSON model that takes a dictionary only when its "ver" is newer than the stored `version`.
class QXVersionedModel : public QXJSONModel {
public:
    // The base, then, when the stored version is smaller than the dictionary's "ver", stores
    // that "ver" and calls versionedSetWithDictionary.
    void setWithDictionary(const QVariantMap& dictionary) override;
    // Where subclasses read their fields; callers that must apply a dictionary whatever its
    // version call it directly.
    virtual void versionedSetWithDictionary(const QVariantMap& dictionary);
    // The base's keys plus "ver", at every level.
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;

    QVariant version() const { return valueForKey(QStringLiteral("version")); }
    void setVersion(const QVariant& version) { setValueForKey(version, QStringLiteral("version")); }
};
