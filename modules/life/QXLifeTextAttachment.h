#pragma once

#include "modules/life/QXLifeAttachment.h"

// A text attachment: what a status, a link or a repost shows as its preview.
class QXLifeTextAttachment : public QXLifeAttachment {
public:
    explicit QXLifeTextAttachment(const QJsonObject& json);

    const std::optional<QString>& subtitle() const { return subtitle_; }
    void setSubtitle(std::optional<QString> value) { subtitle_ = std::move(value); }
    const std::optional<QString>& body() const { return body_; }
    void setBody(std::optional<QString> value) { body_ = std::move(value); }

private:
    std::optional<QString> subtitle_;
    std::optional<QString> body_;
};
