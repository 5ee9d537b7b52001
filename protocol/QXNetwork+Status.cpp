// Statuses: the own status the client sends, and the contacts' statuses, extended statuses,
// other instances of the account and the contact-list version it receives.
#include "platform/foundation/Log.h"
#include "protocol/QXExtendedStatus.h"
#include "protocol/QXNetwork.h"
#include "protocol/QXRecordCursor.h"
#include "protocol/QXStrictUtf8.h"

#include <QVariantMap>
#include <QtEndian>

namespace {
// Flag of packet 68: this packet ends the dump of extended statuses.
constexpr std::uint32_t kStatusExtendedDumpEndFlag = 0x2;
// Bytes of a status record after the status word that the client does not read.
constexpr qsizetype kStatusRecordCapabilitiesAt = 20;
constexpr qsizetype kStatusRecordDescriptionLengthAt = 24;
// Bytes of an instance record after the login time that the client does not read.
constexpr std::uint64_t kStatusInstanceUnreadBytes = 8;
} // namespace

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

bool QXNetwork::isStatusWithDescription(qint32 status)
{
    const auto word = static_cast<std::uint32_t>(status);
    return (word & 0x04) || (word & 0x20) || ((word & 0x08) && (word & 0x10));
}

// Packets 54 and 55: status records back to back. A record is 28 bytes, followed by its
// description only when its status carries one and the body holds all of it.
void QXNetwork::QX_parseStatusChangeNotificationDataLength(QByteArrayView data)
{
    qsizetype start = 0;
    while (data.size() - start >= kStatusRecordLength) {
        const char* record = data.data() + start;
        const auto qxNumber = qFromLittleEndian<std::uint32_t>(record);
        const auto status = qFromLittleEndian<std::uint32_t>(record + 4);
        const auto capabilities = qFromLittleEndian<std::uint32_t>(record + kStatusRecordCapabilitiesAt);
        const auto length = qFromLittleEndian<std::uint32_t>(record + kStatusRecordDescriptionLengthAt);
        qsizetype end = start + kStatusRecordLength;
        QString description;
        if (isStatusWithDescription(static_cast<qint32>(status)) && length != 0
            && length <= static_cast<std::uint64_t>(data.size() - end)) {
            description = qxStrictUtf8Text(data.sliced(end, length));
            end += length;
        }
        notify([&](QXNetworkDelegate& d) {
            d.networkDidReceiveStatusChangeWithDescriptionAndCapabilitiesForQXNumber(*this, status, description,
                                                                                    capabilities, qxNumber);
        });
        start = end;
    }
}

// Packet 68: flags, then user blocks of extended-status entries. Entries are reported as far
// as they lie whole inside the body; the dump's end is reported whenever the flag says so.
void QXNetwork::QX_parseExtendedStatusNotificationDataLength(QByteArrayView data)
{
    QXRecordCursor cursor(data);
    const std::uint32_t flags = cursor.readU32();
    const bool flagsRead = !cursor.overrun();
    const std::uint32_t userCount = cursor.readU32();
    for (std::uint32_t user = 0; user < userCount && !cursor.overrun(); ++user) {
        const std::uint32_t qxNumber = cursor.readU32();
        const std::uint32_t entryCount = cursor.readU32();
        for (std::uint32_t entry = 0; entry < entryCount && !cursor.overrun(); ++entry) {
            const QByteArrayView name = cursor.readBytes(cursor.readU32());
            const std::uint32_t dataVersion = cursor.readU32();
            const QByteArrayView entryData = cursor.readBytes(cursor.readU32());
            if (cursor.overrun())
                break;
            const QString applicationName = qxStrictUtf8Text(name);
            if (applicationName.isNull() || !QXExtendedStatus::isHandledExtendedStatusForApplicationName(applicationName))
                continue;
            const auto status = QXExtendedStatus::createExtendedStatusWithApplicationNameDataAndDataVersion(
                applicationName, entryData.toByteArray(), dataVersion);
            notify([&](QXNetworkDelegate& d) {
                d.networkDidReceiveExtendedStatusForQXNumber(*this, status, static_cast<qint32>(qxNumber));
            });
        }
    }
    if (cursor.overrun())
        qCWarning(lcQXNet) << "Extended statuses run past their" << data.size() << "bytes";
    if (flagsRead && (flags & kStatusExtendedDumpEndFlag))
        notify([&](QXNetworkDelegate& d) { d.networkDidReceiveExtendedStatusDumpEnd(*this); });
}

// Packet 91: a record count, then the instance records. A record that runs past the body is
// not reported, nor anything after it.
void QXNetwork::QX_parseOtherInstancesLength(QByteArrayView data)
{
    QVariantList instances;
    QXRecordCursor cursor(data);
    const std::uint32_t count = cursor.readU32();
    if (count != 0 && data.size() >= 5) {
        for (std::uint32_t i = 0; i < count && cursor.remaining() > 0; ++i) {
            const auto ip = static_cast<qint32>(cursor.readU32());
            const auto caps = static_cast<qint32>(cursor.readU32());
            const auto version = static_cast<qint32>(cursor.readU32());
            const auto loginTime = static_cast<qint32>(cursor.readU32());
            cursor.readBytes(kStatusInstanceUnreadBytes);
            const QString userInstanceID = qxStrictUtf8Text(cursor.readBytes(cursor.readU32()));
            const QString userAgent = qxStrictUtf8Text(cursor.readBytes(cursor.readU32()));
            if (cursor.overrun()) {
                qCWarning(lcQXNet) << "Instance record runs past its body; dropped with the rest";
                break;
            }
            instances.append(QVariantMap{
                {QStringLiteral("ip"), ip},
                {QStringLiteral("caps"), caps},
                {QStringLiteral("version"), version},
                {QStringLiteral("loginTime"), loginTime},
                {QStringLiteral("instanceID"), QStringLiteral("0")},
                {QStringLiteral("userInstanceID"), userInstanceID.isNull() ? QStringLiteral("") : userInstanceID},
                {QStringLiteral("userAgentSize"), userAgent.isNull() ? QStringLiteral("") : userAgent},
            });
        }
    }
    notify([&](QXNetworkDelegate& d) { d.networkDidReceiveOtherInstances(*this, instances); });
}

void QXNetwork::QX_parseContactListChangedNotificationDataLength(QByteArrayView data)
{
    QXRecordCursor cursor(data);
    const std::uint32_t version = cursor.readU32();
    if (cursor.overrun()) {
        qCWarning(lcQXNet) << "Contact-list version of" << data.size() << "bytes dropped";
        return;
    }
    notify([&](QXNetworkDelegate& d) { d.networkDidReceiveContactListChangeVersion(*this, version); });
}
