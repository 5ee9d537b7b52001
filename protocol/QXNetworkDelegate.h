/*
 * Hands the IM connection's events to one receiver as virtual calls: statuses, texts, images,
 * conferences, login and the connection's own state. The interface holds no state and its events
 * return nothing, so data flows one way, from the reporting QXNetwork, passed first in every
 * event, to the implementation. Larger values come by const reference; a handler that needs one
 * after it returns keeps a copy. Many neighbouring parameters share a type, so a swapped pair
 * still compiles and the order has to be checked by eye.
 */
#pragma once

#include "platform/foundation/Error.h"
#include "protocol/qxprotocol.pb.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QXNetwork;
// Travels as a shared_ptr, so a handler keeps a status past the call by copying the pointer, not
// the object.
class QXExtendedStatus;

// Everything the IM connection reports, to its one delegate (the session client). Every
// operation is required: the session client answers each. All are called on the main thread,
// and only while a delegate is set. Packet families that arrive later fill in the events
// they raise; the signatures stand here so that the delegate is complete from the start.
class QXNetworkDelegate {
public:
    virtual ~QXNetworkDelegate() = default;

    // -- Statuses, contact list, other instances
    virtual void networkDidReceiveExtendedStatusDumpEnd(QXNetwork&) = 0;
    // One map per instance record, in wire order.
    virtual void networkDidReceiveOtherInstances(QXNetwork&, const QVariantList& instances) = 0;
    virtual void networkDidReceiveContactListNotification(QXNetwork&) = 0;
    virtual void networkDidReceiveContactListChangeVersion(QXNetwork&, quint32 version) = 0;
    // qxNumber is in the signed wire form here. To widen it, go through quint32 first: 3000000000
    // arrives as -1294967296, and qint64(quint32(qxNumber)) gives 3000000000 back, while a direct
    // widening keeps the negative value.
    virtual void networkDidReceiveExtendedStatusForQXNumber(QXNetwork&,
                                                            const std::shared_ptr<QXExtendedStatus>& status,
                                                            qint32 qxNumber) = 0;
    virtual void networkDidSendStatusChangeNotification(QXNetwork&) = 0;
    // The number is unsigned in this event, unlike in networkDidReceiveExtendedStatusForQXNumber,
    // so it widens to 64 bits as it is. It stands last, right after capabilities of the same type.
    virtual void networkDidReceiveStatusChangeWithDescriptionAndCapabilitiesForQXNumber(
        QXNetwork&, quint32 status, const QString& description, quint32 capabilities, quint32 qxNumber) = 0;

    // -- Acknowledgements, read receipts, typing
    virtual void networkDidReceiveForwardedMessageReadOfType(QXNetwork&, qint64 messageId, qint32 type) = 0;
    virtual void networkDidReceiveTypingNotifyByQXNumberCharsCount(QXNetwork&, qint32 qxNumber,
                                                                   qint32 charsCount) = 0;
    // messageId is quint64 here but qint64 in networkDidReceiveForwardedMessageReadOfType; convert
    // one side before comparing ids from the two events.
    virtual void networkDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        QXNetwork&, qint32 seqNumber, quint64 messageId, quint64 conversationId,
        const QList<Attachment>& attachments, const QDateTime& sendOnTime) = 0;

    // -- Server events, errors, token and settings
    virtual void networkDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
        QXNetwork&, qint32 error, qint32 messageSeq, qint32 messageType, const QList<qint32>& users,
        const QByteArray& additionalData, qint32 sequenceNumber) = 0;
    // The value comes first and the key second, both as QString, so the compiler does not catch a
    // swap.
    virtual void networkDidReceiveAccountSettingForKey(QXNetwork&, const QString& setting,
                                                       const QString& key) = 0;
    virtual void networkDidReceiveAccessToken(QXNetwork&, const QString& accessToken) = 0;
    virtual void networkDidReceiveSystemMessageEventDataWithId(QXNetwork&, const QByteArray& data,
                                                               qint32 eventId) = 0;
    virtual void networkDidReceiveGenericEventDataWithType(QXNetwork&, const QByteArray& data,
                                                           const QString& type) = 0;

    // -- Conferences
    virtual void networkDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime(
        QXNetwork&, quint64 conference, qint32 user, qint32 changedMembershipOf, qint32 privileges,
        const QDateTime& time) = 0;
    virtual void networkDidReceiveConferenceClosed(QXNetwork&, quint64 conference) = 0;
    virtual void
    networkDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, quint64 conference, const QString& text, quint64 messageId, quint64 conversationId,
        const QString& html, const QList<Attachment>& attachments, const QDateTime& sendOnTime,
        qint32 sequenceNumber, bool isQueued, bool shouldAppearInNewWindow) = 0;
    // The sender sits between attachments and sendOnTime; the forwarded variant above has no such
    // parameter. The three quint64 values run conference, message, conversation in both.
    virtual void
    networkDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, quint64 conference, const QString& text, quint64 messageId, quint64 conversationId,
        const QString& html, const QList<Attachment>& attachments, qint32 fromQXNumber,
        const QDateTime& sendOnTime, qint32 sequenceNumber, bool isQueued, bool shouldAppearInNewWindow) = 0;
    virtual void networkDidReceiveConferencePropertiesChanged(QXNetwork&, quint64 conference,
                                                              const QVariantMap& properties) = 0;
    // The user removed comes before the user who removed them, and both are quint32; the two
    // versions likewise run from, then to.
    virtual void networkDidReceiveConferenceKickUserByUserForReasonFromInfoVersionToInfoVersion(
        QXNetwork&, quint64 conference, quint32 kickedUser, quint32 byUser, const QString& reason,
        quint32 fromInfoVersion, quint32 toInfoVersion) = 0;
    virtual void networkDidReceiveConferenceForwardedLeftForNumber(QXNetwork&, quint64 conference,
                                                                   quint32 number) = 0;
    virtual void networkDidReceiveConferenceMembershipChangedFromInfoVersionToInfoVersion(
        QXNetwork&, quint64 conference, const QVariantMap& users, quint32 fromInfoVersion,
        quint32 toInfoVersion) = 0;
    virtual void networkDidReceiveConferenceRejectedBy(QXNetwork&, quint64 conference, quint32 user) = 0;
    virtual void networkDidReceiveConferenceInviteCancel(QXNetwork&, quint64 conference) = 0;
    // Two maps of one type stand side by side, properties before users, as in the full-info event
    // below.
    virtual void networkDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(
        QXNetwork&, quint64 conference, quint32 invitedBy, const QVariantMap& properties,
        const QVariantMap& users, quint32 infoVersion) = 0;
    virtual void networkDidReceiveConferenceForwardedInvitedUsersForNumber(QXNetwork&, quint64 conference,
                                                                           const QVariantMap& users,
                                                                           quint32 number) = 0;
    // Gives one infoVersion instead of a from and to pair. `number` follows it with the same type,
    // so the two are easily exchanged.
    virtual void networkDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
        QXNetwork&, quint64 conference, const QVariantMap& properties, const QVariantMap& users,
        quint32 infoVersion, quint32 number) = 0;
    virtual void networkDidReceiveConferenceErrorForNumber(QXNetwork&, quint64 conference, quint32 error,
                                                           quint32 number) = 0;
    // No conference id comes with a failure, so `number` is the only value by which a handler can
    // match it to a creation; the success event below passes the same parameter beside the
    // conference id.
    virtual void networkDidReceiveConferenceCreationFailedForNumber(QXNetwork&, quint32 number) = 0;
    virtual void networkDidReceiveConferenceCreatedForNumber(QXNetwork&, quint64 conference,
                                                             quint32 number) = 0;

    // -- Texts, images, texts to and from phones
    virtual void networkDidReceiveImageContinuationWithSizeCrc32Data(QXNetwork&, quint32 size, quint32 crc32,
                                                                     const QByteArray& data) = 0;
    // Only this first piece brings the file name. Further pieces bring size and crc32 again, the
    // only values that tie them to it, since neither image event names the sender. `size` is the
    // whole image's, not the length of `data`.
    virtual void networkDidReceiveImageBeginWithSizeCrc32Data(QXNetwork&, const QString& fileName,
                                                              quint32 size, quint32 crc32,
                                                              const QByteArray& data) = 0;
    virtual void
    networkDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId,
        const QList<Attachment>& attachments, qint32 toQXNumber, const QString& phoneNumber,
        const QDateTime& sendOnTime, qint32 sequenceNumber) = 0;
    // Has the same parameter types as the forwarded variant above; only the name and the meaning
    // of the number (sender here, recipient there) differ, so code copied between the two handlers
    // compiles even when it mixes them up.
    virtual void
    networkDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId,
        const QList<Attachment>& attachments, qint32 fromQXNumber, const QString& phoneNumber,
        const QDateTime& sendOnTime, qint32 sequenceNumber) = 0;
    virtual void
    networkDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId, const QString& html,
        const QList<Attachment>& attachments, qint32 toQXNumber, const QDateTime& sendOnTime,
        qint32 sequenceNumber, bool isQueued, bool shouldAppearInNewWindow) = 0;
    // The number is the sender, where the forwarded variant above passes the recipient in the same
    // place. isQueued and shouldAppearInNewWindow end both lists as neighbouring bools.
    virtual void
    networkDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId, const QString& html,
        const QList<Attachment>& attachments, qint32 fromQXNumber, const QDateTime& sendOnTime,
        qint32 sequenceNumber, bool isQueued, bool shouldAppearInNewWindow) = 0;

    // -- Login
    virtual void networkDidNotLogin(QXNetwork&) = 0;
    // The number is in signed form: 4294967295, the largest one, arrives as -1, so a test for a
    // value above 0 would wrongly reject it.
    virtual void networkDidLoginWithQXNumber(QXNetwork&, qint32 qxNumber) = 0;

    // -- Connection
    // The socket has closed; `error` is the socket's (none on an orderly close), or the
    // connection's own reason when it gave up (an oversize frame, no welcome or verdict in time).
    virtual void networkWillDisconnectWithError(QXNetwork&, const std::optional<fnd::Error>& error) = 0;
    // The server ended the session with an empty packet 11.
    virtual void networkDidReceiveDisconnect(QXNetwork&) = 0;
    // Passes no reason; the error, when there is one, comes through
    // networkWillDisconnectWithError.
    virtual void networkDidDisconnect(QXNetwork&) = 0;
    virtual void networkDidConnect(QXNetwork&) = 0;
    // The load-balancer exchange failed; `error` is a text for the user.
    virtual void networkDidNotConnectWithError(QXNetwork&, const QString& error) = 0;
    // The load balancer answered 409 with this text.
    virtual void networkWillConnectWithInfo(QXNetwork&, const QString& info) = 0;
    // The load balancer answered 200.
    virtual void networkWillConnect(QXNetwork&) = 0;
};
