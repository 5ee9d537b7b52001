/*
 * Reads and writes the fields of an e-disc entry, a plain map that belongs to the caller; nothing
 * is remembered here between calls. Getters give an empty result for a missing key, and setters
 * change the given map in place. The display name, the newest revision and the folder tests are
 * worked out from other fields on each call, so they follow a change at once. The two builders at
 * the end store a path through setPath, in the exact type that path() later checks for.
 */
#include "modules/edisc/NSDictionary+QXEDiscFile.h"

#include <algorithm>

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include <QStringList>

namespace QXEDiscFile {

namespace {

QString text(const QVariantMap& entry, const QString& key)
{
    // The iterator tells a missing key, which gives a null text, from a stored empty text. A
    // number under the key comes back in its text form.
    const auto it = entry.constFind(key);
    return it == entry.constEnd() ? QString() : it->toString();
}

bool hasFlag(const QVariantMap& entry, const QString& flag)
{
    // Without "flags" the list is empty and the answer is false; the match is exact, upper and
    // lower case included.
    return entry.value(kFlagsKey).toStringList().contains(flag);
}

} // namespace

QString name(const QVariantMap& entry)
{
    return text(entry, kNameKey);
}

void setName(QVariantMap& entry, const QString& name)
{
    if (!name.isNull())
        entry.insert(kNameKey, name);
}

QString displayName(const QVariantMap& entry)
{
    // Presence decides, so a stored empty display name is returned as it is and the name is not
    // tried.
    if (entry.contains(kDisplayNameKey))
        return text(entry, kDisplayNameKey);
    const QString whole = name(entry);
    if (!entry.contains(kSenderKey))
        return whole;
    // A file kept under "<ticket id>,<name>"; one without a "," is shown whole.
    const qsizetype comma = whole.indexOf(QLatin1Char(','));
    // Cuts at the first "," alone: "17,a,b.txt" has it at index 2 and gives "a,b.txt".
    return comma < 0 ? whole : whole.mid(comma + 1);
}

void setDisplayName(QVariantMap& entry, const QString& displayName)
{
    entry.insert(kDisplayNameKey, displayName);
}

std::uint64_t fileSize(const QVariantMap& entry)
{
    const auto it = entry.constFind(kFileSizeKey);
    return it == entry.constEnd() ? 0 : unsignedLongLongValueWithAutomaticBase(it->toString());
}

void setFileSize(QVariantMap& entry, std::uint64_t size)
{
    // Decimal text holds all 64 bits, where a double is exact only up to 2^53. It has no leading 0
    // except in "0" itself, so fileSize() reads it back in base ten.
    entry.insert(kFileSizeKey, QString::number(size));
}

QString entryType(const QVariantMap& entry)
{
    return text(entry, kNodeTypeKey);
}

void setEntryType(QVariantMap& entry, const QString& type)
{
    entry.insert(kNodeTypeKey, type);
}

std::optional<QXEdiscPath> path(const QVariantMap& entry)
{
    const auto it = entry.constFind(kServerPathKey);
    // A value of another type, such as plain text, counts as no path instead of being converted.
    if (it == entry.constEnd() || it->metaType() != QMetaType::fromType<QXEdiscPath>())
        return std::nullopt;
    return it->value<QXEdiscPath>();
}

void setPath(QVariantMap& entry, const std::optional<QXEdiscPath>& path)
{
    if (path)
        entry.insert(kServerPathKey, QVariant::fromValue(*path));
    else
        entry.remove(kServerPathKey);
}

QVariant version(const QVariantMap& entry)
{
    return entry.value(kRecModRevisionKey);
}

void setVersion(QVariantMap& entry, const QVariant& version)
{
    entry.insert(kRecModRevisionKey, version);
}

qint64 revision(const QVariantMap& entry)
{
    // JSON numbers arrive as doubles; a text revision is read as a number too. One that is no
    // 64-bit number counts as none.
    const auto number = [](const QVariant& value) { return qxCheckedNumber<qint64>(value).value_or(0); };
    // A "mod_revision" of 12 with a "rec_mod_revision" of 9 gives 12; without the first, it counts
    // as 0 and the result is 9.
    return std::max(number(entry.value(kModRevisionKey)), number(version(entry)));
}

QVariant nodeId(const QVariantMap& entry)
{
    return entry.value(kInodeKey);
}

void setNodeId(QVariantMap& entry, const QVariant& nodeId)
{
    entry.insert(kInodeKey, nodeId);
}

QVariant cacheTime(const QVariantMap& entry)
{
    return entry.value(kCacheTimeKey);
}

void setCacheTime(QVariantMap& entry, double seconds)
{
    entry.insert(kCacheTimeKey, seconds);
}

QString cachePath(const QVariantMap& entry)
{
    return text(entry, kCachePathKey);
}

void setCachePath(QVariantMap& entry, const QString& cachePath)
{
    entry.insert(kCachePathKey, cachePath);
}

QVariant userNumber(const QVariantMap& entry)
{
    return entry.value(kUserNumberKey);
}

void setUserNumber(QVariantMap& entry, const QVariant& userNumber)
{
    entry.insert(kUserNumberKey, userNumber);
}

QVariantList children(const QVariantMap& entry)
{
    return entry.value(kChildrenKey).toList();
}

void setChildren(QVariantMap& entry, const QVariantList& children)
{
    entry.insert(kChildrenKey, children);
}

QString modificationType(const QVariantMap& entry)
{
    return text(entry, kModTypeKey);
}

void setModificationType(QVariantMap& entry, const QString& type)
{
    entry.insert(kModTypeKey, type);
}

QVariantMap symlinkMetadata(const QVariantMap& entry)
{
    return entry.value(kSymlinkMetadataKey).toMap();
}

void setSymlinkMetadata(QVariantMap& entry, const QVariantMap& metadata)
{
    // A copy of its own: the caller may go on changing the map it gave.
    entry.insert(kSymlinkMetadataKey, QVariantMap(metadata));
}

bool isFolder(const QVariantMap& entry)
{
    const QString type = entryType(entry);
    // An entry without a type has a null text here, matches neither word and is not a folder.
    return type == QStringLiteral("folder") || type == QStringLiteral("symlink");
}

bool isSymlink(const QVariantMap& entry)
{
    return entryType(entry) == QStringLiteral("symlink");
}

bool isPublicFolder(const QVariantMap& entry)
{
    return hasFlag(entry, QStringLiteral("public"));
}

bool isForFriendsFolder(const QVariantMap& entry)
{
    return hasFlag(entry, QStringLiteral("friends"));
}

QVariantMap dictionaryWithPath(const QXEdiscPath& path)
{
    QVariantMap entry;
    setPath(entry, path);
    return entry;
}

QVariantMap dictionaryWithNamePathTypeNodeId(const QString& name, const std::optional<QXEdiscPath>& path,
                                             const QString& type, const QVariant& nodeId)
{
    QVariantMap entry;
    // Each step needs the one before it: a name and a type without a path give an entry with just
    // the name.
    if (name.isNull())
        return entry;
    entry.insert(kNameKey, name);
    if (!path)
        return entry;
    setPath(entry, path);
    if (type.isNull())
        return entry;
    entry.insert(kNodeTypeKey, type);
    if (!nodeId.isValid())
        return entry;
    entry.insert(kInodeKey, nodeId);
    return entry;
}

} // namespace QXEDiscFile
