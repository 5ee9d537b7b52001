#pragma once

#include "Framework/QXFramework/QXURLConnection/QXURLConnection.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/net/Socket.h"
#include "protocol/QXFrameReader.h"
#include "protocol/QXContactListContact.h"
#include "protocol/QXContactLookup.h"
#include "protocol/QXNetworkDelegate.h"
#include "protocol/QXPendingImageRequests.h"
#include "protocol/QXRecordCursor.h"
#include "protocol/QXReusedMessage.h"
#include "protocol/QXServerEventHold.h"
#include "protocol/qxprotocol.pb.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariantMap>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QXServerEventReceipt;

// Failures the connection reports as its own reason for ending (networkWillDisconnectWithError).
inline const QString QXNetworkErrorDomain = QStringLiteral("QXNetwork");
enum QXNetworkErrorCode : int {
    QXNetworkErrorFrameTooLong = 1,     // a header declared a body above QXFrame::kMaxBodyLength
    QXNetworkErrorHandshakeTimedOut = 2, // no welcome, or no verdict on the login, in time
    QXNetworkErrorAnswerTimedOut = 3,    // the server left what it owes unanswered (closeForWantOfAnswer)
};

// The client's one connection to the IM server: asks the load balancer for the server's
// address, opens a TLS connection to it, cuts the stream into frames, answers the welcome
// with the login, keeps the connection alive with a ping every 30 s, and reports everything
// to its one delegate (the session client). Lives on the main thread; QX_sendPacketWithData
// may be called from any thread. Hold it in a std::shared_ptr (its timers, socket and
// balancer request refer back to it weakly).
class QXNetwork : public net::SocketDelegate,
                  public QXURLConnectionDelegate,
                  public QXFrameSink,
                  public std::enable_shared_from_this<QXNetwork> {
public:
    // Packet types of the connection and the login exchange.
    enum PacketType : std::uint32_t {
        kPacketWelcomeLegacy = 1,
        kPacketPing = 8,
        kPacketLoginRefused = 9,
        kPacketSessionEnd = 11,
        kPacketLoginOkLegacy = 53,
        kPacketContactListStatuses = 55,
        kPacketStatusChange = 56,
        kPacketLoginFailedDetail = 67,
        kPacketLogin = 131,
        kPacketWelcome = 156,
        kPacketLoginOk = 157,
    };

    static constexpr std::chrono::seconds kPingInterval{30};
    // How long the server may take to send its welcome (from the start of the connection),
    // and its verdict (from the login). A connection that is logged in is no longer timed.
    static constexpr std::chrono::seconds kHandshakeTimeout{30};
    // A server gone without a word (the client's machine slept, a router forgot the
    // connection) is noticed by the socket: probed after this long without traffic, and given
    // up when what was written (a ping, at the latest) stays unacknowledged this long.
    static constexpr std::chrono::seconds kDeadPeerIdle{60};
    static constexpr std::chrono::seconds kDeadPeerTimeout{60};
    static constexpr qint32 kLoadBalancerTag = 3;
    static constexpr std::uint32_t kProtocolVersionTLS = 0x03A46E54;
    static constexpr std::uint32_t kProtocolVersionPlain = 0x03846E54;
    static constexpr std::uint32_t kLoginCapabilities = 0x40000; // CAPS_MOBILE_APP
    static constexpr std::uint32_t kHashAlgorithmSHA1 = 4;
    static constexpr std::uint32_t kStatusFriendsFlag = 0x8000;
    static constexpr int kHashLength = 64;
    static constexpr int kMaxUnifiedIdTextLength = 255;

    // initWithDelegate:
    explicit QXNetwork(std::weak_ptr<QXNetworkDelegate> delegate);
    ~QXNetwork() override;
    QXNetwork(const QXNetwork&) = delete;
    QXNetwork& operator=(const QXNetwork&) = delete;

    // One connection attempt: the load-balancer request on `url` (the configured base), then
    // the rest driven by its answer.
    void connectToServer(const QString& url);
    // Ends the connection at once, silently (no event).
    void disconnect();
    // Ends the connection silently once what was sent has gone out (a sign-out's last
    // status): from now on nothing is read, answered or kept alive.
    void disconnectAfterWriting();
    // The server has left an answer it owes unanswered for too long (its owner keeps the
    // count): a server that no longer answers is as good as gone, so the connection is closed
    // and reported like a lost one (networkWillDisconnectWithError, then networkDidDisconnect).
    // Nothing happens without a connection.
    void closeForWantOfAnswer();
    // What ended the last attempt or connection: the balancer request's error, the socket's,
    // or the connection's own; none when it ended without one (an answer the balancer gave,
    // an orderly close). Cleared when an attempt starts.
    const std::optional<fnd::Error>& lastConnectionError() const { return lastConnectionError_; }
    // Kept for the next login; sends nothing. A description of std::nullopt sends none.
    void setStatusWithDescription(qint32 status, std::optional<QString> description);

    std::weak_ptr<QXNetworkDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QXNetworkDelegate> delegate) { delegate_ = std::move(delegate); }
    qint32 qxNumber() const { return qxNumber_; }
    void setQxNumber(qint32 number) { qxNumber_ = number; }
    const QString& qxPassword() const { return qxPassword_; }
    void setQxPassword(QString password) { qxPassword_ = std::move(password); }
    const std::optional<QString>& qxEmail() const { return qxEmail_; }
    void setQxEmail(std::optional<QString> email) { qxEmail_ = std::move(email); }
    const std::optional<QString>& deviceToken() const { return deviceToken_; }
    void setDeviceToken(std::optional<QString> token) { deviceToken_ = std::move(token); }
    bool isPNEnabled() const { return isPNEnabled_; }
    void setIsPNEnabled(bool enabled) { isPNEnabled_ = enabled; }
    const QString& server() const { return server_; }
    quint16 port() const { return port_; }
    qint32 qxStatus() const { return qxStatus_; }
    const std::optional<QString>& qxDescription() const { return qxDescription_; }
    bool qxFriendsMode() const { return qxFriendsMode_; }
    bool qxSSLMode() const { return qxSSLMode_; }
    // The configured server domain: the balancer's host must be it or a name inside it.
    const QString& acceptedServerDomain() const { return acceptedServerDomain_; }
    void setAcceptedServerDomain(QString domain) { acceptedServerDomain_ = std::move(domain); }

    // -- Frames
    // Writes one frame (header and body in one write). Any thread; lost when not connected.
    void QX_sendPacketWithData(std::uint32_t type, QByteArrayView data = {});
    // Starts reading a frame header.
    void QX_readQXHeaderPacket();
    // One received frame, by packet type (the dispatch table). Public for in-memory streams,
    // whose caller keeps the network alive through it (the socket's reads hold it themselves).
    void QX_dispatchPacketWithData(std::uint32_t type, QByteArrayView data);

    // -- Socket events
    void socketDidConnectToHostPort(net::Socket&, const QString& host, quint16 port) override;
    void socketDidReadDataWithTag(net::Socket&, const QByteArray& data, long tag) override;
    void socketDidWriteDataWithTag(net::Socket&, long tag) override;
    void socketDidDisconnectWithError(net::Socket&, const std::optional<fnd::Error>& error) override;

    // -- Frames cut from the stream (the socket's, or an in-memory one)
    bool frameReaderDidReadFrame(std::uint32_t type, QByteArrayView body) override;
    void frameReaderDidRejectFrame(std::uint32_t type, std::uint32_t declaredLength) override;

    // -- Load balancer
    void QX_requestLoadBalancer(const QString& url);
    // The balancer's URL for the base `url`, the number and the user agent.
    static QUrl QX_loadBalancerURLWithBaseNumberUserAgentSSL(const QString& url, qint32 qxNumber,
                                                              const QString& userAgent, bool ssl);
    bool QX_parseLoadBalancerResponseData(QByteArrayView data);
    void QX_connectToQXMainServer();
    void qxConnectionWithTagDidReceiveResponseCodeAndData(QXURLConnection&, qint32 tag, qint32 responseCode,
                                                          const QByteArray& data) override;
    void qxConnectionWithTagDidFailWithError(QXURLConnection&, qint32 tag,
                                             const std::optional<fnd::Error>& error) override;
    void qxConnectionDidConnectionFailedWithTag(QXURLConnection&, qint32 tag) override;

    static bool QX_isValidQXServer(const QString& host, const QString& acceptedDomain);
    static bool QX_isQXUrl(const QString& host, const QString& acceptedDomain);
    static bool QX_isValidIPAddress(const QString& host);

    // -- Keep-alive
    void QX_startPingTimer();
    void QX_stopPingTimer();
    void QX_pingTimerMethod(fnd::Timer& timer);
    void QX_sendPing();

    // -- Login
    void QX_sendLogin(std::uint32_t seed);
    void QX_sendLoginWithSeedAndMagicKey(std::uint32_t seed, std::uint32_t magicKey);
    // The login as this connection fills it, without magicResponse.
    CliLogin QX_prepareLoginPacketWith(std::uint32_t seed) const;
    void QX_parseWelcomeDataLength(QByteArrayView data);
    void QX_parseLegacyWelcomeDataLength(QByteArrayView data);
    void QX_parseLoginOkGenericDataLength(QByteArrayView data);
    void QX_parseLoginOkLegacyDataLength(QByteArrayView data);
    void QX_parseLoginFailedDetailNotificationDataLength(QByteArrayView data);

    // Unified identifier: kind (0 number, 1 e-mail alias), length, text.
    static QByteArray QX_dataWithUnifiedIdFromQXNumber(qint32 number);
    // The alias form; empty when the alias's UTF-8 form is longer than 255 bytes.
    static QByteArray QX_dataWithUnifiedIdFromText(const QString& text);
    static qint32 QX_qxNumberFromUnifiedIdData(QByteArrayView data);
    // 64 bytes: SHA-1 of the password's UTF-8 bytes and the seed (little-endian), zero-padded.
    static QByteArray QX_dataWithHashSHA1WithTextAndSeed(const QString& text, std::uint32_t seed);
    static void hashSHA1WithTextWithSeed(std::uint8_t output[20], const QString& text, std::uint32_t seed);
    // The answer to a welcome's magic key:
    //   rotl32(seed ^ magicKey, 7) * 0x9E3779B1 + 0x7F4A7C15   (all modulo 2^32)
    static std::uint32_t QX_magicResponseWithSeedAndMagicKey(std::uint32_t seed, std::uint32_t magicKey);

    // -- Send operations: each builds one packet and writes it on the caller's thread
    // An ordinary text (packet 125); the html text is accepted and not sent.
    void sendMessageAsPlainTextAndHtmlTextToQXNumberWithNumber(const QString& text, const QString& html,
                                                               qint32 qxNumber, qint32 sequenceNumber);
    // The own status (packet 56); it also becomes the status of the next login.
    void sendStatusWithDescription(qint32 status, const std::optional<QString>& description);

    // -- Acknowledgement of a received packet (packet 134), written after its parser has told
    // the delegate; `seqNumber` is the received message's own.
    void QX_sendAckTypeWithSeqNumber(qint32 ackType, qint32 seqNumber);
    // A hold on the acknowledgement of the server event the delegate is being told of (an empty
    // one outside that telling), for a handler whose write comes only later.
    QXServerEventHold holdServerEventBeingDelivered();
    // The acknowledgement, written only while `connection` is still the current one (none for
    // an in-memory stream): what a closed connection brought is offered again at the next login.
    void acknowledgeOnConnection(const net::Socket* connection, qint32 ackType, qint32 seqNumber);

    // ==== Conferences, texts to phones, server events and errors, token and settings ====
    // Packet types of this family. The two directions are numbered apart: 71, 80, 82 and 83
    // mean one thing sent and another received.
    enum ConferencePacketType : std::uint32_t {
        kPacketConferenceCreate = 71,            // out
        kPacketConferenceFullStateRequest = 72,  // out
        kPacketConferenceReject = 80,            // out
        kPacketConferenceAccept = 81,            // out
        kPacketConferenceLeave = 82,             // out
        kPacketConferenceKick = 83,              // out
        kPacketConferenceClose = 88,             // out
        kPacketConferenceClientText = 141,       // out, CliConferenceText
        kPacketConferenceInvite = 144,           // out
        kPacketConferenceChangePrivileges = 145, // out
        kPacketConferenceCreated = 69,
        kPacketConferenceCreationFailed = 70,
        kPacketConferenceError = 71,
        kPacketConferenceInviteCancel = 80,
        kPacketConferenceKicked = 82,
        kPacketConferenceClosed = 83,
        kPacketConferencePropertiesChanged = 84,
        kPacketConferenceRejected = 87,
        kPacketConferenceForwardedLeft = 102,
        kPacketConferenceText = 136,             // SrvConferenceText
        kPacketConferenceForwardedText = 142,    // SrvConferenceForwardedText
        kPacketConferenceInvited = 146,
        kPacketConferenceFullInfo = 147,
        kPacketConferenceMembershipChanged = 148,
        kPacketConferenceForwardedInvite = 149,
        kPacketConferenceMembership = 158,       // SrvConferenceMembership
        kPacketServerEvent = 132,                // SrvEvent
        kPacketAccessToken = 140,                // SrvAccessToken
        kPacketAccountSettings = 155,            // SrvAccountSettings
        kPacketServerError = 159,                // SrvError
        kPacketSms = 163,                        // SrvSms
        kPacketForwardedSms = 165,               // SrvForwardedSms
        kPacketClientSms = 166,                  // out, CliSms
    };
    // Ack types (CliAck) of the received packets of this family.
    enum ConferenceAckType : qint32 {
        kAckConferenceText = 2,
        kAckConferenceMembership = 3,
        kAckServerError = 5,
        kAckServerEvent = 6,
        kAckSms = 8,
    };
    // A vector longer than this is refused on reading (nothing is read past its count).
    static constexpr std::uint32_t kMaxConferenceVectorCount = 1000;
    static constexpr std::uint32_t kConferenceTextClassFlags = 8;
    static constexpr std::uint32_t kSmsClassFlags = 8;
    static constexpr std::uint32_t kSmsReceiverType = 3;
    // The property-privilege key of a property: the key followed by this suffix.
    static inline const QString kConferencePrivilegeSuffix = QStringLiteral("@privilege");
    // The event type text of a system message the user must confirm.
    static inline const QString kSystemMessageEventType = QStringLiteral("notifications/system-message");

    // Conference requests (fixed-layout records); the sequence number always follows the
    // conference identifier (in the create request it comes first).
    void sendConferenceCreateWithConferencePropertiesAndNumber(const QVariantMap& properties, qint32 sequenceNumber);
    void sendConferenceFullStateRequestWithNumber(quint64 conference, qint32 sequenceNumber);
    void sendConferenceRejectWithTypeAndNumber(quint64 conference, quint32 type, qint32 sequenceNumber);
    void sendConferenceAcceptWithInfoVersionAndNumber(quint64 conference, qint32 infoVersion, qint32 sequenceNumber);
    void sendConferenceLeaveWithNumber(quint64 conference, qint32 sequenceNumber);
    void sendConferenceKickUserWithReasonAndNumber(quint64 conference, qint32 user, const QString& reason,
                                                   qint32 sequenceNumber);
    void sendConferenceCloseWithSeqNumber(quint64 conference, qint32 sequenceNumber);
    void sendConferenceInviteUsersWithPrivilegesWithNumber(quint64 conference, const QVariantMap& users,
                                                           qint32 sequenceNumber);
    void sendConferenceChangePrivilegesWithNumber(quint64 conference, const QVariantMap& users, qint32 sequenceNumber);
    // A conference text (packet 141); the html text is accepted and not sent.
    void sendConferenceMessageAsPlainTextAndHtmlTextWithNumber(quint64 conference, const QString& text,
                                                               const QString& html, qint32 sequenceNumber);
    // A text to a phone (packet 166). Any thread.
    void sendSmsWithTextToPhoneNumberWithSeqNumber(const QString& text, const QString& phoneNumber,
                                                   qint32 sequenceNumber);

    // Conference vectors. Users: decimal user number -> privileges (qint32). Properties: key ->
    // value text, and key + "@privilege" -> the property's privileges (qint32).
    static void writeUserAndPrivilegesVectorToData(const QVariantMap& users, QByteArray& data);
    static void writeKeyValuePrivilegeVectorToData(const QVariantMap& properties, QByteArray& data);
    // The same pairs as u32 count, then per pair the bytes 4 and 4, user and privileges.
    static void writeUserAndPrivilegesMapToData(const QVariantMap& users, QByteArray& data);
    // Read at the cursor and move it past what was read. Nothing for a count above
    // kMaxConferenceVectorCount (the cursor then stands right after the count) or for a vector
    // that runs past the body (the cursor is then overrun).
    static std::optional<QVariantMap> parseUserAndPrivilegesVector(QXRecordCursor& position);
    static std::optional<QVariantMap> parseKeyValuePrivilegeVector(QXRecordCursor& position);

    // Parsers of the received packets of this family (the dispatch calls them with the body).
    void QX_parseConferenceCreatedDataLength(QByteArrayView data);
    void QX_parseConferenceCreationFailedDataLength(QByteArrayView data);
    void QX_parseConferenceErrorDataLength(QByteArrayView data);
    void QX_parseConferenceInviteCancelDataLength(QByteArrayView data);
    void QX_parseConferenceKickedDataLength(QByteArrayView data);
    void QX_parseConferenceClosedDataLength(QByteArrayView data);
    void QX_parseConferencePropertiesChangedDataLength(QByteArrayView data);
    void QX_parseConferenceRejectDataLength(QByteArrayView data);
    void QX_parseConferenceForwardedLeftDataLength(QByteArrayView data);
    void QX_parseConferenceInviteDataLength(QByteArrayView data);
    void QX_parseConferenceFullInfoDataLength(QByteArrayView data);
    void QX_parseConferenceMembershipChangedDataLength(QByteArrayView data);
    void QX_parseConferenceForwardedInviteDataLength(QByteArrayView data);
    void QX_parseConferenceTextDataLength(QByteArrayView data);
    void QX_parseConferenceForwardedTextDataLength(QByteArrayView data);
    void QX_parseConferenceMembershipDataLength(QByteArrayView data);
    void QX_parseSrvSmsLength(QByteArrayView data);
    void QX_parseSrvForwardedSmsLength(QByteArrayView data);
    void QX_parseEventBrokerNotificationDataLength(QByteArrayView data);
    void QX_parseErrorDataLength(QByteArrayView data);
    void QX_parseAccessTokenNotificationDataLength(QByteArrayView data);
    void QX_parseAccountSettingsDataLength(QByteArrayView data);
    // ==== end of the conference family ====

    // ==== Texts, acknowledgements, read receipts, typing, statuses and contact list ====
    // (the text send and the own status send are declared with the send operations above)
    enum MessagesPacketType : std::uint32_t {
        kPacketAddContact = 13,           // out: one contact entry
        kPacketDeleteContact = 14,        // out: one contact entry
        kPacketContactListPart = 15,      // out: 400 contact entries, more parts follow
        kPacketContactListLastPart = 16,  // out: the last part, 1 to 400 entries
        kPacketContactListEmpty = 18,     // out, no body: the contact list is empty
        kPacketStatusChanges = 54,        // status records
        kPacketExtendedStatuses = 68,
        kPacketTypingNotify = 89,         // both directions
        kPacketOtherInstances = 91,
        kPacketContactListVersion = 92,
        kPacketClientText = 125,          // out, CliText
        kPacketText = 126,                // SrvText
        kPacketForwardedText = 130,       // SrvForwardedText
        kPacketTextAck = 135,             // SrvAck
        kPacketMessageRead = 153,         // out, CliMessageRead
        kPacketForwardedMessageRead = 154, // SrvForwardedMessageRead
    };
    // Ack type (CliAck) of a received text or forwarded text.
    static constexpr qint32 kAckText = 1;
    // Class flags of the client's texts, and the two bits it reads on a received one.
    static constexpr std::uint32_t kTextClassFlagsOrdinary = 8;
    static constexpr std::uint32_t kTextClassFlagsImageRequest = 4;
    static constexpr std::uint32_t kTextClassFlagQueued = 0x1;
    static constexpr std::uint32_t kTextClassFlagNewWindow = 0x4;
    // Contact entries per part of the contact-list notification.
    static constexpr int kContactListEntriesPerPart = 400;
    static constexpr qsizetype kStatusRecordLength = 28;
    static constexpr qsizetype kTypingRecordLength = 6;

    // Asks a contact for an image embedded in its message (packet 125, the image-request
    // option); only pieces of an image asked for are taken from that contact.
    void sendImageRequestWithSizeAndCRC32ToQXNumberWithNumber(qint32 size, qint32 crc32, qint32 qxNumber,
                                                              qint32 sequenceNumber);
    void sendMessageReadOfType(quint64 messageId, quint32 type);
    // The low 16 bits of the count travel.
    void sendTypingNotifyToQXNumber(qint32 charsCount, qint32 qxNumber);
    void sendAddContactType(qint32 qxNumber, qint32 type);
    void sendDeleteContactType(qint32 qxNumber, qint32 type);
    // The whole list in parts of at most 400 entries (15 ..., then 16), or 18 when it holds no
    // contact; numbers 0 are skipped, a number met again keeps its first type.
    void sendContactListNotification(const std::vector<std::shared_ptr<const QXContactListContact>>& contacts);
    // Whether a status record with this status word carries its description.
    static bool isStatusWithDescription(qint32 status);

    // Parsers of the received packets of this family (the dispatch calls them with the body).
    void QX_parseTextMessageNotificationDataLength(QByteArrayView data);
    void QX_parseForwardedTextMessageNotificationDataLength(QByteArrayView data);
    void QX_parseAckNotificationDataLength(QByteArrayView data);
    void QX_parseForwardedMessageReadDataLength(QByteArrayView data);
    void QX_parseTypingNotifyDataLength(QByteArrayView data);
    void QX_parseStatusChangeNotificationDataLength(QByteArrayView data);
    void QX_parseExtendedStatusNotificationDataLength(QByteArrayView data);
    void QX_parseOtherInstancesLength(QByteArrayView data);
    void QX_parseContactListChangedNotificationDataLength(QByteArrayView data);

    // The profile's contact list and preference that a forwarded text to a number outside the
    // list is checked against (set by the client's owner); without one nothing is dropped.
    void setContactLookup(std::weak_ptr<QXContactLookup> lookup);
    // The image requests waiting for their pieces.
    const QXPendingImageRequests& pendingImageRequests() const { return pendingImageRequests_; }
    // ==== end of the messages family ====

    // -- Small helpers
    // A fixed-layout text: u32 little-endian byte count, then UTF-8 without terminator.
    static QByteArray QX_dataWithStringParam(const QString& text);
    static QString QX_contactTypeDebugDescription(quint32 type);
    qint32 QX_formatStatusWithFriendsMode() const;

private:
    using PacketHandler = void (QXNetwork::*)(QByteArrayView);
    static PacketHandler QX_packetHandlerForType(std::uint32_t type);

    template <class Event>
    void notify(const Event& event)
    {
        if (auto delegate = delegate_.lock())
            event(*delegate);
    }

    std::shared_ptr<net::Socket> currentSocket() const;
    void setSocket(std::shared_ptr<net::Socket> socket);
    void readNextPart();
    void tearDown(bool afterWriting = false);
    void closeWithError(const fnd::Error& error);
    void failLoadBalancerWithKey(const char* key, const char* fallback);
    void startHandshakeTimer();
    void stopHandshakeTimer();
    void sendLogin(std::uint32_t seed, std::optional<std::uint32_t> magicKey);
    void sessionEndedByServer(bool withBody);
    void loginRefused();

    std::weak_ptr<QXNetworkDelegate> delegate_;
    // The receipt of the server event being told, while it is.
    std::shared_ptr<QXServerEventReceipt> serverEventBeingDelivered_;
    mutable std::mutex socketMutex_;
    std::shared_ptr<net::Socket> socket_;
    std::shared_ptr<QXURLConnection> qxURLConnection_;
    QString server_;
    quint16 port_ = 0;
    qint32 qxNumber_ = 0;
    QString qxPassword_;
    qint32 qxStatus_ = 1;
    std::optional<QString> qxDescription_ = QString(); // held, and empty, from the start
    bool qxFriendsMode_ = false;
    std::shared_ptr<fnd::Timer> pingTimer_;
    QXFrameReader reader_;
    bool qxSSLMode_ = true;
    std::optional<QString> qxEmail_;
    std::optional<QString> deviceToken_;
    bool isPNEnabled_ = false;
    QString acceptedServerDomain_;
    std::shared_ptr<fnd::Timer> handshakeTimer_;
    // The server accepted the login on the current connection: a later welcome is answered
    // again, but no longer timed.
    bool loggedIn_ = false;
    bool readingStopped_ = false;

    // -- Texts, statuses and contact list
    QXPendingImageRequests pendingImageRequests_;
    // Decoding storage of the packets that come most often.
    QXReusedMessage<SrvText> receivedTexts_;
    QXReusedMessage<SrvForwardedText> receivedForwardedTexts_;
    QXReusedMessage<SrvAck> receivedAcks_;
    // The acknowledgement being sent, filled anew for each (both its fields are set every time),
    // and its body, encoded here and copied into its frame at once: neither is made and
    // dropped again for each of the packets that come most often.
    CliAck sentAck_;
    QByteArray sentAckBody_;
    mutable std::mutex contactLookupMutex_;
    std::weak_ptr<QXContactLookup> contactLookup_;
    std::optional<fnd::Error> lastConnectionError_;
};
