// The connection's events, as the client takes them in and passes them on to its observers.
#include "protocol/QXClient.h"

#include <utility>

#include "protocol/QXNetwork.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

// ---- Connection and login ----------------------------------------------------------------------

void QXClient::networkWillConnect(QXNetwork&)
{
    notify(&QXClientDelegate::clientWillConnect);
}

void QXClient::networkWillConnectWithInfo(QXNetwork&, const QString& info)
{
    notify(&QXClientDelegate::clientWillConnectWithInfo, info);
}

// connecting_ stays true here, so between the handshake and the login's answer both it and
// isConnected_ are set. A logout in that span finds the attempt still open and takes it over.
void QXClient::networkDidConnect(QXNetwork&)
{
    // The attempt runs on until the login's answer: a sign-in made during the handshake
    // abandons this connection rather than open a second one beside it.
    if (logoutOnLogin_)
        return;
    // Cleared before the observers are told, so that an answer awaited for something they send
    // from clientDidConnect is not forgotten again.
    forgetAwaitedAnswers();
    isConnected_ = true;
    notify(&QXClientDelegate::clientDidConnect);
}

void QXClient::networkDidLoginWithQXNumber(QXNetwork&, qint32 qxNumber)
{
    // The account was signed out while this login was on its way: the server hears the logout
    // in its place, and nobody hears of the login.
    if (const auto logout = std::exchange(logoutOnLogin_, std::nullopt))
        return closeSignedOutConnection(*logout);
    // The flags change before the observers are called because sendRequest goes by isLoggedIn_. A
    // request made from clientDidLoginWithQXNumber is thus written at once, ahead of the held
    // ones. With connecting_ already false and isLoggedIn_ not yet true, isReconnecting() would be
    // false as well and the request would be dropped.
    connecting_ = false;
    isLoggedIn_ = true;
    // Lets QX_reconnectAgain go on with the growing pauses once the quick attempts have run out.
    // endSession clears it, so this standing lasts no longer than the session does.
    hasLoggedIn_ = true;
    hasEverLoggedIn_ = true;
    // The outage is over: the next one is reported again, and its series starts afresh.
    retrying_ = false;
    // With this false, the next round to run out makes QX_reconnectAgain return false once, and
    // its caller reports the error. Later rounds of the same outage find it true and stay silent.
    ranOutReported_ = false;
    // The account answers to its number from now on, whatever name it signed in under.
    if (const QString number = QString::number(qxNumber); qxNumber > 0 && !accountNames_.contains(number))
        accountNames_ << number;
    // The attempt counts as a success only once the session has stood a while (QX_reconnectAgain).
    loggedInAt_ = fnd::Clock::shared()->monotonic();
    // isServerWithinReach() can hold again from here. backOffAttempts_ is left alone on purpose of
    // the count: a session lost before kSessionSuccessInterval has passed goes on with the longer
    // pauses instead of starting from the first.
    attemptFailed_ = false;
    // An observer may log out within this call. endSession then empties the held requests, so the
    // flush at the end finds nothing to write.
    notify(&QXClientDelegate::clientDidLoginWithQXNumber, qxNumber);
    setNetworkActivityIndicatorVisible(false);
    // After what the observers send on a login (the contact list first of all).
    writeHeldRequests();
}

// If a logout took the connection over, endConnectionTakenByLogout closes it and returns true. The
// observers heard clientDidDisconnect at that logout, so they get no refusal and no login view
// follows.
void QXClient::networkDidNotLogin(QXNetwork&)
{
    if (!endConnectionTakenByLogout())
        loginRefused();
}

// Shared by two paths: the server's refusal, and refuseSignInWithoutIdentity, which calls it from
// the event loop when the sign-in named neither a number nor an alias.
void QXClient::loginRefused()
{
    loggedInAt_.reset();
    connecting_ = false;
    isLoggedIn_ = false;
    // At the maximum, QX_reconnect returns at once and QX_shouldReconnect is false. The next call
    // of connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription sets the count
    // back to 0.
    reconnectAttemptsCount_ = reconnectAttemptsMaxCount_;
    // Comes before the notification because an observer may sign in again while hearing of the
    // refusal. Ending the session afterwards would clear registrationAwaited_ for that new
    // sign-in, and its registration would then start no connection.
    endSession();
    notify(&QXClientDelegate::clientDidNotLogin);
    setNetworkActivityIndicatorVisible(false);
    // The delayed blocks hold the context weakly and the client not at all. Either may be
    // destroyed during the wait; with the context gone, the blocks do nothing.
    std::weak_ptr<QXClientContext> context = context_;
    fnd::dispatchAfter(fnd::seconds(kLogoutAfterRefusedLogin), [context] {
        if (auto strong = context.lock())
            strong->profileLogout();
    });
    // Timed from the same moment as the block above, not from its end, so the order of the two
    // depends on their delays alone.
    fnd::dispatchAfter(fnd::seconds(kLoginViewAfterRefusedLogin), [context] {
        if (auto strong = context.lock())
            strong->showLoginView();
    });
}

// Also called by QX_reconnect itself, through the event loop, when the context names no server. A
// failure without a connection therefore takes the same path through the retries.
void QXClient::networkDidNotConnectWithError(QXNetwork&, const QString& error)
{
    if (endConnectionTakenByLogout())
        return;
    // Keeps isServerWithinReach() false through the pause before the next attempt, until a login
    // succeeds or a new sign-in begins.
    attemptFailed_ = true;
    // The flags are cleared before QX_reconnectAgain, which calls observers and may set a timer.
    // QX_onBackOffTimer starts nothing while connecting_ or isConnected_ is true, so a flag left
    // standing would stop the retries.
    isConnected_ = false;
    connecting_ = false;
    isLoggedIn_ = false;
    setNetworkActivityIndicatorVisible(false);
    // True means the error is not to be reported: a retry is scheduled, an observer ended or
    // replaced the session, or this outage was reported before. With a maximum of 3, the failures
    // of attempts 1 and 2 set the timer and return true. After the third, a session that is still
    // wanted goes over to the growing pauses and returns false only the first time; one that is
    // not returns false and has its held requests dropped.
    if (!QX_reconnectAgain())
        notify(&QXClientDelegate::clientDidNotConnectWithError, error);
}

// First half of an announced close: the retry is decided here, while loggedInAt_ still tells how
// long the session stood. networkDidDisconnect then only clears the state.
void QXClient::networkWillDisconnectWithError(QXNetwork&, const std::optional<fnd::Error>& error)
{
    // The close of a connection a logout took over ends with networkDidDisconnect.
    if (logoutOnLogin_)
        return;
    // A connection lost before its login is a failed attempt.
    if (connecting_)
        attemptFailed_ = true;
    // Tells networkDidDisconnect that this close was announced. Without it, that method would take
    // the close for the server ending the session, and its endSession would cancel the retry timer
    // that QX_reconnectAgain is about to set.
    closeAnnounced_ = true;
    if (!QX_reconnectAgain())
        notify(&QXClientDelegate::clientWillDisconnectWithError, error);
}

// Starts no retry of its own. After an announced close the timer may already be running, and it
// must survive this method.
void QXClient::networkDidDisconnect(QXNetwork&)
{
    if (endConnectionTakenByLogout())
        return;
    // A close the connection did not announce is the server ending the session (packet 11
    // with a body): like its empty form, it is not retried.
    if (!std::exchange(closeAnnounced_, false))
        endSession();
    // The connection that would have carried these answers is closed.
    forgetAwaitedAnswers();
    isConnected_ = false;
    connecting_ = false;
    isLoggedIn_ = false;
    notify(&QXClientDelegate::clientDidDisconnect);
}

// Here the server itself ends the session, so nothing is retried: the count goes to its maximum
// and endSession clears sessionWanted_, which also keeps a returning network from reconnecting. A
// device registration that finishes late starts nothing either, as registrationAwaited_ is
// cleared. Only a new sign-in leads to another attempt.
void QXClient::networkDidReceiveDisconnect(QXNetwork&)
{
    if (endConnectionTakenByLogout())
        return;
    forgetAwaitedAnswers();
    isConnected_ = false;
    connecting_ = false;
    isLoggedIn_ = false;
    reconnectAttemptsCount_ = reconnectAttemptsMaxCount_;
    // Also drops the requests held for a login. Their callers hear of it from the event loop, so
    // after the notification below.
    endSession();
    notify(&QXClientDelegate::clientDidReceiveDisconnect);
}

// ---- Statuses, contact list, other instances -------------------------------------------------

void QXClient::networkDidReceiveExtendedStatusDumpEnd(QXNetwork&)
{
    notify(&QXClientDelegate::clientDidReceiveExtendedStatusDumpEnd);
}

void QXClient::networkDidReceiveOtherInstances(QXNetwork&, const QVariantList& instances)
{
    // Replaces the former list as a whole, and does so before the notification, so that an
    // observer reading the client's list finds the new one.
    otherInstances_ = instances;
    notify(&QXClientDelegate::clientDidReceiveOtherInstances, instances);
}

void QXClient::networkDidReceiveContactListNotification(QXNetwork&)
{
    // Done for repeated answers too, ahead of the check that keeps them from the observers.
    contactListAnswered();
    // Only the first answer to the last contact-list notification (or since the sign-in).
    if (receivedListNotification_)
        return;
    // Set before the notification: an observer may send the contact list again from this call, and
    // sendContactListNotification sets the flag back to false. Setting it afterwards would undo
    // that and swallow the answer to the new list.
    receivedListNotification_ = true;
    notify(&QXClientDelegate::clientDidReceiveContactListNotification);
}

void QXClient::networkDidReceiveContactListChangeVersion(QXNetwork&, quint32 version)
{
    notify(&QXClientDelegate::clientDidReceiveContactListChangeVersion, version);
}

void QXClient::networkDidReceiveExtendedStatusForQXNumber(QXNetwork&, const std::shared_ptr<QXExtendedStatus>& status,
                                                          qint32 qxNumber)
{
    notify(&QXClientDelegate::clientDidReceiveExtendedStatusForQXNumber, status, qxNumber);
}

void QXClient::networkDidSendStatusChangeNotification(QXNetwork&)
{
    notify(&QXClientDelegate::clientDidSendStatusChangeNotification);
}

// Splits the status word by masks and leaves the flags in place, unshifted. For example,
// 0x12345678 gives status 0x78 and flags 0x5600, and the upper 0x1234 is dropped. A status of the
// account itself is reported twice, first as anyone's and then as its own.
void QXClient::networkDidReceiveStatusChangeWithDescriptionAndCapabilitiesForQXNumber(QXNetwork&, quint32 statusWord,
                                                                                      const QString& description,
                                                                                      quint32 capabilities,
                                                                                      quint32 qxNumber)
{
    // The code is the low byte, the flags the second (the rest is dropped); the advertising
    // forms of "available" are reported as the ordinary ones.
    quint32 status = statusWord & 0xFF;
    // Compared after the mask, so flags in the word cannot hide an advertising form. The flags
    // themselves pass through unchanged.
    if (status == quint32(kStatusAdvertDescr))
        status = quint32(kStatusAvailDescr);
    else if (status == quint32(kStatusAdvert))
        status = quint32(kStatusAvail);
    const quint32 flags = statusWord & 0xFF00;
    notify(&QXClientDelegate::clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber, status,
           flags, description, capabilities, qxNumber);
    // The second report names no number and passes 0 for the flags; an observer that needs them
    // for the own account must take them from the first.
    if (qxNumber == static_cast<quint32>(qxNetwork_->qxNumber()))
        notify(&QXClientDelegate::clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities, status,
               quint32(0), description, capabilities);
}

// ---- Acknowledgements, read receipts, typing ---------------------------------------------------

void QXClient::networkDidReceiveForwardedMessageReadOfType(QXNetwork&, qint64 messageId, qint32 type)
{
    notify(&QXClientDelegate::clientDidReceiveForwardedMessageReadOfType, messageId, type);
}

void QXClient::networkDidReceiveTypingNotifyByQXNumberCharsCount(QXNetwork&, qint32 qxNumber, qint32 charsCount)
{
    notify(&QXClientDelegate::clientDidReceiveTypingNotifyByQXNumberCharsCount, qxNumber, charsCount);
}

void QXClient::networkDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
    QXNetwork&, qint32 seqNumber, quint64 messageId, quint64 conversationId, const QList<Attachment>& attachments,
    const QDateTime& sendOnTime)
{
    // Settles the wait that sendMessageAsPlainTextAndHtmlTextToQXNumber began under this number,
    // before the observers hear of the acknowledgement.
    answered(seqNumber);
    notify(&QXClientDelegate::clientDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime,
           seqNumber, messageId, conversationId, attachments, sendOnTime);
}

// ---- Server events, errors, token and settings -------------------------------------------------

void QXClient::networkDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
    QXNetwork&, qint32 error, qint32 messageSeq, qint32 messageType, const QList<qint32>& users,
    const QByteArray& additionalData, qint32 sequenceNumber)
{
    // An error counts as an answer too. The wait is settled by messageSeq; sequenceNumber is only
    // passed on.
    answered(messageSeq);
    notify(&QXClientDelegate::clientDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber, error,
           messageSeq, messageType, users, additionalData, sequenceNumber);
}

void QXClient::networkDidReceiveAccountSettingForKey(QXNetwork&, const QString& setting, const QString& key)
{
    notify(&QXClientDelegate::clientDidReceiveAccountSettingForKey, setting, key);
}

void QXClient::networkDidReceiveAccessToken(QXNetwork&, const QString& accessToken)
{
    notify(&QXClientDelegate::clientDidReceiveAccessToken, accessToken);
}

void QXClient::networkDidReceiveSystemMessageEventDataWithId(QXNetwork&, const QByteArray& data, qint32 eventId)
{
    notify(&QXClientDelegate::clientDidReceiveSystemMessageEventDataWithId, data, eventId);
}

namespace {

// A payload's type entry as text: strings as they are, other values in their JSON form.
QString eventTypeText(const QJsonValue& type)
{
    switch (type.type()) {
    case QJsonValue::String:
        return type.toString();
    // QJsonValue::toString() yields a null string for values that are not strings, so the variant
    // does the conversion: true becomes "true" and 7 becomes "7".
    case QJsonValue::Bool:
    case QJsonValue::Double:
        return type.toVariant().toString();
    // QJsonDocument takes an array or an object at its top level, which is why these two have
    // their own branches. The compact form adds no spaces or line breaks, so the same value gives
    // the same text.
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(type.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(type.toObject()).toJson(QJsonDocument::Compact));
    // Undefined stands for an object without the entry, and for a payload that is no object at
    // all.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QString(); // matches no type
}

} // namespace

// Reports an event twice over: first the raw bytes with the type as received, then the parsed
// payload. The raw report does not depend on the parsing.
void QXClient::networkDidReceiveGenericEventDataWithType(QXNetwork&, const QByteArray& data, const QString& type)
{
    notify(&QXClientDelegate::clientDidReceiveGenericEventDataWithType, data, type);
    const QJsonValue payload = parseEventDataWithType(data, type);
    // Events of the old format carry their type inside the payload.
    const bool oldFormat = type.isNull();
    // Only a null type makes the payload's own entry count; an empty but non-null one is kept as
    // it is. An array in the old format has no entry to look up, so its elements go out with a
    // null type.
    const QString payloadType = oldFormat ? eventTypeText(payload.isObject() ? payload.toObject().value(QStringLiteral("type"))
                                                                             : QJsonValue(QJsonValue::Undefined))
                                          : type;
    if (payload.isArray()) {
        const QJsonArray elements = payload.toArray();
        // An array is reported element by element, in order, under the same type: three elements
        // make three calls, an empty array none.
        for (const QJsonValue& element : elements)
            notify(&QXClientDelegate::clientDidReceiveNotificationOfTypeOldFormat, element, payloadType, oldFormat);
    } else {
        // A value that is not an array goes out whole in a single call, even if it is null or
        // undefined, so observers must check what they get.
        notify(&QXClientDelegate::clientDidReceiveNotificationOfTypeOldFormat, payload, payloadType, oldFormat);
    }
}

// ---- Conferences -------------------------------------------------------------------------------

void QXClient::networkDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime(
    QXNetwork&, quint64 conference, qint32 user, qint32 changedMembershipOf, qint32 privileges, const QDateTime& time)
{
    // The client keeps no conference state: apart from the two answers to a creation, which settle
    // an awaited number, the conference handlers just pass their values on.
    notify(&QXClientDelegate::clientDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime, conference,
           user, changedMembershipOf, privileges, time);
}

void QXClient::networkDidReceiveConferenceClosed(QXNetwork&, quint64 conference)
{
    notify(&QXClientDelegate::clientDidReceiveConferenceClosed, conference);
}

// A forwarded text comes without a sender's number, unlike the conference message below.
void QXClient::
    networkDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, quint64 conference, const QString& text, quint64 messageId, quint64 conversationId,
        const QString& html, const QList<Attachment>& attachments, const QDateTime& sendOnTime, qint32 sequenceNumber,
        bool isQueued, bool shouldAppearInNewWindow)
{
    notify(
        &QXClientDelegate::
            clientDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow,
        conference, text, messageId, conversationId, html, attachments, sendOnTime, sequenceNumber, isQueued,
        shouldAppearInNewWindow);
}

// The sender is not compared with the account's own number here, as it is for texts outside
// conferences; observers get the account's own texts as well.
void QXClient::
    networkDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, quint64 conference, const QString& text, quint64 messageId, quint64 conversationId,
        const QString& html, const QList<Attachment>& attachments, qint32 fromQXNumber, const QDateTime& sendOnTime,
        qint32 sequenceNumber, bool isQueued, bool shouldAppearInNewWindow)
{
    notify(
        &QXClientDelegate::
            clientDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow,
        conference, text, messageId, conversationId, html, attachments, fromQXNumber, sendOnTime, sequenceNumber,
        isQueued, shouldAppearInNewWindow);
}

void QXClient::networkDidReceiveConferencePropertiesChanged(QXNetwork&, quint64 conference,
                                                            const QVariantMap& properties)
{
    notify(&QXClientDelegate::clientDidReceiveConferencePropertiesChanged, conference, properties);
}

void QXClient::networkDidReceiveConferenceKickUserByUserForReasonFromInfoVersionToInfoVersion(
    QXNetwork&, quint64 conference, quint32 kickedUser, quint32 byUser, const QString& reason, quint32 fromInfoVersion,
    quint32 toInfoVersion)
{
    notify(&QXClientDelegate::clientDidReceiveConferenceKickUserByUserForReasonFromInfoVersionToInfoVersion,
           conference, kickedUser, byUser, reason, fromInfoVersion, toInfoVersion);
}

void QXClient::networkDidReceiveConferenceForwardedLeftForNumber(QXNetwork&, quint64 conference, quint32 number)
{
    notify(&QXClientDelegate::clientDidReceiveConferenceForwardedLeftForNumber, conference, number);
}

void QXClient::networkDidReceiveConferenceMembershipChangedFromInfoVersionToInfoVersion(QXNetwork&,
                                                                                        quint64 conference,
                                                                                        const QVariantMap& users,
                                                                                        quint32 fromInfoVersion,
                                                                                        quint32 toInfoVersion)
{
    notify(&QXClientDelegate::clientDidReceiveConferenceMembershipChangedFromInfoVersionToInfoVersion, conference,
           users, fromInfoVersion, toInfoVersion);
}

void QXClient::networkDidReceiveConferenceRejectedBy(QXNetwork&, quint64 conference, quint32 user)
{
    notify(&QXClientDelegate::clientDidReceiveConferenceRejectedBy, conference, user);
}

void QXClient::networkDidReceiveConferenceInviteCancel(QXNetwork&, quint64 conference)
{
    notify(&QXClientDelegate::clientDidReceiveConferenceInviteCancel, conference);
}

void QXClient::networkDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(
    QXNetwork&, quint64 conference, quint32 invitedBy, const QVariantMap& properties, const QVariantMap& users,
    quint32 infoVersion)
{
    notify(&QXClientDelegate::clientDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion,
           conference, invitedBy, properties, users, infoVersion);
}

void QXClient::networkDidReceiveConferenceForwardedInvitedUsersForNumber(QXNetwork&, quint64 conference,
                                                                         const QVariantMap& users, quint32 number)
{
    notify(&QXClientDelegate::clientDidReceiveConferenceForwardedInvitedUsersForNumber, conference, users, number);
}

void QXClient::networkDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
    QXNetwork&, quint64 conference, const QVariantMap& properties, const QVariantMap& users, quint32 infoVersion,
    quint32 number)
{
    notify(&QXClientDelegate::clientDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber,
           conference, properties, users, infoVersion, number);
}

void QXClient::networkDidReceiveConferenceErrorForNumber(QXNetwork&, quint64 conference, quint32 error, quint32 number)
{
    // The observers take the error as a signed value, so one above 0x7FFFFFFF arrives negative:
    // 0xFFFFFFFF becomes -1. The number stays unsigned.
    notify(&QXClientDelegate::clientDidReceiveConferenceErrorForNumber, conference, static_cast<qint32>(error),
           number);
}

void QXClient::networkDidReceiveConferenceCreationFailedForNumber(QXNetwork&, quint32 number)
{
    // Awaited numbers are signed, as getUniqueID returns them, while this one comes unsigned. The
    // cast keeps the 32 bits, so 0x80000001 matches a request numbered -2147483647.
    answered(qint32(number));
    notify(&QXClientDelegate::clientDidReceiveConferenceCreationFailedForNumber, number);
}

void QXClient::networkDidReceiveConferenceCreatedForNumber(QXNetwork&, quint64 conference, quint32 number)
{
    // Success settles the wait just as the failure above does.
    answered(qint32(number));
    notify(&QXClientDelegate::clientDidReceiveConferenceCreatedForNumber, conference, number);
}

// ---- Texts, images, texts to and from phones ---------------------------------------------------

void QXClient::networkDidReceiveImageContinuationWithSizeCrc32Data(QXNetwork&, quint32 size, quint32 crc32,
                                                                   const QByteArray& data)
{
    // The pieces are not joined here. A continuation has no file name, so observers have the size
    // and the CRC-32 to match it with the image begun earlier.
    notify(&QXClientDelegate::clientDidReceiveImageContinuationWithSizeCrc32Data, size, crc32, data);
}

void QXClient::networkDidReceiveImageBeginWithSizeCrc32Data(QXNetwork&, const QString& fileName, quint32 size,
                                                            quint32 crc32, const QByteArray& data)
{
    notify(&QXClientDelegate::clientDidReceiveImageBeginWithSizeCrc32Data, fileName, size, crc32, data);
}

void QXClient::
    networkDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId,
        const QList<Attachment>& attachments, qint32 toQXNumber, const QString& phoneNumber,
        const QDateTime& sendOnTime, qint32 sequenceNumber)
{
    notify(
        &QXClientDelegate::
            clientDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber,
        text, messageId, conversationId, attachments, toQXNumber, phoneNumber, sendOnTime, sequenceNumber);
}

// No check against the account's own number is made for texts from phones, nor for the forwarded
// ones above.
void QXClient::
    networkDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId,
        const QList<Attachment>& attachments, qint32 fromQXNumber, const QString& phoneNumber,
        const QDateTime& sendOnTime, qint32 sequenceNumber)
{
    notify(
        &QXClientDelegate::
            clientDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber,
        text, messageId, conversationId, attachments, fromQXNumber, phoneNumber, sendOnTime, sequenceNumber);
}

void QXClient::
    networkDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId, const QString& html,
        const QList<Attachment>& attachments, qint32 toQXNumber, const QDateTime& sendOnTime, qint32 sequenceNumber,
        bool isQueued, bool shouldAppearInNewWindow)
{
    // A text this account sent to itself from another instance.
    if (isOwnNumber(toQXNumber))
        return;
    notify(
        &QXClientDelegate::
            clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow,
        text, messageId, conversationId, html, attachments, toQXNumber, sendOnTime, sequenceNumber, isQueued,
        shouldAppearInNewWindow);
}

void QXClient::
    networkDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId, const QString& html,
        const QList<Attachment>& attachments, qint32 fromQXNumber, const QDateTime& sendOnTime, qint32 sequenceNumber,
        bool isQueued, bool shouldAppearInNewWindow)
{
    // Together with the check on forwarded texts, this keeps a text the account sent to itself
    // from the observers altogether. isOwnNumber compares the number's decimal form with the
    // profile's id and is false once the context is gone; the text is then passed on.
    if (isOwnNumber(fromQXNumber))
        return;
    notify(
        &QXClientDelegate::
            clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow,
        text, messageId, conversationId, html, attachments, fromQXNumber, sendOnTime, sequenceNumber, isQueued,
        shouldAppearInNewWindow);
}
