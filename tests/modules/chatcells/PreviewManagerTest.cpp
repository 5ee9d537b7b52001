/*
 * Runs the preview manager against a local web service and checks what it requests, stores and
 * announces. A request for a preview returns at once and queues the address; the manager then
 * fetches the service's answer, posts a notification, fetches the thumbnail and posts another.
 * Tests wait for the queue to drain before they look at results. Each one starts with an empty
 * data folder, so what is found there later was written during that test.
 */
#include "modules/chats/cells/QXPreviewManager.h"

#include "platform/foundation/Paths.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/PeeksService.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray kPeeksToken = "peeks-token";

// A fresh manager on an empty data root, asking the loopback preview service over verified TLS.
class PreviewManagerTest : public ::testing::Test {
protected:
    // The data root, the extra certificate authority and the service source are set before the
    // manager is created, so it starts with no stored answers and with a service whose certificate
    // it can verify.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        fnd::paths::setDataRoot(root.path());
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        // The thumbnail size asked for is multiplied by the screen scale. Fixing it at 1 keeps the
        // expected 55x55 the same on any machine.
        ui::Screen::mainScreen().setScale(1);
        fixture = peer::WebServiceFixture::https();
        service = std::make_unique<peer::PeeksService>(*fixture, kPeeksToken);
        useToken(QString::fromLatin1(kPeeksToken));
        manager = std::make_shared<QXPreviewManager>();
        // Each notification is noted as its name and the requested address, so one list shows both
        // the order and the page concerned. The observers capture this fixture and must be removed
        // in TearDown.
        for (const QString& name : {PREVIEW_JSON_FETCHED, PREVIEW_THUMBNAIL_FETCHED})
            tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const fnd::Notification& n) {
                    heard << n.name + QLatin1Char(' ') + n.userInfo.value(QStringLiteral("requestedLink")).toString();
                }));
    }
    void TearDown() override
    {
        for (const auto token : tokens)
            fnd::NotificationCenter::defaultCenter().removeObserver(token);
        QXPreviewManager::setServiceSource({});
        ui::Screen::mainScreen().setScale(1);
    }

    void useToken(const QString& token)
    {
        const QString base = fixture->baseURL().toString();
        // The address and the token are captured by value, so the source stays usable after this
        // call. Calling useToken again changes the service for the existing manager.
        QXPreviewManager::setServiceSource([base, token] { return QXPreviewManager::Service{base, token}; });
    }
    // Runs the event loop until no address is queued or being fetched. The result has to be
    // asserted, as the checks that follow are pointless if the queue never drained.
    bool settle() { return qxtest::runUntil([this] { return manager->fetchQueue().isEmpty(); }); }
    int peeks() const { return int(fixture->requestsForPath(QStringLiteral("/peeks")).size()); }

    // Declared first and so destroyed last: the folder is still there while the manager goes away.
    // In the same way the service is destroyed before the fixture it refers to.
    QTemporaryDir root;
    std::unique_ptr<peer::WebServiceFixture> fixture;
    std::unique_ptr<peer::PeeksService> service;
    std::shared_ptr<QXPreviewManager> manager;
    std::vector<fnd::NotificationCenter::Token> tokens;
    QStringList heard;
};

TEST_F(PreviewManagerTest, AnswerAndThumbnailAreStoredAndAnnounced)
{
    // The address contains "&", "=" and a space. Without proper escaping the service would see
    // only the part before "&" and take the rest for another parameter.
    const QUrl page(QStringLiteral("https://example.pl/a?b=1&c=d e"));
    // The first ask finds nothing, returns an empty image and puts the address in the queue.
    EXPECT_FALSE(manager->previewImageForURL(page));
    EXPECT_FALSE(manager->infoDictionaryForURL(page)) << "looking up never fetches";
    ASSERT_TRUE(settle());

    ASSERT_EQ(service->requestedPages, QStringList{page.toString()}) << "the address arrives whole as one value";
    const auto info = manager->infoDictionaryForURL(page);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value(QStringLiteral("requestedLink")).toString(), page.toString());
    const auto object = QXPreviewManager::firstObject(info->value(QStringLiteral("JSON")).toMap());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->value(QStringLiteral("host")).toString(), QStringLiteral("example.pl"));
    EXPECT_EQ(heard, (QStringList{PREVIEW_JSON_FETCHED + QLatin1Char(' ') + page.toString(),
                                  PREVIEW_THUMBNAIL_FETCHED + QLatin1Char(' ') + page.toString()}));

    // This is a copy of the requests so far. The last line of the test asks again and compares the
    // counts, which shows that reading from disk caused no further download.
    const auto thumbs = fixture->requestsForPath(QStringLiteral("/thumbs/photo.jpg"));
    ASSERT_EQ(thumbs.size(), 1);
    // The size the service had put in front is still there, and the wanted size is appended at the
    // end.
    EXPECT_EQ(thumbs.first().url.query(), QStringLiteral("fs=10x10&v=1&fs=55x55"));
    EXPECT_FALSE(thumbs.first().hasHeader("Authorization")) << "the token goes to the preview service only";

    const ui::Image image = manager->previewImageForURL(page);
    ASSERT_TRUE(image);
    EXPECT_EQ(image.qImage().size(), QSize(40, 30));
    EXPECT_TRUE(QFile::exists(QXPreviewManager::thumbnailPath(page.toString())));
    EXPECT_TRUE(QFile::exists(QXPreviewManager::cacheFolder() + QStringLiteral("/infoDictionariesCache.plist")));

    // After a memory warning, and in a new run, the thumbnail and the answer come from disk.
    fnd::NotificationCenter::defaultCenter().post(ui::ApplicationDidReceiveMemoryWarningNotification);
    // With fetching not allowed, an image can only come from what is already stored.
    EXPECT_TRUE(manager->previewImageForURLAllowFetch(page, false));
    // A second manager shares the data root but none of the first one's memory, just like a new
    // run of the application.
    auto restarted = std::make_shared<QXPreviewManager>();
    EXPECT_TRUE(restarted->previewImageForURLAllowFetch(page, false));
    EXPECT_TRUE(restarted->infoDictionaryForURL(page));
    EXPECT_EQ(peeks(), 1);
    EXPECT_EQ(thumbs.size(), fixture->requestsForPath(QStringLiteral("/thumbs/photo.jpg")).size());
}

TEST_F(PreviewManagerTest, OneFetchAtATimeNewestFirstSharedByRepeatedAsks)
{
    // The first page answers slowly, which gives the others time to pile up behind it.
    const QUrl a(QStringLiteral("https://a.pl/slow")), b(QStringLiteral("https://b.pl/")), c(QStringLiteral("https://c.pl/"));
    manager->previewImageForURL(a);
    manager->previewImageForURL(b);
    manager->previewImageForURL(c);
    manager->previewImageForURL(c);
    EXPECT_EQ(manager->fetchQueue(), (QList<QUrl>{a, b, c, c}));
    ASSERT_TRUE(settle());
    // The running fetch is not interrupted; after it the latest ask goes first. The queue of a, b,
    // c, c thus becomes the requests a, c, b, as one answer serves both asks for c.
    EXPECT_EQ(service->requestedPages, (QStringList{a.toString(), c.toString(), b.toString()}));
    for (const QUrl& page : {a, b, c})
        EXPECT_TRUE(manager->previewImageForURLAllowFetch(page, false)) << page.toString().toStdString();
}

TEST_F(PreviewManagerTest, AnswersWithoutAThumbnailMarkTheAddressForThisRun)
{
    // An answer that arrives is kept even if no picture can be made of it, and the address is not
    // asked for again. A server error or an oversized answer counts as a failed fetch, which
    // leaves the address open for another try.
    const struct {
        const char* page;
        bool stored;         // the answer is kept (else: a connection error, asked again later)
        bool thumbnailHeard; // the thumbnail step ran
    } cases[] = {
        {"https://x.pl/retry", true, false},
        {"https://x.pl/noobjects", true, false},
        {"https://x.pl/nothumb", true, false},
        {"https://x.pl/notjson", true, false},
        {"https://x.pl/thumb-missing", true, true},
        {"https://x.pl/thumb-notimage", true, true},
        {"https://x.pl/error500", false, false},
        {"https://x.pl/huge", false, false},
    };
    for (const auto& c : cases) {
        const QUrl page(QString::fromLatin1(c.page));
        heard.clear();
        manager->previewImageForURL(page);
        ASSERT_TRUE(settle()) << c.page;
        EXPECT_EQ(bool(manager->infoDictionaryForURL(page)), c.stored) << c.page;
        EXPECT_EQ(manager->isNotSupported(page), c.stored) << c.page;
        EXPECT_EQ(heard.contains(PREVIEW_THUMBNAIL_FETCHED + QLatin1Char(' ') + page.toString()), c.thumbnailHeard)
            << c.page;
        // The second ask tells the two kinds apart: a marked address leaves the queue empty, a
        // failed one is queued again.
        EXPECT_FALSE(manager->previewImageForURL(page)) << c.page;
        EXPECT_EQ(manager->fetchQueue().isEmpty(), c.stored) << c.page << ": only a failed fetch is asked again";
        // The repeated fetch must finish before the next case, or its notifications would mix with
        // those of the next page.
        ASSERT_TRUE(settle());
    }
    const auto notJSON = manager->infoDictionaryForURL(QUrl(QStringLiteral("https://x.pl/notjson")));
    ASSERT_TRUE(notJSON);
    // An answer that is not JSON is remembered as an empty dictionary, which differs from having
    // no entry at all.
    EXPECT_TRUE(notJSON->isEmpty());
}

TEST_F(PreviewManagerTest, WithoutATokenNothingIsSent)
{
    // An empty token ends the fetch before any request and marks the address. A wrong token is
    // different: the request goes out, is refused, and leaves nothing behind.
    useToken({});
    const QUrl page(QStringLiteral("https://x.pl/"));
    manager->previewImageForURL(page);
    ASSERT_TRUE(settle());
    EXPECT_EQ(peeks(), 0);
    EXPECT_TRUE(manager->isNotSupported(page));
    EXPECT_FALSE(manager->previewImageForURL(page));
    EXPECT_EQ(peeks(), 0);

    useToken(QStringLiteral("wrong"));
    // A new address is needed here, because the first one is already marked and would not be asked
    // for again.
    const QUrl other(QStringLiteral("https://y.pl/"));
    manager->previewImageForURL(other);
    ASSERT_TRUE(settle());
    EXPECT_EQ(peeks(), 1);
    EXPECT_FALSE(manager->infoDictionaryForURL(other)) << "a refused request is stored nowhere";
}

TEST_F(PreviewManagerTest, ThumbnailAskedAtScreenPixels)
{
    // The manager already exists at this point, so the scale must be read when the thumbnail is
    // requested. At scale 2 the size is 55 * 2 = 110.
    ui::Screen::mainScreen().setScale(2);
    manager->previewImageForURL(QUrl(QStringLiteral("https://x.pl/")));
    ASSERT_TRUE(settle());
    const auto thumbs = fixture->requestsForPath(QStringLiteral("/thumbs/photo.jpg"));
    ASSERT_EQ(thumbs.size(), 1);
    EXPECT_TRUE(thumbs.first().url.query().endsWith(QStringLiteral("&fs=110x110")));
}

TEST(PreviewThumbnailAddress, SizeParameterRewrite)
{
    // A size parameter is cut out only where another "&" follows it, and the new one is then
    // appended. In the first row "&fs=10x10" goes and "?id=1&v=2" remains; in the second it stands
    // last, so it stays and the new size comes after it.
    const struct {
        const char* thumbnail;
        const char* rewritten;
    } cases[] = {
        {"http://t.pl/i?id=1&fs=10x10&v=2", "http://t.pl/i?id=1&v=2&fs=55x55"},
        {"http://t.pl/i?id=1&fs=10x10", "http://t.pl/i?id=1&fs=10x10&fs=55x55"},
        {"http://t.pl/i?id=1", "http://t.pl/i?id=1&fs=55x55"},
        {"http://t.pl/i&fs&x", "http://t.pl/i&x&fs=55x55"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXPreviewManager::thumbnailAddress(QString::fromLatin1(c.thumbnail), 55), QString::fromLatin1(c.rewritten));
    // Repeated calls must give the same manager, since its queue and its marks are kept per
    // object.
    EXPECT_EQ(QXPreviewManager::sharedPreviewManager(), QXPreviewManager::sharedPreviewManager());
}

} // namespace
