// One-to-one texts: the ordinary text and the image request the client sends, and the texts
// and forwarded texts it receives, with the rich-text options a received text carries.
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"
#include "protocol/QXRichText.h"
#include "protocol/QXStrictUtf8.h"
#include "protocol/wire/WireCodec.h"

#include <QDateTime>

namespace {

// A wire time: seconds since 1970-01-01 00:00 UTC, taken as a signed 32-bit count.
QDateTime textWireTime(std::uint32_t time)
{
    // For example, 2147483648 wraps to -2147483648 and reads as 1901-12-13 20:45:52 UTC.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint32>(time), Qt::UTC);
}

// Gives a view and copies nothing, so the string, here a field of a decoded message, must outlive
// it. The size is passed along, so zero bytes inside an identifier do not cut it short.
QByteArrayView textBytes(const std::string& bytes)
{
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Bytes that are not valid UTF-8 become replacement characters instead of making the whole text
// fail. The explicit size keeps any NUL inside the text.
QString textFromWire(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Copies the attachments out, so the delegate's list does not point into the leased message.
QList<Attachment> textAttachments(const google::protobuf::RepeatedPtrField<Attachment>& attachments)
{
    return QList<Attachment>(attachments.begin(), attachments.end());
}

} // namespace

// ---- Sending ---------------------------------------------------------------------------------

void QXNetwork::sendMessageAsPlainTextAndHtmlTextToQXNumberWithNumber(const QString& text, const QString& /*html*/,
                                                                       qint32 qxNumber, qint32 sequenceNumber)
{
    // Only the plain text is sent; the HTML argument is unnamed and unused.
    CliText message;
    const QByteArray receiver = QX_dataWithUnifiedIdFromQXNumber(qxNumber);
    // The length goes with the pointer because the identifier is bytes, not a C string; a zero
    // byte would otherwise end it early.
    message.set_receiver(receiver.constData(), static_cast<std::size_t>(receiver.size()));
    message.set_classflags(kTextClassFlagsOrdinary);
    message.set_seq(static_cast<std::uint32_t>(sequenceNumber));
    message.set_text(text.toStdString());
    // A message that cannot be built is not sent, and the method returns nothing that would tell
    // the caller so.
    if (const auto built = wire::build(std::move(message)))
        QX_sendPacketWithData(kPacketClientText, wire::encode(*built));
}

void QXNetwork::sendImageRequestWithSizeAndCRC32ToQXNumberWithNumber(qint32 size, qint32 crc32, qint32 qxNumber,
                                                                     qint32 sequenceNumber)
{
    // Both values are treated as unsigned from here on: a checksum passed in as -1 is registered
    // and sent as 0xFFFFFFFF. The request is registered before the packet goes out, so that it is
    // already known when the answer arrives.
    const auto imageSize = static_cast<std::uint32_t>(size);
    const auto imageCrc32 = static_cast<std::uint32_t>(crc32);
    // The answer is taken in only for a request made here, from the contact asked.
    if (!pendingImageRequests_.addRequest(qxNumber, imageSize, imageCrc32))
        qCWarning(lcQXNet) << "Embedded image of" << imageSize << "bytes is too large to be taken in";
    CliText message;
    const QByteArray receiver = QX_dataWithUnifiedIdFromQXNumber(qxNumber);
    message.set_receiver(receiver.constData(), static_cast<std::size_t>(receiver.size()));
    message.set_classflags(kTextClassFlagsImageRequest);
    message.set_seq(static_cast<std::uint32_t>(sequenceNumber));
    message.set_text(std::string());
    // Size and checksum together name the image. The same pair, along with the sender, is what
    // acceptBegin and acceptContinuation are given when pieces arrive.
    const QByteArray option = QXRichText::imageRequestOptionWithSizeCrc32(imageSize, imageCrc32);
    message.set_richtext(option.constData(), static_cast<std::size_t>(option.size()));
    if (const auto built = wire::build(std::move(message)))
        QX_sendPacketWithData(kPacketClientText, wire::encode(*built));
}

// ---- Receiving -------------------------------------------------------------------------------

void QXNetwork::QX_parseTextMessageNotificationDataLength(QByteArrayView data)
{
    // Held until the method returns, because the sender and rich-text views below point into this
    // message. Anything that should outlast the call has to be copied, as toByteArray does for
    // image data.
    const auto message = receivedTexts_.lease();
    if (wire::parseInto(*message, data) != wire::Failure::None) {
        qCWarning(lcQXNet) << "Text that does not decode dropped";
        return;
    }
    const QDateTime sendOnTime = textWireTime(message->time());
    const qint32 sender = QX_qxNumberFromUnifiedIdData(textBytes(message->sender()));
    // The flag test gives an integer that becomes true for any nonzero result, so the value of the
    // bit itself does not matter.
    const bool isQueued = message->classflags() & kTextClassFlagQueued;
    const bool shouldAppearInNewWindow = message->classflags() & kTextClassFlagNewWindow;

    // One packet may carry several options besides its text. They are reported first, in the order
    // scan gives them, and the text follows after the loop.
    if (message->has_richtext()) {
        for (const QXRichText::Option& option : QXRichText::scan(textBytes(message->richtext()))) {
            switch (option.type) {
            case QXRichText::Option::EmbeddedImage: {
                // An embedded image is reported as a message of its own, with the link as both its
                // text and its only attachment. Its message id and sequence number are 0, since
                // the real ones belong to the text reported after the loop.
                const QString link =
                    QXRichText::embeddedImageLinkWithSizeCrc32QXNumber(option.size, option.crc32, sender);
                Attachment attachment;
                attachment.set_attachmentid(0);
                attachment.set_content(link.toStdString());
                notify([&](QXNetworkDelegate& d) {
                    d.networkDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
                        *this, link, 0, message->cid(), QString(), {attachment}, sender, sendOnTime, 0, isQueued,
                        shouldAppearInNewWindow);
                });
                break;
            }
            case QXRichText::Option::ImageBegin:
                // A piece is taken only if it matches a request made by
                // sendImageRequestWithSizeAndCRC32ToQXNumberWithNumber. The break leaves the
                // switch and not the loop, so after a refused piece the remaining options, the
                // text and the acknowledgement still follow.
                if (!pendingImageRequests_.acceptBegin(sender, option.size, option.crc32, option.data.size())) {
                    qCWarning(lcQXNet) << "Image piece from" << sender << "that was not asked for dropped";
                    break;
                }
                notify([&](QXNetworkDelegate& d) {
                    d.networkDidReceiveImageBeginWithSizeCrc32Data(*this, qxStrictUtf8Text(option.fileName),
                                                                   option.size, option.crc32,
                                                                   option.data.toByteArray());
                });
                break;
            case QXRichText::Option::ImageContinuation:
                // A continuation has no file name to report, so the sender, size and checksum must
                // tie it to its image. The piece's length is passed too, as it is for the first
                // piece.
                if (!pendingImageRequests_.acceptContinuation(sender, option.size, option.crc32,
                                                              option.data.size())) {
                    qCWarning(lcQXNet) << "Image piece from" << sender << "that was not asked for dropped";
                    break;
                }
                notify([&](QXNetworkDelegate& d) {
                    d.networkDidReceiveImageContinuationWithSizeCrc32Data(*this, option.size, option.crc32,
                                                                          option.data.toByteArray());
                });
                break;
            }
        }
    }

    // Runs for every decoded packet, also when its text is empty and the content was in the
    // options. Unlike the notice for an embedded image, it carries the packet's own message id and
    // sequence number.
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
            *this, textFromWire(message->text()), message->mid(), message->cid(), QString(),
            textAttachments(message->attachments()), sender, sendOnTime, static_cast<qint32>(message->seq()),
            isQueued, shouldAppearInNewWindow);
    });
    // One acknowledgement covers the whole packet, however many options it held or pieces were
    // refused.
    QX_sendAckTypeWithSeqNumber(kAckText, static_cast<qint32>(message->seq()));
}

// Handles a text this account sent from another instance. It works like the method above but
// reports the receiver, does not read rich-text options, and may withhold the notice.
void QXNetwork::QX_parseForwardedTextMessageNotificationDataLength(QByteArrayView data)
{
    const auto message = receivedForwardedTexts_.lease();
    if (wire::parseInto(*message, data) != wire::Failure::None) {
        qCWarning(lcQXNet) << "Forwarded text that does not decode dropped";
        return;
    }
    const qint32 receiver = QX_qxNumberFromUnifiedIdData(textBytes(message->receiver()));
    // A text the account sent from another instance to a number outside the contact list is
    // not shown while such messages are turned off. It is acknowledged all the same: the server
    // would otherwise deliver it again.
    std::shared_ptr<QXContactLookup> lookup;
    {
        // The mutex covers only the step from weak to shared pointer. The lookup is then
        // questioned outside the lock, so its methods do not run while setContactLookup is kept
        // waiting, and the shared pointer keeps it alive meanwhile.
        std::lock_guard lock(contactLookupMutex_);
        lookup = contactLookup_.lock();
    }
    // All three conditions must hold. With no lookup set, or one already destroyed, the text is
    // shown; the setting is asked for only when the receiver is not a contact.
    const bool dropped = lookup && !lookup->hasContactWithUin(receiver) && lookup->areMessagesFromUnknownDisabled();
    if (!dropped) {
        notify([&](QXNetworkDelegate& d) {
            d.networkDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
                *this, textFromWire(message->text()), message->mid(), message->cid(), QString(),
                textAttachments(message->attachments()), receiver, textWireTime(message->time()),
                static_cast<qint32>(message->seq()), message->classflags() & kTextClassFlagQueued,
                message->classflags() & kTextClassFlagNewWindow);
        });
    }
    QX_sendAckTypeWithSeqNumber(kAckText, static_cast<qint32>(message->seq()));
}

// Stores a weak pointer, so the connection does not keep the lookup alive; whoever sets it must
// own it. The lock pairs with the one taken when a forwarded text is parsed.
void QXNetwork::setContactLookup(std::weak_ptr<QXContactLookup> lookup)
{
    std::lock_guard lock(contactLookupMutex_);
    contactLookup_ = std::move(lookup);
}
