// The small packets beside the texts: the server's acknowledgement of a sent text, read
// receipts, and typing notifications.
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"
#include "protocol/wire/WireCodec.h"

#include <QDateTime>
#include <QtEndian>

namespace {
// SrvAck types that acknowledge a text the client sent; the others are not reported.
constexpr std::uint32_t kReceiptAckTypeText = 1;
constexpr std::uint32_t kReceiptAckTypeTextAlso = 2;
} // namespace

void QXNetwork::QX_parseAckNotificationDataLength(QByteArrayView data)
{
    const auto ack = receivedAcks_.lease();
    if (wire::parseInto(*ack, data) != wire::Failure::None) {
        qCWarning(lcQXNet) << "Acknowledgement that does not decode dropped";
        return;
    }
    if (ack->acktype() != kReceiptAckTypeText && ack->acktype() != kReceiptAckTypeTextAlso)
        return;
    const QList<Attachment> attachments(ack->attachments().begin(), ack->attachments().end());
    // The time the server gave the text, as its archive and its other messages carry it; none
    // when the server leaves it out.
    const QDateTime sendOnTime =
        ack->has_time() ? QDateTime::fromSecsSinceEpoch(static_cast<qint32>(ack->time()), Qt::UTC) : QDateTime();
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
            *this, static_cast<qint32>(ack->seq()), ack->mid(), ack->cid(), attachments, sendOnTime);
    });
}

void QXNetwork::sendMessageReadOfType(quint64 messageId, quint32 type)
{
    CliMessageRead message;
    message.set_msgtype(type);
    message.set_mid(messageId);
    if (const auto built = wire::build(std::move(message)))
        QX_sendPacketWithData(kPacketMessageRead, wire::encode(*built));
}

void QXNetwork::QX_parseForwardedMessageReadDataLength(QByteArrayView data)
{
    const auto message = wire::parse<SrvForwardedMessageRead>(data);
    if (!message) {
        qCWarning(lcQXNet) << "Read receipt that does not decode dropped";
        return;
    }
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveForwardedMessageReadOfType(*this, static_cast<qint64>(message->mid()),
                                                      static_cast<qint32>(message->msgtype()));
    });
}

void QXNetwork::sendTypingNotifyToQXNumber(qint32 charsCount, qint32 qxNumber)
{
    char body[kTypingRecordLength];
    qToLittleEndian(static_cast<std::uint16_t>(charsCount), body);
    qToLittleEndian(static_cast<std::uint32_t>(qxNumber), body + 2);
    QX_sendPacketWithData(kPacketTypingNotify, QByteArrayView(body, kTypingRecordLength));
}

void QXNetwork::QX_parseTypingNotifyDataLength(QByteArrayView data)
{
    // A record cut short names no one reliably: it is dropped.
    if (data.size() < kTypingRecordLength) {
        qCWarning(lcQXNet) << "Typing notification of" << data.size() << "bytes dropped";
        return;
    }
    const auto charsCount = qFromLittleEndian<std::uint16_t>(data.data());
    const auto qxNumber = qFromLittleEndian<std::uint32_t>(data.data() + 2);
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveTypingNotifyByQXNumberCharsCount(*this, static_cast<qint32>(qxNumber), charsCount);
    });
}
