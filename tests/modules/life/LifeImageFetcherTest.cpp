/*
 * Runs the image fetcher against a local HTTPS service and records what its delegate hears, then
 * checks two fixed traits of the life module. Requests go in with a URL, a delegate and a tag; the
 * fetcher works through them one at a time and reports each picture under its tag. The tag is also
 * the cache key, so a second request with a known tag is answered by the return value and not
 * through the delegate. The test certificate authority has to be registered before the first
 * request.
 */
#include "modules/life/QXLifeImageFetcher.h"
#include "modules/life/QXLifeModuleController.h"

#include "platform/net/TrustStore.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/ImageService.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

namespace {

class FetchRecorder : public QXLifeImageFetcherDelegate {
public:
    void lifeImageFetcherDidFailFetchingImageWithTagWithError(QXLifeImageFetcher&, const QString& tag, const fnd::Error&) override
    {
        heard << QStringLiteral("failed ") + tag;
    }
    void lifeImageFetcherDidFinishFetchingImageWithTag(QXLifeImageFetcher& fetcher, const ui::Image& image, const QString& tag) override
    {
        // Notes the queue length as it is during the call, which shows whether the request being
        // reported still counts as queued.
        heard << QStringLiteral("%1 %2 running:%3").arg(tag, image ? QStringLiteral("image") : QStringLiteral("none"))
                     .arg(fetcher.queuedRequests());
    }
    QStringList heard;
};

class LifeImageFetcherTest : public ::testing::Test {
protected:
    void SetUp() override { net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()}); }
    void TearDown() override
    {
        // The fetcher goes first, while the certificate setting and the service are still in
        // place, and the pending events run before the members are destroyed.
        fetcher.reset();
        net::trust::setExtraCAFiles({});
        qxtest::drainEvents();
    }

    // Declared before the image service, which holds on to it: members are built in this order and
    // destroyed in reverse.
    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::https();
    peer::ImageService images{*web};
    std::shared_ptr<QXLifeImageFetcher> fetcher = std::make_shared<QXLifeImageFetcher>();
    std::shared_ptr<FetchRecorder> recorder = std::make_shared<FetchRecorder>();
};

TEST_F(LifeImageFetcherTest, DownloadsRunOneAfterAnotherAndAFailureDoesNotStopTheRest)
{
    EXPECT_FALSE(fetcher->getImageForURLDelegateTag(web->url(QStringLiteral("/img/red.png")), recorder, QStringLiteral("a")));
    // Nothing is expected to listen on this port, so the download fails between two that succeed.
    EXPECT_FALSE(fetcher->getImageForURLDelegateTag(QUrl(QStringLiteral("https://127.0.0.1:1/x.png")), recorder, QStringLiteral("b")));
    EXPECT_FALSE(fetcher->getImageForURLDelegateTag(web->url(QStringLiteral("/img/photo.jpg")), recorder, QStringLiteral("c")));
    EXPECT_TRUE(fetcher->isCurrentlyFetching());
    EXPECT_EQ(web->requests().size(), 0); // the first has only begun
    // Two entries for three requests, since the failed one adds none.
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 2; }));
    // Each download is told while it still heads the queue; the failed one says nothing.
    EXPECT_EQ(recorder->heard, (QStringList{QStringLiteral("a image running:3"), QStringLiteral("c image running:1")}));
    EXPECT_FALSE(fetcher->isCurrentlyFetching());
    EXPECT_EQ(fetcher->queuedRequests(), 0);
    QStringList paths;
    for (const auto& request : web->requests())
        paths << request.path();
    // The order shows the downloads ran in turn, and b is absent because its address is not this
    // service.
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/img/red.png"), QStringLiteral("/img/photo.jpg")}));
}

TEST_F(LifeImageFetcherTest, ACachedTagAnswersAtOnceAndStartsNothing)
{
    fetcher->getImageForURLDelegateTag(web->url(QStringLiteral("/img/red.png")), recorder, QStringLiteral("a"));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 1; }));
    // Another address under the same tag: the cached red picture comes back and photo.jpg is never
    // requested, as the count of 1 below shows.
    const auto cached = fetcher->getImageForURLDelegateTag(web->url(QStringLiteral("/img/photo.jpg")), recorder, QStringLiteral("a"));
    EXPECT_TRUE(cached);
    EXPECT_EQ(cached, fetcher->cachedImageForKey(QStringLiteral("a")));
    EXPECT_FALSE(fetcher->isCurrentlyFetching());
    qxtest::drainEvents();
    EXPECT_EQ(web->requests().size(), 1);
    // A page that is no picture is handed on as none and cached as nothing.
    fetcher->getImageForURLDelegateTag(web->url(QStringLiteral("/img/page.png")), recorder, QStringLiteral("p"));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 2; }));
    // Reported through the finish call with an empty image and not as a failure, because the
    // download itself succeeded.
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("p none running:1"));
    EXPECT_FALSE(fetcher->cachedImageForKey(QStringLiteral("p")));
}

TEST(LifeModuleTest, TheModuleIsQxLifeAndDoesNotStayAlive)
{
    // Both answers come from static calls, so the module does not have to be created for them.
    EXPECT_FALSE(QXLifeModuleController::shouldStayAlive());
    EXPECT_EQ(QXModuleController::urlSchemeForClassName(QXLifeModuleController::kClassName), QStringLiteral("qx-life"));
}

} // namespace
