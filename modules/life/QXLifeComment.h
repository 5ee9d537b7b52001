/*
 * A plain value type for one comment, filled from JSON or through its setters, whose texts are
 * optional so that an unset one differs from an empty one.
 */
#pragma once

#include "modules/life/QXLifeContact.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// One comment under a life event.
class QXLifeComment {
public:
    QXLifeComment() = default;
    explicit QXLifeComment(const QJsonValue& json);
    static QXLifeComment lifeCommentWithJSON(const QJsonValue& json) { return QXLifeComment(json); }

    // The getters hand back references into the object: they must not outlive it, and a later
    // setter call changes what they show.
    const std::optional<QString>& comment_id() const { return comment_id_; }
    // Taken by value and moved in, so a caller passing a temporary avoids a copy.
    void setComment_id(std::optional<QString> value) { comment_id_ = std::move(value); }
    // The server's text, not parsed.
    const std::optional<QString>& createdTime() const { return createdTime_; }
    void setCreatedTime(std::optional<QString> value) { createdTime_ = std::move(value); }
    const QXLifeContact& sender() const { return sender_; }
    void setSender(QXLifeContact value) { sender_ = std::move(value); }
    const std::optional<QString>& message() const { return message_; }
    void setMessage(std::optional<QString> value) { message_ = std::move(value); }

private:
    std::optional<QString> comment_id_;
    std::optional<QString> createdTime_;
    QXLifeContact sender_;
    std::optional<QString> message_;
};
