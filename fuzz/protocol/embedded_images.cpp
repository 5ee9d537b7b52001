// Input: a script of image pieces as a peer sends them. Each record is one byte (even: an
// image-begin, odd: a continuation), one byte giving the size, one byte choosing the CRC-32
// (even: the right one for the data of this record repeated to the size, odd: the next byte),
// a byte giving the name's length, the name (UTF-8, chosen by the peer), a byte giving the
// data's length and the data. A finished image must lie inside the cache folder under its own
// "<size>_<crc32>" folder, hold exactly its size in bytes and match its CRC-32; nothing may be
// written outside the cache folder.
#include "protocol/QXEmbeddedImageAssembler.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    QByteArray bytes(size_t count)
    {
        count = std::min(count, size - at);
        const QByteArray out(reinterpret_cast<const char*>(data + at), qsizetype(count));
        at += count;
        return out;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_embedded_images";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;

    QTemporaryDir root;
    const QString cache = root.path() + QStringLiteral("/cache");
    QDir().mkpath(cache);
    // A file beside the cache folder that a peer's name must never reach.
    const QString outside = root.path() + QStringLiteral("/outside");
    {
        QFile file(outside);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write("kept");
    }
    QXEmbeddedImageAssembler assembler(cache);
    Reader in{data, size};
    while (in.more()) {
        const bool begin = (in.byte() & 1) == 0;
        const std::uint32_t imageSize = in.byte();
        const uint8_t crcChoice = in.byte();
        const QString fileName = QString::fromUtf8(in.bytes(in.byte()));
        const QByteArray piece = in.bytes(in.byte());
        QByteArray whole;
        while (!piece.isEmpty() && std::uint32_t(whole.size()) < imageSize)
            whole += piece;
        whole.truncate(qsizetype(imageSize));
        const std::uint32_t crc32 = (crcChoice & 1) ? std::uint32_t(in.byte()) : QXEmbeddedImageAssembler::crc32OfData(whole);
        const std::optional<QString> finished =
            begin ? assembler.imageBeginWithSizeCrc32Data(fileName, imageSize, crc32, piece)
                  : assembler.imageContinuationWithSizeCrc32Data(imageSize, crc32, piece);
        if (assembler.transfersInProgress() > QXEmbeddedImageAssembler::kMaxTransfers)
            std::abort();
        if (!finished)
            continue;
        const QFileInfo info(*finished);
        const QString folder = QDir(cache).canonicalPath() + QLatin1Char('/')
                               + QXEmbeddedImageAssembler::imageCacheKeyWithSizeCrc32(imageSize, crc32);
        if (!info.isFile() || info.isSymLink() || info.canonicalPath() != folder || info.size() != qint64(imageSize))
            std::abort();
        QFile file(*finished);
        if (!file.open(QIODevice::ReadOnly) || QXEmbeddedImageAssembler::crc32OfData(file.readAll()) != crc32)
            std::abort();
    }
    QFile kept(outside);
    if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != "kept")
        std::abort();
    for (const QString& entry : QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (entry != QStringLiteral("cache") && entry != QStringLiteral("outside"))
            std::abort();
    return 0;
}
