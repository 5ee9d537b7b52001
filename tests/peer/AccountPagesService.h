#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace peer {

class TestCertificateAuthority;

// The loopback account pages: "POST /authcenter/token/<number>" gives a session token to a
// request carrying "Authorization: IMToken <the account's token>", and the account-completion
// and edit-profile pages ("/authcenter/complete", "/authcenter/edit") are plain HTML pages that
// name the token and number they were opened with, or what a page maker set here draws for the
// request (the demo's own pages). The token answer can be made to fail.
class AccountPagesService {
public:
    enum class TokenAnswer {
        Token,       // 200 {"result":{"token":…}}
        NotJSON,     // 200 with an HTML page
        NoToken,     // 200 {"result":{}}
        ServerError, // 500
        Slow,        // the headers, then nothing until fixture().releaseStalled()
    };

    AccountPagesService();
    explicit AccountPagesService(const TestCertificateAuthority& authority);
    ~AccountPagesService();
    AccountPagesService(const AccountPagesService&) = delete;
    AccountPagesService& operator=(const AccountPagesService&) = delete;

    QUrl baseURL() const { return fixture_->baseURL(); }
    WebServiceFixture& fixture() { return *fixture_; }

    // The account's IM token and the session token it is given.
    void addAccount(const QString& number, const QString& imToken, const QString& sessionToken);
    void setTokenAnswer(TokenAnswer answer) { tokenAnswer_ = answer; }
    // The HTML of both pages for a request, in place of the plain pages.
    using PageMaker = std::function<QByteArray(const WebRequest& request)>;
    void setPageMaker(PageMaker maker) { pageMaker_ = std::move(maker); }

    // The configuration's templates for these pages.
    QString tokenURLTemplate() const;
    QString migrationURLTemplate() const;
    QString editProfileURLTemplate() const;

    QList<WebRequest> tokenRequests(const QString& number) const;
    QList<WebRequest> pageRequests() const;

private:
    WebReply tokenReply(const QString& sessionToken) const;
    WebReply page(const QString& title, const WebRequest& request) const;

    std::unique_ptr<WebServiceFixture> fixture_;
    TokenAnswer tokenAnswer_ = TokenAnswer::Token;
    PageMaker pageMaker_;
};

} // namespace peer
