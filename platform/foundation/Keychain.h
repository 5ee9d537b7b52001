#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace fnd {

// A generic-password item: identified by service and account, carrying a label, a description
// and the secret value.
struct KeychainItem {
    QString service;
    QString account;
    QString label;
    QString description;
    QByteArray value;
};

// The outcome of one keychain operation: `error` is empty on success; `item` is filled by reads.
struct KeychainResult {
    std::optional<Error> error;
    KeychainItem item;
    bool ok() const { return !error; }
};

// Generic-password items in the Secret Service (the desktop keyring), through QtKeychain.
// Secrets never go anywhere else: when no Secret Service is reachable every call fails with
// NoServiceError, and there is no plain-file fallback.
//
// Storage: QtKeychain keeps one secret per (service, key) and has no label or description of its
// own, so the account is its key and the label, description and value travel together inside the
// stored secret (a small versioned envelope). A secret written by another program under the same
// service and key reads back as the value, with empty label and description.
//
// Every call is bounded: it fails with TimedOutError when the keyring does not answer in time
// (a locked keyring waiting for a prompt, say). The callback forms call back on the main thread;
// they may be called from any thread. The waiting forms run a local event loop when called on the
// main thread, so other events are delivered meanwhile.
class Keychain {
public:
    using Callback = std::function<void(const KeychainResult& result)>;

    inline static const QString ErrorDomain = QStringLiteral("fnd.Keychain");
    enum ErrorCode {
        NotFoundError = 1,     // no item for the service and account (reads only)
        NoServiceError = 2,    // no Secret Service on the session bus, or no session bus
        AccessDeniedError = 3, // the keyring refused (locked, denied by the user)
        TimedOutError = 4,
        OtherError = 5,
    };

    static constexpr Duration defaultTimeout() { return std::chrono::seconds(10); }

    // Adds the item, or replaces the one with the same service and account.
    static void storeItem(const KeychainItem& item, Callback done, Duration timeout = defaultTimeout());
    static void readItem(const QString& service, const QString& account, Callback done,
                         Duration timeout = defaultTimeout());
    // Deleting an item that does not exist succeeds.
    static void deleteItem(const QString& service, const QString& account, Callback done,
                           Duration timeout = defaultTimeout());

    static KeychainResult storeItemAndWait(const KeychainItem& item, Duration timeout = defaultTimeout());
    static KeychainResult readItemAndWait(const QString& service, const QString& account,
                                          Duration timeout = defaultTimeout());
    static KeychainResult deleteItemAndWait(const QString& service, const QString& account,
                                            Duration timeout = defaultTimeout());

    // Whether a Secret Service answers on the session bus (or can be started by it).
    static bool isServiceReachable();
};

} // namespace fnd
