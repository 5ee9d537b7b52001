// Input: "Set-Cookie" field values, one per line, as an answer of https://www.example.pl/a/b
// sends them. Whatever is kept must belong to that host's domain, and asking for the cookies
// of the URL, writing the "Cookie" field of them and deleting them must hold.
#include "platform/net/CookieStore.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_set_cookie";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;

    const QUrl url(QStringLiteral("https://www.example.pl/a/b"));
    QList<std::pair<QString, QString>> fields;
    for (const QByteArray& line : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n'))
        fields.append({QStringLiteral("Set-Cookie"), QString::fromUtf8(line)});
    net::CookieStore store;
    const int accepted = store.setCookiesFromResponseHeaderFieldsForURL(fields, url);
    const QList<QNetworkCookie> kept = store.cookies();
    if (accepted < 0 || kept.size() > accepted)
        std::abort();
    for (const QNetworkCookie& cookie : kept) {
        QString domain = cookie.domain();
        if (domain.startsWith(QLatin1Char('.')))
            domain.remove(0, 1);
        if (domain != url.host() && !url.host().endsWith(QLatin1Char('.') + domain))
            std::abort();
    }
    (void)net::CookieStore::requestHeaderFieldsWithCookies(store.cookiesForURL(url));
    store.deleteCookiesForURL(url);
    store.deleteAllCookies();
    if (!store.cookies().isEmpty())
        std::abort();
    return 0;
}
