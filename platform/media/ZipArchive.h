#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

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

    // Entry names as stored (UTF-8 taken as given), in archive order.
    QStringList entryNames() const;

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
