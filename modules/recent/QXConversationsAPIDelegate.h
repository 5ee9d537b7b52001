#pragma once

#include <QVariantList>

// The outcome of a request of the last-conversations client, on the main thread. Every answer
// is optional.
class QXConversationsAPIDelegate {
public:
    virtual ~QXConversationsAPIDelegate() = default;

    // The server's list, never empty: maps with "interlocutorType", "interlocutorID",
    // "lastMessageTime" (and whatever else the service gives), unchanged.
    virtual void conversationsDataReceived(const QVariantList&) {}
    virtual void conversationsDataNotReceived() {}
    virtual void conversationsDataDeleted() {}
    virtual void conversationsDataNotDeleted() {}
};
