#pragma once

#include "Framework/QXFramework/QXAPINetwork/QXAPINetworkProtocol.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>
#include <utility>

class QXContext;

inline const QString kQXAPINetworkDomain = QStringLiteral("QXAPINetworkDomain");

enum QXAPINetworkErrorCode : int {
    QXAPINetworkErrorMissingCredentials = 1001, // no login or no password
    QXAPINetworkErrorAuthenticationFailed = 1002, // the site set no login cookie
};

// The profile's login to the operator's web site: a form POST with the account's number and
// password over https, then requests that carry the cookies the site set, logging in first
// when none are held. Its error texts are registered with the context's error handler.
// Every operation blocks its caller: callers that must not block run it on a worker.
class QXAPINetwork : public QXAPINetworkProtocol {
public:
    explicit QXAPINetwork(std::shared_ptr<QXContext> context);

    std::optional<fnd::Error> authenticateUserWithPass(const QString& user, const QString& password) override;
    bool isAuthenticate() override;
    std::optional<QByteArray> sendSynchronousRequestWithResponseWithErr(
        net::HttpRequest request, std::optional<net::HttpResponse>* response,
        std::optional<fnd::Error>* error) override;

    const std::shared_ptr<QXContext>& context() const { return context_; }
    // The login form's address: the web-login base followed by "/m/login/".
    QUrl webLoginURL() const;

private:
    fnd::Error handlerError(int code) const;
    // Reads the cookie store's cookies for the web-login base into the remembered ones.
    void reloadCookies();
    // The remembered cookies go only to the web site's own origin, and only over https.
    bool isWebLoginOrigin(const QUrl& url) const;

    std::shared_ptr<QXContext> context_;
    mutable std::mutex mutex_;
    QList<std::pair<QString, QString>> cookieDict_;
    QByteArray receivedData_;
    QList<QNetworkCookie> cookiesArray_;
};
