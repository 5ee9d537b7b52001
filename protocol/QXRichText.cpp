/*
 * Walks a text's rich-text bytes option by option and picks out embedded-image descriptions and
 * image pieces; it also builds the image request and the image link. The scan checks the remaining
 * length before each fixed-size read, because the two integer readers check nothing themselves.
 * Its results borrow the input bytes, which must outlive them.
 */
#include "protocol/QXRichText.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr qsizetype kRichTextImageHeader = 9;     // kind, size, CRC-32
constexpr qsizetype kRichTextOptionLength = 3;    // kind, u16 length
constexpr qsizetype kRichTextImageEntryEnd = 16;  // a formatting block's first entry ends here

std::uint32_t richTextU32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint32_t>(bytes.data() + at);
}

std::uint16_t richTextU16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint16_t>(bytes.data() + at);
}

} // namespace

std::vector<QXRichText::Option> QXRichText::scan(QByteArrayView richText)
{
    std::vector<Option> options;
    const qsizetype end = richText.size();
    qsizetype pos = 0;
    while (pos < end) {
        const QByteArrayView rest = richText.sliced(pos);
        const auto kind = static_cast<std::uint8_t>(rest[0]);
        if (kind == kKindImageContinuation || kind == kKindImageBegin) {
            if (rest.size() < kRichTextImageHeader)
                break;
            Option option;
            option.size = richTextU32(rest, 1);
            option.crc32 = richTextU32(rest, 5);
            QByteArrayView piece = rest.sliced(kRichTextImageHeader);
            if (kind == kKindImageBegin) {
                const qsizetype zero = piece.indexOf('\0');
                if (zero < 0)
                    break;
                option.type = Option::ImageBegin;
                option.fileName = piece.first(zero);
                piece = piece.sliced(zero + 1);
            } else {
                option.type = Option::ImageContinuation;
            }
            option.data = piece;
            options.push_back(option);
            break; // the piece runs to the end of the rich text
        }
        if (rest.size() < kRichTextOptionLength)
            break;
        const std::uint16_t length = richTextU16(rest, 1);
        if (kind == kKindFormatting) {
            // The entry's size sits at offsets 8 to 11 and its CRC-32 at 12 to 15, so 16 bytes
            // must be present before either is read.
            if (rest.size() >= kRichTextImageEntryEnd && static_cast<std::uint8_t>(rest[5]) == kEmbeddedImageEntry) {
                Option option;
                option.type = Option::EmbeddedImage;
                option.size = richTextU32(rest, 8);
                option.crc32 = richTextU32(rest, 12);
                options.push_back(option);
            }
            // Here the length leaves out the 3-byte header; in the other kinds below it covers the
            // whole option. A length of 20 moves 23 bytes here and 20 there. The minimum of 1
            // keeps the scan moving when a length is 0.
            pos += kRichTextOptionLength + std::max<qsizetype>(length, 1);
        } else {
            pos += std::max<qsizetype>(length, 1);
        }
    }
    return options;
}

QByteArray QXRichText::imageRequestOptionWithSizeCrc32(std::uint32_t size, std::uint32_t crc32)
{
    QByteArray option(kRichTextImageHeader, Qt::Uninitialized);
    option[0] = static_cast<char>(kKindImageRequest);
    qToLittleEndian(size, option.data() + 1);
    qToLittleEndian(crc32, option.data() + 5);
    return option;
}

// The casts make the upper half of the range negative: a CRC-32 of 4294967295 is written as
// crc32=-1, so a reader of the link must convert back to unsigned.
QString QXRichText::embeddedImageLinkWithSizeCrc32QXNumber(std::uint32_t size, std::uint32_t crc32, qint32 qxNumber)
{
    return QStringLiteral("qx-embedimg://size=%1&crc32=%2&qx=%3")
        .arg(static_cast<qint32>(size))
        .arg(static_cast<qint32>(crc32))
        .arg(qxNumber);
}
