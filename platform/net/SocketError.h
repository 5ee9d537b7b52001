#pragma once

#include <QString>

namespace net {

// Failures a Socket reports with socketDidDisconnectWithError.
inline const QString SocketErrorDomain = QStringLiteral("QXSocketErrorDomain");

enum SocketErrorCode : int {
    SocketErrorConnectFailed = 1,      // refused, host not found, no route
    SocketErrorTLSFailed = 2,          // handshake failed or the peer was not trusted
    SocketErrorReadLengthTooLarge = 3, // a queued read above Socket::kMaxReadLength
    SocketErrorNetwork = 4,            // any other transport failure
};

// In the user info of a SocketErrorTLSFailed error: true when the handshake failed because the
// peer's certificate was not trusted (rather than the peer breaking the handshake off).
inline const QString SocketErrorCertificateRefusedKey = QStringLiteral("certificateRefused");

} // namespace net
