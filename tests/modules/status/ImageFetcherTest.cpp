/*
 * Tests the fetcher that works through a queue of addresses one download at a time and keeps
 * results in memory. An ask returns the picture if it is held and otherwise queues the address;
 * success is posted on the fetcher's own notification centre, failure is not announced. An address
 * stays in queuedURLs() while it downloads, so the tests take an empty queue as the sign that all
 * work is done.
 */
#include "tests/modules/status/ImagesTestSupport.h"

#include "modules/status/QXImageFetcher.h"
#include "modules/status/QXImageServices.h"
#include "platform/ui/Application.h"

namespace {

class ImageFetcherTest : public qxtest::ImagesTest {
protected:
    void SetUp() override
    {
        ImagesTest::SetUp();
        qxRegisterImageServices([] { return QString(); });
        // The cast yields null if the registered service makes some other type, and the assertion
        // then stops the test before the fetcher is used.
        fetcher = std::dynamic_pointer_cast<QXImageFetcher>(QXImageFetcherInterface::make());
        ASSERT_TRUE(fetcher);
        registration = fnd::ObserverRegistration(
            fetcher->notificationCenter(),
            fetcher->notificationCenter().addObserver(kQXImageFetcherImageDownloadedNotification, fetcher.get(),
                                                      [this](const fnd::Notification& n) {
                                                          posted << n.userInfo.value(kQXImageFetcherUserInfoURLKey).toUrl();
                                                      }));
    }

    // Paths in the order the server received them, which shows the order of the downloads.
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const auto& request : fixture->requests())
            paths << request.path();
        return paths;
    }

    std::shared_ptr<QXImageFetcher> fetcher;
    QList<QUrl> posted;
    // Declared last and so destroyed first, before the list its handler appends to and the fetcher
    // whose centre it is registered with.
    fnd::ObserverRegistration registration;
};

TEST_F(ImageFetcherTest, OneDownloadAtATimeWithTheNewestAskNext)
{
    const QUrl a = url("/img/slow.png"), b = url("/img/red.png"), c = url("/img/photo.jpg");
    EXPECT_FALSE(fetcher->imageForURL(a));
    EXPECT_FALSE(fetcher->imageForURL(a)); // queued once
    fetcher->imageForURL(b);
    fetcher->imageForURL(c);
    fetcher->imageForURL(b);
    // Asked for as a, a, b, c, b: c overtakes b, which was asked for earlier, and the repeated ask
    // for b neither adds an entry nor brings it ahead of c.
    EXPECT_EQ(fetcher->queuedURLs(), (QList<QUrl>{a, c, b}));
    ASSERT_TRUE(qxtest::runUntil([&] { return fetcher->queuedURLs().isEmpty(); }));
    EXPECT_EQ(requestedPaths(), (QStringList{"/img/slow.png", "/img/photo.jpg", "/img/red.png"}));
    EXPECT_EQ(posted, (QList<QUrl>{a, c, b}));

    const ui::Image stored = fetcher->imageForURLScale(c, 1.0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(fetcher->imageForURLScale(c, 1.0), stored);
    // Each scale has an image of its own, made from the same download: 6×3 pixels at scale 2 are
    // 3×1.5 points.
    const ui::Image doubled = fetcher->imageForURLScale(c, 2.0);
    EXPECT_NE(doubled, stored);
    EXPECT_EQ(doubled.scale(), 2.0);
    EXPECT_EQ(doubled.size(), QSizeF(3, 1.5));
    EXPECT_EQ(stored.size(), QSizeF(6, 3));

    fnd::NotificationCenter::defaultCenter().post(ui::ApplicationDidReceiveMemoryWarningNotification);
    EXPECT_FALSE(fetcher->imageForURLScale(c, 1.0));
    // After the warning the ask misses and queues a new download; there is no disk copy to fall
    // back on.
    EXPECT_EQ(fetcher->queuedURLs(), QList<QUrl>{c});
}

TEST_F(ImageFetcherTest, FailuresAreSilentAndTheNextAskQueuesAgain)
{
    struct Case {
        QUrl address;
        int downloadsAfterTwoAsks;
    };
    const Case cases[] = {
        {url("/img/missing"), 2},
        {url("/img/page.png"), 2}, // bytes that are no picture are dropped
        {url("/img/huge.png"), 2},
        {QUrl("file:///etc/hosts"), 0},
        {QUrl("qrc:/images/x.png"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toString().toStdString());
        fixture->clearRequests();
        for (int ask = 0; ask < 2; ++ask) {
            EXPECT_FALSE(fetcher->imageForURL(c.address));
            // For the refused addresses the queue never fills, so this holds at once; for the
            // others it waits for the failure.
            ASSERT_TRUE(qxtest::runUntil([&] { return fetcher->queuedURLs().isEmpty(); }));
        }
        EXPECT_EQ(fixture->requests().size(), c.downloadsAfterTwoAsks);
    }
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(ImageFetcherTest, AStalledDownloadTimesOutOnTheSharedClockAndTheQueueMovesOn)
{
    service->stalledNumbers = {9};
    const QUrl stalled = url("/avatars/9/s,4x4"), next = url("/img/red.png");
    fetcher->imageForURL(stalled);
    fetcher->imageForURL(next);
    ASSERT_TRUE(qxtest::runUntil([&] { return fixture->stalledAnswers() == 1; }));
    // 14.9 s leaves both addresses queued and 15.1 s frees the queue, so the limit lies between.
    // Only the second address is posted, as the stalled one failed.
    advance(14.9);
    qxtest::drainEvents();
    EXPECT_EQ(fetcher->queuedURLs(), (QList<QUrl>{stalled, next}));
    advance(0.2);
    ASSERT_TRUE(qxtest::runUntil([&] { return fetcher->queuedURLs().isEmpty(); }));
    EXPECT_EQ(posted, QList<QUrl>{next});
}

} // namespace
