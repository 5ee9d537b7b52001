#pragma once

#include "Framework/QXFramework/QXMulticastDelegate/QXMulticastDelegate.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/net/Reachability.h"
#include "protocol/QXClientContext.h"
#include "protocol/QXClientDelegate.h"
#include "protocol/QXContactListContact.h"
#include "protocol/QXContactLookup.h"
#include "protocol/QXNetworkDelegate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QXNetwork;

// The IM session as the rest of the system sees it, one per profile context: owns the
// connection and is its only delegate; signs in with a QX number or an e-mail alias; retries
// lost and failed connections; sends packets and hands each caller its sequence number; and
// passes every event of the connection on to its observers, in the order they were added.
//
// Lives on the main thread: every event arrives and every observer is called there. Texts to
// contacts and to phones are built and written on a background queue of the client's own, in
// the order they were given; everything else is sent on the caller's thread.
//
// Reconnection: a sign-in allows 5 connection attempts, 3 s apart, and every attempt event
// carries the number of the attempt it is about. A login is a success only once its session
// has stood kSessionSuccessInterval (60 s on the shared clock, fnd::Clock): when such a session
// is lost, the loss is reported with the attempt that made it and the retries start a fresh
// round at attempt 1; a session lost sooner counts as a failed attempt and the retries draw on
// the attempts left, so a server that accepts every login and drops it at once gets 5 attempts
// in a row. Once the account has logged in (since its session was last ended), or when its
// profile is signed in (a client started while the server is away, on the stores of an earlier
// run that logged in), the session stays wanted after those 5 quick attempts ran out: it goes
// on with one attempt after each pause of a growing series (from kBackOffFirstInterval,
// doubled each time up to kBackOffMaxInterval, each drawn at random between half and all of
// it, so that the clients of a server that comes back do not all return at the same moment),
// and a session that stands again ends the series. Observers hear that the attempts ran out
// (clientDidNotConnectWithError or clientWillDisconnectWithError) once per outage, when its
// quick attempts end, not after each later attempt: an outage ends with a login, so one that
// follows a return by itself is heard again, whatever the stage of the series; a session that
// does not keep trying is heard each time. isRetrying() tells that the client keeps trying.
// An attempt runs (connecting()) from the balancer request to the login's answer or the
// connection's end: a sign-in meanwhile abandons it, so that there is never more than one
// connection.
// Nothing is retried after a refused login, after the server ended the session, after logout,
// disconnect or a not-available own status, nor after the quick attempts of a sign-in as not
// available. A logout while an attempt is under way ends the session for the observers at once
// (they hear clientDidDisconnect) and takes the attempt over: its login, should it land, is
// answered with the not-available status and the close, and nothing of that connection (its
// login, its failure, its packets) reaches an observer. A sign-in without a number and without
// an alias is refused (clientDidNotLogin) without an attempt. When the network comes back while the
// session should be online but no connection stands, an attempt starts at once. Without a
// balancer address to ask, each attempt fails from the event loop.
class QXClient : public QXNetworkDelegate, public std::enable_shared_from_this<QXClient> {
public:
    static constexpr qint32 kReconnectAttemptsMaxCount = 5;
    static constexpr double kReconnectAttemptTimeinterval = 3.0;
    // How long a logged-in session must stand before a loss of it no longer counts as a
    // failed attempt (seconds on the shared clock).
    static constexpr double kSessionSuccessInterval = 60.0;
    // The pauses between the attempts after the quick ones ran out (seconds).
    static constexpr double kBackOffFirstInterval = 10.0;
    static constexpr double kBackOffMaxInterval = 60.0;
    // How long the server may leave what it owes unanswered (a text's acknowledgement or
    // refusal, the contacts' statuses that answer the contact list) before the connection
    // counts as lost (seconds on the shared clock). The login is bounded by the connection's
    // own handshake time.
    static constexpr double kAnswerTimeout = 30.0;
    // The real time the verdict on an unanswered bound waits for what has arrived to be read.
    static constexpr std::chrono::milliseconds kAnswerReadGrace{250};
    static constexpr double kLogoutAfterRefusedLogin = 1.0;
    static constexpr double kLoginViewAfterRefusedLogin = 2.0;
    // Status codes and flags the client sends or remaps.
    static constexpr qint32 kStatusNotAvail = 1;       // STATUS_NOT_AVAIL
    static constexpr qint32 kStatusAvail = 2;          // STATUS_AVAIL
    static constexpr qint32 kStatusAvailDescr = 4;     // STATUS_AVAIL_DESCR
    static constexpr qint32 kStatusNotAvailDescr = 21; // STATUS_NOT_AVAIL_DESCR
    static constexpr qint32 kStatusAdvert = 25;        // STATUS_ADVERT, reported as STATUS_AVAIL
    static constexpr qint32 kStatusAdvertDescr = 32;   // STATUS_ADVERT_DESCR, reported as STATUS_AVAIL_DESCR
    static constexpr qint32 kStatusUseLastDescriptionFlag = 0x2000;
    static constexpr qint32 kStatusDescrFlag = 0x4000;

    // initWithContext: the client with its connection, watching the internet route's
    // reachability (made through a shared pointer: the connection and the timers refer back
    // to it weakly).
    static std::shared_ptr<QXClient> initWithContext(std::weak_ptr<QXClientContext> context);
    ~QXClient() override;
    QXClient(const QXClient&) = delete;
    QXClient& operator=(const QXClient&) = delete;

    // -- Sequence numbers
    // A number unique in the process for each packet that needs one: the first is the whole
    // seconds since 2001-01-01 00:00:00 UTC (on the shared clock), each next one 1 more.
    // Callable from any thread.
    static qint32 getUniqueID();
    // The whole seconds from 2001-01-01 00:00:00 UTC to `time`.
    static qint64 secondsSinceReferenceDate(const QDateTime& time);

    // -- State
    bool isConnected() const { return isConnected_; }
    bool connecting() const { return connecting_; }
    bool isLoggedIn() const { return isLoggedIn_; }
    qint32 reconnectAttemptsCount() const { return reconnectAttemptsCount_; }
    void setReconnectAttemptsCount(qint32 count) { reconnectAttemptsCount_ = count; }
    qint32 reconnectAttemptsMaxCount() const { return reconnectAttemptsMaxCount_; }
    void setReconnectAttemptsMaxCount(qint32 count) { reconnectAttemptsMaxCount_ = count; }
    double reconnectAttemptTimeinterval() const { return reconnectAttemptTimeinterval_; }
    void setReconnectAttemptTimeinterval(double seconds) { reconnectAttemptTimeinterval_ = seconds; }
    // The quick attempts ran out and the session, still wanted, waits for its next attempt
    // after a pause (or makes it now): the client will connect by itself.
    bool isRetrying() const { return retrying_ && sessionWanted_; }
    // The session is wanted but not logged in, and the client works on it by itself: an attempt
    // runs or the next one is due (between the quick attempts or after a pause). Not for the
    // short session of a sign-out.
    bool isReconnecting() const;
    // The client has logged in since it was made: the configuration it connects with has
    // worked, whatever the configuration service said of its certificate before.
    bool hasEverLoggedIn() const { return hasEverLoggedIn_; }
    // Whether the internet route is reachable now, as the client's monitor last saw it.
    bool isNetworkReachable() const;
    // Whether an attempt made now may find the server: the network is reachable, the client
    // is not waiting out an outage, and no attempt has failed since the session last logged
    // in (or since the sign-in).
    bool isServerWithinReach() const;
    const std::optional<QVariantList>& otherInstances() const { return otherInstances_; }
    void setOtherInstances(std::optional<QVariantList> instances) { otherInstances_ = std::move(instances); }
    // The connection (for the owner's inspection; nothing else talks to it).
    const std::shared_ptr<QXNetwork>& qxNetwork() const { return qxNetwork_; }

    // -- Observers (held without being kept alive)
    void addDelegate(const std::shared_ptr<QXClientDelegate>& observer);
    void removeDelegate(const QXClientDelegate* observer);
    void removeAllDelegates();

    // -- Session
    // Prepares a sign-in: the credentials and start status for the next logins, then hands the
    // client to the application delegate, whose reconnectWithDeviceTokenAndState makes the
    // first attempt. With an alias the login names the alias, otherwise the number.
    void connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
        qint32 qxNumber, const std::optional<QString>& alias, const QString& password, qint32 status,
        qint32 flags, const std::optional<QString>& description);
    // Starts the session: the push registration for the login, a fresh count of attempts and
    // the first attempt.
    void reconnectWithDeviceTokenAndState(const QString& deviceToken, bool pushEnabled);
    // Sends the own status (flags OR status); a not-available status ends the retries.
    void setStatusWithFlagsAndDescription(qint32 status, qint32 flags, const std::optional<QString>& description);
    // Ends the session: no further attempt, and observers hear clientDidDisconnect. When
    // logged in, the not-available status is sent and the connection closes once it is
    // written; when an attempt is under way, its login is answered the same way should it land.
    void logout();
    void logoutWithDescription(const std::optional<QString>& description);
    // Closes the connection at once; nothing is reported and nothing is retried.
    void disconnect();

    // -- Send operations; each returns the packet's sequence number
    // Built and written on the background queue; returns before the packet is written.
    qint32 sendMessageAsPlainTextAndHtmlTextToQXNumber(const QString& text, const QString& html, qint32 qxNumber);

    // -- Images, read receipts, typing and the contact list
    // Asks the contact for an image embedded in its message; only pieces of an image asked
    // for are taken in, and only from that contact.
    qint32 sendImageRequestWithSizeAndCRC32ToQXNumber(qint32 size, qint32 crc32, qint32 qxNumber);
    // `type`: 1 a one-to-one message, 2 a conference message, 6 a system message.
    void sendMessageReadOfType(quint64 messageId, qint32 type);
    void sendTypingNotifyToQXNumber(qint32 charsCount, qint32 qxNumber);
    // The whole contact list; the next contact-list answer is passed on again, and observers
    // hear clientDidSendContactListNotification once the packets are written.
    void sendContactListNotification(const std::vector<std::shared_ptr<const QXContactListContact>>& contacts);
    void addContactByQXNumberWithType(qint32 qxNumber, qint32 type);
    void deleteContactByQXNumberWithType(qint32 qxNumber, qint32 type);
    // Removes the contact with its old type, then adds it with the new one.
    void replaceContactTypeWithTypeForQXNumber(qint32 oldType, qint32 newType, qint32 qxNumber);
    // The profile's contact list and preference against which texts the account sent from
    // another instance are checked (set by the client's owner, held without being kept alive).
    void setContactLookup(std::weak_ptr<QXContactLookup> lookup);

    // -- Conferences and texts to phones. Those returning a value draw the sequence number;
    // those taking one (`sequenceNumber`) pass the caller's through unchanged. Users map the
    // decimal user number to privileges; properties map each key to its value text and key +
    // "@privilege" to its privileges.
    qint32 sendConferenceMessageAsPlainTextAndHtmlText(quint64 conference, const QString& text, const QString& html);
    qint32 sendConferenceCreateWithConferenceProperties(const QVariantMap& properties);
    qint32 sendConferenceFullStateRequest(quint64 conference);
    qint32 sendConferenceInviteUsersWithPrivileges(quint64 conference, const QVariantMap& users);
    // Also tells the messages controller at once (not the observers) that the conference was left.
    qint32 sendConferenceLeave(quint64 conference);
    void sendConferenceAcceptWithInfoVersionAndNumber(quint64 conference, qint32 infoVersion, qint32 sequenceNumber);
    void sendConferenceRejectWithTypeAndNumber(quint64 conference, quint32 type, qint32 sequenceNumber);
    void sendConferenceKickUserWithReasonAndNumber(quint64 conference, qint32 user, const QString& reason,
                                                   qint32 sequenceNumber);
    void sendConferenceChangePrivilegesWithNumber(quint64 conference, const QVariantMap& users, qint32 sequenceNumber);
    void sendConferenceCloseWithSeqNumber(quint64 conference, qint32 sequenceNumber);
    // Built and written on the background queue; returns before the packet is written.
    qint32 sendSmsWithTextToPhoneNumber(const QString& text, const QString& phoneNumber);

    // -- Server events
    // The payload of a generic server event: with a type, the JSON value of the whole text;
    // without one, the JSON inside "<app_event>" ... "</app_event>" (optionally wrapped in
    // "<![CDATA[" ... "]]>"), else of the whole text. Undefined when there is none.
    static QJsonValue parseEventDataWithType(QByteArrayView data, const QString& type);

    // -- Reachability
    void handleReachability(const net::Reachability& reachability);
    void reachabilityChanged(const fnd::Notification& notification);

    // -- Connection attempts (the reconnection policy)
    void QX_reconnect();
    // After a failed attempt or a lost connection: tells the observers, then schedules the next
    // attempt when one remains. False when the observers are still to hear that the attempts
    // ran out; true when nothing more is to be said (a retry follows, the outage was heard
    // already, or an observer ended the session or signed in anew on hearing of the failure).
    bool QX_reconnectAgain();
    bool QX_shouldReconnect() const;
    void QX_onReconnectTimer(fnd::Timer& timer);
    // The pause before the next attempt once the quick attempts ran out (seconds): the
    // `backOffAttempt`-th pause of the series, scaled by `draw` (in [0, 1)).
    static double backOffIntervalForAttempt(qint32 backOffAttempt, double draw);

    // -- QXNetworkDelegate
    void networkDidReceiveExtendedStatusDumpEnd(QXNetwork&) override;
    void networkDidReceiveOtherInstances(QXNetwork&, const QVariantList& instances) override;
    void networkDidReceiveContactListNotification(QXNetwork&) override;
    void networkDidReceiveContactListChangeVersion(QXNetwork&, quint32 version) override;
    void networkDidReceiveExtendedStatusForQXNumber(QXNetwork&, const std::shared_ptr<QXExtendedStatus>& status,
                                                    qint32 qxNumber) override;
    void networkDidSendStatusChangeNotification(QXNetwork&) override;
    void networkDidReceiveStatusChangeWithDescriptionAndCapabilitiesForQXNumber(QXNetwork&, quint32 status,
                                                                                const QString& description,
                                                                                quint32 capabilities,
                                                                                quint32 qxNumber) override;
    void networkDidReceiveForwardedMessageReadOfType(QXNetwork&, qint64 messageId, qint32 type) override;
    void networkDidReceiveTypingNotifyByQXNumberCharsCount(QXNetwork&, qint32 qxNumber, qint32 charsCount) override;
    void networkDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        QXNetwork&, qint32 seqNumber, quint64 messageId, quint64 conversationId,
        const QList<Attachment>& attachments, const QDateTime& sendOnTime) override;
    void networkDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
        QXNetwork&, qint32 error, qint32 messageSeq, qint32 messageType, const QList<qint32>& users,
        const QByteArray& additionalData, qint32 sequenceNumber) override;
    void networkDidReceiveAccountSettingForKey(QXNetwork&, const QString& setting, const QString& key) override;
    void networkDidReceiveAccessToken(QXNetwork&, const QString& accessToken) override;
    void networkDidReceiveSystemMessageEventDataWithId(QXNetwork&, const QByteArray& data, qint32 eventId) override;
    void networkDidReceiveGenericEventDataWithType(QXNetwork&, const QByteArray& data, const QString& type) override;
    void networkDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime(
        QXNetwork&, quint64 conference, qint32 user, qint32 changedMembershipOf, qint32 privileges,
        const QDateTime& time) override;
    void networkDidReceiveConferenceClosed(QXNetwork&, quint64 conference) override;
    void
    networkDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, quint64 conference, const QString& text, quint64 messageId, quint64 conversationId,
        const QString& html, const QList<Attachment>& attachments, const QDateTime& sendOnTime,
        qint32 sequenceNumber, bool isQueued, bool shouldAppearInNewWindow) override;
    void
    networkDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, quint64 conference, const QString& text, quint64 messageId, quint64 conversationId,
        const QString& html, const QList<Attachment>& attachments, qint32 fromQXNumber, const QDateTime& sendOnTime,
        qint32 sequenceNumber, bool isQueued, bool shouldAppearInNewWindow) override;
    void networkDidReceiveConferencePropertiesChanged(QXNetwork&, quint64 conference,
                                                      const QVariantMap& properties) override;
    void networkDidReceiveConferenceKickUserByUserForReasonFromInfoVersionToInfoVersion(
        QXNetwork&, quint64 conference, quint32 kickedUser, quint32 byUser, const QString& reason,
        quint32 fromInfoVersion, quint32 toInfoVersion) override;
    void networkDidReceiveConferenceForwardedLeftForNumber(QXNetwork&, quint64 conference, quint32 number) override;
    void networkDidReceiveConferenceMembershipChangedFromInfoVersionToInfoVersion(QXNetwork&, quint64 conference,
                                                                                  const QVariantMap& users,
                                                                                  quint32 fromInfoVersion,
                                                                                  quint32 toInfoVersion) override;
    void networkDidReceiveConferenceRejectedBy(QXNetwork&, quint64 conference, quint32 user) override;
    void networkDidReceiveConferenceInviteCancel(QXNetwork&, quint64 conference) override;
    void networkDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(
        QXNetwork&, quint64 conference, quint32 invitedBy, const QVariantMap& properties, const QVariantMap& users,
        quint32 infoVersion) override;
    void networkDidReceiveConferenceForwardedInvitedUsersForNumber(QXNetwork&, quint64 conference,
                                                                   const QVariantMap& users, quint32 number) override;
    void networkDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
        QXNetwork&, quint64 conference, const QVariantMap& properties, const QVariantMap& users,
        quint32 infoVersion, quint32 number) override;
    void networkDidReceiveConferenceErrorForNumber(QXNetwork&, quint64 conference, quint32 error,
                                                   quint32 number) override;
    void networkDidReceiveConferenceCreationFailedForNumber(QXNetwork&, quint32 number) override;
    void networkDidReceiveConferenceCreatedForNumber(QXNetwork&, quint64 conference, quint32 number) override;
    void networkDidReceiveImageContinuationWithSizeCrc32Data(QXNetwork&, quint32 size, quint32 crc32,
                                                             const QByteArray& data) override;
    void networkDidReceiveImageBeginWithSizeCrc32Data(QXNetwork&, const QString& fileName, quint32 size,
                                                      quint32 crc32, const QByteArray& data) override;
    void
    networkDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId,
        const QList<Attachment>& attachments, qint32 toQXNumber, const QString& phoneNumber,
        const QDateTime& sendOnTime, qint32 sequenceNumber) override;
    void
    networkDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId,
        const QList<Attachment>& attachments, qint32 fromQXNumber, const QString& phoneNumber,
        const QDateTime& sendOnTime, qint32 sequenceNumber) override;
    void
    networkDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId, const QString& html,
        const QList<Attachment>& attachments, qint32 toQXNumber, const QDateTime& sendOnTime,
        qint32 sequenceNumber, bool isQueued, bool shouldAppearInNewWindow) override;
    void
    networkDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, const QString& text, quint64 messageId, quint64 conversationId, const QString& html,
        const QList<Attachment>& attachments, qint32 fromQXNumber, const QDateTime& sendOnTime,
        qint32 sequenceNumber, bool isQueued, bool shouldAppearInNewWindow) override;
    void networkDidNotLogin(QXNetwork&) override;
    void networkDidLoginWithQXNumber(QXNetwork&, qint32 qxNumber) override;
    void networkWillDisconnectWithError(QXNetwork&, const std::optional<fnd::Error>& error) override;
    void networkDidReceiveDisconnect(QXNetwork&) override;
    void networkDidDisconnect(QXNetwork&) override;
    void networkDidConnect(QXNetwork&) override;
    void networkDidNotConnectWithError(QXNetwork&, const QString& error) override;
    void networkWillConnectWithInfo(QXNetwork&, const QString& info) override;
    void networkWillConnect(QXNetwork&) override;

private:
    explicit QXClient(std::weak_ptr<QXClientContext> context);
    void start();

    template <class... Params, class... Args>
    void notify(void (QXClientDelegate::*operation)(QXClient&, Params...), Args&&... arguments)
    {
        // The observers heard the end of the session a logout took the connection over from:
        // nothing of that connection reaches them.
        if (logoutOnLogin_)
            return;
        multicastDelegate_->invoke(operation, *this, arguments...);
    }

    // Builds and writes a packet on the background queue, in the order of the calls.
    void sendInBackground(std::function<void(QXNetwork&)> send);
    void setNetworkActivityIndicatorVisible(bool visible);
    void cancelReconnectTimer();
    // Schedules the next attempt of the series that follows the quick attempts.
    void scheduleBackOffAttempt();
    void QX_onBackOffTimer(fnd::Timer& timer);
    // The context says the profile is signed in (its store keeps that across runs).
    bool profileIsAuthorized() const;
    // The session may not reconnect until the next sign-in.
    void endSession();
    // The logout's not-available status, the flags it goes with and its description.
    struct LogoutStatus {
        qint32 status = kStatusNotAvail;
        qint32 flags = 0;
        std::optional<QString> description;
    };
    void logoutWithStatus(const LogoutStatus& status);
    // Sends the not-available status; the connection closes once it is written.
    void closeSignedOutConnection(const LogoutStatus& status);
    // Ends the connection a logout took over (the attempt failed, or was closed): nothing is
    // reported. False when the logout took no connection over.
    bool endConnectionTakenByLogout();
    // Whether a sign-in under `name` with `password` is of the account signed in last.
    bool isSameAccount(const QString& name, const QByteArray& passwordDigest) const;
    // The login was refused (by the server, or here for want of a number or an alias).
    void loginRefused();
    void refuseSignInWithoutIdentity();
    void removeOutletCookies();
    bool isOwnNumber(qint32 qxNumber) const;

    // What the logged-in connection owes an answer to (a text, a conference's creation, the
    // contacts' statuses). A server that leaves it unanswered for kAnswerTimeout (counted afresh
    // from each answer it does give) has stopped answering, however open its socket looks: the
    // connection is closed as lost, and the reconnection takes over. The requests whose answers
    // the connection took with it are heard lost (clientDidLoseAnswerWithSequenceNumber).
    void awaitAnswer(qint32 sequenceNumber);
    void awaitContactListAnswer();
    void answered(qint32 sequenceNumber);
    void contactListAnswered();
    void answerArrived();
    void startAnswerTimer();
    // The connection ended: nothing more is owed on it.
    void forgetAwaitedAnswers();
    void QX_onAnswerTimer(fnd::Timer& timer);

    // A request of the account's screens goes out at once on a logged-in connection. While the
    // client works its way back to a login by itself (isReconnecting) it is held, and goes out
    // after that login in the order given; held requests belong to their session: its end, a
    // sign-in of another account or attempts that stop drop them. A request that cannot go out
    // is heard dropped by the observers (clientDidDropRequestWithSequenceNumber), unless it
    // carries no number (0). Texts are not held: their waits settle them (sent, or not known yet).
    void sendRequest(qint32 sequenceNumber, std::function<void(QXNetwork&)> write);
    void writeHeldRequests();
    void dropHeldRequests();
    void reportDroppedRequests(std::vector<qint32> sequenceNumbers);
    struct HeldRequest {
        qint32 sequenceNumber = 0;
        std::function<void(QXNetwork&)> write;
    };
    std::vector<HeldRequest> heldRequests_;

    std::weak_ptr<QXClientContext> context_;
    std::shared_ptr<QXNetwork> qxNetwork_;
    bool isConnected_ = false;
    bool connecting_ = false;
    bool isLoggedIn_ = false;
    qint32 reconnectAttemptsCount_ = 0;
    qint32 reconnectAttemptsMaxCount_ = kReconnectAttemptsMaxCount;
    std::unique_ptr<QXMulticastDelegate<QXClientDelegate>> multicastDelegate_;
    bool receivedListNotification_ = false;
    std::shared_ptr<net::Reachability> reachability_;
    double reconnectAttemptTimeinterval_ = kReconnectAttemptTimeinterval;
    std::optional<QVariantList> otherInstances_;

    // A sign-in has given the credentials to log in with.
    bool hasCredentials_ = false;
    // The last sign-in named neither a number nor an alias.
    bool signInWithoutIdentity_ = false;
    // The last sign-in opens the session as not available: it is not kept trying.
    bool signInNotAvailable_ = false;
    // The last sign-in waits for the push registration to start it (reconnectWithDeviceTokenAndState).
    bool registrationAwaited_ = false;
    // Counts the sign-ins, so that a refusal posted for one is dropped once another began.
    quint64 signInCount_ = 0;
    // Counts the ends of sessions, so that an end made by an observer while it hears of an
    // event is seen by the code that raised the event.
    quint64 sessionEnds_ = 0;
    // When the current connection's login was accepted (monotonic time of the shared clock).
    std::optional<fnd::Duration> loggedInAt_;
    // The session should be online: a sign-in started it and nothing has ended it since.
    bool sessionWanted_ = false;
    // A logout made while an attempt was still running took its connection over: should its
    // login land, this status is sent and the connection closed, so that an account the user
    // signed out is never online, and the login is never announced.
    std::optional<LogoutStatus> logoutOnLogin_;
    // An attempt failed (no connection, or one lost before its login) since the session last
    // logged in or was signed in.
    bool attemptFailed_ = false;
    std::shared_ptr<fnd::Timer> reconnectTimer_;
    // The account logged in since its session was last ended (logout, refusal, the server's
    // end, a not-available status, disconnect) or its credentials changed: only then does the
    // session keep trying once the quick attempts ran out (as it does for a profile signed in
    // since an earlier run). A first sign-in that never got through is the user's to repeat;
    // one made again for the same account (the window activated, a status chosen) keeps the
    // session's standing.
    bool hasLoggedIn_ = false;
    // The names the account signed in under (the alias or number of its sign-ins, and the
    // number its login reported) and its password digest, to tell a new account from the same
    // one: an account first signed in by its alias signs in by its number afterwards.
    QStringList accountNames_;
    QByteArray passwordDigest_;
    // Attempts of the series after the quick ones, since the session last stood.
    qint32 backOffAttempts_ = 0;
    // The series after the quick attempts runs for the current sign-in (a login ends it).
    bool retrying_ = false;
    // Observers heard that the attempts ran out since the session last logged in.
    bool ranOutReported_ = false;
    bool hasEverLoggedIn_ = false;
    // Counts the attempts, so that a failure posted for one is dropped once another began.
    quint64 attemptSerial_ = 0;
    // The connection announced the close now being reported (networkWillDisconnectWithError).
    bool closeAnnounced_ = false;
    // The client holds one count of the application's network-activity indicator.
    bool indicatorShown_ = false;
    fnd::ObserverRegistration reachabilityObservation_;
    std::unique_ptr<fnd::SerialQueue> backgroundQueue_;
    // The sequence numbers of the texts and creations sent on this connection whose answer
    // (acknowledgement or refusal) has not come, and how many contact lists sent wait for their
    // contacts' statuses.
    std::set<qint32> awaitedAnswers_;
    int contactListsAwaited_ = 0;
    std::shared_ptr<fnd::Timer> answerTimer_;
    // Moves with every answer and every end of a connection: a verdict taken before it moved
    // is void.
    quint64 answerProgress_ = 0;
};
