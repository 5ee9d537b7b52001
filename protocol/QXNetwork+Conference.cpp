// Conferences in fixed-layout records: the requests the client sends and the server's notices.
// Records are never acknowledged.
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"
#include "protocol/QXRecordBuilder.h"

#include <QStringDecoder>

namespace {

// A record has no length of its own: one whose fields run past the body is dropped whole.
bool conferenceRecordFits(const QXRecordCursor& record, std::uint32_t type)
{
    // Callers read all their fields first and ask here once, before telling the delegate, so a
    // failed read must stay recorded in the cursor until then. Only reading past the end counts:
    // bytes left over after the last field do not drop a record.
    if (!record.overrun())
        return true;
    qCWarning(lcQXNet) << "Conference record of type" << type << "runs past its body; dropped";
    return false;
}

// The reason of a removal; null when its bytes are not UTF-8.
QString conferenceReasonText(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of something to be continued
    // by a later call. The decoding takes place when the result is converted to QString, so
    // hasError() has to be asked after that line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    // Keeps the two cases apart for the delegate: a null reason means unreadable bytes, an empty
    // one means a reason of zero length.
    if (text.isNull())
        text = QStringLiteral(""); // present though empty
    return text;
}

} // namespace

// ---- Requests ----------------------------------------------------------------------------------

void QXNetwork::sendConferenceCreateWithConferencePropertiesAndNumber(const QVariantMap& properties,
                                                                      qint32 sequenceNumber)
{
    QByteArray body;
    // This request starts with the number and carries no conference id, as none exists yet; the
    // created notice brings an id together with a number. The vector writer then adds to the same
    // buffer, so the order of these two statements is the order on the wire.
    QXRecordBuilder(body).appendU32(static_cast<std::uint32_t>(sequenceNumber));
    writeKeyValuePrivilegeVectorToData(properties, body);
    QX_sendPacketWithData(kPacketConferenceCreate, body);
}

void QXNetwork::sendConferenceFullStateRequestWithNumber(quint64 conference, qint32 sequenceNumber)
{
    QByteArray body;
    // Twelve bytes: the 8-byte id, then the 4-byte number. The cast keeps the bit pattern, so a
    // number of -1 goes out as 0xFFFFFFFF.
    QXRecordBuilder(body).appendU64(conference).appendU32(static_cast<std::uint32_t>(sequenceNumber));
    QX_sendPacketWithData(kPacketConferenceFullStateRequest, body);
}

void QXNetwork::sendConferenceRejectWithTypeAndNumber(quint64 conference, quint32 type, qint32 sequenceNumber)
{
    QByteArray body;
    // The number goes before the type, the reverse of the parameter order. Both are 32 bits wide,
    // so swapping them would still compile and give a body of the right length with the wrong
    // meaning.
    QXRecordBuilder(body).appendU64(conference).appendU32(static_cast<std::uint32_t>(sequenceNumber)).appendU32(type);
    QX_sendPacketWithData(kPacketConferenceReject, body);
}

void QXNetwork::sendConferenceAcceptWithInfoVersionAndNumber(quint64 conference, qint32 infoVersion,
                                                            qint32 sequenceNumber)
{
    QByteArray body;
    // As in the reject request, the number comes straight after the id and the method's own value
    // last, whatever the order of the parameters.
    QXRecordBuilder(body)
        .appendU64(conference)
        .appendU32(static_cast<std::uint32_t>(sequenceNumber))
        .appendU32(static_cast<std::uint32_t>(infoVersion));
    QX_sendPacketWithData(kPacketConferenceAccept, body);
}

void QXNetwork::sendConferenceLeaveWithNumber(quint64 conference, qint32 sequenceNumber)
{
    QByteArray body;
    // The same layout as the full-state and close requests; the packet type alone tells the three
    // apart.
    QXRecordBuilder(body).appendU64(conference).appendU32(static_cast<std::uint32_t>(sequenceNumber));
    QX_sendPacketWithData(kPacketConferenceLeave, body);
}

void QXNetwork::sendConferenceKickUserWithReasonAndNumber(quint64 conference, qint32 user, const QString& reason,
                                                          qint32 sequenceNumber)
{
    QByteArray body;
    // The fixed-width fields come first and the text of variable length last, so the user sits at
    // the same offset, 8 + 4 = 12, whatever the reason. The parameters are ordered differently:
    // there the reason stands before the number.
    QXRecordBuilder(body)
        .appendU64(conference)
        .appendU32(static_cast<std::uint32_t>(sequenceNumber))
        .appendU32(static_cast<std::uint32_t>(user))
        .appendText(reason);
    QX_sendPacketWithData(kPacketConferenceKick, body);
}

void QXNetwork::sendConferenceCloseWithSeqNumber(quint64 conference, qint32 sequenceNumber)
{
    QByteArray body;
    QXRecordBuilder(body).appendU64(conference).appendU32(static_cast<std::uint32_t>(sequenceNumber));
    QX_sendPacketWithData(kPacketConferenceClose, body);
}

void QXNetwork::sendConferenceInviteUsersWithPrivilegesWithNumber(quint64 conference, const QVariantMap& users,
                                                                  qint32 sequenceNumber)
{
    QByteArray body;
    // The users and their privileges follow the 12 fixed bytes. The change-privileges request has
    // the same layout and uses the same vector writer, so a change to that writer affects both.
    QXRecordBuilder(body).appendU64(conference).appendU32(static_cast<std::uint32_t>(sequenceNumber));
    writeUserAndPrivilegesVectorToData(users, body);
    QX_sendPacketWithData(kPacketConferenceInvite, body);
}

void QXNetwork::sendConferenceChangePrivilegesWithNumber(quint64 conference, const QVariantMap& users,
                                                         qint32 sequenceNumber)
{
    QByteArray body;
    QXRecordBuilder(body).appendU64(conference).appendU32(static_cast<std::uint32_t>(sequenceNumber));
    writeUserAndPrivilegesVectorToData(users, body);
    QX_sendPacketWithData(kPacketConferenceChangePrivileges, body);
}

// ---- Notices -----------------------------------------------------------------------------------

void QXNetwork::QX_parseConferenceCreatedDataLength(QByteArrayView data)
{
    // The reads have no field names or tags to go by: their order and widths are the record
    // format, and a read added, removed or moved shifts all those after it.
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    const quint32 number = record.readU32();
    if (!conferenceRecordFits(record, kPacketConferenceCreated))
        return;
    // The lambda captures the locals by reference, here and in the other notices, so notify() must
    // have finished with it before it returns.
    notify([&](QXNetworkDelegate& d) { d.networkDidReceiveConferenceCreatedForNumber(*this, conference, number); });
}

void QXNetwork::QX_parseConferenceCreationFailedDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    // No conference id here, since none was created; the number is all that links the failure to a
    // request.
    const quint32 number = record.readU32();
    if (!conferenceRecordFits(record, kPacketConferenceCreationFailed))
        return;
    notify([&](QXNetworkDelegate& d) { d.networkDidReceiveConferenceCreationFailedForNumber(*this, number); });
}

void QXNetwork::QX_parseConferenceErrorDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    const quint32 number = record.readU32();
    const quint32 error = record.readU32();
    if (!conferenceRecordFits(record, kPacketConferenceError))
        return;
    // On the wire the number precedes the error, but the delegate takes the error first. Both are
    // quint32, so the compiler would not catch a swap.
    notify([&](QXNetworkDelegate& d) { d.networkDidReceiveConferenceErrorForNumber(*this, conference, error, number); });
}

void QXNetwork::QX_parseConferenceInviteCancelDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    if (!conferenceRecordFits(record, kPacketConferenceInviteCancel))
        return;
    notify([&](QXNetworkDelegate& d) { d.networkDidReceiveConferenceInviteCancel(*this, conference); });
}

void QXNetwork::QX_parseConferenceKickedDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    const quint32 fromVersion = record.readU32();
    const quint32 toVersion = record.readU32();
    // The wire names the user who removes before the one removed, while the delegate takes them
    // the other way round.
    const quint32 byUser = record.readU32();
    const quint32 kickedUser = record.readU32();
    // The inner read takes the length, the outer one that many bytes. If the length says 5 and 3
    // bytes are left, the record overruns and is dropped whole, not told with a shortened reason.
    // The view refers to the packet's bytes, and the text is made from it only after the check.
    const QByteArrayView reasonBytes = record.readBytes(record.readU32());
    if (!conferenceRecordFits(record, kPacketConferenceKicked))
        return;
    const QString reason = conferenceReasonText(reasonBytes);
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveConferenceKickUserByUserForReasonFromInfoVersionToInfoVersion(
            *this, conference, kickedUser, byUser, reason, fromVersion, toVersion);
    });
}

void QXNetwork::QX_parseConferenceClosedDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    if (!conferenceRecordFits(record, kPacketConferenceClosed))
        return;
    notify([&](QXNetworkDelegate& d) { d.networkDidReceiveConferenceClosed(*this, conference); });
}

void QXNetwork::QX_parseConferencePropertiesChangedDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    // A refused vector becomes an empty map, and unless the record also overran, the delegate is
    // still told. An empty map therefore does not prove that the server sent zero properties.
    const QVariantMap properties = parseKeyValuePrivilegeVector(record).value_or(QVariantMap());
    if (!conferenceRecordFits(record, kPacketConferencePropertiesChanged))
        return;
    notify([&](QXNetworkDelegate& d) { d.networkDidReceiveConferencePropertiesChanged(*this, conference, properties); });
}

void QXNetwork::QX_parseConferenceRejectDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    const quint32 user = record.readU32();
    if (!conferenceRecordFits(record, kPacketConferenceRejected))
        return;
    notify([&](QXNetworkDelegate& d) { d.networkDidReceiveConferenceRejectedBy(*this, conference, user); });
}

void QXNetwork::QX_parseConferenceForwardedLeftDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    const quint32 number = record.readU32();
    // The same two fields as in the created notice; passing this notice's own packet type makes
    // the log line name the right record.
    if (!conferenceRecordFits(record, kPacketConferenceForwardedLeft))
        return;
    notify([&](QXNetworkDelegate& d) { d.networkDidReceiveConferenceForwardedLeftForNumber(*this, conference, number); });
}

// The properties and then the members, from where the properties end. When the properties
// are refused for their count, where the members begin is unknown: they are refused too.
static void readConferencePropertiesAndMembers(QXRecordCursor& record, QVariantMap& properties, QVariantMap& users)
{
    const auto readProperties = QXNetwork::parseKeyValuePrivilegeVector(record);
    // Leaves both maps as the caller made them, that is empty. This is not an overrun in itself,
    // so the caller may still tell the notice with its fixed fields.
    if (!readProperties)
        return;
    properties = *readProperties;
    // Starts where the previous parse left the cursor, so the two calls cannot change places. If
    // the members are refused, the properties already read are kept.
    users = QXNetwork::parseUserAndPrivilegesVector(record).value_or(QVariantMap());
}

void QXNetwork::QX_parseConferenceInviteDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    const quint32 invitedBy = record.readU32();
    const quint32 infoVersion = record.readU32();
    QVariantMap properties, users;
    // The fixed fields take 8 + 4 + 4 = 16 bytes. With a 12-byte body the info version is already
    // past the end, so no vector count is read from a cursor that has failed, and the check below
    // drops the record.
    if (!record.overrun())
        readConferencePropertiesAndMembers(record, properties, users);
    if (!conferenceRecordFits(record, kPacketConferenceInvited))
        return;
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(*this, conference, invitedBy,
                                                                                       properties, users, infoVersion);
    });
}

void QXNetwork::QX_parseConferenceFullInfoDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    const quint32 number = record.readU32();
    // The number comes before the info version on the wire, and the delegate call takes them in
    // the opposite order. The invitation has the inviting user where this record has the number.
    const quint32 infoVersion = record.readU32();
    QVariantMap properties, users;
    if (!record.overrun())
        readConferencePropertiesAndMembers(record, properties, users);
    if (!conferenceRecordFits(record, kPacketConferenceFullInfo))
        return;
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
            *this, conference, properties, users, infoVersion, number);
    });
}

void QXNetwork::QX_parseConferenceMembershipChangedDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    const quint32 fromVersion = record.readU32();
    const quint32 toVersion = record.readU32();
    // Two cases give an empty map and end differently: after an overrun the check below drops the
    // record, whereas a vector refused without one is told to the delegate as a change with no
    // users.
    const QVariantMap users =
        record.overrun() ? QVariantMap() : parseUserAndPrivilegesVector(record).value_or(QVariantMap());
    if (!conferenceRecordFits(record, kPacketConferenceMembershipChanged))
        return;
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveConferenceMembershipChangedFromInfoVersionToInfoVersion(*this, conference, users,
                                                                                   fromVersion, toVersion);
    });
}

void QXNetwork::QX_parseConferenceForwardedInviteDataLength(QByteArrayView data)
{
    QXRecordCursor record(data);
    const quint64 conference = record.readU64();
    const quint32 number = record.readU32();
    // Handled as in the membership notice: the vector is parsed only if the id and number fitted,
    // and a refused one counts as empty. This record carries a request number in place of the two
    // info versions.
    const QVariantMap users =
        record.overrun() ? QVariantMap() : parseUserAndPrivilegesVector(record).value_or(QVariantMap());
    if (!conferenceRecordFits(record, kPacketConferenceForwardedInvite))
        return;
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveConferenceForwardedInvitedUsersForNumber(*this, conference, users, number);
    });
}
