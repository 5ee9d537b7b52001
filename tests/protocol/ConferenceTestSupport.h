/*
 * Turns the callbacks of a QXNetwork into one-line strings that a test can compare as a whole. The
 * text helpers first flatten maps, attachments and times into a form that is the same on each run,
 * then the delegate fits them into a line and appends it to the inherited events list. Lines stand
 * in the order of the calls, so a test checks the sequence of events as well as their arguments.
 * Callbacks that are not overridden here go to the base recorder, and frame builds the input bytes
 * for tests that feed a reader from memory.
 */
#pragma once

#include "protocol/QXFrame.h"
#include "protocol/QXFrameReader.h"
#include "protocol/QXNetwork.h"
#include "tests/protocol/RecordingNetworkDelegate.h"

#include <QStringList>

#include <algorithm>

namespace conference_test {

// Sorted "key=value" entries of a dictionary, or "-" for an empty one.
inline QString mapText(const QVariantMap& map)
{
    // Inside the braces of an event line an empty map reads {-}, so it cannot be mistaken for text
    // that went missing.
    if (map.isEmpty())
        return QStringLiteral("-");
    QStringList entries;
    // Values go through QVariant::toString, so the number 1 and the string "1" both give key=1,
    // and a value without a string form, such as a nested map, gives just "key=".
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries << it.key() + u'=' + it.value().toString();
    // The map already iterates by key, but this orders the whole entries: keys "a" and "a1" come
    // out as "a1=x,a=y", because '1' sorts before '='. Expected strings must follow this order.
    entries.sort();
    return entries.join(u',');
}

// Keeps the order of the list, as that is part of what is tested: ids 1 and 2 with contents x and
// y give [1:x,2:y], and no attachments give []. Contents are decoded as UTF-8, so arbitrary binary
// data does not survive unchanged.
inline QString attachmentsText(const QList<Attachment>& attachments)
{
    QStringList out;
    for (const Attachment& a : attachments)
        out << QStringLiteral("%1:%2").arg(a.attachmentid()).arg(QString::fromStdString(a.content()));
    return u'[' + out.join(u',') + u']';
}

// Converting to UTC keeps expected strings independent of the time zone of the machine.
// Qt::ISODate leaves out milliseconds, so times within the same second look equal, and an invalid
// time gives an empty string.
inline QString timeText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODate);
}

// Writes down the events of this family with every argument; the rest as the base does.
class DetailedNetworkDelegate : public protocol_test::RecordingNetworkDelegate {
public:
    // The connection argument stays unnamed in these overrides and is not written down, so one
    // delegate shared by two connections would mix their events without a trace of the source.
    void networkDidReceiveConferenceCreatedForNumber(QXNetwork&, quint64 c, quint32 n) override
    {
        events << QStringLiteral("created %1 seq %2").arg(c).arg(n);
    }
    void networkDidReceiveConferenceCreationFailedForNumber(QXNetwork&, quint32 n) override
    {
        // No conference identifier comes with a failed creation; the sequence number is the one
        // thing that ties it to its request.
        events << QStringLiteral("creationFailed seq %1").arg(n);
    }
    void networkDidReceiveConferenceErrorForNumber(QXNetwork&, quint64 c, quint32 e, quint32 n) override
    {
        events << QStringLiteral("error %1 code %2 seq %3").arg(c).arg(e).arg(n);
    }
    void networkDidReceiveConferenceInviteCancel(QXNetwork&, quint64 c) override
    {
        events << QStringLiteral("inviteCancel %1").arg(c);
    }
    void networkDidReceiveConferenceKickUserByUserForReasonFromInfoVersionToInfoVersion(
        QXNetwork&, quint64 c, quint32 kicked, quint32 by, const QString& reason, quint32 from, quint32 to) override
    {
        // QString compares null and empty as equal, so the reason is spelled out: null prints as
        // null without quotes, an empty one as "", and the text null as "null". Versions 3 to 4
        // end the line as v3-4.
        events << QStringLiteral("kick %1 user %2 by %3 reason %4 v%5-%6")
                      .arg(c)
                      .arg(kicked)
                      .arg(by)
                      .arg(reason.isNull() ? QStringLiteral("null") : u'"' + reason + u'"')
                      .arg(from)
                      .arg(to);
    }
    void networkDidReceiveConferenceClosed(QXNetwork&, quint64 c) override
    {
        events << QStringLiteral("closed %1").arg(c);
    }
    void networkDidReceiveConferencePropertiesChanged(QXNetwork&, quint64 c, const QVariantMap& p) override
    {
        events << QStringLiteral("properties %1 {%2}").arg(c).arg(mapText(p));
    }
    void networkDidReceiveConferenceRejectedBy(QXNetwork&, quint64 c, quint32 u) override
    {
        events << QStringLiteral("rejected %1 by %2").arg(c).arg(u);
    }
    void networkDidReceiveConferenceForwardedLeftForNumber(QXNetwork&, quint64 c, quint32 n) override
    {
        events << QStringLiteral("forwardedLeft %1 seq %2").arg(c).arg(n);
    }
    void networkDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(
        QXNetwork&, quint64 c, quint32 by, const QVariantMap& p, const QVariantMap& u, quint32 v) override
    {
        // Both maps go into one arg call, which fills %3 and %4 in a single pass, so a percent
        // marker inside the first map's text is not replaced by the second map.
        events << QStringLiteral("invited %1 by %2 {%3} {%4} v%5").arg(c).arg(by).arg(mapText(p), mapText(u)).arg(v);
    }
    void networkDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
        QXNetwork&, quint64 c, const QVariantMap& p, const QVariantMap& u, quint32 v, quint32 n) override
    {
        // The version comes before the sequence number, as in the callback's arguments; both are
        // plain quint32 values, so swapping them would compile unnoticed.
        events << QStringLiteral("fullInfo %1 {%2} {%3} v%4 seq %5").arg(c).arg(mapText(p), mapText(u)).arg(v).arg(n);
    }
    void networkDidReceiveConferenceMembershipChangedFromInfoVersionToInfoVersion(QXNetwork&, quint64 c,
                                                                                   const QVariantMap& u, quint32 from,
                                                                                   quint32 to) override
    {
        events << QStringLiteral("membershipChanged %1 {%2} v%3-%4").arg(c).arg(mapText(u)).arg(from).arg(to);
    }
    void networkDidReceiveConferenceForwardedInvitedUsersForNumber(QXNetwork&, quint64 c, const QVariantMap& u,
                                                                   quint32 n) override
    {
        events << QStringLiteral("forwardedInvited %1 {%2} seq %3").arg(c).arg(mapText(u)).arg(n);
    }
    // Initiator and member are signed here, while the kick callback has unsigned user numbers. A
    // value above 2147483647 would therefore print as negative in this line.
    void networkDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime(QXNetwork&, quint64 c,
                                                                                   qint32 initiator, qint32 member,
                                                                                   qint32 privileges,
                                                                                   const QDateTime& t) override
    {
        events << QStringLiteral("membership %1 by %2 of %3 privileges %4 at %5")
                      .arg(c)
                      .arg(initiator)
                      .arg(member)
                      .arg(privileges)
                      .arg(timeText(t));
    }
    void
    networkDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, quint64 c, const QString& text, quint64 mid, quint64 cid, const QString& html,
        const QList<Attachment>& a, qint32 from, const QDateTime& t, qint32 seq, bool queued, bool window) override
    {
        // The html text itself is not recorded, only whether it is null; an empty but non-null
        // string counts as set. QString::arg reads two-digit markers, so %10 and %11 are the last
        // two flags, printed as 0 or 1, and not %1 followed by a digit.
        events << QStringLiteral("conferenceText %1 \"%2\" mid %3 cid %4 html %5 %6 from %7 at %8 seq %9 q%10 w%11")
                      .arg(c)
                      .arg(text)
                      .arg(mid)
                      .arg(cid)
                      .arg(html.isNull() ? "null" : "set", attachmentsText(a))
                      .arg(from)
                      .arg(timeText(t))
                      .arg(seq)
                      .arg(int(queued))
                      .arg(int(window));
    }
    void
    networkDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, quint64 c, const QString& text, quint64 mid, quint64 cid, const QString& html,
        const QList<Attachment>& a, const QDateTime& t, qint32 seq, bool queued, bool window) override
    {
        // A forwarded message has no sender argument, so each marker from the time onwards is one
        // lower than in the line for a received message.
        events << QStringLiteral("conferenceForwardedText %1 \"%2\" mid %3 cid %4 html %5 %6 at %7 seq %8 q%9 w%10")
                      .arg(c)
                      .arg(text)
                      .arg(mid)
                      .arg(cid)
                      .arg(html.isNull() ? "null" : "set", attachmentsText(a))
                      .arg(timeText(t))
                      .arg(seq)
                      .arg(int(queued))
                      .arg(int(window));
    }
    void
    networkDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXNetwork&, const QString& text, quint64 mid, quint64 cid, const QList<Attachment>& a, qint32 from,
        const QString& phone, const QDateTime& t, qint32 seq) override
    {
        events << QStringLiteral("sms \"%1\" mid %2 cid %3 %4 from %5 phone %6 at %7 seq %8")
                      .arg(text)
                      .arg(mid)
                      .arg(cid)
                      .arg(attachmentsText(a))
                      .arg(from)
                      .arg(phone, timeText(t))
                      .arg(seq);
    }
    void
    networkDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXNetwork&, const QString& text, quint64 mid, quint64 cid, const QList<Attachment>& a, qint32 to,
        const QString& phone, const QDateTime& t, qint32 seq) override
    {
        // Same layout as the received sms, but the number is the recipient's and is written after
        // "to" rather than "from".
        events << QStringLiteral("forwardedSms \"%1\" mid %2 cid %3 %4 to %5 phone %6 at %7 seq %8")
                      .arg(text)
                      .arg(mid)
                      .arg(cid)
                      .arg(attachmentsText(a))
                      .arg(to)
                      .arg(phone, timeText(t))
                      .arg(seq);
    }
    void networkDidReceiveGenericEventDataWithType(QXNetwork&, const QByteArray& data, const QString& type) override
    {
        // A null type shows as [null] and an empty one as [], which keeps a missing type apart
        // from a blank one.
        events << QStringLiteral("genericEvent [%1] %2")
                      .arg(type.isNull() ? QStringLiteral("null") : type, QString::fromUtf8(data));
    }
    void networkDidReceiveSystemMessageEventDataWithId(QXNetwork&, const QByteArray& data, qint32 id) override
    {
        // The identifier is written before the data, the reverse of the argument order, so
        // expected strings start with the number.
        events << QStringLiteral("systemMessage %1 %2").arg(id).arg(QString::fromUtf8(data));
    }
    void networkDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
        QXNetwork&, qint32 e, qint32 messageSeq, qint32 messageType, const QList<qint32>& users,
        const QByteArray& data, qint32 seq) override
    {
        // User numbers are joined by commas without spaces, and an empty list leaves [] in the
        // line.
        QStringList numbers;
        for (qint32 u : users)
            numbers << QString::number(u);
        events << QStringLiteral("serverError %1 message %2 type %3 users [%4] data \"%5\" seq %6")
                      .arg(e)
                      .arg(messageSeq)
                      .arg(messageType)
                      .arg(numbers.join(u','), QString::fromUtf8(data))
                      .arg(seq);
    }
    void networkDidReceiveAccessToken(QXNetwork&, const QString& token) override
    {
        // Quotes make an empty token visible as "".
        events << QStringLiteral("accessToken \"%1\"").arg(token);
    }
};

// The frames of a stream fed to a connection without a socket (nothing it writes goes anywhere).
inline QByteArray frame(std::uint32_t type, const QByteArray& body)
{
    return QXFrame::dataWithTypeBody(type, body);
}

} // namespace conference_test
