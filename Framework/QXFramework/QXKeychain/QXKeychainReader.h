#pragma once

#include "Framework/QXFramework/QXKeychain/QXKeychainWrapper.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

// The process's reader of its two keychain items: the item shared between the maker's
// applications ("pl.halvern.sharedData", access group "<prefix>.sharedData") and the
// application's own item (named by the application's identifier).
class QXKeychainReader {
public:
    // The signing account's application-identifier prefix of the shared access group.
    static inline const QString kApplicationIdentifierPrefix = QStringLiteral("QX7PLHALVRN");
    static inline const QString kSharedDataIdentifier = QStringLiteral("pl.halvern.sharedData");

    // The one instance, made on the first call.
    static QXKeychainReader& keychainReader();

    QByteArray sharedData() const;
    void setSharedData(const QByteArray& data);
    QByteArray appData() const;
    void setAppData(const QByteArray& data);
    // Reads the shared item again (another application may have changed it).
    void reloadSharedData();

    // The application's identifier: organisation domain and application name, as the
    // application set them at start.
    static QString applicationIdentifier();

private:
    QXKeychainReader();

    mutable std::mutex mutex_;
    std::unique_ptr<QXKeychainWrapper> sharedDataKeychainWrapper_;
    std::unique_ptr<QXKeychainWrapper> appDataKeychainWrapper_;
};
