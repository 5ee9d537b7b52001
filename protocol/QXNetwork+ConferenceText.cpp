// Conference texts and the server's notice of one member's change: protocol-buffer messages,
// each received one acknowledged after the delegate has heard it.
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"
#include "protocol/wire/WireCodec.h"

#include <QTimeZone>

namespace {

// Sends conference texts and turns the conference packets the server sends into delegate calls. On
// receipt a body is decoded into a message, its wire fields are converted to Qt and signed types,
// and the delegate is called through notify before the acknowledgement goes out. A body that does
// not decode is logged and leaves the method early, so it reaches neither the delegate nor the
// acknowledgement. The helpers here keep that path alike for plain texts, forwarded texts and
// membership notices.
constexpr std::uint32_t kConferenceQueuedFlag = 0x1;
// Both flags are single bits tested separately: classflags 0x5 means queued and new window, 0x4
// new window alone.
constexpr std::uint32_t kConferenceNewWindowFlag = 0x4;

// A wire time: seconds since 1970-01-01 00:00 UTC, taken as a signed 32-bit count.
QDateTime conferenceWireTime(std::uint32_t time)
{
    // The cast makes values from 0x80000000 up negative, so 0xFFFFFFFF is one second before 1970.
    // The explicit UTC zone keeps the result independent of the device's local zone.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint32>(time), QTimeZone::utc());
}

template <class Message>
QList<Attachment> conferenceAttachments(const Message& message)
{
    return QList<Attachment>(message.attachments().begin(), message.attachments().end());
}

// Returns nothing when the parse fails, so callers must test the result before using it. The log
// gets the kind of packet and its size, not its content.
template <class Message>
std::optional<Message> decodeConferenceMessage(QByteArrayView data, const char* what)
{
    auto message = wire::parse<Message>(data);
    if (!message)
        qCWarning(lcQXNet) << "Undecodable" << what << "dropped," << data.size() << "bytes";
    return message;
}

} // namespace

void QXNetwork::sendConferenceMessageAsPlainTextAndHtmlTextWithNumber(quint64 conference, const QString& text,
                                                                      const QString& /*html*/, qint32 sequenceNumber)
{
    CliConferenceText message;
    message.set_confid(conference);
    message.set_classflags(kConferenceTextClassFlags);
    // The cast keeps the bits: -1 travels as 0xFFFFFFFF, and the receiving methods cast seq back
    // to qint32 the same way.
    message.set_seq(static_cast<std::uint32_t>(sequenceNumber));
    message.set_text(text.toStdString());
    // When the message cannot be built, nothing is sent and the caller is not told.
    if (const auto built = wire::build(std::move(message)))
        QX_sendPacketWithData(kPacketConferenceClientText, wire::encode(*built));
}

void QXNetwork::QX_parseConferenceTextDataLength(QByteArrayView data)
{
    const auto message = decodeConferenceMessage<SrvConferenceText>(data, "conference text");
    if (!message)
        return;
    const QDateTime time = conferenceWireTime(message->time());
    // The sender arrives as a unified identifier: a leading byte, a length byte, then the text.
    // The bytes 00 03 "123" give 123; an identifier cut short gives 0.
    const qint32 sender = QX_qxNumberFromUnifiedIdData(QByteArrayView(message->sender()));
    const QString text = QString::fromStdString(message->text());
    const QList<Attachment> attachments = conferenceAttachments(*message);
    const auto seq = static_cast<qint32>(message->seq());
    // The rich text is not examined: a conference text carries no embedded image.
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
            *this, message->confid(), text, message->mid(), message->cid(), QString(), attachments, sender, time, seq,
            (message->classflags() & kConferenceQueuedFlag) != 0,
            (message->classflags() & kConferenceNewWindowFlag) != 0);
    });
    QX_sendAckTypeWithSeqNumber(kAckConferenceText, seq);
}

// Works as for a plain conference text, except that no sender is read or passed on.
void QXNetwork::QX_parseConferenceForwardedTextDataLength(QByteArrayView data)
{
    const auto message = decodeConferenceMessage<SrvConferenceForwardedText>(data, "forwarded conference text");
    if (!message)
        return;
    const QDateTime time = conferenceWireTime(message->time());
    const QString text = QString::fromStdString(message->text());
    const QList<Attachment> attachments = conferenceAttachments(*message);
    const auto seq = static_cast<qint32>(message->seq());
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
            *this, message->confid(), text, message->mid(), message->cid(), QString(), attachments, time, seq,
            (message->classflags() & kConferenceQueuedFlag) != 0,
            (message->classflags() & kConferenceNewWindowFlag) != 0);
    });
    // Forwarded texts share the acknowledgement type of plain ones; only the sequence number tells
    // them apart.
    QX_sendAckTypeWithSeqNumber(kAckConferenceText, seq);
}

void QXNetwork::QX_parseConferenceMembershipDataLength(QByteArrayView data)
{
    const auto message = decodeConferenceMessage<SrvConferenceMembership>(data, "conference membership notice");
    if (!message)
        return;
    const QDateTime time = conferenceWireTime(message->time());
    // Initiator and member are both unified identifiers, so either can come out as 0 when
    // unreadable; the notice is still delivered.
    const qint32 initiator = QX_qxNumberFromUnifiedIdData(QByteArrayView(message->initiatorid()));
    const qint32 member = QX_qxNumberFromUnifiedIdData(QByteArrayView(message->userid()));
    const auto privileges = static_cast<qint32>(message->privilege());
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime(*this, message->confid(), initiator,
                                                                                   member, privileges, time);
    });
    // A notice without its own sequence number is acknowledged with 0.
    QX_sendAckTypeWithSeqNumber(kAckConferenceMembership, static_cast<qint32>(message->seq()));
}
