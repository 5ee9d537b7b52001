#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

class QXModuleModel;
class QXModuleNotificationConditionModel;

// One notification rule of a catalog module (entity "ModuleNotificationModel"): when an
// incoming event meets every condition, the module shows an alert or a notification.
class QXModuleNotificationModel : public QXJSONModel {
public:
    // "URL", "badge", "sound", "alert", "message", "imageURL"; then one new condition per
    // element of a non-empty "conditions" list.
    void setWithDictionary(const QVariantMap& dictionary) override;

    QString URL() const { return stringForKey(QStringLiteral("URL")); }
    QVariant badge() const { return valueForKey(QStringLiteral("badge")); }
    QString sound() const { return stringForKey(QStringLiteral("sound")); }
    bool alert() const { return boolForKey(QStringLiteral("alert")); }
    QString message() const { return stringForKey(QStringLiteral("message")); }
    QString imageURL() const { return stringForKey(QStringLiteral("imageURL")); }
    std::vector<std::shared_ptr<QXModuleNotificationConditionModel>> conditions() const;
    std::shared_ptr<QXModuleModel> module() const;

    // The message with its "${key.path}" placeholders filled from the event.
    QString formattedMessge(const QVariantMap& event) const;
};
