#pragma once

#include <QtGlobal>

#include <optional>

// The partner of a conversation that only the server holds.
class QXArchiveChatsInterlocutor {
public:
    std::optional<qint64> qxNumber() const { return qxNumber_; }
    void setQxNumber(std::optional<qint64> number) { qxNumber_ = number; }

private:
    std::optional<qint64> qxNumber_;
};
