// Putting an embedded image together from the pieces a contact sends, by size and CRC-32,
// into the image cache folder.
#include "protocol/QXEmbeddedImageAssembler.h"
#include "protocol/QXPendingImageRequests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace image_test {

class EmbeddedImageAssembler : public ::testing::Test {
protected:
    // The same bytes on each run. The i * 7 part alone repeats every 256 bytes, and i / 251 shifts
    // it: byte 0 is 0 while byte 256 is 1. Pieces put together in the wrong order are therefore
    // unlikely to go unnoticed.
    static QByteArray image(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        return bytes;
    }
    // A file that cannot be opened gives the same empty result as an empty one, so compare it with
    // contents that are not empty.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Everything in the image's folder, hidden files included.
    QStringList folderOf(std::uint32_t size, std::uint32_t crc32) const
    {
        // A missing folder gives an empty list too. QDir::System adds broken links and special
        // files, which would otherwise be left out.
        return QDir(cache.path() + QLatin1Char('/') + QXEmbeddedImageAssembler::imageCacheKeyWithSizeCrc32(size, crc32))
            .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Must stay before assembler, whose initializer reads its path. The folder is removed with the
    // fixture, so tests share no images.
    QTemporaryDir cache;
    QXEmbeddedImageAssembler assembler{cache.path()};
};

TEST_F(EmbeddedImageAssembler, KeyAndChecksum)
{
    // The largest 32-bit value shows that the checksum is printed as unsigned; as a signed number
    // it would read -1.
    EXPECT_EQ(QXEmbeddedImageAssembler::imageCacheKeyWithSizeCrc32(12, 4294967295u), QStringLiteral("12_4294967295"));
    // The customary check input of CRC-32 and its known result, which pins down the variant in
    // use.
    EXPECT_EQ(QXEmbeddedImageAssembler::crc32OfData("123456789"), 0xCBF43926u);
    EXPECT_EQ(QXEmbeddedImageAssembler::crc32OfData({}), 0u);
}

TEST_F(EmbeddedImageAssembler, PiecesMakeTheImageOnceWhole)
{
    const QByteArray bytes = image(10000);
    const std::uint32_t crc = QXEmbeddedImageAssembler::crc32OfData(bytes);
    // Pieces of 4000, 4000 and 2000 bytes. The result stays empty until the sum reaches 10000, and
    // then holds the path of the stored file.
    EXPECT_FALSE(assembler.imageBeginWithSizeCrc32Data("zdjęcie.jpg", 10000, crc, bytes.first(4000)));
    EXPECT_FALSE(assembler.imageContinuationWithSizeCrc32Data(10000, crc, bytes.sliced(4000, 4000)));
    const auto path = assembler.imageContinuationWithSizeCrc32Data(10000, crc, bytes.sliced(8000));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, cache.path() + QStringLiteral("/10000_%1/zdjęcie.jpg").arg(crc));
    EXPECT_EQ(contents(*path), bytes);
    EXPECT_EQ(folderOf(10000, crc), QStringList({"zdjęcie.jpg"})) << "no piece file is left behind";
    EXPECT_EQ(assembler.transfersInProgress(), 0u);
    // Nothing more is taken for it.
    EXPECT_FALSE(assembler.imageContinuationWithSizeCrc32Data(10000, crc, "x"));

    // An image whose first piece holds all of it is whole at once.
    const QByteArray small = image(10);
    const std::uint32_t smallCrc = QXEmbeddedImageAssembler::crc32OfData(small);
    // No continuation follows here: 10 of 10 bytes arrive with the first piece, so the path is
    // returned by the opening call itself.
    const auto whole = assembler.imageBeginWithSizeCrc32Data("a.png", 10, smallCrc, small);
    ASSERT_TRUE(whole);
    EXPECT_EQ(contents(*whole), small);
}

TEST_F(EmbeddedImageAssembler, BrokenTransfersLeaveNothing)
{
    const QByteArray bytes = image(100);
    const std::uint32_t crc = QXEmbeddedImageAssembler::crc32OfData(bytes);
    struct Case {
        const char* name;
        // Returns the result of the last call of the case, which must be empty each time.
        std::function<std::optional<QString>(QXEmbeddedImageAssembler&)> send;
    };
    const Case cases[] = {
        {"bytes that do not match the CRC-32",
         [&](QXEmbeddedImageAssembler& a) {
             QByteArray wrong = bytes;
             // Flips one bit in the first piece. The sizes still add up to 60 + 40 = 100, so the
             // checksum alone can reveal the damage.
             wrong[50] = static_cast<char>(wrong[50] ^ 1);
             a.imageBeginWithSizeCrc32Data("a.png", 100, crc, wrong.first(60));
             return a.imageContinuationWithSizeCrc32Data(100, crc, wrong.sliced(60));
         }},
        {"pieces that overrun the size",
         [&](QXEmbeddedImageAssembler& a) {
             a.imageBeginWithSizeCrc32Data("a.png", 100, crc, bytes.first(60));
             // 60 + 41 is one byte too many and drops the transfer. The correct 40 bytes sent next
             // are refused as well, since there is nothing left to continue.
             a.imageContinuationWithSizeCrc32Data(100, crc, bytes.sliced(60) + "x");
             return a.imageContinuationWithSizeCrc32Data(100, crc, bytes.sliced(60));
         }},
        {"further pieces without a first one",
         [&](QXEmbeddedImageAssembler& a) { return a.imageContinuationWithSizeCrc32Data(100, crc, bytes); }},
        {"a first piece beyond the size", [&](QXEmbeddedImageAssembler& a) {
             return a.imageBeginWithSizeCrc32Data("a.png", 100, crc, bytes + "x");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, because all of them use the same size and checksum and
        // would otherwise share one.
        QTemporaryDir folder;
        QXEmbeddedImageAssembler a(folder.path());
        EXPECT_FALSE(c.send(a));
        EXPECT_EQ(a.transfersInProgress(), 0u);
        EXPECT_TRUE(QDir(folder.path() + QStringLiteral("/100_%1").arg(crc))
                        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
    // Beyond the largest image taken in: refused before anything is written.
    EXPECT_FALSE(assembler.imageBeginWithSizeCrc32Data("big", QXPendingImageRequests::kMaxImageSize + 1, 1, "x"));
    EXPECT_EQ(assembler.transfersInProgress(), 0u);
}

TEST_F(EmbeddedImageAssembler, TheSendersNameStaysInsideTheImageFolder)
{
    const QByteArray bytes = image(20);
    const std::uint32_t crc = QXEmbeddedImageAssembler::crc32OfData(bytes);
    const QString folder = cache.path() + QStringLiteral("/20_%1").arg(crc);
    // The name sent and the name stored. Only the last part of a path is kept, with either kind of
    // slash; ".." and an empty name become "image"; and U+202E, which reverses the display of the
    // text after it, is taken out.
    const std::pair<QString, QString> cases[] = {
        {"../../../etc/passwd", "passwd"},
        {"..\\..\\evil.png", "evil.png"},
        {"..", "image"},
        {"", "image"},
        {QStringLiteral("a\u202Egnp.exe"), "agnp.exe"},
    };
    for (const auto& [name, stored] : cases) {
        SCOPED_TRACE(name.toStdString());
        // The bytes are the same each time, so all the names land in one folder, and an image
        // already stored there must not block the next.
        const auto path = assembler.imageBeginWithSizeCrc32Data(name, 20, crc, bytes);
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, folder + QLatin1Char('/') + stored);
        EXPECT_EQ(contents(*path), bytes);
    }
}

TEST_F(EmbeddedImageAssembler, NeverFollowsALink)
{
    const QByteArray bytes = image(30);
    const std::uint32_t crc = QXEmbeddedImageAssembler::crc32OfData(bytes);
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.path() + QStringLiteral("/victim");
    {
        // The inner block closes the file, so its contents are on disk before the link to it is
        // used.
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // A link where the image is to be stored is replaced by the image, not written through.
    const QString folder = cache.path() + QStringLiteral("/30_%1").arg(crc);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("/a.png")));
    const auto path = assembler.imageBeginWithSizeCrc32Data("a.png", 30, crc, bytes);
    ASSERT_TRUE(path);
    // Three checks together: the path is now a regular entry, it holds the image, and the file the
    // link pointed to is unchanged.
    EXPECT_FALSE(QFileInfo(*path).isSymLink());
    EXPECT_EQ(contents(*path), bytes);
    EXPECT_EQ(contents(victim), QByteArray("keep me"));

    // An image folder that is a link is not used at all.
    const QByteArray other = image(31);
    const std::uint32_t otherCrc = QXEmbeddedImageAssembler::crc32OfData(other);
    // Here the folder itself is the link, so storing the image would put b.png into the other
    // directory; the last check looks for it there.
    ASSERT_TRUE(QFile::link(elsewhere.path(), cache.path() + QStringLiteral("/31_%1").arg(otherCrc)));
    EXPECT_FALSE(assembler.imageBeginWithSizeCrc32Data("b.png", 31, otherCrc, other));
    EXPECT_FALSE(QFile::exists(elsewhere.path() + QStringLiteral("/b.png")));
}

TEST(PendingImageRequests, OnlyWhatWasAskedFromWhomItWasAsked)
{
    QXPendingImageRequests requests;
    EXPECT_FALSE(requests.addRequest(7, 0, 1)) << "an empty image is never asked for";
    EXPECT_FALSE(requests.addRequest(7, QXPendingImageRequests::kMaxImageSize + 1, 1));
    // A request is identified by sender, size and checksum, and the pieces are then counted
    // against its size.
    ASSERT_TRUE(requests.addRequest(7, 100, 1));
    EXPECT_FALSE(requests.acceptContinuation(7, 100, 1, 10)) << "before the first piece";
    // The refusal of sender 8 must leave the request to sender 7 usable, as the next call shows.
    EXPECT_FALSE(requests.acceptBegin(8, 100, 1, 10)) << "another sender";
    EXPECT_TRUE(requests.acceptBegin(7, 100, 1, 60));
    // 60 + 40 reaches the 100 asked for, so the request is finished and removed.
    EXPECT_TRUE(requests.acceptContinuation(7, 100, 1, 40));
    EXPECT_EQ(requests.count(), 0u) << "whole";

    // The oldest request goes when too many wait.
    for (std::uint32_t i = 1; i <= QXPendingImageRequests::kMaxPendingRequests + 1; ++i)
        requests.addRequest(7, 10, i);
    // One request more than the limit was added, differing only in the checksum. The first, with
    // checksum 1, has been pushed out and is refused; the one with checksum 2 is now the oldest
    // and still accepted.
    EXPECT_EQ(requests.count(), QXPendingImageRequests::kMaxPendingRequests);
    EXPECT_FALSE(requests.acceptBegin(7, 10, 1, 1));
    EXPECT_TRUE(requests.acceptBegin(7, 10, 2, 1));
}

} // namespace image_test
