/*
 * Keeps settings in two maps, stored values over registered defaults, and mirrors the stored one
 * to a file. The typed reads go through objectForKey, which takes the lock and returns a copy, so
 * conversion runs unlocked. A set or removal updates values_ and writes the file under the same
 * lock, then posts the notification after releasing it. A failed write leaves dirty_ set, and
 * synchronize writes such a pending change before it reads the file again. Methods ending in
 * Locked expect the caller to hold mutex_, which is not recursive.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WholeFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace fnd {

namespace {

// Magic and version lead the file in this order; readLocked rejects a file in which either one
// differs.
constexpr quint32 kDefaultsMagic = 0x51585544; // "QXUD"
constexpr quint32 kDefaultsVersion = 1;

// Decides what may be stored, by exact type and without conversion. Lists and maps are checked all
// the way down, so a single unsuitable or invalid item deep inside makes the whole value refused.
// An empty list or map passes.
bool isPropertyListValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
    case QMetaType::QStringList:
        return true;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.begin(), list.end(), isPropertyListValue);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.begin(), map.end(), isPropertyListValue);
    }
    default:
        return false;
    }
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The leading number of a text, as the system's string-to-number reads it ("12abc" is 12).
double leadingDouble(const QString& text)
{
    // The exponent counts only when digits follow it: "1.5e3x" reads as 1500, but "2e" as 2. Text
    // with no leading number gives 0.
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const auto match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

// Reads leading digits only, so "12.9" gives 12 and ".5" gives 0.
qint64 leadingInteger(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto match = number.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 value = match.captured(1).toLongLong(&ok);
    if (ok)
        return value;
    // The pattern has already guaranteed digits, so a failed conversion means the number does not
    // fit 64 bits. It is held at the nearest limit: "-99999999999999999999" gives the smallest
    // qint64.
    return match.captured(1).startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                                          : std::numeric_limits<qint64>::max();
}

// "YES", "true", "1", "  +7" are true; "NO", "0", "false", "" are not.
bool textAsBool(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    // Leading zeros are skipped so that the first significant character decides: "007" is true
    // through its 7, while "-00" runs out of text and is false.
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

std::mutex& standardMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<UserDefaults>& standardSlot()
{
    static std::shared_ptr<UserDefaults> instance;
    return instance;
}

} // namespace

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults()
{
    // Held through construction, so threads racing on the first call get the same instance. The
    // path is worked out only then; a later change of application name has no effect until a
    // reset.
    std::lock_guard lock(standardMutex());
    auto& slot = standardSlot();
    if (!slot) {
        QString name = paths::safeFileName(QCoreApplication::applicationName());
        if (name.isEmpty())
            name = QStringLiteral("QX");
        const QString folder = paths::ensureFolder(paths::library() + QStringLiteral("/Preferences"));
        slot = std::make_shared<UserDefaults>(folder + QLatin1Char('/') + name + QStringLiteral(".defaults"));
    }
    return slot;
}

void UserDefaults::resetStandardUserDefaults()
{
    // Declared before the lock so that it is destroyed after it: if this was the last reference,
    // the instance is torn down with the mutex already free. Other holders keep theirs alive.
    std::shared_ptr<UserDefaults> dropped;
    std::lock_guard lock(standardMutex());
    dropped.swap(standardSlot());
}

UserDefaults::UserDefaults(QString filePath) : filePath_(std::move(filePath))
{
    std::lock_guard lock(mutex_);
    readLocked();
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    // Defaults are merged one by one, so a refused value does not stop the others, and a repeated
    // key takes the newer value.
    std::lock_guard lock(mutex_);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (isPropertyListValue(it.value()))
            registered_.insert(it.key(), it.value());
        else
            qCWarning(lcQX) << "UserDefaults: not a property-list value for" << it.key();
    }
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(mutex_);
    auto it = values_.constFind(key);
    if (it != values_.constEnd())
        return *it;
    return registered_.value(key);
}

void UserDefaults::setObjectForKey(const QVariant& value, const QString& key)
{
    // Handled before mutex_ is taken, because removeObjectForKey locks it itself.
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    if (!isPropertyListValue(value)) {
        qCWarning(lcQX) << "UserDefaults: refused a value that is not a property-list value for" << key;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        // QVariant compares numbers across types, so int 1 equals double 1.0. The type check makes
        // such a change count, while setting an identical value skips the disk write.
        if (it == values_.end() || *it != value || it->typeId() != value.typeId()) {
            values_.insert(key, value);
            dirty_ = true;
            writeLocked();
        }
    }
    // Reached even when the value was the same or the write failed, since the value in memory
    // already answers reads.
    changed();
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    {
        std::lock_guard lock(mutex_);
        // Only the stored value goes; a registered default for the key answers again afterwards.
        // An absent key causes no write, though the notification is still posted.
        if (values_.remove(key) > 0) {
            dirty_ = true;
            writeLocked();
        }
    }
    changed();
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString)
        return textAsBool(value.toString());
    if (isNumber(value))
        return value.toDouble() != 0.0;
    return false;
}

int UserDefaults::intForKey(const QString& key) const
{
    const qint64 value = integerForKey(key);
    // Clamped rather than cut to the low bits: 3000000000 reads as 2147483647.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString)
        return leadingInteger(value.toString());
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // Only NaN differs from itself; it has no integer value and would pass through the clamp
        // unchanged.
        if (!(d == d))
            return 0;
        // Casting a double outside the qint64 range is undefined, so the bounds stay just inside
        // it, the limit being about 9.223e18.
        return qint64(std::clamp(d, -9.2e18, 9.2e18));
    }
    if (isNumber(value))
        return value.toLongLong();
    return 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString)
        return leadingDouble(value.toString());
    if (isNumber(value))
        return value.toDouble();
    return 0.0;
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // QVariant would turn a bool into "true" or "false"; here it reads as a number, like the other
    // numeric types.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isNumber(value))
        return value.toString();
    return {};
}

QStringList UserDefaults::stringArrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList strings;
    for (const QVariant& item : value.toList()) {
        // One item that is not text empties the whole result, so callers never get a partial list
        // with shifted positions.
        if (item.typeId() != QMetaType::QString)
            return {};
        strings.append(item.toString());
    }
    return strings;
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return {};
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QDateTime UserDefaults::dateForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(mutex_);
    QVariantMap all = registered_;
    // Inserting a map overwrites equal keys, so the stored values must go in second to win over
    // the registered ones.
    all.insert(values_);
    return all;
}

QVariantMap UserDefaults::persistentValues() const
{
    std::lock_guard lock(mutex_);
    return values_;
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(mutex_);
    // The pending change must reach the file first, as readLocked replaces values_ with the file's
    // content and would otherwise lose it. If the write fails, the read is skipped for the same
    // reason.
    if (dirty_ && !writeLocked())
        return false;
    return readLocked();
}

bool UserDefaults::writeLocked()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixed so that the encoding does not vary with the Qt release in use; readLocked must set the
    // same version.
    out.setVersion(QDataStream::Qt_6_4);
    out << kDefaultsMagic << kDefaultsVersion << values_;
    QString error;
    if (out.status() != QDataStream::Ok || !WholeFile::write(filePath_, bytes, &error)) {
        qCWarning(lcQX) << "UserDefaults: cannot write" << filePath_ << error;
        // The retry holds only a weak reference, so waiting for it does not keep the instance
        // alive. An instance not owned by a shared_ptr has none to give and schedules nothing; its
        // change stays dirty until the next write or synchronize.
        if (const std::weak_ptr<UserDefaults> weak = weak_from_this(); !weak.expired()) {
            writeRetry_.failed([weak] {
                if (const auto self = weak.lock())
                    self->synchronize();
            });
        }
        return false;
    }
    dirty_ = false;
    writeRetry_.settled();
    return true;
}

bool UserDefaults::readLocked()
{
    QFile file(filePath_);
    // A missing file is the normal first run, not an error, and leaves the values in memory as
    // they are.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcQX) << "UserDefaults: cannot read" << filePath_ << file.errorString();
        return false;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    QVariantMap values;
    in >> magic >> version;
    // The map is decoded only behind a matching header, so the bytes of some other file are not
    // taken for entries.
    if (magic == kDefaultsMagic && version == kDefaultsVersion)
        in >> values;
    // The status catches a file cut short, and the type check holds file content to the same rule
    // as values set by callers.
    if (magic != kDefaultsMagic || version != kDefaultsVersion || in.status() != QDataStream::Ok
        || !isPropertyListValue(values)) {
        qCWarning(lcQX) << "UserDefaults: unreadable file, starting empty" << filePath_;
        return false;
    }
    // Assigned only after the checks pass, so a failed read leaves the earlier values in place; at
    // construction those are empty.
    values_ = values;
    return true;
}

void UserDefaults::changed()
{
    // Called with mutex_ released: an observer that reads a setting during the post would
    // otherwise deadlock on it.
    NotificationCenter::defaultCenter().post(UserDefaultsDidChangeNotification, this);
}

} // namespace fnd
