/*
 * Turns the callbacks of a network delegate into short text entries in one list, so that a test
 * can wait for an entry, look for it or compare the order of arrival. An override picks the
 * arguments worth comparing, formats them and hands the text to the private `add` overloads, which
 * append to `events`. The `QXNetwork&` is left out of the text, so one recorder set on two
 * networks would mix their entries. A subclass that overrides a callback has to call the version
 * here as well, as `HoldingDelegate` does, or that event goes unrecorded.
 */
#pragma once

#include "protocol/QXNetwork.h"
#include "protocol/QXNetworkDelegate.h"

#include <QStringList>

#include <optional>

namespace protocol_test {

// Writes down every event of a QXNetwork as "name arg arg ..." in order.
class RecordingNetworkDelegate : public QXNetworkDelegate {
public:
    // Grows until a test clears it. Clear it before waiting for an event that may have happened
    // already: `reconnect()` in ServerEventReceiptTest.cpp does so, because the first "didLogin
    // 12345" would otherwise end its wait for the second login at once.
    QStringList events;
    // Empty both before a disconnect and after one that came without an error; a "willDisconnect"
    // entry in `events` tells the two apart. Clearing `events` does not reset it.
    std::optional<fnd::Error> lastDisconnectError;

    // Compares whole entries, arguments included: with "didLogin 12345" recorded,
    // `has("didLogin")` is false.
    bool has(const QString& event) const { return events.contains(event); }
    // The prefix knows no word boundary: "conferenceMembership" also finds
    // "conferenceMembershipChanged 5". End the prefix with a space to pin the event name.
    bool hasPrefix(const QString& prefix) const
    {
        for (const QString& e : events)
            if (e.startsWith(prefix))
                return true;
        // An empty list ends here whatever the prefix, even an empty one, which would match the
        // first entry if there were one.
        return false;
    }

    void networkDidReceiveExtendedStatusDumpEnd(QXNetwork&) override { add("extendedStatusDumpEnd"); }
    void networkDidReceiveOtherInstances(QXNetwork&, const QVariantList& i) override
    {
        // Records how many instances came, not what they hold, so an empty list gives
        // "otherInstances 0".
        add(QStringLiteral("otherInstances %1").arg(i.size()));
    }
    void networkDidReceiveContactListNotification(QXNetwork&) override { add("contactListNotification"); }
    void networkDidReceiveContactListChangeVersion(QXNetwork&, quint32 v) override
    {
        add(QStringLiteral("contactListChangeVersion %1").arg(v));
    }
    void networkDidReceiveExtendedStatusForQXNumber(QXNetwork&, const std::shared_ptr<QXExtendedStatus>&,
                                                    qint32 n) override
    {
        // The status object is not looked at, so a test that needs its contents has to override
        // this callback.
        add(QStringLiteral("extendedStatus %1").arg(n));
    }
    void networkDidSendStatusChangeNotification(QXNetwork&) override { add("didSendStatusChange"); }
    void networkDidReceiveStatusChangeWithDescriptionAndCapabilitiesForQXNumber(QXNetwork&, quint32 s,
                                                                                const QString& d, quint32 c,
                                                                                quint32 n) override
    {
        // An empty `d` still takes its place and leaves two spaces in a row: 4, empty, 0 and 777
        // give "statusChange 4  0 777", and an expected string must keep both.
        add(QStringLiteral("statusChange %1 %2 %3 %4").arg(s).arg(d).arg(c).arg(n));
    }
    void networkDidReceiveForwardedMessageReadOfType(QXNetwork&, qint64 m, qint32 t) override
    {
        add(QStringLiteral("forwardedMessageRead %1 %2").arg(m).arg(t));
    }
    void networkDidReceiveTypingNotifyByQXNumberCharsCount(QXNetwork&, qint32 n, qint32 c) override
    {
        add(QStringLiteral("typing %1 %2").arg(n).arg(c));
    }
    void networkDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        QXNetwork&, qint32 s, quint64 m, quint64 c, const QList<Attachment>& a, const QDateTime&) override
    {
        // Attachments appear as a count and the time is left out, so the entry does not depend on
        // a clock: 7, 100, 200 and no attachments give "textAck 7 100 200 0".
        add(QStringLiteral("textAck %1 %2 %3 %4").arg(s).arg(m).arg(c).arg(a.size()));
    }
    void networkDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
        QXNetwork&, qint32 e, qint32 m, qint32 t, const QList<qint32>& u, const QByteArray&, qint32 s) override
    {
        // The fourth number is the count of `u`, not a user, and the byte array is dropped. The
        // sequence number, last in the signature, is last here too.
        add(QStringLiteral("error %1 %2 %3 %4 %5").arg(e).arg(m).arg(t).arg(u.size()).arg(s));
    }
    void networkDidReceiveAccountSettingForKey(QXNetwork&, const QString& v, const QString& k) override
    {
        // The callback gives the value before the key, while the entry reads key=value, hence the
        // swapped arguments. The two-argument `arg` fills both places in one pass, so a "%2"
        // inside the key is not replaced by the value.
        add(QStringLiteral("accountSetting %1=%2").arg(k, v));
    }
    // Notes that a token came without its text; a test that compares the token must get it another
    // way.
    void networkDidReceiveAccessToken(QXNetwork&, const QString&) override { add("accessToken"); }
    void networkDidReceiveSystemMessageEventDataWithId(QXNetwork&, const QByteArray&, qint32 id) override
    {
        add(QStringLiteral("systemMessage %1").arg(id));
    }
    void networkDidReceiveGenericEventDataWithType(QXNetwork&, const QByteArray&, const QString& t) override
    {
        // The type alone is recorded, so two events of one type leave equal entries whatever their
        // data. A test that sends several has to clear the list between them or count.
        add(QStringLiteral("genericEvent %1").arg(t));
    }
    void networkDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime(QXNetwork&, quint64 c, qint32,
                                                                                   qint32, qint32,
                                                                                   const QDateTime&) override
    {
        // The conference entries from here on carry `c` and drop the other arguments. Two
        // different changes in one conference therefore read the same, and telling them apart
        // takes an override of the callback.
        add(QStringLiteral("conferenceMembership %1").arg(c));
    }
    void networkDidReceiveConferenceClosed(QXNetwork&, quint64 c) override
    {
        add(QStringLiteral("conferenceClosed %1").arg(c));
    }
    void
    networkDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, quint64 c, const QString&, quint64, quint64, const QString&, const QList<Attachment>&,
        const QDateTime&, qint32, bool, bool) override
    {
        add(QStringLiteral("conferenceForwardedText %1").arg(c));
    }
    void
    networkDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, quint64 c, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32,
        const QDateTime&, qint32, bool, bool) override
    {
        // Neither the text nor the sender is in the entry: two messages in conference 5 leave
        // "conferenceText 5" twice.
        add(QStringLiteral("conferenceText %1").arg(c));
    }
    void networkDidReceiveConferencePropertiesChanged(QXNetwork&, quint64 c, const QVariantMap&) override
    {
        add(QStringLiteral("conferenceProperties %1").arg(c));
    }
    void networkDidReceiveConferenceKickUserByUserForReasonFromInfoVersionToInfoVersion(QXNetwork&, quint64 c,
                                                                                         quint32, quint32,
                                                                                         const QString&, quint32,
                                                                                         quint32) override
    {
        add(QStringLiteral("conferenceKick %1").arg(c));
    }
    void networkDidReceiveConferenceForwardedLeftForNumber(QXNetwork&, quint64 c, quint32) override
    {
        add(QStringLiteral("conferenceForwardedLeft %1").arg(c));
    }
    void networkDidReceiveConferenceMembershipChangedFromInfoVersionToInfoVersion(QXNetwork&, quint64 c,
                                                                                   const QVariantMap&, quint32,
                                                                                   quint32) override
    {
        add(QStringLiteral("conferenceMembershipChanged %1").arg(c));
    }
    void networkDidReceiveConferenceRejectedBy(QXNetwork&, quint64 c, quint32) override
    {
        add(QStringLiteral("conferenceRejected %1").arg(c));
    }
    void networkDidReceiveConferenceInviteCancel(QXNetwork&, quint64 c) override
    {
        add(QStringLiteral("conferenceInviteCancel %1").arg(c));
    }
    void networkDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(QXNetwork&, quint64 c,
                                                                                       quint32, const QVariantMap&,
                                                                                       const QVariantMap&,
                                                                                       quint32) override
    {
        add(QStringLiteral("conferenceInvited %1").arg(c));
    }
    void networkDidReceiveConferenceForwardedInvitedUsersForNumber(QXNetwork&, quint64 c, const QVariantMap&,
                                                                   quint32) override
    {
        add(QStringLiteral("conferenceForwardedInvited %1").arg(c));
    }
    void networkDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
        QXNetwork&, quint64 c, const QVariantMap&, const QVariantMap&, quint32, quint32) override
    {
        add(QStringLiteral("conferenceFullInfo %1").arg(c));
    }
    void networkDidReceiveConferenceErrorForNumber(QXNetwork&, quint64 c, quint32, quint32) override
    {
        add(QStringLiteral("conferenceError %1").arg(c));
    }
    void networkDidReceiveConferenceCreationFailedForNumber(QXNetwork&, quint32 n) override
    {
        // There is no `quint64` argument here, so the entry carries the `quint32` number, unlike
        // the neighbouring conference entries. Do not compare it with the `c` of those.
        add(QStringLiteral("conferenceCreationFailed %1").arg(n));
    }
    void networkDidReceiveConferenceCreatedForNumber(QXNetwork&, quint64 c, quint32) override
    {
        add(QStringLiteral("conferenceCreated %1").arg(c));
    }
    void networkDidReceiveImageContinuationWithSizeCrc32Data(QXNetwork&, quint32, quint32, const QByteArray&) override
    {
        // The callback brings no name to tie the piece to its "imageBegin" entry, so repeated
        // pieces leave identical entries; their order in the list is the one link.
        add("imageContinuation");
    }
    void networkDidReceiveImageBeginWithSizeCrc32Data(QXNetwork&, const QString& f, quint32, quint32,
                                                      const QByteArray&) override
    {
        add(QStringLiteral("imageBegin %1").arg(f));
    }
    void
    networkDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXNetwork&, const QString&, quint64, quint64, const QList<Attachment>&, qint32, const QString& p,
        const QDateTime&, qint32) override
    {
        // Identified by the phone number `p`; the `qint32` argument before it is ignored.
        add(QStringLiteral("forwardedSms %1").arg(p));
    }
    void
    networkDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXNetwork&, const QString&, quint64, quint64, const QList<Attachment>&, qint32, const QString& p,
        const QDateTime&, qint32) override
    {
        add(QStringLiteral("sms %1").arg(p));
    }
    void
    networkDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32 n,
        const QDateTime&, qint32, bool, bool) override
    {
        add(QStringLiteral("forwardedText %1").arg(n));
    }
    void
    networkDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32 n,
        const QDateTime&, qint32, bool, bool) override
    {
        // Identified by the number `n` of the sender, not by the text, so a test can tell who
        // wrote but not what.
        add(QStringLiteral("text %1").arg(n));
    }
    void networkDidNotLogin(QXNetwork&) override { add("didNotLogin"); }
    void networkDidLoginWithQXNumber(QXNetwork&, qint32 n) override { add(QStringLiteral("didLogin %1").arg(n)); }
    void networkWillDisconnectWithError(QXNetwork&, const std::optional<fnd::Error>& e) override
    {
        // Overwritten at each call, so a later disconnect without an error empties it again.
        lastDisconnectError = e;
        // With an error the entry has the form "willDisconnect domain:code", without one it is the
        // bare name. `has("willDisconnect")` thus finds the error-free form alone, while
        // `hasPrefix("willDisconnect")` finds both.
        add(e ? QStringLiteral("willDisconnect %1:%2").arg(e->domain).arg(e->code) : QStringLiteral("willDisconnect"));
    }
    void networkDidReceiveDisconnect(QXNetwork&) override { add("didReceiveDisconnect"); }
    void networkDidDisconnect(QXNetwork&) override { add("didDisconnect"); }
    void networkDidConnect(QXNetwork&) override { add("didConnect"); }
    // An empty message leaves the entry "didNotConnect " with its trailing space, which an exact
    // comparison has to include.
    void networkDidNotConnectWithError(QXNetwork&, const QString& e) override { add("didNotConnect " + e); }
    // Begins with the name of the next event, so `hasPrefix("willConnect")` cannot tell the two
    // apart; `has("willConnect")` matches the plain one.
    void networkWillConnectWithInfo(QXNetwork&, const QString& i) override { add("willConnectWithInfo " + i); }
    void networkWillConnect(QXNetwork&) override { add("willConnect"); }

private:
    void add(const QString& e) { events << e; }
    // Plain literals choose this overload over the `QString` one, since it needs no user-defined
    // conversion. Latin-1 is enough for the ASCII event names passed here.
    void add(const char* e) { events << QString::fromLatin1(e); }
};

} // namespace protocol_test
