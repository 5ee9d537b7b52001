#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// The local copy of e-disc files and their entries, in "edisc" of the library folder, shared by
// every profile of the installation:
//   edisc/<number>/metadata/<node id>          the entry of a cached file or folder (JSON)
//   edisc/<number>/files/<node id>/<shown name> the cached file's bytes
//   edisc/tmp/<name>                           files on their way up to the e-disc
// Every name taken from the service (node id, shown name) or from a caller becomes one safe path
// component, and nothing below "edisc" is followed through a symbolic link, so an entry can name
// no place outside it. Sizes are 64-bit: a cache of 4 GiB or more is counted as it is.
class QXEdiscCache {
public:
    // One item below a profile's "files" folder, as eviction sees it.
    struct CachedItem {
        QString basePath;     // the "files" folder
        QString relativePath; // below it
        std::uint64_t size = 0;
        QDateTime modified;
        bool isFolder = false;
    };

    // The profile's number names its folder; the bytes in use are counted at once.
    explicit QXEdiscCache(const QString& qxId);

    std::uint64_t usedBytes() const { return size_; }
    // Of the file system that holds the documents folder; 0 when the system does not tell.
    static void getFreeDiskspaceTotalDiskSpace(std::uint64_t* freeBytes, std::uint64_t* totalBytes);
    // The limit the user's preference sets, all bits set for no limit.
    std::uint64_t cacheSize() const;
    // The limit of the automatic setting for that room and disk.
    static std::uint64_t automaticCacheSize(std::uint64_t freeBytes, std::uint64_t usedBytes, std::uint64_t totalBytes);

    // The cached entry's "rec_mod_revision", -1 when there is none.
    qint64 localFileOrFolderVersion(const QString& nodeId) const;
    // The cached file of the node when it is there, else empty.
    QString cachedFilePath(const QString& nodeId) const;
    // Where the entry's file is to be cached (its node's folder made).
    QString cacheFilePathForDictionary(const QVariantMap& entry) const { return cachedFilePathWithDict(entry); }
    static std::uint64_t cachedFileSize(const QString& filePath);
    void removeFileForNodeId(const QString& nodeId) const;
    // The entry's cached file (with its node's folder) and its metadata file.
    void removeFile(const QVariantMap& entry) const;
    std::optional<QVariantMap> cachedFileOrFolderDictionary(const QString& nodeId) const;
    // Stamps "cache_time" on the entry and writes its cache form; false for an entry without
    // "inode" or when the write failed (then no partial file is left).
    bool cacheFileOrFolderDictionary(QVariantMap& entry) const;
    // A file already at its place in the cache: room made for it, its entry written, its size counted.
    bool cacheNamedFileDictionary(const QString& filePath, QVariantMap& entry);
    // Copies a file from outside the cache in, with its entry.
    bool cacheTemporaryFileDictionary(const QString& sourcePath, QVariantMap& entry);
    bool cacheFileDictionary(const QByteArray& bytes, QVariantMap& entry);

    // A new file of the temporary area holding the bytes (written atomically) or a copy of the
    // file; each gets a name of its own ending in the caller's, so two uploads of one name never
    // share a copy. Empty when nothing could be written.
    QString saveFileToTemporaryCacheWithName(const QByteArray& bytes, const QString& name) const;
    QString saveFileAtPathToTemporaryCacheWithName(const QString& path, const QString& name) const;
    // `name`: the file name of a copy made above (the last component of its path).
    void removeTemporaryCachedFileWithName(const QString& name) const;
    void clearTemporaryCache() const;
    // Every profile's cache and the temporary area.
    void clear() const;

    QString metadataCacheDir() const { return cacheDirectoryPath(QStringLiteral("metadata")); }
    QString fileCacheDir() const { return cacheDirectoryPath(QStringLiteral("files")); }
    static QString fileCacheDirForProfile(const QString& qxId);
    static QString ediscDirectoryPath();
    QString cacheDirectoryPath(const QString& name) const { return cacheDirectoryPathForProfile(name, qxId_); }
    static QString cacheDirectoryPathForProfile(const QString& name, const QString& qxId);
    static QString temporaryCachePath();
    // The bytes of the regular files below the folder (links not followed).
    static std::uint64_t folderSize(const QString& folderPath);

    // The entry as it is written: paths in their dictionary form, null values left out.
    static QVariantMap convertInodesToString(const QVariantMap& entry);
    // Paths back from their dictionary form, in place.
    static void convertInodesFromString(QVariantMap& entry);
    // "files"/<node id>/<shown name>, the node's folder made; empty without a usable place.
    QString cachedFilePathWithDict(const QVariantMap& entry) const;

    // The one path component an outside name becomes: the safe file name, or a digest of the
    // name when nothing usable is left of it.
    static QString componentForName(const QString& name);

    static void addProfileToCacheFilesList(const QString& profileFolder, QList<CachedItem>& list);
    static QList<CachedItem> allCachedFiles();
    // Deletes the oldest items of every profile until the newest fit in `limit`, sparing the
    // folder `skipping` and what lies below it; then counts the bytes again.
    void clearCacheToSizeSkippingFile(std::uint64_t limit, const QString& skipping);

private:
    QString metadataPathForNodeId(const QString& nodeId) const;
    void makeRoomForBytes(std::uint64_t bytes, const QString& keptFolder);
    bool copyIntoCache(const QVariantMap& source, QVariantMap& entry);

    std::uint64_t size_ = 0;
    QString qxId_;
};
