#pragma once

#include <QtGlobal>

#include <optional>

class QXChatsMessage;

// Where a message stands in the server's order: its second on the server's clock, and within
// one second its place in the archive, which its ids follow.
struct QXChatsServerPlace {
    qint64 second = 0;
    std::optional<quint64> id;

    // A text the device stamped is read on the server's clock by the measured offset.
    static QXChatsServerPlace ofMessage(const QXChatsMessage& message, double serverTimeInterval);
    // Whether this goes before `other`: an earlier second first; within one second the archive's
    // order when both are in the archive, else this first. The server's times have whole
    // seconds, so a device's milliseconds never decide against them.
    bool goesBefore(const QXChatsServerPlace& other) const;
};
