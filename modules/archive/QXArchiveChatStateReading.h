#pragma once

#include <QDateTime>

#include <optional>

// What a list reads of a chat's state, whether the chat is stored or only on the server.
class QXArchiveChatStateReading {
public:
    virtual ~QXArchiveChatStateReading() = default;

    // YES for an active chat (a page of the chat screen), NO for a latest one; absent when
    // never set.
    virtual std::optional<bool> active() const = 0;
    virtual QDateTime timestamp() const = 0;
};
