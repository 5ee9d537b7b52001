#pragma once

#include "tests/peer/IMFrame.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace peer {

class IMServer;
class IMSession;

// What the loopback IM server sends outside conversations, and its side of texts to phones:
// - After each accepted login: the access token (140), then the account settings (155). Off
//   until a test sets a token with setAccessToken; the settings follow only with a token.
// - Texts to phones (166): acknowledged to the sending session (135, ack type 1, with a
//   message and conversation id) and copied to the sender's other sessions (165). A text
//   without its required fields is answered with 159 (error type 3).
// - Server events (132), error reports (159) and texts from phones (163) on demand.
class ConferenceServerNotices {
public:
    static constexpr std::uint32_t kSmsAckType = 1;
    static constexpr std::uint32_t kMalformedSmsError = 3;

    explicit ConferenceServerNotices(IMServer& server);
    ConferenceServerNotices(const ConferenceServerNotices&) = delete;
    ConferenceServerNotices& operator=(const ConferenceServerNotices&) = delete;

    // The token sent after each login; nothing turns the notices off again.
    void setAccessToken(std::optional<QString> token) { accessToken_ = std::move(token); }
    // (key, value) pairs, in the order sent.
    void setAccountSettings(std::vector<std::pair<QString, QString>> settings) { settings_ = std::move(settings); }
    // Sends both notices to one session now (also when no token was set: then an empty token).
    void sendLoginNotices(IMSession& session);

    // Each returns the server's sequence number of the packet it sent.
    std::uint32_t sendEvent(IMSession& session, std::uint32_t eventType, const QByteArray& data,
                            std::optional<QString> genericType = std::nullopt,
                            std::optional<std::uint64_t> eventId = std::nullopt);
    std::uint32_t sendError(IMSession& session, std::uint32_t errorType, std::uint32_t messageType,
                            std::uint32_t messageSeq, const std::vector<std::int32_t>& users,
                            std::optional<QByteArray> data = std::nullopt);
    // A text from a phone; `fromNumber` names the QX user on the phone side, when there is one.
    std::uint32_t sendSmsFromPhone(IMSession& session, const QString& phoneNumber, const QString& text,
                                   std::optional<std::int32_t> fromNumber = std::nullopt);

    // Texts to phones received so far, as (phone number, text).
    const std::vector<std::pair<QString, QString>>& smsSent() const { return smsSent_; }

private:
    void receiveSms(IMSession& session, const IMFrame& frame);
    std::vector<IMSession*> otherSessionsOf(const IMSession& session) const;

    IMServer& server_;
    std::optional<QString> accessToken_;
    std::vector<std::pair<QString, QString>> settings_;
    std::vector<std::pair<QString, QString>> smsSent_;
    std::uint32_t nextServerSeq_ = 90000;
    std::uint64_t nextMessageId_ = 0x6000000000000001ull;
    std::uint64_t nextConversationId_ = 0x6100000000000001ull;
};

} // namespace peer
