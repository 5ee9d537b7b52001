#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

// One condition of a notification rule (entity "ModuleNotificationConditionModel"): a dotted
// key path into the event, and, when `fixedValue` is set, the value found there must be `value`.
class QXModuleNotificationConditionModel : public QXJSONModel {
public:
    // "keypath", "value", "fixedValue".
    void setWithDictionary(const QVariantMap& dictionary) override;

    QString keypath() const { return stringForKey(QStringLiteral("keypath")); }
    QString value() const { return stringForKey(QStringLiteral("value")); }
    bool fixedValue() const { return boolForKey(QStringLiteral("fixedValue")); }
};
