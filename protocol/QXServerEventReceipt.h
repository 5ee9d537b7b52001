#pragma once

#include <QtGlobal>

#include <memory>

class QXNetwork;
class QXServerEventHold;

namespace net {
class Socket;
}

// The acknowledgement a server event owes, kept until every handler that took a hold on it has
// finished the write it stands for: the server forgets an acknowledged event, so a handler whose
// write comes later (after an answer from elsewhere) must not let it go out before. It goes out
// on the connection that brought the event, or not at all: a hold given up unfinished, a closed
// connection or the network gone leave the event unacknowledged for the server to offer again.
class QXServerEventReceipt : public std::enable_shared_from_this<QXServerEventReceipt> {
public:
    QXServerEventReceipt(std::weak_ptr<QXNetwork> network, std::weak_ptr<net::Socket> connection, qint32 ackType,
                         qint32 seq);
    QXServerEventReceipt(const QXServerEventReceipt&) = delete;
    QXServerEventReceipt& operator=(const QXServerEventReceipt&) = delete;

    // A hold for one more write; the acknowledgement waits for it.
    QXServerEventHold hold();
    // Called by a hold once: `written` when its write was done.
    void release(bool written);

private:
    std::weak_ptr<QXNetwork> network_;
    std::weak_ptr<net::Socket> connection_;
    qint32 ackType_;
    qint32 seq_;
    int open_ = 0;
    bool abandoned_ = false;
};
