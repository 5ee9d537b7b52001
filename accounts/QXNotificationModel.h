#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

// A stored notification of a profile (entity "NotificationModel"), one per distinct "url": how
// many notifications arrived for that URL, the module scheme and the text of the first one.
// The notification centre of the chat model fills and reads it.
class QXNotificationModel : public QXJSONModel {
public:
    // "count", "url", "scheme", "desc_str".
    void setWithDictionary(const QVariantMap& dictionary) override;
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;

    qint32 count() const { return int32ForKey(QStringLiteral("count")); }
    void setCount(qint32 count) { setValueForKey(count, QStringLiteral("count")); }
    QString url() const { return stringForKey(QStringLiteral("url")); }
    void setUrl(const QString& url) { setValueForKey(url, QStringLiteral("url")); }
    QString scheme() const { return stringForKey(QStringLiteral("scheme")); }
    void setScheme(const QString& scheme) { setValueForKey(scheme, QStringLiteral("scheme")); }
    QString descriptionString() const { return stringForKey(QStringLiteral("descriptionString")); }
    void setDescriptionString(const QString& text) { setValueForKey(text, QStringLiteral("descriptionString")); }
};
