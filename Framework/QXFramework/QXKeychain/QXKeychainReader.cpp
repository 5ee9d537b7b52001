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
    static QXKeychainReader reader;
    return reader;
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
