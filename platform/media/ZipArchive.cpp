/*
 * Reads zip archives through minizip, whose file access is replaced by hooks over a QByteArray.
 * open() installs the hooks and keeps bytes and handle together in Impl; the other methods walk
 * the directory with the handle's single current-entry cursor. That cursor moves even in const
 * methods, so calls on one archive must not overlap, nor may a readEntries callback call back into
 * the same archive.
 */
#include "platform/media/ZipArchive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace media {

namespace {

// The archive's bytes as the stream minizip reads through its I/O hooks.
struct MemoryStream {
    const QByteArray* data = nullptr;
    qint64 position = 0;
};

// The path is ignored; opaque is the QByteArray that open() put in the hooks. Only pure reading is
// accepted, so writeMemory is there just to fill the table. closeMemory deletes the stream.
voidpf ZCALLBACK openMemory(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    auto* stream = new MemoryStream;
    stream->data = static_cast<const QByteArray*>(opaque);
    return stream;
}

uLong ZCALLBACK readMemory(voidpf, voidpf handle, void* buffer, uLong size)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    // A read past the end comes up short: with 100 bytes and position 90, a request for 64 copies
    // 10, and the next one returns 0.
    const qint64 left = std::max<qint64>(0, stream->data->size() - stream->position);
    const qint64 count = std::min<qint64>(left, static_cast<qint64>(size));
    if (count > 0)
        std::memcpy(buffer, stream->data->constData() + stream->position, static_cast<size_t>(count));
    stream->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK writeMemory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellMemory(voidpf, voidpf handle)
{
    return static_cast<ZPOS64_T>(static_cast<MemoryStream*>(handle)->position);
}

long ZCALLBACK seekMemory(voidpf, voidpf handle, ZPOS64_T offset, int origin)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    const qint64 size = stream->data->size();
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = stream->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = size; break;
    default: return -1;
    }
    // The offset is unsigned, so a huge one is refused before the cast could turn it negative.
    // With size 100 and position 90, a relative 20 gives 110 and is refused with the position
    // unchanged; a target of exactly 100 is allowed, as minizip seeks to the end to learn the
    // size.
    if (offset > static_cast<ZPOS64_T>(size))
        return -1;
    const qint64 target = base + static_cast<qint64>(offset);
    if (target < 0 || target > size)
        return -1;
    stream->position = target;
    return 0;
}

int ZCALLBACK closeMemory(voidpf, voidpf handle)
{
    delete static_cast<MemoryStream*>(handle);
    return 0;
}

int ZCALLBACK errorMemory(voidpf, voidpf)
{
    return 0;
}

constexpr unsigned long kUnixHost = 3;
constexpr unsigned long kFileTypeMask = 0170000;
constexpr unsigned long kRegularFile = 0100000;
constexpr unsigned long kDirectoryType = 0040000;
constexpr unsigned long kLinkType = 0120000;

ZipArchive::EntryInfo currentEntryInfo(unzFile file, bool& ok)
{
    ZipArchive::EntryInfo entry;
    unz_file_info64 info{};
    char name[1024];
    ok = unzGetCurrentFileInfo64(file, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK;
    if (!ok)
        return entry;
    // minizip adds no terminating zero when the name fills the buffer, hence strnlen.
    entry.name = QString::fromUtf8(name, static_cast<qsizetype>(strnlen(name, sizeof name)));
    // A name of 1023 bytes is complete, one of 1024 is not; a zero byte inside the name also makes
    // it incomplete, since the lengths then differ.
    entry.nameComplete = info.size_filename < sizeof name && strnlen(name, sizeof name) == info.size_filename;
    entry.storedSize = static_cast<qint64>(std::min<ZPOS64_T>(info.compressed_size, ZPOS64_T(INT64_MAX)));
    entry.size = static_cast<qint64>(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(INT64_MAX)));
    entry.encrypted = (info.flag & 1) != 0;
    entry.directory = entry.name.endsWith(u'/');
    // The high byte of version names the system that made the entry; the top 16 bits of
    // external_fa are read as a file mode only for Unix. Mode 0120777 masks to 0120000, a link.
    // Type 0 means no type was recorded and does not count as special.
    if ((info.version >> 8) == kUnixHost) {
        const unsigned long type = (info.external_fa >> 16) & kFileTypeMask;
        entry.link = type == kLinkType;
        entry.special = type != 0 && type != kRegularFile && type != kDirectoryType && type != kLinkType;
    }
    return entry;
}

QString currentEntryName(unzFile file, unz_file_info64* info)
{
    char name[1024];
    if (unzGetCurrentFileInfo64(file, info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return {};
    return QString::fromUtf8(name, static_cast<qsizetype>(strnlen(name, sizeof name)));
}

} // namespace

// Lives on the heap and is not moved, because the hooks keep the address of data. The destructor
// body closes the handle before the members go.
struct ZipArchive::Impl {
    QByteArray data;
    unzFile file = nullptr;
    ~Impl()
    {
        if (file)
            unzClose(file);
    }
};

ZipArchive::ZipArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ZipArchive::~ZipArchive() = default;

std::unique_ptr<ZipArchive> ZipArchive::open(QByteArray data)
{
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(data);
    zlib_filefunc64_def hooks{};
    hooks.zopen64_file = openMemory;
    hooks.zread_file = readMemory;
    hooks.zwrite_file = writeMemory;
    hooks.ztell64_file = tellMemory;
    hooks.zseek64_file = seekMemory;
    hooks.zclose_file = closeMemory;
    hooks.zerror_file = errorMemory;
    hooks.opaque = &impl->data;
    impl->file = unzOpen2_64("memory", &hooks);
    if (!impl->file)
        return nullptr;
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(impl)));
}

QStringList ZipArchive::entryNames() const
{
    QStringList names;
    for (int status = unzGoToFirstFile(impl_->file); status == UNZ_OK; status = unzGoToNextFile(impl_->file)) {
        unz_file_info64 info{};
        names.append(currentEntryName(impl_->file, &info));
    }
    return names;
}

std::vector<ZipArchive::EntryInfo> ZipArchive::entries() const
{
    std::vector<EntryInfo> list;
    for (int status = unzGoToFirstFile(impl_->file); status == UNZ_OK; status = unzGoToNextFile(impl_->file)) {
        bool ok = false;
        EntryInfo entry = currentEntryInfo(impl_->file, ok);
        // An unreadable description ends the list; the entries before it are still returned.
        if (!ok)
            break;
        list.push_back(std::move(entry));
    }
    return list;
}

bool ZipArchive::readEntries(const std::function<qint64(const EntryInfo&)>& maxUnpackedBytes,
                             const std::function<bool(const EntryInfo&, std::optional<QByteArray> bytes)>& visit) const
{
    unzFile file = impl_->file;
    int status = unzGoToFirstFile(file);
    for (; status == UNZ_OK; status = unzGoToNextFile(file)) {
        bool ok = false;
        const EntryInfo entry = currentEntryInfo(file, ok);
        if (!ok)
            return false;
        std::optional<QByteArray> bytes;
        if (!entry.encrypted && unzOpenCurrentFile(file) == UNZ_OK) {
            // The cap is asked only for an entry that is not encrypted and could be opened. It
            // must not be negative, or the bounds given to std::clamp would cross.
            const qint64 cap = maxUnpackedBytes(entry);
            QByteArray data;
            // The claimed size is only a hint for the first allocation, never trusted beyond the cap.
            data.reserve(static_cast<qsizetype>(std::clamp<qint64>(entry.size, 0, std::min<qint64>(cap, 16 << 20))));
            char buffer[65536];
            bool whole = true;
            for (;;) {
                const int count = unzReadCurrentFile(file, buffer, sizeof buffer);
                // Checked before appending, so data does not outgrow the cap. With a cap of 100000
                // and two reads of 65536, the second would make 131072 and is dropped; exactly
                // 100000 would pass.
                if (count < 0 || (count > 0 && data.size() + count > cap)) {
                    whole = false;
                    break;
                }
                if (count == 0)
                    break;
                data.append(buffer, count);
            }
            if (unzCloseCurrentFile(file) != UNZ_OK)
                whole = false;
            if (whole)
                bytes = std::move(data);
        }
        // An entry without bytes does not end the pass; the visitor decides.
        if (!visit(entry, std::move(bytes)))
            return false;
    }
    return status == UNZ_END_OF_LIST_OF_FILE;
}

std::optional<QByteArray> ZipArchive::readEntry(const QString& name, qint64 maxStoredBytes,
                                                qint64 maxUnpackedBytes) const
{
    unzFile file = impl_->file;
    for (int status = unzGoToFirstFile(file); status == UNZ_OK; status = unzGoToNextFile(file)) {
        unz_file_info64 info{};
        // The first entry with this name decides: when it is refused or damaged, a later one of
        // the same name is not tried.
        if (currentEntryName(file, &info) != name)
            continue;
        // Bit 0 of the flags marks encryption. The stored size is checked before anything is
        // unpacked.
        if ((info.flag & 1) != 0 || info.compressed_size > static_cast<ZPOS64_T>(maxStoredBytes))
            return std::nullopt;
        if (unzOpenCurrentFile(file) != UNZ_OK)
            return std::nullopt;
        QByteArray bytes;
        char buffer[16384];
        bool ok = true;
        for (;;) {
            const int count = unzReadCurrentFile(file, buffer, sizeof buffer);
            if (count < 0) {
                ok = false;
                break;
            }
            if (count == 0)
                break;
            if (bytes.size() + count > maxUnpackedBytes) {
                ok = false;
                break;
            }
            bytes.append(buffer, count);
        }
        // A damaged entry shows as a bad checksum only when it is closed.
        if (unzCloseCurrentFile(file) != UNZ_OK)
            ok = false;
        if (!ok)
            return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

} // namespace media
