#pragma once

#include "Framework/QXFramework/QXURLConnection/QXURLConnection.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/net/Socket.h"
#include "protocol/QXFrameReader.h"
#include "protocol/QXNetworkDelegate.h"
#include "protocol/qxprotocol.pb.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// Failures the connection reports as its own reason for ending (networkWillDisconnectWithError).
inline const QString QXNetworkErrorDomain = QStringLiteral("QXNetwork");
enum QXNetworkErrorCode : int {
    QXNetworkErrorFrameTooLong = 1,     // a header declared a body above QXFrame::kMaxBodyLength
    QXNetworkErrorHandshakeTimedOut = 2, // no welcome, or no verdict on the login, in time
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
    // and its verdict (from the login).
    static constexpr std::chrono::seconds kHandshakeTimeout{30};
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
    // One received frame, by packet type (the dispatch table). Public for in-memory streams.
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
    void tearDown();
    void closeWithError(const fnd::Error& error);
    void failLoadBalancerWithKey(const char* key, const char* fallback);
    void startHandshakeTimer();
    void stopHandshakeTimer();
    void sendLogin(std::uint32_t seed, std::optional<std::uint32_t> magicKey);
    void sessionEndedByServer(bool withBody);
    void loginRefused();

    std::weak_ptr<QXNetworkDelegate> delegate_;
    mutable std::mutex socketMutex_;
    std::shared_ptr<net::Socket> socket_;
    std::shared_ptr<QXURLConnection> qxURLConnection_;
    QString server_;
    quint16 port_ = 0;
    qint32 qxNumber_ = 0;
    QString qxPassword_;
    qint32 qxStatus_ = 1;
    std::optional<QString> qxDescription_;
    bool qxFriendsMode_ = false;
    std::shared_ptr<fnd::Timer> pingTimer_;
    QXFrameReader reader_;
    bool qxSSLMode_ = true;
    std::optional<QString> qxEmail_;
    std::optional<QString> deviceToken_;
    bool isPNEnabled_ = false;
    QString acceptedServerDomain_;
    std::shared_ptr<fnd::Timer> handshakeTimer_;
    bool readingStopped_ = false;
};
