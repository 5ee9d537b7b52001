/*
 * Serves session tokens and account pages from an HTTPS loopback fixture. The constructor routes
 * the two pages, while token routes are added one account at a time, so addAccount must run before
 * that account's client asks. Handlers read the answer mode and the page maker when a request
 * arrives, so a test can change either between requests. The URL templates join the fixture's
 * address to these same paths and leave the placeholders for the client to fill in.
 */
#include "tests/peer/AccountPagesService.h"

#include "tests/peer/TestCertificateAuthority.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace peer {

namespace {
const QString kCompletePath = QStringLiteral("/authcenter/complete");
const QString kEditPath = QStringLiteral("/authcenter/edit");
} // namespace

AccountPagesService::AccountPagesService() : AccountPagesService(TestCertificateAuthority::shared()) {}

// The handlers hold this object's address, so it has to stay in place for as long as the fixture
// serves requests.
AccountPagesService::AccountPagesService(const TestCertificateAuthority& authority)
    : fixture_(WebServiceFixture::https(authority))
{
    fixture_->route(QStringLiteral("GET"), kCompletePath,
                    [this](const WebRequest& request) { return page(QStringLiteral("Mój profil"), request); });
    fixture_->route(QStringLiteral("GET"), kEditPath, [this](const WebRequest& request) { return page(QStringLiteral("Zmień dane"), request); });
}

AccountPagesService::~AccountPagesService() = default;

// The session token is copied into the route and fixed from then on; only the kind of answer can
// change later.
void AccountPagesService::addAccount(const QString& number, const QString& imToken, const QString& sessionToken)
{
    fixture_->route(QStringLiteral("POST"), QStringLiteral("/authcenter/token/") + number,
                    WebServiceFixture::requiringToken(imToken, [this, sessionToken](const WebRequest&) {
                        return tokenReply(sessionToken);
                    }));
}

WebReply AccountPagesService::tokenReply(const QString& sessionToken) const
{
    switch (tokenAnswer_) {
    case TokenAnswer::Token:
        return WebReply::json(QJsonDocument(QJsonObject{
            {QStringLiteral("result"), QJsonObject{{QStringLiteral("token"), sessionToken}}}}));
    case TokenAnswer::NotJSON:
        return WebReply::text(200, "<html><body>Service unavailable</body></html>", "text/html");
    case TokenAnswer::NoToken:
        return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject()}}));
    case TokenAnswer::ServerError:
        return WebReply::text(500, "internal error");
    case TokenAnswer::Slow: {
        WebReply reply = WebReply::json(QJsonDocument(QJsonObject{
            {QStringLiteral("result"), QJsonObject{{QStringLiteral("token"), sessionToken}}}}));
        // No body bytes go out before the stall. The reply is otherwise the same as for Token, so
        // a released request ends in success.
        reply.stallAfter = 0;
        return reply;
    }
    }
    // Reached only by a value outside the enum, as each case above returns.
    return WebReply::text(500, "");
}

WebReply AccountPagesService::page(const QString& title, const WebRequest& request) const
{
    // The maker's HTML replaces the whole page and is sent as it stands, without escaping.
    if (pageMaker_)
        return WebReply::text(200, pageMaker_(request), "text/html; charset=utf-8");
    // The two-argument arg() fills both %1 places and %2 in a single pass, so a percent sequence
    // inside a value is not substituted again. A request without a uin gives an empty number.
    const QString body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                        "<body><h1>%1</h1><p>Konto %2</p></body></html>")
                             .arg(title.toHtmlEscaped(), request.query().queryItemValue(QStringLiteral("uin")).toHtmlEscaped());
    return WebReply::text(200, body.toUtf8(), "text/html; charset=utf-8");
}

QString AccountPagesService::tokenURLTemplate() const
{
    // The placeholder is joined on as text after the URL has become a string, because QUrl would
    // treat its percent signs as escapes.
    return baseURL().toString() + QStringLiteral("/authcenter/token/%USER%");
}

QString AccountPagesService::migrationURLTemplate() const
{
    return baseURL().toString() + kCompletePath + QStringLiteral("?token=%TOKEN%&uin=%UIN%");
}

QString AccountPagesService::editProfileURLTemplate() const
{
    return baseURL().toString() + kEditPath + QStringLiteral("?token=%TOKEN%&uin=%UIN%");
}

QList<WebRequest> AccountPagesService::tokenRequests(const QString& number) const
{
    return fixture_->requestsForPath(QStringLiteral("/authcenter/token/") + number);
}

QList<WebRequest> AccountPagesService::pageRequests() const
{
    // Grouped by page, not by arrival: requests for the completion page come first, then those for
    // the edit page.
    return fixture_->requestsForPath(kCompletePath) + fixture_->requestsForPath(kEditPath);
}

} // namespace peer
