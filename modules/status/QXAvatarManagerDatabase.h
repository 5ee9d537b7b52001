#pragma once

#include "modules/status/QXAvatarRecord.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>

#include <memory>
#include <mutex>

// The stored avatar pictures of every profile on the device: a list of records per number in
// "avatarsDatabase.plist" and one PNG file per record in the "images" folder beside it.
//
// The file is a format of our own: a first line "QXAvatarDatabase 1" and then one JSON
// object per line, each a record. A whole rewrite goes to a temporary file renamed over the
// old one; a stored picture only appends its record's line, so storing many pictures does not
// rewrite the file each time (a torn last line is skipped when read). A file that cannot be
// read starts an empty database.
//
// Every operation holds one recursive lock (`mutex()`), which the storing worker and the main
// thread share. Pictures are read from their files on demand and kept in a bounded memory
// cache that the memory warning empties.
class QXAvatarManagerDatabase {
public:
    using RecordPtr = std::shared_ptr<QXAvatarRecord>;
    using Records = QHash<QString, QList<RecordPtr>>;

    static inline const QString kHeader = QStringLiteral("QXAvatarDatabase 1");
    static constexpr int kStoreVersion = 1;
    // The memory cache of decoded pictures, in KiB: a few screens of avatars (some 300 at
    // 80 x 80 pixels). Screens keep the pictures they show; every picture kept here is memory
    // the process must take from the system, which costs more than decoding a small PNG again.
    static constexpr int kImageCacheKiB = 8 * 1024;

    QXAvatarManagerDatabase();
    ~QXAvatarManagerDatabase();

    // Application Support "avatarManager", its "v1", the database file and the images folder.
    static QString avatarManagerPath();
    static QString thisVersionResourcesPath();
    static QString avatarManagerDatabasePath();
    static QString cachedImagesDirectoryPath();

    // The records read from the bytes of a database file; lines that are no sound record are
    // skipped; a file without the header gives none.
    static Records readDatabase(const QByteArray& bytes);
    static QByteArray recordLine(const QXAvatarRecord& record);

    std::recursive_mutex& mutex() { return mutex_; }

    // Loaded from the file on first use.
    const Records& database();
    // Rewrites the whole file; false when it could not be written.
    bool saveDatabase();

    QList<RecordPtr> recordsForUin(const QString& uin);
    // The first record of the number with exactly that pixel size.
    RecordPtr recordForUin(const QString& uin, const QSize& pixelSize);
    void addRecord(const RecordPtr& record, const QString& uin);
    // The profile uses the record's picture too; written with the next write of the file (or
    // when the database goes), not at once.
    void addOwner(const RecordPtr& record, const QString& profileUin);
    // Writes the picture's PNG bytes under the record and adds it; false (and nothing added)
    // when the file could not be written.
    bool cacheImage(const QImage& image, const RecordPtr& record);
    bool cachePNGData(const QByteArray& png, const QImage& image, const RecordPtr& record);
    // Removes every record of the number equal to the given one, with its file.
    void uncacheRecord(const QXAvatarRecord& record);
    void uncacheAllRecordsForUin(const QString& uin);
    // The profile stops owning the number's pictures; pictures nobody owns go.
    void unregisterProfileFromRecordsForUin(const QString& profileUin, const QString& uin);
    void removeCachedImageFileForRecord(const QXAvatarRecord& record);

    // The record's picture at the scale, read from its file when not in memory; none when the
    // file is missing or no picture.
    ui::Image imageForRecord(const RecordPtr& record, qreal scale);
    // Drops every picture held in memory (the system's memory warning does this).
    void dropImages();

private:
    void ensureLoaded();
    bool appendRecordLine(const QXAvatarRecord& record);
    QString filePathFor(const QXAvatarRecord& record) const;

    std::recursive_mutex mutex_;
    bool loaded_ = false;
    // The file on disk holds everything in `records_` but owner changes since the last write.
    bool fileMatches_ = false;
    int appendedLines_ = 0;
    Records records_;
    QCache<QString, ui::Image> images_;
    fnd::ObserverRegistration memoryWarning_;
};
