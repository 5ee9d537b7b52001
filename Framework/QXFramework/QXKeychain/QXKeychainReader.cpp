#include "Framework/QXFramework/QXKeychain/QXKeychainReader.h"

#include <QCoreApplication>

namespace {

QString sharedAccessGroup()
{
    return QXKeychainReader::kApplicationIdentifierPrefix + QStringLiteral(".sharedData");
}

} // namespace

QXKeychainReader& QXKeychainReader::keychainReader()
{
    // Not a function-local static: making the reader reads the keychain, whose wait runs the
    // event loop on the main thread, and a call from there would wait on the static's guard
    // held by its own thread for ever. The reader is made outside the lock and kept by the
    // first call to finish; a later one's is dropped. Never deleted.
    static std::mutex mutex;
    static QXKeychainReader* reader = nullptr;
    {
        std::lock_guard lock(mutex);
        if (reader)
            return *reader;
    }
    std::unique_ptr<QXKeychainReader> made(new QXKeychainReader());
    std::lock_guard lock(mutex);
    if (!reader)
        reader = made.release();
    return *reader;
}

QString QXKeychainReader::applicationIdentifier()
{
    static const QString identifier = [] {
        const QString domain = QCoreApplication::organizationDomain();
        const QString name = QCoreApplication::applicationName();
        return domain.isEmpty() ? name : domain + QLatin1Char('.') + name;
    }();
    return identifier;
}

QXKeychainReader::QXKeychainReader()
    : sharedDataKeychainWrapper_(std::make_unique<QXKeychainWrapper>(kSharedDataIdentifier, sharedAccessGroup())),
      appDataKeychainWrapper_(std::make_unique<QXKeychainWrapper>(applicationIdentifier()))
{
}

QByteArray QXKeychainReader::sharedData() const
{
    std::lock_guard lock(mutex_);
    return sharedDataKeychainWrapper_->objectForKey(kSecValueData).toByteArray();
}

void QXKeychainReader::setSharedData(const QByteArray& data)
{
    std::lock_guard lock(mutex_);
    sharedDataKeychainWrapper_->setObjectForKey(data, kSecValueData);
}

QByteArray QXKeychainReader::appData() const
{
    std::lock_guard lock(mutex_);
    return appDataKeychainWrapper_->objectForKey(kSecValueData).toByteArray();
}

void QXKeychainReader::setAppData(const QByteArray& data)
{
    std::lock_guard lock(mutex_);
    appDataKeychainWrapper_->setObjectForKey(data, kSecValueData);
}

void QXKeychainReader::reloadSharedData()
{
    auto fresh = std::make_unique<QXKeychainWrapper>(kSharedDataIdentifier, sharedAccessGroup());
    std::lock_guard lock(mutex_);
    sharedDataKeychainWrapper_ = std::move(fresh);
}
