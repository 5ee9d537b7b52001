#pragma once

#include "modules/edisc/QXEdiscPath.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// A file entry of the e-disc: the service's JSON object of a file, folder or symbolic link, held
// in a modifiable map to which the client adds keys of its own ("server_path" holds a
// QXEdiscPath). These accessors are how every e-disc class reads and writes entries; each reads
// a missing key as absent (a null text, an invalid value, an empty list or map).
namespace QXEDiscFile {

inline const QString kNameKey = QStringLiteral("name");
inline const QString kDisplayNameKey = QStringLiteral("display_name");
inline const QString kNodeTypeKey = QStringLiteral("node_type");
inline const QString kFileSizeKey = QStringLiteral("file_size");
inline const QString kInodeKey = QStringLiteral("inode");
inline const QString kModTypeKey = QStringLiteral("mod_type");
inline const QString kFlagsKey = QStringLiteral("flags");
inline const QString kSymlinkMetadataKey = QStringLiteral("symlink_metadata");
inline const QString kChildrenKey = QStringLiteral("children");
inline const QString kSenderKey = QStringLiteral("sender");
inline const QString kServerPathKey = QStringLiteral("server_path");
inline const QString kRecModRevisionKey = QStringLiteral("rec_mod_revision");
inline const QString kCacheTimeKey = QStringLiteral("cache_time");
inline const QString kCachePathKey = QStringLiteral("cache_path");
inline const QString kUserNumberKey = QStringLiteral("user_number");

QString name(const QVariantMap& entry);
// An absent (null) name changes nothing.
void setName(QVariantMap& entry, const QString& name);
// "display_name" when present; else the name, without the ticket id and its "," for a file that
// came through a send ticket (one that carries "sender").
QString displayName(const QVariantMap& entry);
void setDisplayName(QVariantMap& entry, const QString& displayName);
// 0 when missing; the text read in the automatic base ("0x…" hexadecimal, a leading 0 octal).
std::uint64_t fileSize(const QVariantMap& entry);
void setFileSize(QVariantMap& entry, std::uint64_t size);
QString entryType(const QVariantMap& entry);
void setEntryType(QVariantMap& entry, const QString& type);
std::optional<QXEdiscPath> path(const QVariantMap& entry);
// An absent path removes the key.
void setPath(QVariantMap& entry, const std::optional<QXEdiscPath>& path);
// "rec_mod_revision": the service's revision that the client's copy of the file was made from.
QVariant version(const QVariantMap& entry);
void setVersion(QVariantMap& entry, const QVariant& version);
inline const QString kModRevisionKey = QStringLiteral("mod_revision");
// The newest revision the entry tells of: the service's "mod_revision" or the one the client
// holds; 0 when neither is known.
qint64 revision(const QVariantMap& entry);
QVariant nodeId(const QVariantMap& entry);
void setNodeId(QVariantMap& entry, const QVariant& nodeId);
// Seconds since 1970; invalid when missing.
QVariant cacheTime(const QVariantMap& entry);
void setCacheTime(QVariantMap& entry, double seconds);
QString cachePath(const QVariantMap& entry);
void setCachePath(QVariantMap& entry, const QString& cachePath);
QVariant userNumber(const QVariantMap& entry);
void setUserNumber(QVariantMap& entry, const QVariant& userNumber);
QVariantList children(const QVariantMap& entry);
void setChildren(QVariantMap& entry, const QVariantList& children);
QString modificationType(const QVariantMap& entry);
void setModificationType(QVariantMap& entry, const QString& type);
// The target of a symbolic link: "name_slot" and "path".
QVariantMap symlinkMetadata(const QVariantMap& entry);
void setSymlinkMetadata(QVariantMap& entry, const QVariantMap& metadata);

// A symbolic link counts as a folder: it is opened like one.
bool isFolder(const QVariantMap& entry);
bool isSymlink(const QVariantMap& entry);
bool isPublicFolder(const QVariantMap& entry);
bool isForFriendsFolder(const QVariantMap& entry);

// An entry holding only "server_path".
QVariantMap dictionaryWithPath(const QXEdiscPath& path);
// "name", "server_path", "node_type" and "inode" in this order; the first absent value ends the
// list (a null text, an absent path or an invalid node id).
QVariantMap dictionaryWithNamePathTypeNodeId(const QString& name, const std::optional<QXEdiscPath>& path,
                                             const QString& type, const QVariant& nodeId);

} // namespace QXEDiscFile
