#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace media {

// A zip archive read straight from bytes in memory: nothing is unpacked to disk, so an entry
// named "../x" or an absolute path can reach no file. Entries are read one by one, each with
// caps on both its stored and its unpacked size, so a small archive cannot unpack into
// gigabytes.
class ZipArchive {
public:
    // Null when the bytes are not a zip archive. The archive keeps its own copy of the bytes.
    static std::unique_ptr<ZipArchive> open(QByteArray data);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // What the central directory says of one entry, before any of it is unpacked.
    struct EntryInfo {
        QString name;            // as stored (UTF-8 taken as given)
        bool nameComplete = true; // false when the stored name was too long to read whole
        qint64 storedSize = 0;
        qint64 size = 0;         // as claimed; readers count for themselves
        bool encrypted = false;
        bool directory = false;  // the name ends in "/"
        bool link = false;       // a symbolic link (Unix mode in the external attributes)
        bool special = false;    // a device, pipe or socket
    };

    // Entry names as stored (UTF-8 taken as given), in archive order.
    QStringList entryNames() const;
    // Every entry's description, in archive order (one pass over the directory).
    std::vector<EntryInfo> entries() const;

    // One pass over the archive: each entry in order with its unpacked bytes, read with the cap
    // `maxUnpackedBytes` gives for it; the bytes are absent when the entry is encrypted, damaged
    // or unpacks beyond its cap. `visit` answers whether to go on. Answers false when a visit
    // stopped the pass or the directory could not be walked to its end.
    bool readEntries(const std::function<qint64(const EntryInfo&)>& maxUnpackedBytes,
                     const std::function<bool(const EntryInfo&, std::optional<QByteArray> bytes)>& visit) const;

    // The unpacked bytes of the entry named exactly `name`. Absent when there is no such
    // entry, when it is encrypted or damaged, when its stored size is over `maxStoredBytes`, or
    // when it unpacks to more than `maxUnpackedBytes` (counted while unpacking, whatever the
    // archive claims).
    std::optional<QByteArray> readEntry(const QString& name, qint64 maxStoredBytes, qint64 maxUnpackedBytes) const;

private:
    struct Impl;
    explicit ZipArchive(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace media
