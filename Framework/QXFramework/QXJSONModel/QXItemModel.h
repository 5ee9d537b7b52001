#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

class QXItemsArrayModel;

// An item of a catalog list, known by its "id".
class QXItemModel : public QXJSONModel {
public:
    // The base, then `identifier` from the dictionary's "id" (a 32-bit integer).
    void setWithDictionary(const QVariantMap& dictionary) override;
    // The base's keys plus "id", and empty "common" and platform ("iphone") dictionaries that
    // subclasses fill, at every level.
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;

    qint32 identifier() const { return int32ForKey(QStringLiteral("identifier")); }
    void setIdentifier(qint32 identifier) { setValueForKey(identifier, QStringLiteral("identifier")); }
    std::shared_ptr<QXItemsArrayModel> array() const;
};
