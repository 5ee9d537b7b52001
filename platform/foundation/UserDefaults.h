#pragma once

#include "platform/foundation/WriteRetry.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>

namespace fnd {

// Posted on NotificationCenter::defaultCenter() (object: the UserDefaults instance) after every
// set or removal, on the thread that made it.
inline const QString UserDefaultsDidChangeNotification = QStringLiteral("NSUserDefaultsDidChangeNotification");

// Settings of the user, kept as a map of property-list values (bool, numbers, text, bytes,
// dates, lists and maps of those) in a file under the data root, rewritten atomically on every
// change. Values registered with registerDefaults answer for keys that hold no value of their
// own; they are never written to the file. A change that could not be written (a full disk) is
// kept and written again by itself on the shared Clock (fnd::WriteRetry) when the instance is
// held by a shared_ptr, as the standard one is. Thread-safe.
class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
public:
    // The application's defaults: <library>/Preferences/<application name>.defaults, made on
    // first use.
    static std::shared_ptr<UserDefaults> standardUserDefaults();
    // Forgets the standard instance (its file stays), so the next call reads it anew — after
    // the data root moved, for example.
    static void resetStandardUserDefaults();

    // Defaults kept in their own file (read now when it exists).
    explicit UserDefaults(QString filePath);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const QString& filePath() const { return filePath_; }

    void registerDefaults(const QVariantMap& defaults); // merged into the registered ones

    // The stored value, else the registered one, else an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    // An invalid value removes the key. A value that is not a property-list value is refused
    // (with a warning) and changes nothing.
    void setObjectForKey(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);

    // Typed reads, converting as the system does: numbers and texts like "YES", "true" or "1"
    // read as true; texts that hold a number read as that number; a missing or unsuitable value
    // reads as false, 0, an empty text, list, map or byte array, or an invalid date.
    bool boolForKey(const QString& key) const;
    int intForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;         // texts and numbers (as text)
    QStringList stringArrayForKey(const QString& key) const; // lists of texts only
    QVariantList arrayForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QDateTime dateForKey(const QString& key) const;

    void setBoolForKey(bool value, const QString& key) { setObjectForKey(value, key); }
    void setIntegerForKey(qint64 value, const QString& key) { setObjectForKey(value, key); }
    void setDoubleForKey(double value, const QString& key) { setObjectForKey(value, key); }

    // Registered values overlaid by the stored ones.
    QVariantMap dictionaryRepresentation() const;
    // Stored values only.
    QVariantMap persistentValues() const;

    // Writes what failed to be written before, then reads the file again (to see what another
    // instance on the same file wrote). False when either step fails.
    bool synchronize();

private:
    bool writeLocked();
    bool readLocked();
    void changed();

    const QString filePath_;
    mutable std::mutex mutex_;
    QVariantMap values_;
    QVariantMap registered_;
    bool dirty_ = false;
    WriteRetry writeRetry_;
};

} // namespace fnd
