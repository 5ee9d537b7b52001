/*
 * Feeds embedded images to the messages controller in pieces and checks the cache files, the
 * announcements and the requests that result. An image is identified by its size and CRC-32, which
 * form its cache key. Some tests hand the pieces to the controller directly; the last lets the
 * relay play a contact's client, so the pieces come as answers to a request. The fixture records
 * each announcement in the form of the cache key, so the two can be compared as text.
 */
#include "tests/modules/chats/MessagesTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "protocol/QXEmbeddedImageAssembler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace messages_test;

class EmbeddedImagesTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        // Read as unsigned numbers and joined with an underscore, exactly as the cache key is
        // built. A signed reading would turn a checksum above 2147483647 into a negative number
        // and no longer match.
        token = fnd::NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("kQXDownloadedImageNotification"), nullptr, [this](const fnd::Notification& n) {
                announced << QStringLiteral("%1_%2").arg(n.userInfo.value(QStringLiteral("size")).toUInt())
                                 .arg(n.userInfo.value(QStringLiteral("crc32")).toUInt());
            });
    }
    void TearDown() override
    {
        // The observer captures this fixture, so it has to be removed before the fixture goes
        // away.
        fnd::NotificationCenter::defaultCenter().removeObserver(token);
        MessagesTest::TearDown();
    }
    void begin(const QString& name, const QByteArray& image, qsizetype length)
    {
        // Size and checksum are those of the whole image, not of the piece, and are repeated with
        // every continuation. The file name is passed with the first piece only.
        messages().clientDidReceiveImageBeginWithSizeCrc32Data(*context->client(), name, quint32(image.size()), crc(image),
                                                               image.left(length));
    }
    void more(const QByteArray& image, qsizetype from, qsizetype length)
    {
        messages().clientDidReceiveImageContinuationWithSizeCrc32Data(*context->client(), quint32(image.size()), crc(image),
                                                                      image.mid(from, length));
    }
    static quint32 crc(const QByteArray& image) { return QXEmbeddedImageAssembler::crc32OfData(image); }
    // Image requests the server got from the profile.
    std::size_t requestsSent() { return ownSession->receivedOfType(125).size(); }

    fnd::NotificationCenter::Token token{};
    QStringList announced;
};

// 4294967295 is the largest 32-bit unsigned value; printed as a signed number it would be -1.
TEST(EmbeddedImageKeysTest, SizeAndCrcAreUnsignedDecimals)
{
    EXPECT_EQ(QXMessagesController::imageCacheKeyForSizeCrc32(12, 4294967295u), QStringLiteral("12_4294967295"));
}

TEST_F(EmbeddedImagesTest, AnImageInThreePiecesIsAnnouncedOnceAndOnlyFinishedFilesAreFound)
{
    signIn();
    // The bytes change with their position, so pieces joined in the wrong order would not give the
    // same checksum.
    QByteArray image(10000, 'x');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    const QString key = QXMessagesController::imageCacheKeyForSizeCrc32(quint32(image.size()), crc(image));
    begin(QStringLiteral("photo.png"), image, 4000);
    more(image, 4000, 4000);
    // 8000 of 10000 bytes are in. The unfinished image must not be found, or a caller would show a
    // partial file.
    EXPECT_TRUE(messages().imageCachePathForKey(key).isNull());
    EXPECT_TRUE(announced.isEmpty());
    more(image, 8000, 2000);
    EXPECT_EQ(announced, QStringList{key});
    EXPECT_EQ(messages().cachedImageNameWithSizeCrc32(quint32(image.size()), crc(image)), QStringLiteral("photo.png"));
    // The lookup that follows must be answered from the cache. Events are drained before the
    // second count so that a needless request would be seen.
    const std::size_t before = requestsSent();
    EXPECT_EQ(messages().getCachedEmbedImageOrRequestNewOneWithSizeCrc32FromInterlocutor(quint32(image.size()), crc(image), kAla),
              messages().imageCachePathForKey(key));
    qxtest::drainEvents();
    EXPECT_EQ(requestsSent(), before);
}

// The second lookup of the same image sends nothing while the first request is out. Once the retry
// interval has passed in full, the next lookup asks again, giving before + 2.
TEST_F(EmbeddedImagesTest, OneRequestIsOutPerImageUntilItHadTimeToArrive)
{
    signIn();
    const std::size_t before = requestsSent();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(messages().getCachedEmbedImageOrRequestNewOneWithSizeCrc32FromInterlocutor(500, 77, kAla).isNull());
    ASSERT_TRUE(qxtest::runUntil([&] { return requestsSent() == before + 1; }));
    clock->advance(QXMessagesController::kImageRequestRetryInterval);
    messages().getCachedEmbedImageOrRequestNewOneWithSizeCrc32FromInterlocutor(500, 77, kAla);
    EXPECT_TRUE(qxtest::runUntil([&] { return requestsSent() == before + 2; }));
}

// The sender chooses the file name, and this one climbs two directories. The image must still be
// stored, but under a name without a slash and below the cache directory.
TEST_F(EmbeddedImagesTest, HostileNamesStayInsideTheCache)
{
    signIn();
    const QByteArray image("twelve bytes");
    begin(QStringLiteral("../../x"), image, image.size());
    // The first piece already held all twelve bytes, so this continuation is empty; an empty piece
    // must be accepted too.
    more(image, image.size(), 0);
    const QString path = messages().cachedImageNameWithSizeCrc32(quint32(image.size()), crc(image));
    // Canonical paths have links and parent steps resolved, so the prefix check compares real
    // locations. The slash added there keeps a sibling directory whose name merely begins the same
    // from matching.
    const QString cache = QDir(fnd::paths::library() + QStringLiteral("/embedImg")).canonicalPath();
    const QString found =
        messages().imageCachePathForKey(QXMessagesController::imageCacheKeyForSizeCrc32(quint32(image.size()), crc(image)));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(QFileInfo(found).canonicalFilePath().startsWith(cache + QLatin1Char('/')));
    EXPECT_FALSE(path.contains(QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(QDir(cache).filePath(QStringLiteral("../x"))));
}

TEST_F(EmbeddedImagesTest, AnImageFromAContactsClientArrivesInPiecesAfterItsLink)
{
    signIn();
    QByteArray image(9000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 13 + 1);
    relay->holdImage(kBob, QStringLiteral("kot.png"), image);
    // 9000 bytes in pieces of 4000 travel as 4000, 4000 and 1000.
    relay->setImagePieceSize(4000);
    const quint32 size = quint32(image.size());
    const quint32 sum = peer::MessagesRelay::imageCrc32(image);
    // Relay and client must compute the same checksum, since the link, the request and the cache
    // key all depend on it.
    ASSERT_EQ(sum, crc(image));

    // The descriptor arrives as a message whose body is the image's link.
    relay->sendEmbeddedImageFromTo(kBob, kOwn, image);
    ASSERT_TRUE(qxtest::runUntil([&] { return bodies(activeChatWith(kBob)).size() == 1; }));
    const QString link = bodies(activeChatWith(kBob)).first();
    // The link carries the checksum as a signed number while the cache key uses the unsigned form,
    // so 4294967295 would appear as -1 in the link.
    EXPECT_EQ(link, QStringLiteral("qx-embedimg://size=%1&crc32=%2&qx=%3").arg(size).arg(qint32(sum)).arg(kBob));

    // Looking it up asks Bob's client, whose three pieces make the file; no further lines.
    EXPECT_TRUE(messages().getCachedEmbedImageOrRequestNewOneWithSizeCrc32FromInterlocutor(size, sum, kBob).isNull());
    const QString key = QXMessagesController::imageCacheKeyForSizeCrc32(size, sum);
    ASSERT_TRUE(qxtest::runUntil([&] { return announced.contains(key); }));
    EXPECT_EQ(relay->imageRequestsAnswered(), 1);
    EXPECT_EQ(announced, QStringList{key});
    const QString path = messages().getCachedEmbedImageOrRequestNewOneWithSizeCrc32FromInterlocutor(size, sum, kBob);
    ASSERT_FALSE(path.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), image);
    EXPECT_EQ(messages().cachedImageNameWithSizeCrc32(size, sum), QStringLiteral("kot.png"));
    EXPECT_EQ(bodies(activeChatWith(kBob)).size(), 1);

    // An image Bob does not hold gets no answer: nothing is announced or found.
    const QByteArray other("another picture");
    const quint32 otherSum = crc(other);
    EXPECT_TRUE(messages().getCachedEmbedImageOrRequestNewOneWithSizeCrc32FromInterlocutor(quint32(other.size()), otherSum, kBob).isNull());
    // Counted from the start of the session: one request for the first picture and one for this.
    // The lookup made after the first picture arrived came from the cache and added none.
    ASSERT_TRUE(qxtest::runUntil([&] { return requestsSent() == 2; }));
    // There is no answer to wait for, so the pending events are run before checking that nothing
    // has changed.
    qxtest::drainEvents();
    EXPECT_EQ(relay->imageRequestsAnswered(), 1);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_TRUE(messages().cachedImageNameWithSizeCrc32(quint32(other.size()), otherSum).isNull());
}

} // namespace
