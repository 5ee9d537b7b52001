#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

// The rich-text options of a text (its `richText` bytes): a run of options, each opened by a
// kind byte, numbers little-endian. The client reads three kinds and steps over the others:
// a formatting block whose first entry may describe an embedded image, and the first and
// further pieces of an image sent in answer to the client's request. It writes one: the
// image request.
class QXRichText {
public:
    enum Kind : std::uint8_t {
        kKindFormatting = 0x02,
        kKindImageRequest = 0x04,
        kKindImageBegin = 0x05,
        kKindImageContinuation = 0x06,
    };
    // The first entry of a formatting block describes an embedded image when this byte (at
    // offset 5 of the block) is exactly it.
    static constexpr std::uint8_t kEmbeddedImageEntry = 0x80;

    struct Option {
        enum Type { EmbeddedImage, ImageBegin, ImageContinuation };
        Type type = EmbeddedImage;
        std::uint32_t size = 0;
        std::uint32_t crc32 = 0;
        QByteArrayView fileName; // ImageBegin: the name's bytes, without its ending zero
        QByteArrayView data;     // ImageBegin, ImageContinuation: the piece of the image
    };

    // The options the client reads, in order, as views into `richText`. An option whose fixed
    // part runs past the end, or an image's first piece without the zero byte after its name,
    // ends the scan; an image piece runs to the end, so it ends the scan too. Nothing outside
    // `richText` is read.
    static std::vector<Option> scan(QByteArrayView richText);

    // The 9-byte image-request option: 0x04, size, CRC-32.
    static QByteArray imageRequestOptionWithSizeCrc32(std::uint32_t size, std::uint32_t crc32);
    // "qx-embedimg://size=%ld&crc32=%ld&qx=%d": size and CRC-32 as signed 32-bit numbers.
    static QString embeddedImageLinkWithSizeCrc32QXNumber(std::uint32_t size, std::uint32_t crc32, qint32 qxNumber);
};
