#pragma once

#include "Framework/QXFramework/QXJSONModel/QXItemModel.h"
#include "Framework/QXFramework/QXJSONModel/QXVersionedModel.h"

// A versioned catalog list holding its items (to-many `items`). A newer version replaces
// every item with the dictionary's "items" that have an entry for this platform.
class QXItemsArrayModel : public QXVersionedModel {
public:
    // The entity of the list's items; none in the base.
    virtual QString itemEntityName() const;

    void versionedSetWithDictionary(const QVariantMap& dictionary) override;
    // The versioned keys; at every level but the server's also "items" with each item's form.
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;

    // The item with that identifier in the receiver's context, or null.
    std::shared_ptr<QXItemModel> itemForIdentifier(qint32 identifier) const;
    // Turns every item, then the list, back into faults without keeping unsaved changes, so
    // the next access reads the store.
    void forceFault();

    std::vector<std::shared_ptr<QXItemModel>> items() const;
};
