#pragma once

#include "tests/peer/IMFrame.h"
#include "tests/peer/LoginCheck.h"

#include <QByteArray>
#include <QPointer>
#include <QSslSocket>
#include <QStringList>

#include <google/protobuf/message.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace peer {

class IMServer;

// One client connection of the loopback IM server: reads and records frames, hands each to
// the server's handler for its type, and writes whatever the test or a handler sends, whole,
// split into pieces, or several frames in one write.
class IMSession {
public:
    IMSession(IMServer& server, QSslSocket* socket);
    ~IMSession();
    IMSession(const IMSession&) = delete;
    IMSession& operator=(const IMSession&) = delete;

    IMServer& server() const { return server_; }
    bool isOpen() const;

    // Every frame received, in order, with the shared clock's time of arrival.
    const std::vector<IMFrame>& received() const { return received_; }
    std::vector<IMFrame> receivedOfType(std::uint32_t type) const;

    void send(std::uint32_t type, const QByteArray& body = {});
    void sendMessage(std::uint32_t type, const google::protobuf::Message& message);
    // The error report (159) on a message the session sent (its type and sequence number),
    // under the server's sequence number `seq`.
    void sendError(std::uint32_t errorType, std::uint32_t seq, std::uint32_t messageType, std::uint32_t messageSeq);
    // The error type of a text the server cannot keep (its disk full): the client marks it not
    // delivered at once and shows no access error, which this is not.
    static constexpr std::uint32_t kTextNotKeptError = 4;
    // Raw bytes in one write (several frames coalesced, or a frame that lies).
    void sendRaw(const QByteArray& bytes);
    // Raw bytes in writes of `pieceSize` bytes, each flushed in its own turn of the event loop.
    void sendInPieces(const QByteArray& bytes, int pieceSize);

    // Ends the session with packet 11 (with a one-byte body or none), then closes.
    void endSession(bool withBody);
    // Closes the connection without a word.
    void close();

    // The login exchange as the server saw it.
    const IMWelcomeSent& welcomeSent() const { return welcome_; }
    const std::optional<CliLogin>& login() const { return login_; }
    const QStringList& loginProblems() const { return loginProblems_; }
    const std::optional<IMAccount>& account() const { return account_; }

    // The server's welcome (its configured kind, seed and magic key), or one of the given kind
    // written in pieces of `pieceSize` bytes (0: whole). The login is checked against it.
    void sendWelcome();
    void sendWelcome(IMWelcomeKind kind, int pieceSize);

    // Used by the server's handlers.
    void setLoginResult(CliLogin login, QStringList problems, std::optional<IMAccount> account);

private:
    void onReadyRead();
    void writePieces();

    IMServer& server_;
    QPointer<QSslSocket> socket_;
    QByteArray buffer_;
    std::vector<IMFrame> received_;
    IMWelcomeSent welcome_;
    std::optional<CliLogin> login_;
    QStringList loginProblems_;
    std::optional<IMAccount> account_;
    QList<QByteArray> pendingPieces_;
};

} // namespace peer
