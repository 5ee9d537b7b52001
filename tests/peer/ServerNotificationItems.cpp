/*
 * Builds the JSON form of a notification and sends a batch of such objects to a session as one
 * compact "notifications/new" event.
 */
#include "tests/peer/ServerNotificationItems.h"

#include "tests/peer/ConferenceServerNotices.h"

#include <QDateTime>
#include <QJsonDocument>

namespace peer {

QJsonObject ServerNotificationItem::toJson() const
{
    // An unset releaseAt takes the clock's time here, when the object is built.
    QJsonObject item{{QStringLiteral("id"), id},
                     {QStringLiteral("subtype"), subtype},
                     {QStringLiteral("releaseAt"), releaseAt.value_or(QDateTime::currentSecsSinceEpoch())},
                     {QStringLiteral("args"), args},
                     {QStringLiteral("body"), body}};
    // An item without a sender id has no "sender" member, even if senderName is set; an empty name
    // leaves out only the label.
    if (sender) {
        QJsonObject from{{QStringLiteral("id"), *sender}};
        if (!senderName.isEmpty())
            from.insert(QStringLiteral("label"), senderName);
        item.insert(QStringLiteral("sender"), from);
    }
    if (!templateName.isEmpty())
        item.insert(QStringLiteral("template"), templateName);
    return item;
}

std::uint32_t sendServerNotifications(ConferenceServerNotices& notices, IMSession& session, const QJsonArray& items)
{
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson(QJsonDocument::Compact);
    return notices.sendEvent(session, 0, data, QStringLiteral("notifications/new"));
}

} // namespace peer
