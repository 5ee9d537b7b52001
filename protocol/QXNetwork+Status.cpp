// The own status the client sends.
#include "protocol/QXNetwork.h"

#include <QtEndian>

void QXNetwork::sendStatusWithDescription(qint32 status, const std::optional<QString>& description)
{
    setStatusWithDescription(status, description);
    // The description travels up to its first NUL character.
    QString text = qxDescription_.value_or(QString());
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    QByteArray body(8, Qt::Uninitialized);
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(qxStatus_), body.data());
    qToLittleEndian<std::uint32_t>(kLoginCapabilities, body.data() + 4);
    body.append(QX_dataWithStringParam(text));
    QX_sendPacketWithData(kPacketStatusChange, body);
}
