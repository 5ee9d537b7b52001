/*
 * Counts the open holds on one server event and, once the last is released with none abandoned,
 * has the network acknowledge it on the original connection.
 */
#include "protocol/QXServerEventReceipt.h"

#include "protocol/QXNetwork.h"
#include "protocol/QXServerEventHold.h"

QXServerEventReceipt::QXServerEventReceipt(std::weak_ptr<QXNetwork> network, std::weak_ptr<net::Socket> connection,
                                           qint32 ackType, qint32 seq)
    : network_(std::move(network))
    , connection_(std::move(connection))
    , ackType_(ackType)
    , seq_(seq)
{
}

QXServerEventHold QXServerEventReceipt::hold()
{
    ++open_;
    // shared_from_this needs the receipt to be owned by a shared_ptr already.
    return QXServerEventHold(shared_from_this());
}

void QXServerEventReceipt::release(bool written)
{
    // One abandoned hold decides for all: releases of true, false, true send nothing.
    abandoned_ = abandoned_ || !written;
    if (--open_ > 0 || abandoned_)
        return;
    if (const auto network = network_.lock())
        network->acknowledgeOnConnection(connection_.lock().get(), ackType_, seq_);
}
