/*
 * Rebuilds an image that arrives in pieces and stores it in a folder of its own under the cache
 * folder. A begin piece opens a transfer backed by a temporary file; continuation pieces carry no
 * name, so they find their transfer by the same size and CRC-32. Both paths end in
 * appendToTransfer, which returns the final path once the last byte is in and the checksum agrees.
 * A nullopt therefore means either "more to come" or "failed". Open transfers sit in one list,
 * oldest first.
 */
#include "protocol/QXEmbeddedImageAssembler.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "protocol/QXPendingImageRequests.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

// While a transfer is listed, `written` never exceeds `size`, and `runningCrc` covers the bytes
// written so far.
struct QXEmbeddedImageAssembler::Transfer {
    std::uint32_t size = 0;
    std::uint32_t crc32 = 0;
    QString finalPath;
    std::unique_ptr<QTemporaryFile> file;
    std::uint64_t written = 0;
    uLong runningCrc = 0;
};

QXEmbeddedImageAssembler::QXEmbeddedImageAssembler(QString cacheFolder) : cacheFolder_(std::move(cacheFolder)) {}

// Defined here, where Transfer is a complete type and can be destroyed.
QXEmbeddedImageAssembler::~QXEmbeddedImageAssembler() = default;

// Both numbers are in decimal: size 1000 with CRC 255 gives "1000_255".
QString QXEmbeddedImageAssembler::imageCacheKeyWithSizeCrc32(std::uint32_t size, std::uint32_t crc32)
{
    return QStringLiteral("%1_%2").arg(size).arg(crc32);
}

std::uint32_t QXEmbeddedImageAssembler::crc32OfData(QByteArrayView data)
{
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
    // zlib takes a 32-bit length, so the data goes in by chunks of at most 1 GiB; 2.5 GiB takes
    // three rounds.
    for (qsizetype done = 0; done < data.size();) {
        const auto chunk = static_cast<uInt>(std::min<qsizetype>(data.size() - done, 1 << 30));
        crc = ::crc32(crc, bytes + done, chunk);
        done += chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

std::optional<QString> QXEmbeddedImageAssembler::imageBeginWithSizeCrc32Data(const QString& fileName, std::uint32_t size,
                                                                              std::uint32_t crc32, QByteArrayView data)
{
    // A repeated begin restarts the image: the stale transfer must go, or continuations would find
    // it first.
    for (std::size_t i = 0; i < transfers_.size(); ++i)
        if (transfers_[i]->size == size && transfers_[i]->crc32 == crc32) {
            dropTransfer(i);
            break;
        }
    if (size == 0 || size > QXPendingImageRequests::kMaxImageSize) {
        qCWarning(lcQXNet) << "Embedded image of" << size << "bytes refused";
        return std::nullopt;
    }
    // The image's own folder must be a real folder of ours, never a link to somewhere else.
    const QString folder = QDir::cleanPath(cacheFolder_) + QLatin1Char('/') + imageCacheKeyWithSizeCrc32(size, crc32);
    if (QFileInfo(folder).isSymLink() || !QDir().mkpath(folder)) {
        qCWarning(lcQXNet) << "Embedded image folder unusable:" << folder;
        return std::nullopt;
    }
    QString finalPath = fnd::paths::safeChildPath(folder, fileName);
    if (finalPath.isEmpty())
        finalPath = folder + QLatin1Char('/') + kFallbackImageName;

    auto transfer = std::make_unique<Transfer>();
    transfer->size = size;
    transfer->crc32 = crc32;
    transfer->finalPath = finalPath;
    transfer->runningCrc = ::crc32(0L, Z_NULL, 0);
    // Made in the destination folder so that the final rename stays within one file system.
    transfer->file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.qx-part-XXXXXX"));
    if (!transfer->file->open()) {
        qCWarning(lcQXNet) << "Embedded image file cannot be made in" << folder;
        return std::nullopt;
    }
    // The oldest transfer makes room only now, so a begin that failed above costs no other image
    // its progress.
    if (transfers_.size() >= kMaxTransfers)
        dropTransfer(0);
    transfers_.push_back(std::move(transfer));
    return appendToTransfer(transfers_.size() - 1, data);
}

std::optional<QString> QXEmbeddedImageAssembler::imageContinuationWithSizeCrc32Data(std::uint32_t size,
                                                                                    std::uint32_t crc32,
                                                                                    QByteArrayView data)
{
    for (std::size_t i = 0; i < transfers_.size(); ++i)
        if (transfers_[i]->size == size && transfers_[i]->crc32 == crc32)
            return appendToTransfer(i, data);
    return std::nullopt;
}

std::optional<QString> QXEmbeddedImageAssembler::appendToTransfer(std::size_t index, QByteArrayView data)
{
    Transfer& transfer = *transfers_[index];
    // Summed in 64 bits so it cannot wrap. With size 1000 and 900 written, a piece of 100
    // completes the image and one of 101 drops it.
    if (transfer.written + static_cast<std::uint64_t>(data.size()) > transfer.size) {
        qCWarning(lcQXNet) << "Embedded image overruns its" << transfer.size << "bytes; dropped";
        dropTransfer(index);
        return std::nullopt;
    }
    if (transfer.file->write(data.data(), data.size()) != data.size()) {
        qCWarning(lcQXNet) << "Embedded image cannot be written; dropped";
        dropTransfer(index);
        return std::nullopt;
    }
    transfer.written += static_cast<std::uint64_t>(data.size());
    // An empty view may hold a null pointer, for which zlib returns its initial value and would
    // lose the running sum.
    if (!data.isEmpty())
        transfer.runningCrc = ::crc32(transfer.runningCrc, reinterpret_cast<const Bytef*>(data.data()),
                                      static_cast<uInt>(data.size()));
    if (transfer.written < transfer.size)
        return std::nullopt;
    // The transfer is dropped whether or not it finished well; `transfer` dangles after that.
    std::optional<QString> path = finishTransfer(transfer);
    dropTransfer(index);
    return path;
}

std::optional<QString> QXEmbeddedImageAssembler::finishTransfer(Transfer& transfer)
{
    if (static_cast<std::uint32_t>(transfer.runningCrc) != transfer.crc32) {
        qCWarning(lcQXNet) << "Embedded image does not match its CRC-32; dropped";
        return std::nullopt;
    }
    // Buffered bytes must reach the file before it takes its final name.
    if (!transfer.file->flush()) {
        qCWarning(lcQXNet) << "Embedded image cannot be written; dropped";
        return std::nullopt;
    }
    // A rename replaces the name itself: a link standing there is replaced, never followed.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(transfer.file->fileName()).toStdString(),
                            QFile::encodeName(transfer.finalPath).toStdString(), error);
    if (error) {
        qCWarning(lcQXNet) << "Embedded image cannot take its name:" << error.message().c_str();
        return std::nullopt;
    }
    // Until the rename succeeds auto-removal stays on, so dropping a failed transfer deletes its
    // partial file.
    transfer.file->setAutoRemove(false);
    return transfer.finalPath;
}

// Later transfers move down one place, so indexes and references taken before the call must not be
// reused.
void QXEmbeddedImageAssembler::dropTransfer(std::size_t index)
{
    transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(index));
}
