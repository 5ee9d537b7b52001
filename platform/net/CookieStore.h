#pragma once

#include "platform/net/HttpResponse.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>

namespace net {

// The process's cookies, shared by every HTTP load (the shared HttpConnection access and
// the blocking loads' workers alike). Thread-safe. Persistent cookies survive a restart: they
// are kept in "Cookies/Cookies" under paths::library(), sealed (SealedFile.h) with a key held
// in the keychain and replaced atomically on each change; session and expired cookies are
// never written. Without a keychain the cookies last for the session only: they are secrets
// and never reach a file in the clear. Cookie values are never logged.
class CookieStore {
public:
    // The store every load uses; made on first use, reading what was kept (this first use
    // may wait, bounded, for the keychain: the application makes it once at start-up).
    static std::shared_ptr<CookieStore> sharedHTTPCookieStorage();
    // Tests put a fresh store in place (null: the next use makes the standard one again).
    static void setSharedHTTPCookieStorage(std::shared_ptr<CookieStore> store);

    // Cookies in memory only.
    CookieStore();
    // Cookies kept in `file`, sealed with `fileKey` (sealed::kKeyLength bytes); with any other
    // key the file is neither read nor written.
    CookieStore(QString file, QByteArray fileKey);
    ~CookieStore();
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    QList<QNetworkCookie> cookies() const;
    QList<QNetworkCookie> cookiesForURL(const QUrl& url) const;
    // Keeps the cookies set by an answer's "Set-Cookie" fields for `url`; returns how many
    // were accepted (a cookie for another domain than the URL's is refused).
    int setCookiesFromResponseHeaderFieldsForURL(const QList<std::pair<QString, QString>>& fields,
                                                 const QUrl& url);
    int setCookiesForURL(const QList<QNetworkCookie>& cookies, const QUrl& url);
    void deleteCookie(const QNetworkCookie& cookie);
    void deleteCookiesForURL(const QUrl& url);
    void deleteAllCookies();

    // A "Cookie" request field for the given cookies ("name=value; name2=value2"), or an
    // empty list when there are none.
    static QList<std::pair<QString, QString>> requestHeaderFieldsWithCookies(
        const QList<QNetworkCookie>& cookies);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace net
