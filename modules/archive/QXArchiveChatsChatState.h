#pragma once

#include "modules/archive/QXArchiveChatStateReading.h"

#include <QDateTime>

#include <optional>

// The list state of a conversation that only the server holds: active (a chat page) or
// latest (the recent list), and when its last message was.
class QXArchiveChatsChatState : public QXArchiveChatStateReading {
public:
    std::optional<bool> active() const override { return active_; }
    void setActive(std::optional<bool> active) { active_ = active; }
    QDateTime timestamp() const override { return timestamp_; }
    void setTimestamp(const QDateTime& timestamp) { timestamp_ = timestamp; }

private:
    std::optional<bool> active_;
    QDateTime timestamp_;
};
