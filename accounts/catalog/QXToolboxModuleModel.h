#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

class QXModuleModel;

// One toolbox entry of a profile (entity "ToolboxModuleModel").
class QXToolboxModuleModel : public QXJSONModel {
public:
    // The module record the caller put under "module" (the entry joins its toolboxes), then
    // "order" and "location".
    void setWithDictionary(const QVariantMap& dictionary) override;
    // "mid", "order", "location", each when set.
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;

    std::shared_ptr<QXModuleModel> module() const;
    QVariant order() const { return valueForKey(QStringLiteral("order")); }
    QVariant location() const { return valueForKey(QStringLiteral("location")); }
    // The module's identifier; invalid without a module.
    QVariant moduleIdentifier() const;
};
