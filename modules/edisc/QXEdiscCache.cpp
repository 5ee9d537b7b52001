/*
 * Keeps e-disc content and metadata on disk, with a folder for each profile: a node's content lies
 * in its own folder under "files", its entry as a JSON file under "metadata". Storing goes through
 * copyIntoCache, which makes room, writes the metadata and then the content; lookups go from the
 * node id to the stored entry and from there to the file. The member size_ is a running byte count
 * that the limit checks rely on, taken from the disk in the constructor and again after each
 * trimming. Trimming weighs the files of all profiles together, so they share one limit.
 */
#include "modules/edisc/QXEdiscCache.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscPath.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "accounts/QXPreferences.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/DiskSpace.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WholeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Stands both for an unlimited cache and for the ceiling of the sums below, which stop here
// instead of wrapping round to a small number.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kAutomaticFloor = 1000000000;
const QString kTemporaryFolder = QStringLiteral("tmp");

// The folder exists as a real folder: a link standing in its place is taken away first, so
// nothing written below it can land elsewhere.
bool ensureRealFolder(const QString& path)
{
    // Only the last component is examined, so callers building a deeper path must run this on each
    // level from the top down. The checks after mkpath catch a folder that could not be made.
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(path);
    return QDir().mkpath(path) && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink();
}

// Deletes a file, a link (never what it points to) or a folder with its content.
void removeItem(const QString& path)
{
    const QFileInfo info(path);
    // The link test has to come first: isDir follows links, so a link to a folder would otherwise
    // have its target's content deleted.
    if (info.isSymLink() || !info.isDir())
        QFile::remove(path);
    else
        QDir(path).removeRecursively();
}

bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    QString error;
    if (fnd::WholeFile::write(path, bytes, &error))
        return true;
    qCWarning(lcQX) << "The e-disc cache keeps its earlier file:" << error;
    return false;
}

QVariant cacheFormOf(const QVariant& value);

// Drops null values and turns a path object under kServerPathKey into a plain dictionary,
// recursing through maps and lists. A list loses its nulls too, so later items move up: (1, null,
// 2) becomes (1, 2).
QVariantMap cacheFormOfMap(const QVariantMap& map)
{
    QVariantMap copy;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it->isNull())
            continue;
        if (it.key() == QXEDiscFile::kServerPathKey && it->metaType() == QMetaType::fromType<QXEdiscPath>())
            copy.insert(it.key(), it->value<QXEdiscPath>().toDict());
        else
            copy.insert(it.key(), cacheFormOf(*it));
    }
    return copy;
}

QVariant cacheFormOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return cacheFormOfMap(value.toMap());
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList list;
        for (const QVariant& item : value.toList())
            if (!item.isNull())
                list.append(cacheFormOf(item));
        return list;
    }
    return value;
}

void pathsBack(QVariant& value);

// Undoes cacheFormOfMap for paths: a map under kServerPathKey becomes a QXEdiscPath again, at any
// depth. Nulls dropped on the way out do not come back, so readers must treat a missing key as
// null.
void pathsBackInMap(QVariantMap& map)
{
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.key() == QXEDiscFile::kServerPathKey && it->metaType() == QMetaType::fromType<QVariantMap>())
            *it = QVariant::fromValue(QXEdiscPath::pathFromDict(it->toMap()));
        else
            pathsBack(*it);
    }
}

void pathsBack(QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        // toMap and toList hand out copies, so the changed container must be assigned back to
        // value or the conversion would be lost.
        QVariantMap map = value.toMap();
        pathsBackInMap(map);
        value = map;
    } else if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList list = value.toList();
        for (QVariant& item : list)
            pathsBack(item);
        value = list;
    }
}

void appendJsonValue(QByteArray& out, const QVariant& value);

// The cache form written straight as compact JSON: a folder of thousands of entries is stored
// without first copying every entry into its cache form and then into JSON objects.
void appendJsonMap(QByteArray& out, const QVariantMap& map)
{
    out.append('{');
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it->isNull())
            continue;
        if (!first)
            out.append(',');
        // Cleared only once an entry is really written, so skipped nulls leave no stray comma: a
        // null "a" followed by "b" of 1 gives {"b":1}.
        first = false;
        fnd::json::appendString(out, it.key());
        out.append(':');
        if (it.key() == QXEDiscFile::kServerPathKey && it->metaType() == QMetaType::fromType<QXEdiscPath>())
            appendJsonMap(out, it->value<QXEdiscPath>().toDict());
        else
            appendJsonValue(out, *it);
    }
    out.append('}');
}

// Must agree with cacheFormOf, since both describe the same stored form. Integers are written from
// their 64-bit value and never pass through a double, so large ids and revisions keep all their
// digits in the text.
void appendJsonValue(QByteArray& out, const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap:
        appendJsonMap(out, value.toMap());
        return;
    case QMetaType::QVariantList: {
        out.append('[');
        bool first = true;
        for (const QVariant& item : value.toList()) {
            if (item.isNull())
                continue;
            if (!first)
                out.append(',');
            first = false;
            appendJsonValue(out, item);
        }
        out.append(']');
        return;
    }
    case QMetaType::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        out.append(QByteArray::number(value.toLongLong()));
        return;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        out.append(QByteArray::number(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // The shortest form that reads back as the same double. JSON has no notation for infinity
        // or NaN, so these become null.
        out.append(std::isfinite(number) ? QByteArray::number(number, 'g', QLocale::FloatingPointShortest) : "null");
        return;
    }
    default:
        break;
    }
    // Reached for a path inside a list or under another key. It is stored as a dictionary too, but
    // pathsBackInMap rebuilds paths under kServerPathKey only, so this one reads back as a plain
    // map.
    if (value.metaType() == QMetaType::fromType<QXEdiscPath>()) {
        appendJsonMap(out, value.value<QXEdiscPath>().toDict());
        return;
    }
    if (value.canConvert<QString>()) {
        fnd::json::appendString(out, value.toString());
        return;
    }
    out.append("null");
}

// The text that names a node's folder and metadata file; empty when the entry has no id, which
// callers take as "cannot be cached".
QString nodeIdText(const QVariantMap& entry)
{
    const QVariant id = QXEDiscFile::nodeId(entry);
    if (!id.isValid() || id.isNull())
        return {};
    // JSON numbers come as doubles: an inode of 12 names the folder "12", not "12.0".
    if (id.metaType() == QMetaType::fromType<double>())
        if (const auto whole = qxCheckedNumber<qint64>(id))
            return QString::number(*whole);
    return id.toString();
}

// `path` is `folder` or lies below it, compared by whole components.
bool isAtOrBelow(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(folder);
    // The added slash keeps siblings apart: "/files/123" is not below "/files/12". Only the folder
    // is cleaned, so the path must come in clean already. An empty folder matches nothing, which
    // lets callers pass an empty string to protect nothing.
    return path == clean || path.startsWith(clean + QLatin1Char('/'));
}

// Profiles without an id share the "anonymous" folder. An id that would come out as "tmp" is
// hashed, as clearTemporaryCache would otherwise delete that profile's cache.
QString profileComponent(const QString& qxId)
{
    const QString component = QXEdiscCache::componentForName(qxId.isEmpty() ? QStringLiteral("anonymous") : qxId);
    // The temporary area shares the level of the profiles' folders.
    return component == kTemporaryFolder ? fnd::sha1Hex(component) : component;
}

} // namespace

QXEdiscCache::QXEdiscCache(const QString& qxId) : qxId_(qxId)
{
    // Counts the whole e-disc folder, so other profiles, metadata and temporary copies are
    // included, and costs a full walk of it.
    size_ = folderSize(ediscDirectoryPath());
}

QString QXEdiscCache::componentForName(const QString& name)
{
    const QString safe = fnd::paths::safeFileName(name);
    // A name that leaves nothing usable is replaced by its hash, so the result can be appended to
    // a path without ending up at the parent folder.
    return safe.isEmpty() ? fnd::sha1Hex(name) : safe;
}

QString QXEdiscCache::ediscDirectoryPath()
{
    return fnd::paths::library() + QStringLiteral("/edisc");
}

QString QXEdiscCache::cacheDirectoryPathForProfile(const QString& name, const QString& qxId)
{
    const QString edisc = ediscDirectoryPath();
    // Made from the top down, because ensureRealFolder looks for a link only at the last component
    // of what it is given.
    ensureRealFolder(edisc);
    const QString profile = edisc + QLatin1Char('/') + profileComponent(qxId);
    ensureRealFolder(profile);
    const QString folder = profile + QLatin1Char('/') + componentForName(name);
    ensureRealFolder(folder);
    return folder;
}

QString QXEdiscCache::fileCacheDirForProfile(const QString& qxId)
{
    return cacheDirectoryPathForProfile(QStringLiteral("files"), qxId);
}

QString QXEdiscCache::temporaryCachePath()
{
    return ediscDirectoryPath() + QLatin1Char('/') + kTemporaryFolder;
}

void QXEdiscCache::getFreeDiskspaceTotalDiskSpace(std::uint64_t* freeBytes, std::uint64_t* totalBytes)
{
    const fnd::DiskSpace space = fnd::DiskSpace::forPath(fnd::paths::documents());
    if (freeBytes)
        *freeBytes = space.freeBytes;
    if (totalBytes)
        *totalBytes = space.totalBytes;
}

// Takes half of the room, but at least kAutomaticFloor, and then caps that so a tenth of the disk
// stays free. With 6 GB free, 2 GB used and a 50 GB disk, room is 8 GB, half is 4 GB, and 8 less 5
// leaves 3 GB, so the limit is 3 GB. When room is below a tenth of the disk the limit is 0,
// whatever the floor says.
std::uint64_t QXEdiscCache::automaticCacheSize(std::uint64_t freeBytes, std::uint64_t usedBytes, std::uint64_t totalBytes)
{
    // Bytes the cache already holds count as room, since they could be freed; otherwise the limit
    // would shrink as the cache fills up.
    const std::uint64_t room = freeBytes > kNoLimit - usedBytes ? kNoLimit : freeBytes + usedBytes;
    const std::uint64_t half = std::max(room / 2, kAutomaticFloor);
    // The cache always leaves a tenth of the disk free.
    const std::uint64_t tenth = totalBytes / 10;
    const std::uint64_t beyondTenth = room < tenth ? 0 : room - tenth;
    return std::min(half, beyondTenth);
}

std::uint64_t QXEdiscCache::cacheSize() const
{
    const auto preferences = QXPreferences::sharedPreferences();
    // Missing preferences are treated as setting 1, which, like any value without a case, falls
    // through to the automatic size. That size follows the free space, so it can differ from call
    // to call.
    switch (preferences ? preferences->ediscCacheSize() : 1) {
    case 0:
        return 0;
    case 2:
        return 100000000;
    case 3:
        return 1000000000;
    case 4:
        return kNoLimit;
    default:
        break;
    }
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
    getFreeDiskspaceTotalDiskSpace(&freeBytes, &totalBytes);
    return automaticCacheSize(freeBytes, size_, totalBytes);
}

QString QXEdiscCache::metadataPathForNodeId(const QString& nodeId) const
{
    if (nodeId.isEmpty())
        return {};
    return metadataCacheDir() + QLatin1Char('/') + componentForName(nodeId);
}

// Gives nothing for an empty id, a link, an unreadable file or text that is not a JSON object, so
// a damaged entry looks the same as one never cached.
std::optional<QVariantMap> QXEdiscCache::cachedFileOrFolderDictionary(const QString& nodeId) const
{
    const QString path = metadataPathForNodeId(nodeId);
    const QFileInfo info(path);
    if (path.isEmpty() || info.isSymLink() || !info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    QVariantMap entry = document.object().toVariantMap();
    convertInodesFromString(entry);
    return entry;
}

// Returns -1 both for a node that is not cached and for one without a usable revision.
qint64 QXEdiscCache::localFileOrFolderVersion(const QString& nodeId) const
{
    const auto entry = cachedFileOrFolderDictionary(nodeId);
    if (!entry)
        return -1;
    const QVariant revision = entry->value(QXEDiscFile::kRecModRevisionKey);
    // A revision that is no 64-bit number is as good as none.
    return qxCheckedNumber<qint64>(revision).value_or(-1);
}

// Gives the place where the content belongs, whether or not a file is there yet, and makes the
// node's folder on the way. cachedFilePath, by contrast, answers only for a file that exists. An
// empty result means the entry has no id or the folder could not be made.
QString QXEdiscCache::cachedFilePathWithDict(const QVariantMap& entry) const
{
    const QString nodeId = nodeIdText(entry);
    if (nodeId.isEmpty())
        return {};
    const QString folder = fileCacheDir() + QLatin1Char('/') + componentForName(nodeId);
    const QString path = folder + QLatin1Char('/') + componentForName(QXEDiscFile::displayName(entry));
    if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
        return path;
    return ensureRealFolder(folder) ? path : QString();
}

QString QXEdiscCache::cachedFilePath(const QString& nodeId) const
{
    const auto entry = cachedFileOrFolderDictionary(nodeId);
    if (!entry)
        return {};
    // The file name comes from the stored entry, not from the caller, so the content is found
    // under the name it had when the metadata was written.
    const QString path = fileCacheDir() + QLatin1Char('/') + componentForName(nodeId) + QLatin1Char('/')
                         + componentForName(QXEDiscFile::displayName(*entry));
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() ? path : QString();
}

std::uint64_t QXEdiscCache::cachedFileSize(const QString& filePath)
{
    const QFileInfo info(filePath);
    return info.isFile() && !info.isSymLink() ? std::uint64_t(info.size()) : 0;
}

// Works through the stored entry: a node without readable metadata is left as it is.
void QXEdiscCache::removeFileForNodeId(const QString& nodeId) const
{
    if (const auto entry = cachedFileOrFolderDictionary(nodeId))
        removeFile(*entry);
}

void QXEdiscCache::removeFile(const QVariantMap& entry) const
{
    const QString nodeId = nodeIdText(entry);
    if (nodeId.isEmpty())
        return;
    // Content folder and metadata file carry the same component, so one name finds both.
    const QString component = componentForName(nodeId);
    removeItem(fileCacheDir() + QLatin1Char('/') + component);
    removeItem(metadataCacheDir() + QLatin1Char('/') + component);
}

QVariantMap QXEdiscCache::convertInodesToString(const QVariantMap& entry)
{
    return cacheFormOfMap(entry);
}

void QXEdiscCache::convertInodesFromString(QVariantMap& entry)
{
    pathsBackInMap(entry);
}

// Changes the caller's entry as well: the cache time, in seconds since the epoch with milliseconds
// as the fraction (1500 ms is 1.5), is set before writing so that the stored text includes it.
// Returns false for an entry without an id or when the write fails.
bool QXEdiscCache::cacheFileOrFolderDictionary(QVariantMap& entry) const
{
    const QString path = metadataPathForNodeId(nodeIdText(entry));
    if (path.isEmpty())
        return false;
    const auto seconds = double(fnd::Clock::shared()->now().toMSecsSinceEpoch()) / 1000.0;
    QXEDiscFile::setCacheTime(entry, seconds);
    QByteArray json;
    json.reserve(4096);
    appendJsonMap(json, entry);
    return writeAtomically(path, json);
}

// Trims only when the new bytes would pass the limit, and then far enough for them to fit. With a
// limit of 100, 95 in use and 10 to come, 105 is too much, so the cache is cut to 90. Bytes that
// alone reach the limit cut it to 0, sparing keptFolder; the caller still stores its file, so the
// limit is not a hard ceiling.
void QXEdiscCache::makeRoomForBytes(std::uint64_t bytes, const QString& keptFolder)
{
    const std::uint64_t limit = cacheSize();
    if (limit == kNoLimit)
        return;
    const std::uint64_t wanted = size_ > kNoLimit - bytes ? kNoLimit : size_ + bytes;
    if (wanted > limit)
        clearCacheToSizeSkippingFile(bytes < limit ? limit - bytes : 0, keptFolder);
}

// Records metadata for content at filePath. A file that is not there yet is no failure: the entry
// is written and true returned, with nothing added to size_. copyIntoCache relies on this, as it
// calls here before writing the content.
bool QXEdiscCache::cacheNamedFileDictionary(const QString& filePath, QVariantMap& entry)
{
    // The copy is as new as the entry it was made from: a later entry of a higher revision (a
    // file changed on the service, whatever its size) is then downloaded again.
    if (entry.contains(QXEDiscFile::kModRevisionKey))
        QXEDiscFile::setVersion(entry, QXEDiscFile::revision(entry));
    const QFileInfo info(filePath);
    const bool exists = info.isFile() && !info.isSymLink();
    // The file's own folder is spared, or making room could delete the very file being recorded.
    if (exists)
        makeRoomForBytes(std::uint64_t(info.size()), info.absolutePath());
    if (!cacheFileOrFolderDictionary(entry))
        return false;
    if (exists)
        size_ += std::uint64_t(QFileInfo(filePath).size());
    return true;
}

// Shared by both ways of storing; source holds either "bytes" or "path". Metadata is written
// before content, so a failed copy can leave an entry without its file; cachedFilePath checks for
// the file and then reports nothing.
bool QXEdiscCache::copyIntoCache(const QVariantMap& source, QVariantMap& entry)
{
    const QString nodeId = nodeIdText(entry);
    if (nodeId.isEmpty())
        return false;
    const QString folder = fileCacheDir() + QLatin1Char('/') + componentForName(nodeId);
    const QString target = folder + QLatin1Char('/') + componentForName(QXEDiscFile::displayName(entry));
    // Asks for the key rather than for content, so that an empty byte array is still stored as an
    // empty file and not mistaken for a missing path.
    const bool fromBytes = source.contains(QStringLiteral("bytes"));
    const QByteArray bytes = source.value(QStringLiteral("bytes")).toByteArray();
    const QString sourcePath = source.value(QStringLiteral("path")).toString();
    const std::uint64_t count = fromBytes ? std::uint64_t(bytes.size()) : cachedFileSize(sourcePath);
    if (!fromBytes && !QFileInfo(sourcePath).isFile())
        return false;
    makeRoomForBytes(count, folder);
    if (!ensureRealFolder(folder))
        return false;
    const bool written = cacheNamedFileDictionary(target, entry);
    // QFile::copy refuses to overwrite, so whatever stands at the target has to go first. The link
    // test is needed besides exists, which follows links and reports false for a dangling one.
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        const std::uint64_t older = cachedFileSize(target);
        // Capped because size_ is unsigned: taking 8 from 5 would wrap to a huge number and make
        // the next store empty the cache.
        size_ -= std::min(size_, older);
        removeItem(target);
    }
    if (!written)
        return false;
    if (fromBytes) {
        if (!writeAtomically(target, bytes))
            return false;
    } else if (!QFile::copy(sourcePath, target)) {
        return false;
    }
    size_ += count;
    return true;
}

bool QXEdiscCache::cacheTemporaryFileDictionary(const QString& sourcePath, QVariantMap& entry)
{
    return copyIntoCache({{QStringLiteral("path"), sourcePath}}, entry);
}

bool QXEdiscCache::cacheFileDictionary(const QByteArray& bytes, QVariantMap& entry)
{
    return copyIntoCache({{QStringLiteral("bytes"), bytes}}, entry);
}

namespace {

// A name of the temporary area no other copy has: a random prefix before the caller's name.
QString newTemporaryPath(const QString& name)
{
    const QString folder = QXEdiscCache::temporaryCachePath();
    if (!ensureRealFolder(QXEdiscCache::ediscDirectoryPath()) || !ensureRealFolder(folder))
        return {};
    // The Id128 form is bare hexadecimal digits, so the first 12 can go straight into a file name.
    const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(12);
    return folder + QLatin1Char('/') + QXEdiscCache::componentForName(unique + QLatin1Char('_') + name);
}

} // namespace

QString QXEdiscCache::saveFileToTemporaryCacheWithName(const QByteArray& bytes, const QString& name) const
{
    const QString path = newTemporaryPath(name);
    return !path.isEmpty() && writeAtomically(path, bytes) ? path : QString();
}

// Copies and leaves the source in place. An empty result means the source is no file, or the
// folder or the copy could not be made.
QString QXEdiscCache::saveFileAtPathToTemporaryCacheWithName(const QString& path, const QString& name) const
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    const QString copy = newTemporaryPath(name);
    return !copy.isEmpty() && QFile::copy(path, copy) ? copy : QString();
}

void QXEdiscCache::removeTemporaryCachedFileWithName(const QString& name) const
{
    // The name must be the one in the temporary folder, random prefix included, as it ends the
    // path the save methods return.
    const QString path = fnd::paths::safeChildPath(temporaryCachePath(), name);
    if (!path.isEmpty())
        removeItem(path);
}

void QXEdiscCache::clearTemporaryCache() const
{
    // The folder itself goes too; newTemporaryPath makes it again for the next copy.
    removeItem(temporaryCachePath());
}

void QXEdiscCache::clear() const
{
    // Removes the cache of all profiles, metadata and temporary copies included, not just that of
    // qxId_.
    removeItem(ediscDirectoryPath());
}

std::uint64_t QXEdiscCache::folderSize(const QString& folderPath)
{
    std::uint64_t total = 0;
    // Links are listed as themselves and never entered.
    QDirIterator it(folderPath, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isFile() && !info.isSymLink())
            total += std::uint64_t(info.size());
    }
    return total;
}

// Lists files, links and folders below one profile's "files", with paths relative to it such as
// "12/report.pdf". The temporary area is passed in as well, being a folder on the same level, and
// adds nothing unless it has a "files" folder.
void QXEdiscCache::addProfileToCacheFilesList(const QString& profileFolder, QList<CachedItem>& list)
{
    const QString base = ediscDirectoryPath() + QLatin1Char('/') + profileFolder + QStringLiteral("/files");
    const QFileInfo baseInfo(base);
    if (!baseInfo.isDir() || baseInfo.isSymLink())
        return;
    const QDir baseDir(base);
    QDirIterator it(base, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        CachedItem item;
        item.basePath = base;
        item.relativePath = baseDir.relativeFilePath(info.filePath());
        item.isFolder = info.isDir() && !info.isSymLink();
        // A folder weighs one byte: it keeps its place in the walk without counting a disk
        // block, and so goes with its content when nothing may stay.
        item.size = item.isFolder ? 1 : info.isSymLink() ? 0 : std::uint64_t(info.size());
        item.modified = info.lastModified();
        list.append(item);
    }
}

QList<QXEdiscCache::CachedItem> QXEdiscCache::allCachedFiles()
{
    QList<CachedItem> list;
    const QDir edisc(ediscDirectoryPath());
    for (const QString& name : edisc.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        addProfileToCacheFilesList(name, list);
    return list;
}

// Walks from the newest item to the oldest and keeps what still fits. An item that does not fit is
// removed but the walk goes on, so an older, smaller one may stay: with a limit of 100 and files
// of 60, 50 and 30, the 60 stays, the 50 goes and the 30 stays, for a total of 90 before folders
// are counted.
void QXEdiscCache::clearCacheToSizeSkippingFile(std::uint64_t limit, const QString& skipping)
{
    QList<CachedItem> items = allCachedFiles();
    std::stable_sort(items.begin(), items.end(),
                     [](const CachedItem& a, const CachedItem& b) { return a.modified > b.modified; });
    std::uint64_t total = 0;
    // Folders holding something kept stay, whatever their own turn says.
    QSet<QString> keptFolders;
    QStringList removedFolders;
    const auto keep = [&](const CachedItem& item) {
        total += item.size;
        QString folder = item.relativePath;
        // Marks each folder above the kept item: "12/a/b.txt" marks "12/a" and "12". Without this,
        // an older folder met later could be deleted together with the file just kept.
        for (qsizetype cut = folder.lastIndexOf(QLatin1Char('/')); cut > 0; cut = folder.lastIndexOf(QLatin1Char('/'))) {
            folder.truncate(cut);
            keptFolders.insert(item.basePath + QLatin1Char('/') + folder);
        }
    };
    for (const CachedItem& item : items) {
        const QString full = item.basePath + QLatin1Char('/') + item.relativePath;
        // What lay in a removed folder is already gone; skipping it keeps it out of the total,
        // where it would crowd out files that still exist.
        if (std::any_of(removedFolders.cbegin(), removedFolders.cend(),
                        [&](const QString& removed) { return isAtOrBelow(full, removed); }))
            continue;
        if (item.isFolder && keptFolders.contains(full)) {
            keep(item);
            continue;
        }
        // Items in the spared folder stay even past the limit, yet keep still counts them, so less
        // is left for the rest. The first comparison catches a sum that would overflow and so look
        // small.
        if (!isAtOrBelow(full, skipping) && (total > kNoLimit - item.size || total + item.size > limit)) {
            removeItem(full);
            if (item.isFolder)
                removedFolders.append(full);
            // For a node's folder this is the node's metadata file.
            const QString metadata = QFileInfo(item.basePath).absolutePath() + QStringLiteral("/metadata/") + item.relativePath;
            if (QFileInfo(metadata).isFile() || QFileInfo(metadata).isSymLink())
                QFile::remove(metadata);
            continue;
        }
        keep(item);
    }
    // Counted afresh rather than reduced step by step, since removing a folder takes an unknown
    // number of bytes with it. The count covers metadata and temporary copies too, so it can
    // exceed the total kept above.
    size_ = folderSize(ediscDirectoryPath());
}
