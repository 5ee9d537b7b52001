#include "platform/media/ZipArchive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace media {

namespace {

// The archive's bytes as the stream minizip reads through its I/O hooks.
struct MemoryStream {
    const QByteArray* data = nullptr;
    qint64 position = 0;
};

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

QString currentEntryName(unzFile file, unz_file_info64* info)
{
    char name[1024];
    if (unzGetCurrentFileInfo64(file, info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return {};
    return QString::fromUtf8(name, static_cast<qsizetype>(strnlen(name, sizeof name)));
}

} // namespace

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

std::optional<QByteArray> ZipArchive::readEntry(const QString& name, qint64 maxStoredBytes,
                                                qint64 maxUnpackedBytes) const
{
    unzFile file = impl_->file;
    for (int status = unzGoToFirstFile(file); status == UNZ_OK; status = unzGoToNextFile(file)) {
        unz_file_info64 info{};
        if (currentEntryName(file, &info) != name)
            continue;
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
