#pragma once

#include "platform/foundation/Error.h"
#include "protocol/qxprotocol.pb.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QXClient;
class QXExtendedStatus;

// What the IM session tells its observers (added with QXClient::addDelegate). Every operation
// is optional; an observer overrides those it wants. All are called on the main thread, to each
// observer in the order in which the observers were added. The first argument is always the
// client that reports the event. Events that mirror one of the connection's carry its
// arguments in the same order.
class QXClientDelegate {
public:
    virtual ~QXClientDelegate() = default;

    // -- Texts to and from phones
    virtual void
    clientDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXClient&, const QString& /*text*/, quint64 /*messageId*/, quint64 /*conversationId*/,
        const QList<Attachment>& /*attachments*/, qint32 /*toQXNumber*/, const QString& /*phoneNumber*/,
        const QDateTime& /*sendOnTime*/, qint32 /*sequenceNumber*/)
    {
    }
    virtual void
    clientDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXClient&, const QString& /*text*/, quint64 /*messageId*/, quint64 /*conversationId*/,
        const QList<Attachment>& /*attachments*/, qint32 /*fromQXNumber*/, const QString& /*phoneNumber*/,
        const QDateTime& /*sendOnTime*/, qint32 /*sequenceNumber*/)
    {
    }

    // -- Statuses, contact list, other instances
    virtual void clientDidReceiveExtendedStatusDumpEnd(QXClient&) {}
    virtual void clientDidSendContactListNotification(QXClient&) {}
    // One payload of a server event: `notification` is the parsed JSON value (undefined when
    // the event held none), `type` its type, `oldFormat` whether the type came from inside
    // the payload.
    virtual void clientDidReceiveNotificationOfTypeOldFormat(QXClient&, const QJsonValue& /*notification*/,
                                                             const QString& /*type*/, bool /*oldFormat*/)
    {
    }
    virtual void clientDidReceiveOtherInstances(QXClient&, const QVariantList& /*instances*/) {}
    // 0 not reachable, 1 reachable over Wi-Fi, 2 over the cellular network.
    virtual void clientNetworkReachabilityChanged(QXClient&, qint32 /*status*/) {}
    virtual void clientDidReceiveForwardedMessageReadOfType(QXClient&, qint64 /*messageId*/, qint32 /*type*/) {}
    virtual void clientDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
        QXClient&, qint32 /*error*/, qint32 /*messageSeq*/, qint32 /*messageType*/, const QList<qint32>& /*users*/,
        const QByteArray& /*additionalData*/, qint32 /*sequenceNumber*/)
    {
    }
    virtual void clientDidReceiveAccountSettingForKey(QXClient&, const QString& /*setting*/, const QString& /*key*/) {}

    // -- Conferences
    virtual void clientDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime(
        QXClient&, quint64 /*conference*/, qint32 /*user*/, qint32 /*changedMembershipOf*/, qint32 /*privileges*/,
        const QDateTime& /*time*/)
    {
    }
    virtual void clientDidReceiveConferenceClosed(QXClient&, quint64 /*conference*/) {}
    virtual void
    clientDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 /*conference*/, const QString& /*text*/, quint64 /*messageId*/,
        quint64 /*conversationId*/, const QString& /*html*/, const QList<Attachment>& /*attachments*/,
        const QDateTime& /*sendOnTime*/, qint32 /*sequenceNumber*/, bool /*isQueued*/,
        bool /*shouldAppearInNewWindow*/)
    {
    }

    // -- Embedded images
    virtual void clientDidReceiveImageContinuationWithSizeCrc32Data(QXClient&, quint32 /*size*/, quint32 /*crc32*/,
                                                                    const QByteArray& /*data*/)
    {
    }
    virtual void clientDidReceiveImageBeginWithSizeCrc32Data(QXClient&, const QString& /*fileName*/,
                                                             quint32 /*size*/, quint32 /*crc32*/,
                                                             const QByteArray& /*data*/)
    {
    }

    // -- Conferences
    virtual void
    clientDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 /*conference*/, const QString& /*text*/, quint64 /*messageId*/,
        quint64 /*conversationId*/, const QString& /*html*/, const QList<Attachment>& /*attachments*/,
        qint32 /*fromQXNumber*/, const QDateTime& /*sendOnTime*/, qint32 /*sequenceNumber*/, bool /*isQueued*/,
        bool /*shouldAppearInNewWindow*/)
    {
    }
    virtual void clientDidReceiveConferencePropertiesChanged(QXClient&, quint64 /*conference*/,
                                                             const QVariantMap& /*properties*/)
    {
    }
    virtual void clientDidReceiveConferenceKickUserByUserForReasonFromInfoVersionToInfoVersion(
        QXClient&, quint64 /*conference*/, quint32 /*kickedUser*/, quint32 /*byUser*/, const QString& /*reason*/,
        quint32 /*fromInfoVersion*/, quint32 /*toInfoVersion*/)
    {
    }
    virtual void clientDidReceiveConferenceForwardedLeftForNumber(QXClient&, quint64 /*conference*/,
                                                                  quint32 /*number*/)
    {
    }
    virtual void clientDidReceiveConferenceMembershipChangedFromInfoVersionToInfoVersion(
        QXClient&, quint64 /*conference*/, const QVariantMap& /*users*/, quint32 /*fromInfoVersion*/,
        quint32 /*toInfoVersion*/)
    {
    }
    virtual void clientDidReceiveConferenceRejectedBy(QXClient&, quint64 /*conference*/, quint32 /*user*/) {}
    virtual void clientDidReceiveConferenceInviteCancel(QXClient&, quint64 /*conference*/) {}
    virtual void clientDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(
        QXClient&, quint64 /*conference*/, quint32 /*invitedBy*/, const QVariantMap& /*properties*/,
        const QVariantMap& /*users*/, quint32 /*infoVersion*/)
    {
    }
    virtual void clientDidReceiveConferenceForwardedInvitedUsersForNumber(QXClient&, quint64 /*conference*/,
                                                                          const QVariantMap& /*users*/,
                                                                          quint32 /*number*/)
    {
    }
    virtual void clientDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
        QXClient&, quint64 /*conference*/, const QVariantMap& /*properties*/, const QVariantMap& /*users*/,
        quint32 /*infoVersion*/, quint32 /*number*/)
    {
    }
    virtual void clientDidReceiveConferenceErrorForNumber(QXClient&, quint64 /*conference*/, qint32 /*error*/,
                                                          quint32 /*number*/)
    {
    }
    virtual void clientDidReceiveConferenceCreationFailedForNumber(QXClient&, quint32 /*number*/) {}
    virtual void clientDidReceiveConferenceCreatedForNumber(QXClient&, quint64 /*conference*/, quint32 /*number*/) {}

    // -- Typing, acknowledgements, token, contact list, extended statuses, server events
    virtual void clientDidReceiveTypingNotifyByQXNumberCharsCount(QXClient&, qint32 /*qxNumber*/,
                                                                  qint32 /*charsCount*/)
    {
    }
    virtual void clientDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        QXClient&, qint32 /*seqNumber*/, quint64 /*messageId*/, quint64 /*conversationId*/,
        const QList<Attachment>& /*attachments*/, const QDateTime& /*sendOnTime*/)
    {
    }
    virtual void clientDidReceiveAccessToken(QXClient&, const QString& /*accessToken*/) {}
    // The contacts' statuses that answer the contact-list notification (once per notification).
    virtual void clientDidReceiveContactListNotification(QXClient&) {}
    virtual void clientDidReceiveContactListChangeVersion(QXClient&, quint32 /*version*/) {}
    virtual void clientDidReceiveExtendedStatusForQXNumber(QXClient&,
                                                           const std::shared_ptr<QXExtendedStatus>& /*status*/,
                                                           qint32 /*qxNumber*/)
    {
    }
    virtual void clientDidReceiveSystemMessageEventDataWithId(QXClient&, const QByteArray& /*data*/,
                                                              qint32 /*eventId*/)
    {
    }
    // A server event as it came, before its payload is parsed (clientDidReceiveNotificationOfTypeOldFormat).
    virtual void clientDidReceiveGenericEventDataWithType(QXClient&, const QByteArray& /*data*/,
                                                          const QString& /*type*/)
    {
    }
    virtual void clientDidSendStatusChangeNotification(QXClient&) {}

    // -- One-to-one texts (never those whose other end is the profile's own number)
    virtual void
    clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString& /*text*/, quint64 /*messageId*/, quint64 /*conversationId*/,
        const QString& /*html*/, const QList<Attachment>& /*attachments*/, qint32 /*toQXNumber*/,
        const QDateTime& /*sendOnTime*/, qint32 /*sequenceNumber*/, bool /*isQueued*/,
        bool /*shouldAppearInNewWindow*/)
    {
    }
    virtual void
    clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString& /*text*/, quint64 /*messageId*/, quint64 /*conversationId*/,
        const QString& /*html*/, const QList<Attachment>& /*attachments*/, qint32 /*fromQXNumber*/,
        const QDateTime& /*sendOnTime*/, qint32 /*sequenceNumber*/, bool /*isQueued*/,
        bool /*shouldAppearInNewWindow*/)
    {
    }

    // -- Statuses: `status` is the status code, `flags` the flag bits (second byte of the word)
    // The own status, right after the per-number event for the own number; flags always 0.
    virtual void clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(QXClient&, quint32 /*status*/,
                                                                                    quint32 /*flags*/,
                                                                                    const QString& /*description*/,
                                                                                    quint32 /*capabilities*/)
    {
    }
    virtual void clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
        QXClient&, quint32 /*status*/, quint32 /*flags*/, const QString& /*description*/, quint32 /*capabilities*/,
        quint32 /*qxNumber*/)
    {
    }

    // -- Session
    virtual void clientDidNotLogin(QXClient&) {}
    virtual void clientDidLoginWithQXNumber(QXClient&, qint32 /*qxNumber*/) {}
    // A connection attempt failed or the connection was lost: the attempts made so far and
    // the most there may be, before any retry is decided.
    virtual void clientReconnectAttemptFailureOutOf(QXClient&, qint32 /*attempt*/, qint32 /*maximum*/) {}
    // A connection attempt starts: its number (1 for the first) and the most there may be.
    virtual void clientReconnectAttemptOutOf(QXClient&, qint32 /*attempt*/, qint32 /*maximum*/) {}
    // The connection closed and no attempt follows.
    virtual void clientWillDisconnectWithError(QXClient&, const std::optional<fnd::Error>& /*error*/) {}
    // The server ended the session.
    virtual void clientDidReceiveDisconnect(QXClient&) {}
    virtual void clientDidDisconnect(QXClient&) {}
    virtual void clientDidConnect(QXClient&) {}
    // A connection attempt failed and no attempt follows; `error` is a text for the user.
    virtual void clientDidNotConnectWithError(QXClient&, const QString& /*error*/) {}
    virtual void clientWillConnectWithInfo(QXClient&, const QString& /*info*/) {}
    virtual void clientWillConnect(QXClient&) {}
    // A request given while no connection was logged in (held for the next login) never went
    // out: its session ended first, or the client stopped trying. Heard from the event loop.
    virtual void clientDidDropRequestWithSequenceNumber(QXClient&, qint32 /*sequenceNumber*/) {}
    // A request written on a connection that ended before its answer came (a text, a
    // conference's creation): whether the server took it is not known here. Heard from the
    // event loop.
    virtual void clientDidLoseAnswerWithSequenceNumber(QXClient&, qint32 /*sequenceNumber*/) {}
};
