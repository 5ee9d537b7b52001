#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

// A stored notification of a profile (entity "NotificationModel"), matched by its "url". The
// notification centre of the chat model fills and reads the rest.
class QXNotificationModel : public QXJSONModel {
public:
    // "url" and "scheme".
    void setWithDictionary(const QVariantMap& dictionary) override;
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;

    QString url() const { return stringForKey(QStringLiteral("url")); }
    QString scheme() const { return stringForKey(QStringLiteral("scheme")); }
};
