#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryFile;

// Puts together an embedded image that a contact sends in pieces in answer to an image
// request (the client's image-begin and image-continuation events), by its size and CRC-32.
// The pieces go to a hidden file in the image's folder "<cache folder>/<size>_<crc32>"; once
// the pieces reach the image's size and the bytes match the CRC-32, the file takes the name
// the sender gave, reduced to a safe base name inside that folder, replacing whatever stood
// there without following it if it is a link. An image that overruns its size, does not match
// its CRC-32 or exceeds QXPendingImageRequests::kMaxImageSize is dropped with its file.
// Main thread.
class QXEmbeddedImageAssembler {
public:
    // Images being received at once; the oldest is dropped for a new one beyond this.
    static constexpr std::size_t kMaxTransfers = 8;
    // The name of an image whose sender's name is unusable.
    static inline const QString kFallbackImageName = QStringLiteral("image");

    explicit QXEmbeddedImageAssembler(QString cacheFolder);
    ~QXEmbeddedImageAssembler();
    QXEmbeddedImageAssembler(const QXEmbeddedImageAssembler&) = delete;
    QXEmbeddedImageAssembler& operator=(const QXEmbeddedImageAssembler&) = delete;

    // "<size>_<crc32>", both unsigned decimals: the image's folder under the cache folder.
    static QString imageCacheKeyWithSizeCrc32(std::uint32_t size, std::uint32_t crc32);
    // The CRC-32 (as zlib computes it) of `data`.
    static std::uint32_t crc32OfData(QByteArrayView data);

    // The first piece; starts the image over when it was under way. Returns the finished
    // image's path when this piece completes it.
    std::optional<QString> imageBeginWithSizeCrc32Data(const QString& fileName, std::uint32_t size,
                                                       std::uint32_t crc32, QByteArrayView data);
    // A further piece; ignored unless the image is under way. Returns the finished image's
    // path when this piece completes it.
    std::optional<QString> imageContinuationWithSizeCrc32Data(std::uint32_t size, std::uint32_t crc32,
                                                              QByteArrayView data);

    const QString& cacheFolder() const { return cacheFolder_; }
    std::size_t transfersInProgress() const { return transfers_.size(); }

private:
    struct Transfer;
    std::optional<QString> appendToTransfer(std::size_t index, QByteArrayView data);
    std::optional<QString> finishTransfer(Transfer& transfer);
    void dropTransfer(std::size_t index);

    QString cacheFolder_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};
