// One-to-one texts the client sends.
#include "protocol/QXNetwork.h"
#include "protocol/wire/WireCodec.h"

namespace {
constexpr std::uint32_t kPacketText = 125;
constexpr std::uint32_t kTextClassFlagsOrdinary = 8;
} // namespace

void QXNetwork::sendMessageAsPlainTextAndHtmlTextToQXNumberWithNumber(const QString& text, const QString& /*html*/,
                                                                       qint32 qxNumber, qint32 sequenceNumber)
{
    CliText message;
    const QByteArray receiver = QX_dataWithUnifiedIdFromQXNumber(qxNumber);
    message.set_receiver(receiver.constData(), static_cast<std::size_t>(receiver.size()));
    message.set_classflags(kTextClassFlagsOrdinary);
    message.set_seq(static_cast<std::uint32_t>(sequenceNumber));
    message.set_text(text.toStdString());
    if (const auto built = wire::build(std::move(message)))
        QX_sendPacketWithData(kPacketText, wire::encode(*built));
}
