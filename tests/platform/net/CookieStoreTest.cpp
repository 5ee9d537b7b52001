/*
 * Checks a cookie store that chooses cookies by URL and, when given a file and a key, keeps the
 * lasting ones sealed on disk. Cookies go in as Set-Cookie fields together with the URL that sent
 * them. To see what reached the disk, the tests open a second store on the same file and key and
 * list its cookies. The sealing functions are also tried directly, and the last test covers the
 * store shared by the whole process.
 */
#include "platform/net/CookieStore.h"
#include "platform/net/SealedFile.h"

#include "tests/support/FileSizeLimit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace cookie_store_test {

const QUrl kSite(QStringLiteral("https://www.example.com/m/login/"));

// Gives each line a field of its own. Joining them with commas would not do, since an Expires date
// contains a comma itself.
QList<std::pair<QString, QString>> setCookieFields(const QStringList& lines)
{
    QList<std::pair<QString, QString>> fields;
    for (const QString& line : lines)
        fields.append({QStringLiteral("Set-Cookie"), line});
    return fields;
}

// Sorted, so that the comparisons do not depend on the order in which a store lists its cookies.
QStringList names(const QList<QNetworkCookie>& cookies)
{
    QStringList out;
    for (const QNetworkCookie& c : cookies)
        out << QString::fromUtf8(c.name());
    out.sort();
    return out;
}

TEST(CookieStoreTest, MatchesCookiesToURLs)
{
    net::CookieStore store;
    const int accepted = store.setCookiesFromResponseHeaderFieldsForURL(
        setCookieFields({QStringLiteral("a=1; Path=/"), QStringLiteral("b=2; Path=/m"),
                         QStringLiteral("s=3; Path=/; Secure"), QStringLiteral("other=4; Domain=example.org"),
                         QStringLiteral("old=5; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT")}),
        kSite);
    EXPECT_EQ(accepted, 3); // the foreign domain and the expired cookie are refused
    struct Case {
        const char* name;
        QUrl url;
        QStringList cookies;
    };
    // Cookie b is bound to /m, so /x does not get it, while the two cookies for / go to both
    // paths.
    const std::vector<Case> cases = {
        {"same path", kSite, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("s")}},
        {"other path", QUrl(QStringLiteral("https://www.example.com/x")), {QStringLiteral("a"), QStringLiteral("s")}},
        {"plain http gets no secure cookie", QUrl(QStringLiteral("http://www.example.com/m/")),
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"other host", QUrl(QStringLiteral("https://example.org/")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(store.cookiesForURL(c.url)), c.cookies);
    }
    // All matching cookies share one Cookie field, joined by a semicolon and a space.
    EXPECT_EQ(net::CookieStore::requestHeaderFieldsWithCookies(store.cookiesForURL(QUrl(QStringLiteral("https://www.example.com/x")))),
              (QList<std::pair<QString, QString>>{{QStringLiteral("Cookie"), QStringLiteral("a=1; s=3")}}));
    // Without cookies there is no field at all, rather than one with no value.
    EXPECT_TRUE(net::CookieStore::requestHeaderFieldsWithCookies({}).isEmpty());

    // Deletes just what this URL would be sent, a and s. Cookie b does not match /x and survives.
    store.deleteCookiesForURL(QUrl(QStringLiteral("https://www.example.com/x")));
    EXPECT_EQ(names(store.cookies()), QStringList{QStringLiteral("b")});
    store.deleteAllCookies();
    EXPECT_TRUE(store.cookies().isEmpty());
}

TEST(CookieStoreTest, KeepsOnlyPersistentCookiesSealedAcrossRestarts)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Cookies"));
    const QByteArray key = net::sealed::newKey();
    {
        // The inner block ends the store's life before the file is opened below, so the check
        // reads the finished file.
        net::CookieStore store(file, key);
        // Only the second cookie has a Max-Age. The first lasts as long as the session and must
        // not come back from disk.
        store.setCookiesFromResponseHeaderFieldsForURL(
            setCookieFields({QStringLiteral("session=secret1; Path=/"),
                             QStringLiteral("keep=secret2; Path=/; Max-Age=3600")}),
            kSite);
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_FALSE(bytes.contains("secret")); // no value in the clear
    // The names are hidden as well as the values.
    EXPECT_FALSE(bytes.contains("keep"));

    struct Case {
        const char* name;
        QByteArray key;
        QStringList cookies;
    };
    // A key that does not fit gives an empty store, not an error the caller has to handle.
    const std::vector<Case> cases = {
        {"same key", key, {QStringLiteral("keep")}},
        {"other key", net::sealed::newKey(), {}},
        {"no key: memory only", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::CookieStore reloaded(file, c.key);
        EXPECT_EQ(names(reloaded.cookiesForURL(kSite)), c.cookies);
    }
    {
        // Deleting has to reach the file too, or the kept cookie would return with the next store.
        net::CookieStore store(file, key);
        store.deleteAllCookies();
    }
    EXPECT_TRUE(net::CookieStore(file, key).cookies().isEmpty());
}

TEST(CookieStoreTest, AFullDiskKeepsTheLastWrittenCookiesAndTheNextChangeWritesAll)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Cookies"));
    const QByteArray key = net::sealed::newKey();
    // This temporary store is gone at the end of the statement, so the file already holds the
    // first cookie when the child process starts.
    net::CookieStore(file, key).setCookiesFromResponseHeaderFieldsForURL(
        setCookieFields({QStringLiteral("first=1; Path=/; Max-Age=3600")}), kSite);

    // The limit on file size applies to a whole process, so it is set in a child where it cannot
    // disturb the test runner. The child reports by returning text: a message names the check that
    // failed, and no text means both held.
    const QString answer = qxtest::inChildProcess([&] {
        net::CookieStore store(file, key);
        {
            // With a limit of zero, writes to files fail as on a full disk. The limit ends with
            // this block, so the third cookie below can be written.
            qxtest::FileSizeLimit full(0);
            store.setCookiesFromResponseHeaderFieldsForURL(
                setCookieFields({QStringLiteral("second=2; Path=/; Max-Age=3600")}), kSite);
            // A fresh store shows what is on disk: the failed write must have left the earlier
            // file whole.
            if (names(net::CookieStore(file, key).cookies()) != QStringList{QStringLiteral("first")})
                return QStringLiteral("the kept cookies were lost");
            // The store in memory still has both cookies, although the second could not be saved.
            if (names(store.cookies()) != QStringList{QStringLiteral("first"), QStringLiteral("second")})
                return QStringLiteral("the new cookie was dropped");
        }
        // A change writes the full set from memory, not just the new cookie. That is how the
        // second one reaches the disk without being set again.
        store.setCookiesFromResponseHeaderFieldsForURL(setCookieFields({QStringLiteral("third=3; Path=/; Max-Age=3600")}), kSite);
        return QString();
    });
    EXPECT_EQ(answer, QString());
    EXPECT_EQ(names(net::CookieStore(file, key).cookies()),
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
}

TEST(CookieStoreTest, SealedBytesOpenOnlyUnchangedWithTheirKey)
{
    const QByteArray key = net::sealed::newKey();
    const QByteArray plain("a=1; expires=...\nb=2\n");
    const QByteArray sealedBytes = net::sealed::seal(plain, key);
    ASSERT_FALSE(sealedBytes.isEmpty());
    EXPECT_EQ(net::sealed::open(sealedBytes, key), plain);
    // Sealed emptiness opens as a value with no bytes. That differs from a refusal, which is an
    // optional with no value.
    EXPECT_EQ(net::sealed::open(net::sealed::seal(QByteArray(), key), key), QByteArray());
    // A key of the wrong length makes seal return nothing, so callers must check for an empty
    // result before storing it.
    EXPECT_TRUE(net::sealed::seal(plain, QByteArray("short")).isEmpty());

    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray key;
    };
    QByteArray flipped = sealedBytes;
    // Flipping the lowest bit guarantees that the byte differs from before, whatever it was.
    flipped[20] = char(flipped[20] ^ 1);
    const std::vector<Case> refused = {
        {"other key", sealedBytes, net::sealed::newKey()},
        {"a bit changed", flipped, key},
        {"cut short", sealedBytes.left(sealedBytes.size() - 1), key},
        {"too short for a header", sealedBytes.left(10), key},
        {"not sealed at all", QByteArray("a=1\n"), key},
        {"empty", QByteArray(), key},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(net::sealed::open(c.bytes, c.key).has_value());
    }
}

TEST(CookieStoreTest, SharedStoreIsMadeOnceWithOrWithoutAKeychain)
{
    // Drops a shared store left by an earlier test, so that the next call has to make one and the
    // time measured covers that work.
    net::CookieStore::setSharedHTTPCookieStorage(nullptr);
    const auto started = std::chrono::steady_clock::now();
    auto first = net::CookieStore::sharedHTTPCookieStorage();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8)); // bounded keychain wait
    ASSERT_TRUE(first);
    EXPECT_EQ(net::CookieStore::sharedHTTPCookieStorage(), first);
    // No Path is given, so the cookie takes one from kSite and still matches that URL.
    first->setCookiesFromResponseHeaderFieldsForURL(setCookieFields({QStringLiteral("k=v; Max-Age=60")}), kSite);
    EXPECT_EQ(first->cookiesForURL(kSite).size(), 1);
    // The cookie has a Max-Age and could be saved if the store has a key, so it is removed before
    // the shared store is dropped for later tests.
    first->deleteAllCookies();
    net::CookieStore::setSharedHTTPCookieStorage(nullptr);
}

} // namespace cookie_store_test
