// Texts to and from phones.
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"
#include "protocol/wire/WireCodec.h"

#include <QTimeZone>

namespace {

QDateTime smsWireTime(std::uint32_t time)
{
    // The cast makes the count signed, so values from 0x80000000 up fall before 1970: 0xFFFFFFFF
    // becomes -1, which is 1969-12-31 23:59:59 UTC.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint32>(time), QTimeZone::utc());
}

// The QX user on the phone side: 0 when the party names none.
qint32 smsPartyNumber(const InterlocutorWithPhone& party)
{
    if (party.userid().empty())
        return 0;
    return QXNetwork::QX_qxNumberFromUnifiedIdData(QByteArrayView(party.userid()));
}

// A template because the received and the forwarded text are different message types with the same
// attachments field. The list holds copies, so it does not depend on the message staying alive.
template <class Message>
QList<Attachment> smsAttachments(const Message& message)
{
    return QList<Attachment>(message.attachments().begin(), message.attachments().end());
}

} // namespace

// Builds nothing shared: safe on the background queue the session client sends it from.
void QXNetwork::sendSmsWithTextToPhoneNumberWithSeqNumber(const QString& text, const QString& phoneNumber,
                                                          qint32 sequenceNumber)
{
    CliSms message;
    InterlocutorWithPhone* receiver = message.mutable_receiver();
    receiver->set_type(kSmsReceiverType);
    receiver->set_phonenumber(phoneNumber.toStdString());
    message.set_text(text.toStdString());
    message.set_classflags(kSmsClassFlags);
    // The cast keeps the bits: -1 travels as 4294967295, and the same cast in reverse gives -1
    // again for numbers read by the parsers below.
    message.set_seq(static_cast<std::uint32_t>(sequenceNumber));
    // When the message cannot be built nothing is sent, and the caller is not told.
    if (const auto built = wire::build(std::move(message)))
        QX_sendPacketWithData(kPacketClientSms, wire::encode(*built));
}

// Decodes the body, turns its fields into Qt types, tells the delegate and then acknowledges by
// sequence number. The other party here is the sender.
void QXNetwork::QX_parseSrvSmsLength(QByteArrayView data)
{
    const auto message = wire::parse<SrvSms>(data);
    // A body that does not decode yields no sequence number, so this path returns without an
    // acknowledgement.
    if (!message) {
        qCWarning(lcQXNet) << "Undecodable text from a phone dropped," << data.size() << "bytes";
        return;
    }
    const QString text = QString::fromStdString(message->text());
    const QList<Attachment> attachments = smsAttachments(*message);
    const qint32 from = smsPartyNumber(message->sender());
    const QString phoneNumber = QString::fromStdString(message->sender().phonenumber());
    const QDateTime time = smsWireTime(message->time());
    const auto seq = static_cast<qint32>(message->seq());
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
            *this, text, message->mid(), message->cid(), attachments, from, phoneNumber, time, seq);
    });
    // Follows the notice, so the text is not acknowledged before the delegate has been told of it.
    QX_sendAckTypeWithSeqNumber(kAckSms, seq);
}

// Mirrors QX_parseSrvSmsLength for a text to a phone: the party reported is the receiver, so the
// number handed on says whom the text went to and not who wrote it.
void QXNetwork::QX_parseSrvForwardedSmsLength(QByteArrayView data)
{
    const auto message = wire::parse<SrvForwardedSms>(data);
    if (!message) {
        qCWarning(lcQXNet) << "Undecodable forwarded text to a phone dropped," << data.size() << "bytes";
        return;
    }
    const QString text = QString::fromStdString(message->text());
    const QList<Attachment> attachments = smsAttachments(*message);
    const qint32 to = smsPartyNumber(message->receiver());
    const QString phoneNumber = QString::fromStdString(message->receiver().phonenumber());
    const QDateTime time = smsWireTime(message->time());
    const auto seq = static_cast<qint32>(message->seq());
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
            *this, text, message->mid(), message->cid(), attachments, to, phoneNumber, time, seq);
    });
    // Uses the same acknowledgement type as a text from a phone; the sequence number says which
    // packet is meant.
    QX_sendAckTypeWithSeqNumber(kAckSms, seq);
}
