/*
 * Serves a small web mail through one route of the fixture, without a session table: the sign-in
 * cookie's value is a hash of the number and password, so it can be checked by comparison alone.
 * Each request enters answer(), which notes the theme, then judges a POST by its form fields and
 * anything else by its cookies. The counters and the set of read letters are changed only there.
 */
#include "tests/peer/MailService.h"

#include <QCryptographicHash>
#include <QNetworkCookie>
#include <QUrlQuery>

namespace peer {

// The same account has the same session in every run: a client keeps its cookies across a
// restart of the demo and stays signed in to the mail with them.
MailService::MailService(WebServiceFixture& fixture, QString number, QString password)
    : number_(std::move(number)), password_(std::move(password)),
      session_(QCryptographicHash::hash((QStringLiteral("mail:") + number_ + u':' + password_).toUtf8(),
                                        QCryptographicHash::Sha256)
                   .toHex())
{
    // The route calls back into this object, so the service must outlive any request served
    // through it.
    fixture.route(QString(), kPath, [this](const WebRequest& request) { return answer(request); });
}

QByteArray MailService::inboxPage()
{
    return "<!DOCTYPE html><html><head><title>Odebrane</title>"
           "<script>window.addEventListener('load', function() {"
           " if (typeof qx !== 'undefined') qx.loaded(); });</script></head>"
           "<body><h1>Odebrane</h1>"
           "<a id=foreign href=\"https://example.invalid/\" target=_blank>gdzie indziej</a>"
           "<a id=plain href=\"http://127.0.0.1:1/mail\">bez szyfrowania</a>"
           "<a id=inside href=\"/mail?folder=2\">folder</a></body></html>";
}

QByteArray MailService::signedInPage(const QString& theme) const
{
    // The theme reaches only a maker set through setInboxPage; the built-in page ignores it.
    return inboxMaker_ ? inboxMaker_(theme) : inboxPage();
}

QByteArray MailService::signInPage()
{
    return "<!DOCTYPE html><html><head><title>Zaloguj</title></head><body>Zaloguj się</body></html>";
}

WebReply MailService::answer(const WebRequest& request)
{
    const QString theme = request.query().queryItemValue(QStringLiteral("theme"));
    // Noted before the sign-in is judged, so refused requests are recorded too.
    themes_ << theme;
    if (request.method == QLatin1String("POST")) {
        ++formPosts_;
        // Form fields decode "+" as a blank and every %XX from UTF-8.
        auto field = [&](const QString& name) {
            // The plus signs are replaced while the value is still encoded, so an encoded plus
            // survives: "a+b%2Bc" becomes "a b+c".
            QString value = request.formFields().queryItemValue(name, QUrl::FullyEncoded);
            value.replace(u'+', u' ');
            return QUrl::fromPercentEncoding(value.toUtf8());
        };
        if (field(QStringLiteral("m_login")) == number_ && field(QStringLiteral("m_password")) == password_) {
            ++signedInPages_;
            return WebReply::text(200, signedInPage(theme), "text/html; charset=utf-8")
                .withCookie(kCookieName, session_, "/", "; Secure; HttpOnly");
        }
        // A failed form gets status 200 as well, and its cookies are not looked at.
        return WebReply::text(200, signInPage(), "text/html; charset=utf-8");
    }
    // parseCookies reads the Set-Cookie form, where a semicolon starts an attribute and a newline
    // starts the next cookie. Without the replacement, the cookies after the first would be taken
    // for attributes.
    for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(request.header("Cookie").replace("; ", "\n"))) {
        // contains() comes first because value() gives an empty array for an unknown name, which
        // would equal a cookie with an empty value.
        const bool signIn = (cookie.name() == kCookieName && cookie.value() == session_)
                            || (otherSignIns_.contains(cookie.name()) && otherSignIns_.value(cookie.name()) == cookie.value());
        if (signIn) {
            bool letter = false;
            // A missing or non-numeric "read" leaves the flag false and shows the page. "read=7"
            // stores 7 and is not counted as a signed-in page.
            const int read = request.query().queryItemValue(QStringLiteral("read")).toInt(&letter);
            if (letter) {
                readLetters_.insert(read);
                return WebReply::text(204, QByteArray(), "text/plain");
            }
            ++signedInPages_;
            return WebReply::text(200, signedInPage(theme), "text/html; charset=utf-8");
        }
    }
    return WebReply::text(200, signInPage(), "text/html; charset=utf-8");
}

} // namespace peer
