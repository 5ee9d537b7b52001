#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace peer {

class IMSession;
class ConferenceServerNotices;

// Server notifications as the notification service hands them to the IM server: items of a
// "notifications/new" event, one item per notification.
struct ServerNotificationItem {
    QString id;
    QString subtype;
    QString body;
    std::optional<std::int32_t> sender{};
    QString senderName{};
    QJsonObject args{};
    QString templateName{};
    // The time of release, seconds since the epoch; none: the moment it is sent.
    std::optional<qint64> releaseAt{};

    QJsonObject toJson() const;
};

// Sends the items in one "notifications/new" event to the session; the server's sequence number.
std::uint32_t sendServerNotifications(ConferenceServerNotices& notices, IMSession& session, const QJsonArray& items);

} // namespace peer
