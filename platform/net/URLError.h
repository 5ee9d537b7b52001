#pragma once

#include <QString>

namespace net {

// The domain and codes of failures of the HTTP layer. The codes follow the phone platform's
// URL-loading error codes, which the system's callers and logs know.
inline const QString URLErrorDomain = QStringLiteral("NSURLErrorDomain");

enum URLErrorCode : int {
    URLErrorUnknown = -1,
    URLErrorCancelled = -999,
    URLErrorBadURL = -1000,
    URLErrorTimedOut = -1001,
    URLErrorUnsupportedURL = -1002,
    URLErrorCannotFindHost = -1003,
    URLErrorCannotConnectToHost = -1004,
    URLErrorNetworkConnectionLost = -1005,
    URLErrorHTTPTooManyRedirects = -1007,
    URLErrorNotConnectedToInternet = -1009,
    URLErrorBadServerResponse = -1011,
    URLErrorCannotDecodeContentData = -1016,
    URLErrorSecureConnectionFailed = -1200,
    URLErrorCannotOpenFile = -3000,
    URLErrorServerCertificateUntrusted = -1202,
};

} // namespace net
