// The client's acknowledgement of a received packet.
#include "protocol/QXNetwork.h"
#include "protocol/wire/WireCodec.h"

namespace {
constexpr std::uint32_t kPacketClientAck = 134;
} // namespace

// Carries exactly the ack type and the received message's own sequence number; `understood`
// stays unset, so it never goes on the wire.
void QXNetwork::QX_sendAckTypeWithSeqNumber(qint32 ackType, qint32 seqNumber)
{
    sentAck_.set_acktype(static_cast<std::uint32_t>(ackType));
    sentAck_.set_seq(static_cast<std::uint32_t>(seqNumber));
    if (const CliAck* built = wire::built(sentAck_))
        QX_sendPacketWithData(kPacketClientAck, wire::encodeInto(*built, sentAckBody_));
}
