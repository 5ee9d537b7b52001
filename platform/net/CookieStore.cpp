/*
 * Keeps HTTP cookies in a jar guarded by a mutex and, when given a file and a key of the right
 * length, stores the lasting ones sealed on disk. The constructor loads that file, and save()
 * rewrites it whole while its caller holds the mutex. One shared store is built on first request
 * with a key from the keychain; without a key it works in memory alone.
 */
#include "platform/net/CookieStore.h"

#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WholeFile.h"
#include "platform/net/SealedFile.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkCookieJar>

#include <mutex>

namespace net {

namespace {

std::mutex& sharedStoreMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<CookieStore>& sharedStoreSlot()
{
    static std::shared_ptr<CookieStore> store;
    return store;
}

const QString kKeychainService = QStringLiteral("QX");
const QString kKeychainAccount = QStringLiteral("CookieFileKey");

// The key that seals the cookie file, made on first need; empty without a keychain.
QByteArray cookieFileKey()
{
    const auto timeout = fnd::seconds(3);
    const fnd::KeychainResult read = fnd::Keychain::readItemAndWait(kKeychainService, kKeychainAccount, timeout);
    if (read.ok() && read.item.value.size() == net::sealed::kKeyLength)
        return read.item.value;
    // A missing key or one of the wrong length is replaced by a new one, with which an older file
    // can no longer be opened. Other keychain errors make no key, so one that merely could not be
    // read is not overwritten. read.error is looked at only when the read failed.
    if (read.ok() || read.error->code == fnd::Keychain::NotFoundError) {
        fnd::KeychainItem item;
        item.service = kKeychainService;
        item.account = kKeychainAccount;
        item.label = QStringLiteral("QX cookie file key");
        item.value = net::sealed::newKey();
        if (fnd::Keychain::storeItemAndWait(item, timeout).ok())
            return item.value;
    }
    qCWarning(lcQXNet) << "no keychain: cookies are kept for this session only";
    return {};
}

} // namespace

struct CookieStore::Impl {
    // QNetworkCookieJar keeps the matching rules (domain, path, secure, expiry); its list
    // of every cookie is protected, so a subclass lends it out.
    class Jar : public QNetworkCookieJar {
    public:
        using QNetworkCookieJar::allCookies;
        using QNetworkCookieJar::setAllCookies;
    };

    mutable std::mutex mutex;
    Jar jar;
    QString file;
    QByteArray key;

    void load();
    void save() const; // with `mutex` held
};

// Takes no lock: only the constructor calls it, before the store can be shared.
void CookieStore::Impl::load()
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const std::optional<QByteArray> plain = sealed::open(in.readAll(), key);
    if (!plain) {
        qCWarning(lcQXNet) << "cookie file cannot be opened; starting without kept cookies";
        return;
    }
    QList<QNetworkCookie> kept;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QByteArray& line : plain->split('\n')) {
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(line)) {
            // Cookies that expired while the file lay on disk are dropped here.
            if (!cookie.isSessionCookie() && cookie.expirationDate() > now && !cookie.domain().isEmpty())
                kept.append(cookie);
        }
    }
    jar.setAllCookies(kept);
}

void CookieStore::Impl::save() const
{
    // A store without a file or a usable key ends here, which makes it a session-only one.
    if (file.isEmpty() || key.size() != sealed::kKeyLength)
        return;
    QByteArray plain;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QNetworkCookie& cookie : jar.allCookies()) {
        if (cookie.isSessionCookie() || cookie.expirationDate() <= now)
            continue;
        plain += cookie.toRawForm(QNetworkCookie::Full) + '\n';
    }
    const QByteArray sealedBytes = sealed::seal(plain, key);
    // A failed write keeps the file of the last change that was written; the cookies stay in
    // the jar and the next change writes them all.
    QString error;
    if (sealedBytes.isEmpty() || !fnd::WholeFile::write(file, sealedBytes, &error))
        qCWarning(lcQXNet) << "cookie file cannot be written" << error;
}

std::shared_ptr<CookieStore> CookieStore::sharedHTTPCookieStorage()
{
    {
        std::lock_guard lock(sharedStoreMutex());
        if (auto& slot = sharedStoreSlot())
            return slot;
    }
    // The keychain is asked outside the lock: its wait may run the event loop.
    QByteArray key = cookieFileKey();
    const QString folder = fnd::paths::ensureFolder(fnd::paths::library() + QStringLiteral("/Cookies"));
    std::lock_guard lock(sharedStoreMutex());
    auto& slot = sharedStoreSlot();
    // Another caller may have filled the slot while this one waited; that store is kept and this
    // key dropped.
    if (!slot)
        slot = std::make_shared<CookieStore>(folder + QStringLiteral("/Cookies"), std::move(key));
    return slot;
}

// A null store empties the slot, so the next request builds the default one; holders of the
// previous store keep it.
void CookieStore::setSharedHTTPCookieStorage(std::shared_ptr<CookieStore> store)
{
    std::lock_guard lock(sharedStoreMutex());
    sharedStoreSlot() = std::move(store);
}

CookieStore::CookieStore() : impl_(std::make_shared<Impl>()) {}

CookieStore::CookieStore(QString file, QByteArray fileKey) : impl_(std::make_shared<Impl>())
{
    impl_->file = std::move(file);
    impl_->key = std::move(fileKey);
    if (!impl_->file.isEmpty() && impl_->key.size() == sealed::kKeyLength)
        impl_->load();
}

CookieStore::~CookieStore() = default;

QList<QNetworkCookie> CookieStore::cookies() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->jar.allCookies();
}

QList<QNetworkCookie> CookieStore::cookiesForURL(const QUrl& url) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->jar.cookiesForUrl(url);
}

// Takes no lock itself, because setCookiesForURL does and the mutex is not recursive. Field names
// match in any letter case, and repeated Set-Cookie fields are gathered into one call, thus at
// most one save.
int CookieStore::setCookiesFromResponseHeaderFieldsForURL(
    const QList<std::pair<QString, QString>>& fields, const QUrl& url)
{
    QList<QNetworkCookie> parsed;
    for (const auto& [name, value] : fields) {
        if (name.compare(QStringLiteral("Set-Cookie"), Qt::CaseInsensitive) == 0)
            parsed += QNetworkCookie::parseCookies(value.toUtf8());
    }
    return setCookiesForURL(parsed, url);
}

int CookieStore::setCookiesForURL(const QList<QNetworkCookie>& cookies, const QUrl& url)
{
    std::lock_guard lock(impl_->mutex);
    int accepted = 0;
    for (const QNetworkCookie& cookie : cookies) {
        // Offered one at a time because the jar answers only whether it took at least one: of
        // three lasting cookies with one for a foreign domain, 2 is returned.
        if (impl_->jar.setCookiesFromUrl({cookie}, url))
            ++accepted;
    }
    // Even a session cookie may have replaced a kept one of the same name.
    if (accepted > 0)
        impl_->save();
    return accepted;
}

// The jar matches by name, domain and path, so the value need not agree.
void CookieStore::deleteCookie(const QNetworkCookie& cookie)
{
    std::lock_guard lock(impl_->mutex);
    if (impl_->jar.deleteCookie(cookie))
        impl_->save();
}

void CookieStore::deleteCookiesForURL(const QUrl& url)
{
    std::lock_guard lock(impl_->mutex);
    bool removed = false;
    // The list is a copy, so deleting does not disturb the loop. deleteCookie stands before the
    // ||, or the first success would skip the later deletions. Only cookies that would be sent to
    // the URL are removed: with a plain http URL, secure ones stay.
    for (const QNetworkCookie& cookie : impl_->jar.cookiesForUrl(url))
        removed = impl_->jar.deleteCookie(cookie) || removed;
    if (removed)
        impl_->save();
}

void CookieStore::deleteAllCookies()
{
    std::lock_guard lock(impl_->mutex);
    impl_->jar.setAllCookies({});
    impl_->save();
}

QList<std::pair<QString, QString>> CookieStore::requestHeaderFieldsWithCookies(
    const QList<QNetworkCookie>& cookies)
{
    // No cookies give no field rather than an empty one. Otherwise they are joined into a single
    // field in the order given: a=1 and b=2 become "a=1; b=2".
    if (cookies.isEmpty())
        return {};
    QStringList parts;
    for (const QNetworkCookie& cookie : cookies)
        parts << QString::fromUtf8(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    return {{QStringLiteral("Cookie"), parts.join(QStringLiteral("; "))}};
}

} // namespace net
