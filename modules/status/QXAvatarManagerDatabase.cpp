/*
 * Keeps avatar pictures as files, with a record for each and a cache of decoded images in memory.
 * The records are read at first use from a text file with a header and one JSON object a line;
 * adding a picture appends a line, while a removal rewrites the file. fileMatches_ tells whether
 * the file still agrees with memory, and when it does not, the next write is a whole one. Methods
 * take the mutex and call one another while holding it, so it has to be one that a thread may lock
 * again.
 */
#include "modules/status/QXAvatarManagerDatabase.h"

#include "modules/status/QXImageFiles.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/WholeFile.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Far above any real database (a record line is about 200 bytes); a larger file is not ours.
constexpr qint64 kMaxDatabaseBytes = 64 * 1024 * 1024;
// Limits both the sizes accepted from a record line and the pictures decoded from the store.
constexpr int kMaxPixelSide = 4096;

// Accepts ASCII digits only; QChar's own digit test would let in those of other scripts. Twenty
// places are enough for the largest unsigned 64-bit number.
bool isNumberText(const QString& text)
{
    if (text.isEmpty() || text.size() > 20)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Gives null for a line that is damaged or out of range, and readDatabase() skips it, so one bad
// line costs one record and not the whole file.
QXAvatarManagerDatabase::RecordPtr recordFromLine(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return nullptr;
    const QJsonObject object = document.object();
    const QJsonArray size = object.value(QStringLiteral("pixelSize")).toArray();
    auto record = std::make_shared<QXAvatarRecord>();
    record->uin = object.value(QStringLiteral("uin")).toString();
    record->type = object.value(QStringLiteral("type")).toString();
    const QJsonValue timestamp = object.value(QStringLiteral("timestamp"));
    const QJsonValue version = object.value(QStringLiteral("version"));
    if (!isNumberText(record->uin) || record->type.isEmpty() || !timestamp.isDouble() || !version.isDouble()
        || size.size() != 2)
        return nullptr;
    const double seconds = timestamp.toDouble();
    const double versionValue = version.toDouble();
    // Anything but a whole number becomes -1, which the range test below refuses together with
    // zero.
    const int width = size.at(0).toInt(-1);
    const int height = size.at(1).toInt(-1);
    // Tested before the conversions, which would be undefined for values outside the integer type.
    // The largest time let through, 1e11 seconds, is 1e14 milliseconds and fits in 64 bits.
    if (seconds < -1e11 || seconds > 1e11 || versionValue < INT32_MIN || versionValue > INT32_MAX || width <= 0
        || height <= 0 || width > kMaxPixelSide || height > kMaxPixelSide)
        return nullptr;
    // Rounded, not cut off: a fraction that a double holds slightly too small would otherwise lose
    // a millisecond, and the timestamp would no longer equal the announced one.
    record->timestamp = QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
    record->version = qint32(versionValue);
    record->pixelSize = QSize(width, height);
    // An owner that is no number is left out while the record itself is kept.
    for (const QJsonValue owner : object.value(QStringLiteral("owningProfiles")).toArray())
        if (isNumberText(owner.toString()))
            record->owningProfiles.insert(owner.toString());
    record->directoryPath = object.value(QStringLiteral("directoryPath")).toString();
    return record;
}

} // namespace

QXAvatarManagerDatabase::QXAvatarManagerDatabase() : images_(kImageCacheKiB)
{
    // The block captures this, so the observation kept in memoryWarning_ must end with the object.
    memoryWarning_ = qximages::observeMemoryWarning([this] { dropImages(); });
}

QXAvatarManagerDatabase::~QXAvatarManagerDatabase()
{
    std::lock_guard lock(mutex_);
    // Owners added while pictures were shown are written on the way out.
    if (loaded_ && !fileMatches_)
        saveDatabase();
}

QString QXAvatarManagerDatabase::avatarManagerPath()
{
    // Under the root's Library, asked for every picture read: no folder is made here (as
    // library() would), the writes make their folders.
    return fnd::paths::dataRoot() + QStringLiteral("/Library/Application Support/avatarManager");
}

QString QXAvatarManagerDatabase::thisVersionResourcesPath()
{
    // The store version is part of the path, so files of a different version are neither read nor
    // overwritten.
    return avatarManagerPath() + QStringLiteral("/v%1").arg(kStoreVersion);
}

QString QXAvatarManagerDatabase::avatarManagerDatabasePath()
{
    // The content is the header and JSON lines, whatever the extension says.
    return thisVersionResourcesPath() + QStringLiteral("/avatarsDatabase.plist");
}

QString QXAvatarManagerDatabase::cachedImagesDirectoryPath()
{
    return thisVersionResourcesPath() + QStringLiteral("/images");
}

QXAvatarManagerDatabase::Records QXAvatarManagerDatabase::readDatabase(const QByteArray& bytes)
{
    Records records;
    const qsizetype headerEnd = bytes.indexOf('\n');
    // Without a complete first line equal to the header, nothing of the file is used and the store
    // starts empty.
    if (headerEnd < 0 || bytes.left(headerEnd) != kHeader.toLatin1())
        return records;
    qsizetype start = headerEnd + 1;
    while (start < bytes.size()) {
        // The last line may lack its newline and then runs to the end of the bytes. If it was cut
        // short, it fails to parse and is skipped.
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (auto record = recordFromLine(bytes.mid(start, end - start))) {
            QList<RecordPtr>& list = records[record->uin];
            bool duplicate = false;
            // The journal may name a record more than once; the first one read is kept.
            for (const RecordPtr& known : list)
                duplicate = duplicate || known->isEqualToRecord(*record);
            if (!duplicate)
                list.append(std::move(record));
        }
        start = end + 1;
    }
    return records;
}

QByteArray QXAvatarManagerDatabase::recordLine(const QXAvatarRecord& record)
{
    QJsonArray owners;
    // A set has no fixed order, so the owners are sorted to give the same record the same line
    // each time.
    QStringList sorted(record.owningProfiles.cbegin(), record.owningProfiles.cend());
    sorted.sort();
    for (const QString& owner : sorted)
        owners.append(owner);
    const QJsonObject object{
        {QStringLiteral("uin"), record.uin},
        {QStringLiteral("type"), record.type},
        {QStringLiteral("timestamp"), double(record.timestamp.toMSecsSinceEpoch()) / 1000.0},
        {QStringLiteral("version"), record.version},
        {QStringLiteral("pixelSize"), QJsonArray{record.pixelSize.width(), record.pixelSize.height()}},
        {QStringLiteral("owningProfiles"), owners},
        {QStringLiteral("directoryPath"), record.directoryPath},
    };
    // Compact JSON holds no raw line breaks, so the newline added here can serve as the separator
    // that readDatabase() looks for.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void QXAvatarManagerDatabase::ensureLoaded()
{
    if (loaded_)
        return;
    // Set before reading, so a missing or unreadable file is tried once and not on each call.
    // Callers hold the mutex.
    loaded_ = true;
    const auto bytes = qximages::readPlainFile(avatarManagerDatabasePath(), kMaxDatabaseBytes);
    records_ = bytes ? readDatabase(*bytes) : Records();
    // A file we could not read whole is rewritten before anything is appended to it.
    fileMatches_ = bytes && bytes->startsWith(kHeader.toLatin1() + '\n');
}

const QXAvatarManagerDatabase::Records& QXAvatarManagerDatabase::database()
{
    // The lock ends with the call but the reference does not: a caller that walks the map while a
    // worker may be storing pictures holds mutex() itself.
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return records_;
}

bool QXAvatarManagerDatabase::saveDatabase()
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    QByteArray bytes = kHeader.toLatin1() + '\n';
    QStringList uins = records_.keys();
    uins.sort();
    for (const QString& uin : uins)
        for (const RecordPtr& record : records_.value(uin))
            bytes += recordLine(*record);
    const bool written = qximages::writeFileInFolder(thisVersionResourcesPath(), avatarManagerDatabasePath(), bytes);
    // After a failed write this stays false, so the next record added tries the whole file again.
    fileMatches_ = written;
    appendedLines_ = 0;
    return written;
}

// The record must already be in records_, because the fallback writes the file from there. The
// limit grows with the count of user numbers: for 100 of them, the rewrite comes once more than
// 456 lines were appended.
bool QXAvatarManagerDatabase::appendRecordLine(const QXAvatarRecord& record)
{
    // A journal much longer than the records it leaves is folded by a whole rewrite.
    if (!fileMatches_ || appendedLines_ > 256 + 2 * records_.size() || !qximages::isPlainFile(avatarManagerDatabasePath()))
        return saveDatabase();
    // A line that did not fit is taken back whole; the rewrite then tries the whole file. The
    // journal is left to the system to write out, as the pictures it lists are: a line a power
    // cut takes back, or cuts short, is read as a picture not yet fetched.
    if (!fnd::WholeFile::append(avatarManagerDatabasePath(), recordLine(record), nullptr, 0600,
                                fnd::WholeFile::Durability::Refetchable))
        return saveDatabase();
    ++appendedLines_;
    return true;
}

QList<QXAvatarManagerDatabase::RecordPtr> QXAvatarManagerDatabase::recordsForUin(const QString& uin)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    // The list is a copy, but its pointers lead to the stored records, so a change made through
    // one reaches the store.
    return records_.value(uin);
}

QXAvatarManagerDatabase::RecordPtr QXAvatarManagerDatabase::recordForUin(const QString& uin, const QSize& pixelSize)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    const auto found = records_.constFind(uin);
    if (found == records_.constEnd())
        return nullptr;
    // The size must match exactly: a stored 80 by 80 picture is not scaled to answer a request for
    // 40 by 40.
    for (const RecordPtr& record : *found)
        if (record->pixelSize == pixelSize)
            return record;
    return nullptr;
}

void QXAvatarManagerDatabase::addRecord(const RecordPtr& record, const QString& uin)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    // Added to memory first, as a rewrite in the next call takes its lines from there. If writing
    // fails, the record still serves until the process ends.
    records_[uin].append(record);
    appendRecordLine(*record);
}

void QXAvatarManagerDatabase::addOwner(const RecordPtr& record, const QString& profileUin)
{
    if (!record || profileUin.isEmpty())
        return;
    std::lock_guard lock(mutex_);
    if (record->owningProfiles.contains(profileUin))
        return;
    record->owningProfiles.insert(profileUin);
    // Only marks the file as outdated, which spares a write for each picture shown. The new owner
    // reaches the disk with the next whole rewrite, at the latest in the destructor.
    fileMatches_ = false;
}

QString QXAvatarManagerDatabase::filePathFor(const QXAvatarRecord& record) const
{
    // The folder is where this process keeps pictures, not what the file says: a database file
    // never sends reads or deletions elsewhere, and a moved data root still finds its pictures.
    return cachedImagesDirectoryPath() + QLatin1Char('/') + record.fileName();
}

bool QXAvatarManagerDatabase::cacheImage(const QImage& image, const RecordPtr& record)
{
    // The encoding is done before any lock is taken here; cachePNGData() takes it for the file and
    // the record.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return false;
    return cachePNGData(png, image, record);
}

bool QXAvatarManagerDatabase::cachePNGData(const QByteArray& png, const QImage& image, const RecordPtr& record)
{
    if (!record)
        return false;
    std::lock_guard lock(mutex_);
    ensureLoaded();
    const QString folder = qximages::ensurePlainFolder(cachedImagesDirectoryPath());
    if (folder.isEmpty())
        return false;
    record->directoryPath = folder;
    const QString path = filePathFor(*record);
    // The file comes before the cache entry and the record, so when it cannot be written nothing
    // refers to it.
    if (!qximages::replaceCacheFile(path, png))
        return false;
    // The cache counts in KiB: 80 by 80 pixels of 4 bytes are 25600 bytes and cost 25. A tiny
    // image costs 1 and not 0, or such images would never count towards the limit. Scale 1 is a
    // placeholder that imageForRecord() replaces.
    if (!image.isNull())
        images_.insert(path, new ui::Image(image, 1.0), int(qMax<qsizetype>(1, image.sizeInBytes() / 1024)));
    addRecord(record, record->uin);
    return true;
}

void QXAvatarManagerDatabase::removeCachedImageFileForRecord(const QXAvatarRecord& record)
{
    std::lock_guard lock(mutex_);
    const QString path = filePathFor(record);
    // The decoded copy has to go with the file, or imageForRecord() would go on serving a deleted
    // picture.
    images_.remove(path);
    qximages::removeItem(path);
}

void QXAvatarManagerDatabase::uncacheRecord(const QXAvatarRecord& record)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    const auto found = records_.find(record.uin);
    if (found == records_.end())
        return;
    removeCachedImageFileForRecord(record);
    // Matches by equality, so a caller may pass a copy. The caller keeps its record alive through
    // the call, since this may release the store's last pointer to it.
    found->removeIf([&](const RecordPtr& kept) { return kept->isEqualToRecord(record); });
    // No empty lists are left behind, so the size of records_ stays a true count of user numbers
    // for the journal limit.
    if (found->isEmpty())
        records_.erase(found);
    saveDatabase();
}

void QXAvatarManagerDatabase::uncacheAllRecordsForUin(const QString& uin)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    const auto found = records_.find(uin);
    if (found == records_.end())
        return;
    for (const RecordPtr& record : *found)
        removeCachedImageFileForRecord(*record);
    records_.erase(found);
    // Written once after the loop, however many sizes were removed.
    saveDatabase();
}

void QXAvatarManagerDatabase::unregisterProfileFromRecordsForUin(const QString& profileUin, const QString& uin)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    const auto found = records_.find(uin);
    if (found == records_.end())
        return;
    bool changed = false;
    for (auto it = found->begin(); it != found->end();) {
        // The removal stands before "|| changed" on purpose: in the other order, the first hit
        // would make the expression skip the removal for the records that follow.
        changed = (*it)->owningProfiles.remove(profileUin) || changed;
        // The file goes when its last owner does; while another profile remains, both file and
        // record stay.
        if ((*it)->owningProfiles.isEmpty()) {
            removeCachedImageFileForRecord(**it);
            it = found->erase(it);
        } else {
            ++it;
        }
    }
    if (found->isEmpty())
        records_.erase(found);
    // The owners left are written now as well: a deleted profile must not own pictures after a
    // restart.
    if (changed)
        saveDatabase();
}

ui::Image QXAvatarManagerDatabase::imageForRecord(const RecordPtr& record, qreal scale)
{
    if (!record)
        return {};
    std::lock_guard lock(mutex_);
    const QString path = filePathFor(*record);
    // A cached image with a different scale is wrapped anew around the same pixels. The result is
    // a value, not the cache's pointer, which a later insert may delete.
    if (const ui::Image* cached = images_.object(path))
        return cached->scale() == scale ? *cached : ui::Image(cached->qImage(), scale);
    const auto bytes = qximages::readPlainFile(path);
    // A failed read or decode is not remembered, so the next call tries the file again.
    if (!bytes || bytes->isEmpty())
        return {};
    QImage decoded = qximages::decodeImage(*bytes, QSize(kMaxPixelSide, kMaxPixelSide));
    if (decoded.isNull())
        return {};
    // Drawn premultiplied: converting in place spares the image a second pixel buffer.
    decoded.convertTo(QImage::Format_ARGB32_Premultiplied);
    auto* image = new ui::Image(decoded, scale);
    // Copied before the insert: the cache takes ownership and deletes an image at once when its
    // cost is above the whole limit, which would leave the pointer dangling.
    const ui::Image result = *image;
    images_.insert(path, image, int(qMax<qsizetype>(1, decoded.sizeInBytes() / 1024)));
    return result;
}

void QXAvatarManagerDatabase::dropImages()
{
    // Only decoded images are given up; files and records stay, and the next lookup reads the
    // picture from disk again.
    std::lock_guard lock(mutex_);
    images_.clear();
}
