#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

class QXModuleNotificationModel;

// An alert text template of a notification rule (entity "ModuleNotificationAlertModel").
class QXModuleNotificationAlertModel : public QXJSONModel {
public:
    // "imageURL", "format".
    void setWithDictionary(const QVariantMap& dictionary) override;

    QString imageURL() const { return stringForKey(QStringLiteral("imageURL")); }
    QString format() const { return stringForKey(QStringLiteral("format")); }
    std::shared_ptr<QXModuleNotificationModel> moduleNotification() const;

    // The format with its "${key.path}" placeholders filled from the event.
    QString alertMessageForEvent(const QVariantMap& event) const;
};
