/*
 * Runs the picture and avatar controller against a local HTTP fixture and a clock the tests move
 * by hand, from the ask to the listener's call. An ask that misses the caches returns no picture
 * at once; the test advances the clock past the start delay, runs the event loop until the
 * listener has heard something, then checks requests, cache files and memory keys. Ordinary
 * pictures start after 2 s and avatars after 0.1 s, so advancing by less leaves the request count
 * at zero. freshController() stands for a restart: what it still finds came from disk.
 */
#include "tests/modules/status/ImagesTestSupport.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "modules/status/QXImageControllerFetcher.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

#include <QFile>
#include <QFileInfo>

#include <thread>

namespace {

using qxtest::RecordingImageListener;

class ImageControllerTest : public qxtest::ImagesTest {
protected:
    // Tests look into this folder, plant files and links in it and delete it. It has to be the
    // folder that cachesPath() points into, since some tests create it here and then write through
    // that path.
    QString cacheFolder() const { return fnd::paths::library() + QStringLiteral("/images_2.0"); }
};

TEST_F(ImageControllerTest, RequestsWithinTheDelayShareOneDownloadAndFindThePictureOnDiskAfterwards)
{
    // One round of the table: the screen scale, whether a hi-res address is given beside the low
    // one, and which of the two pictures should end up on disk, told by the file suffix and the
    // size in points.
    struct Case {
        qreal scale;
        bool withHiRes;
        const char* expectedSuffix;
        QSizeF expectedPointSize;
    };
    const Case cases[] = {
        {1, false, ".png", {4, 4}},
        {2, false, ".png", {4, 4}},
        {1, true, ".png", {4, 4}},     // the low-res picture under the plain name
        {2, true, "@2x.png", {3, 1.5}}, // the hi-res (6×3) picture at scale 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " hi-res " << c.withHiRes);
        ui::Screen::mainScreen().setScale(c.scale);
        // The fixture's request log runs across rounds, so it is emptied to let the counts below
        // be absolute.
        fixture->clearRequests();
        const QUrl low = url("/img/red.png");
        const QUrl high = c.withHiRes ? url("/img/photo.jpg") : QUrl();
        RecordingImageListener first, second;
        int fetchedPosts = 0;
        auto& center = fnd::NotificationCenter::defaultCenter();
        // Declared after the counter its lambda captures by reference, so it is destroyed before
        // that counter at the end of each round.
        fnd::ObserverRegistration observer(center, center.addObserver(kQXAvatarFetchedNotification, nullptr,
                                                                      [&](const fnd::Notification&) { ++fetchedPosts; }));

        EXPECT_FALSE(controller->imageForURLHiResURL(low, high, &first));
        advance(1.9);
        // The second ask comes 1.9 s after the first and does not restart the delay: 0.1 s later,
        // 2.0 s after the first ask, the one download starts and answers both listeners.
        EXPECT_FALSE(controller->imageForURLHiResURL(low, high, &second));
        EXPECT_EQ(fixture->requests().size(), 0);
        advance(0.1);
        ASSERT_TRUE(qxtest::runUntil([&] { return first.heard.size() == 1 && second.heard.size() == 1; }));
        EXPECT_EQ(first.heard, QStringList{"finish"});
        EXPECT_EQ(second.heard, QStringList{"finish"});
        EXPECT_EQ(fixture->requests().size(), 1);
        EXPECT_EQ(fetchedPosts, 1);
        // A finished fetcher is dropped, so a later ask for the same key would have to make a new
        // one.
        EXPECT_EQ(controller->fetcherCount(), 0);

        // The file name is the MD5 of the key built from both addresses, plus a suffix. The key
        // does not depend on the screen scale, so only the suffix tells the low-res file from the
        // hi-res one.
        const QString key = QXImageControllerRequestDesc(low, high).key();
        EXPECT_TRUE(QFileInfo::exists(cacheFolder() + '/' + md5(key) + QLatin1String(c.expectedSuffix)));
        const ui::Image image = freshController()->imageForURLHiResURL(low, high); // from disk
        ASSERT_TRUE(image);
        EXPECT_EQ(image.size(), c.expectedPointSize);
        // Still one request, so the fresh controller got its picture without a second download.
        EXPECT_EQ(fixture->requests().size(), 1);
        // Rounds one and two ask for the same address, as do three and four. Unless both the files
        // and the memory copy go, the next round's first ask would return a picture and its
        // EXPECT_FALSE would fail.
        QDir(cacheFolder()).removeRecursively();
        controller->didReceiveMemoryWarning();
    }
}

// Leaving is tried at two moments: before the delay is over, where the last request takes the
// fetcher with it, and during a download that somebody else still waits for.
TEST_F(ImageControllerTest, CancellingTheOnlyRequestBeforeItsStartWithdrawsTheDownload)
{
    RecordingImageListener listener;
    auto request = std::make_shared<QXImageRequest>(url("/img/red.png"));
    request->setListener(&listener);
    EXPECT_FALSE(controller->imageForRequest(request));
    // The fetcher exists from the ask on, before anything is sent; that is what lets a cancel
    // within the delay withdraw it.
    EXPECT_EQ(controller->fetcherCount(), 1);
    controller->cancelRequest(request);
    EXPECT_EQ(controller->fetcherCount(), 0);
    // Well past the 2 s delay, so a start that was still scheduled would show up as a request
    // here.
    advance(5);
    qxtest::drainEvents();
    EXPECT_EQ(fixture->requests().size(), 0);
    EXPECT_TRUE(listener.heard.isEmpty());

    // A new request makes a new fetcher; a listener that leaves while it downloads is not told.
    RecordingImageListener staying, leaving;
    controller->imageForURL(url("/img/slow.png"), &staying);
    controller->imageForURL(url("/img/slow.png"), &leaving);
    advance(2);
    // The other listener keeps the shared fetcher alive, so the single download runs to its end
    // and only the one that stayed hears of it.
    controller->unregisterListener(&leaving);
    ASSERT_TRUE(qxtest::runUntil([&] { return !staying.heard.isEmpty(); }));
    EXPECT_EQ(staying.heard, QStringList{"finish"});
    EXPECT_TRUE(leaving.heard.isEmpty());
    EXPECT_EQ(downloads("/img/slow.png"), 1);
}

TEST_F(ImageControllerTest, HeaderFieldsArePartOfTheKeyAndTheFileNameAndAreSent)
{
    const QUrl picture = url("/img/red.png");
    QXImageControllerRequestDesc plain(picture);
    QXImageControllerRequestDesc withEmptyFields(picture);
    // Called only for its side effect: merely asking for the fields, without inserting one,
    // already changes the key.
    withEmptyFields.HTTPFields();
    QXImageControllerRequestDesc withField(picture);
    withField.HTTPFields().insert(QStringLiteral("X-Variant"), QStringLiteral("dark"));
    EXPECT_NE(plain.key(), withEmptyFields.key()); // asking for the fields makes them part of the key
    EXPECT_NE(withEmptyFields.key(), withField.key());
    EXPECT_NE(plain.cachesPath(), withField.cachesPath());

    RecordingImageListener listener;
    auto request = std::make_shared<QXImageRequest>(withField);
    request->setListener(&listener);
    controller->imageForRequest(request);
    advance(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return !listener.heard.isEmpty(); }));
    // value(0) yields a default request if none arrived, so a missing download fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(fixture->requests().value(0).header("X-Variant"), "dark");
    EXPECT_TRUE(QFileInfo::exists(withField.cachesPath()));
    // The variant picture is stored under its own name only; a plain ask for the same address
    // would not be answered with it.
    EXPECT_FALSE(QFileInfo::exists(plain.cachesPath()));
}

// Each address is asked for twice. A failed download leaves nothing behind, so the second ask
// downloads again, while addresses with a scheme other than HTTP end without a request or a
// listener call.
TEST_F(ImageControllerTest, WhatIsNoPictureIsNeitherKeptNorFetched)
{
    struct Case {
        const char* address; // a path on the fixture, or a whole URL
        const char* heard;
        int downloads; // by the second ask
    };
    const Case cases[] = {
        {"/img/page.png", "fail", 2},   // 200 with HTML: nothing written, asked again
        {"/img/huge.png", "fail", 2},   // over the body bound
        {"/img/canvas.gif", "fail", 2}, // a canvas refused from its header
        {"/img/missing", "fail", 2},
        {"/img/error", "fail", 2},
        {"file:///etc/passwd", "", 0},
        {"qrc:/images/logo.png", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        fixture->clearRequests();
        const QString address = QString::fromLatin1(c.address);
        // A leading slash marks a path on the fixture server; the other rows are complete
        // addresses and are used as they stand.
        const QUrl target = address.startsWith('/') ? url(c.address) : QUrl(address);
        for (int ask = 0; ask < 2; ++ask) {
            RecordingImageListener listener;
            EXPECT_FALSE(controller->imageForURL(target, &listener));
            advance(2);
            // Rows without a download have no call to wait for. The drain that follows gives an
            // unexpected one the chance to arrive before the list is compared.
            if (c.downloads) {
                ASSERT_TRUE(qxtest::runUntil([&] { return !listener.heard.isEmpty(); }));
            }
            qxtest::drainEvents();
            EXPECT_EQ(listener.heard.join(','), QString::fromLatin1(c.heard));
        }
        EXPECT_EQ(fixture->requests().size(), c.downloads);
        EXPECT_EQ(controller->fetcherCount(), 0);
    }
    // Checked once for all rows: no failed answer left a file, not even a partial one.
    EXPECT_EQ(QDir(cacheFolder()).entryList(QDir::Files), QStringList());

    // A cache file that no longer decodes is dropped and the picture fetched again.
    const QXImageControllerRequestDesc desc(url("/img/red.png"));
    // QFile creates no missing folders, so opening this path also depends on the cache folder
    // being there by now.
    QFile damaged(desc.cachesPath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<html>");
    damaged.close();
    RecordingImageListener listener;
    // The file exists but its bytes are no picture, so the ask counts as a miss and starts a
    // download like a first ask.
    EXPECT_FALSE(controller->imageForURL(url("/img/red.png"), &listener));
    advance(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return !listener.heard.isEmpty(); }));
    EXPECT_TRUE(controller->imageForURL(url("/img/red.png")));
}

TEST_F(ImageControllerTest, AMemoryWarningEmptiesTheMemoryCacheAndTheNextAskReadsTheDisk)
{
    RecordingImageListener listener;
    controller->imageForURL(url("/img/red.png"), &listener);
    advance(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return !listener.heard.isEmpty(); }));
    const ui::Image first = controller->imageForURL(url("/img/red.png"));
    ASSERT_TRUE(first);
    // Images compare by identity here, not by pixels: equality means the very same cached copy was
    // handed out, and the reread after the warning below compares unequal although it shows the
    // same picture.
    EXPECT_EQ(controller->imageForURL(url("/img/red.png")), first); // the memory copy
    const QString key = QXImageControllerRequestDesc(url("/img/red.png")).key();
    EXPECT_TRUE(controller->isKeyInMemoryCache(key));

    // Posted on the default centre instead of calling the controller, so the test also covers that
    // the controller listens for it.
    fnd::NotificationCenter::defaultCenter().post(ui::ApplicationDidReceiveMemoryWarningNotification);
    EXPECT_FALSE(controller->isKeyInMemoryCache(key));
    const ui::Image again = controller->imageForURL(url("/img/red.png"));
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_EQ(controller->fetcherCount(), 0);
    // One download in the whole test: the picture after the warning was decoded again from its
    // file.
    EXPECT_EQ(downloads("/img/red.png"), 1);
}

// Sized avatars lie under a folder per number with the size as file name, unlike ordinary
// pictures, whose names are MD5 sums.
TEST_F(ImageControllerTest, AvatarsAreFetchedByNumberAndSizeIntoTheNumbersFolder)
{
    RecordingImageListener listener;
    // Fractions are cut off, not rounded: 48.7×30 becomes 48x30 in both the address and the file
    // name, and so the later ask for 48×30 finds the same file.
    EXPECT_FALSE(controller->imageAvatarWithUinSizeListener(4321, QSizeF(48.7, 30), &listener));
    EXPECT_EQ(controller->avatarURLWithUinAndSize(4321, QSizeF(48.7, 30)),
              fixture->url("/avatars/4321/s,48x30").toString());
    // Without a number, or with a side of zero, no address can be formed.
    EXPECT_EQ(controller->avatarURLWithUinAndSize(std::nullopt, QSizeF(48, 30)), QString());
    EXPECT_EQ(controller->avatarURLWithUinAndSize(4321, QSizeF(0, 30)), QString());
    advance(0.1);
    ASSERT_TRUE(qxtest::runUntil([&] { return !listener.heard.isEmpty(); }));
    EXPECT_EQ(listener.heard, QStringList{"finish"});
    EXPECT_TRUE(fixture->requests().value(0).header("User-Agent").startsWith("mqx"));
    EXPECT_TRUE(QFileInfo::exists(cacheFolder() + "/4321/48x30.png"));
    const ui::Image avatar = freshController()->imageAvatarWithUinSizeListener(4321, QSizeF(48, 30), nullptr);
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar.qImage().size(), QSize(48, 30));
    EXPECT_TRUE(controller->anyAvatarImageForUin(4321));
    EXPECT_FALSE(controller->anyAvatarImageForUin(4322));

    // The own avatar as an ordinary picture pair: 80×80 low, 160×160 high, under MD5 names.
    RecordingImageListener own;
    // Asked without a size, the avatar takes the ordinary picture path, hence the 2 s delay in
    // place of 0.1 s.
    controller->imageAvatarWithUinListener(4321, &own);
    advance(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return !own.heard.isEmpty(); }));
    EXPECT_EQ(fixture->requests().last().path(), "/avatars/4321/s,80x80");

    // A listener that leaves while its avatar downloads: the download goes on and writes its
    // file, and nobody is told.
    RecordingImageListener leaving;
    controller->imageAvatarWithUinSizeListener(4321, QSizeF(20, 20), &leaving);
    advance(0.1);
    controller->unregisterListener(&leaving);
    // The fetcher is forgotten as soon as its last listener leaves, though its download is still
    // under way.
    EXPECT_EQ(controller->fetcherCount(), 0);
    // No call will come, so the file itself is the sign that the download has ended.
    ASSERT_TRUE(qxtest::runUntil([&] { return QFileInfo::exists(cacheFolder() + "/4321/20x20.png"); }));
    qxtest::drainEvents();
    EXPECT_TRUE(leaving.heard.isEmpty());
}

// Covers what a listener hears when an avatar is absent or late, then the blacklist, which stays
// in memory until saveBlacklist() writes it.
TEST_F(ImageControllerTest, AvatarFailuresCarryTheStatusAndTheBlacklistSurvivesARestart)
{
    service->numbersWithoutAvatar = {404404};
    service->stalledNumbers = {777};
    // The second listener is built without the error-taking call, so the same failure reaches it
    // as a bare "fail" while the first also gets the domain and the status 204.
    RecordingImageListener withError, withoutError(false);
    controller->imageAvatarWithUinSizeListener(404404, QSizeF(40, 40), &withError);
    controller->imageAvatarWithUinSizeListener(404404, QSizeF(40, 40), &withoutError);
    advance(0.1);
    ASSERT_TRUE(qxtest::runUntil([&] { return !withError.heard.isEmpty() && !withoutError.heard.isEmpty(); }));
    EXPECT_EQ(withError.heard, QStringList{"fail:AvatarAPIError:204"});
    EXPECT_EQ(withoutError.heard, QStringList{"fail"});
    // An empty folder for the number is allowed; only a file left in it would fail this.
    EXPECT_FALSE(QDir(cacheFolder() + "/404404").exists() && !QDir(cacheFolder() + "/404404").isEmpty());

    // The avatar time-out runs on the shared clock.
    RecordingImageListener waiting;
    controller->imageAvatarWithUinSizeListener(777, QSizeF(40, 40), &waiting);
    advance(0.1);
    // The clock may move on only once the server holds the request; otherwise the time-out would
    // not yet be counting.
    ASSERT_TRUE(qxtest::runUntil([&] { return fixture->stalledAnswers() == 1; }));
    // 4.9 s after the start nothing is heard, and at 5.1 s the failure comes, so the limit lies
    // between the two.
    advance(4.9);
    qxtest::drainEvents();
    EXPECT_TRUE(waiting.heard.isEmpty());
    advance(0.2);
    ASSERT_TRUE(qxtest::runUntil([&] { return !waiting.heard.isEmpty(); }));
    EXPECT_TRUE(waiting.heard.value(0).startsWith("fail:")) << waiting.heard.join(',').toStdString();

    // The listener blacklists; a blacklisted number gets nothing, without a download or a call.
    controller->addUinToBlacklist(404404);
    fixture->clearRequests();
    RecordingImageListener later;
    EXPECT_FALSE(controller->imageAvatarWithUinSizeListener(404404, QSizeF(40, 40), &later));
    advance(1);
    qxtest::drainEvents();
    EXPECT_EQ(fixture->requests().size(), 0);
    EXPECT_TRUE(later.heard.isEmpty());

    EXPECT_FALSE(freshController()->isUinBlacklisted(404404)); // not saved yet: lost with the process
    controller->addUinToBlacklist(12);
    controller->saveBlacklist();
    auto restarted = freshController();
    // Saving writes the whole set held in memory, so 404404, added earlier without a save, is
    // stored together with 12.
    EXPECT_EQ(restarted->blacklist(), (QSet<qint64>{12, 404404}));
    restarted->removeUinFromBlacklist(404404);
    restarted->saveBlacklist();
    EXPECT_EQ(freshController()->blacklist(), QSet<qint64>{12});
}

TEST_F(ImageControllerTest, OwnAvatarBackupAndEvictionByNumberPrefix)
{
    // Downloads one avatar, then asks again without a listener to return the picture now cached.
    // It uses EXPECT because a fatal ASSERT returns void and cannot stand in a lambda that returns
    // an image.
    const auto fetchAvatar = [this](qint64 uin) {
        RecordingImageListener listener;
        controller->imageAvatarWithUinSizeListener(uin, QSizeF(40, 40), &listener);
        advance(0.1);
        EXPECT_TRUE(qxtest::runUntil([&] { return !listener.heard.isEmpty(); }));
        return controller->imageAvatarWithUinSizeListener(uin, QSizeF(40, 40), nullptr);
    };
    // 123 begins with the text "12" while 21 only shares its digits, which tells a prefix match
    // from other matches.
    for (qint64 uin : {12, 123, 21})
        ASSERT_TRUE(fetchAvatar(uin));
    // Sized avatars are kept in memory under their download address, so the address doubles as the
    // key.
    const auto memoryKey = [this](qint64 uin) { return controller->avatarURLWithUinAndSize(uin, QSizeF(40, 40)); };

    EXPECT_FALSE(controller->restoreAvatarBackupForUin(12));
    controller->clearAvatarCacheForUin(12);
    EXPECT_FALSE(controller->isKeyInMemoryCache(memoryKey(12)));
    EXPECT_FALSE(controller->isKeyInMemoryCache(memoryKey(123))); // the number's text begins with "12"
    EXPECT_TRUE(controller->isKeyInMemoryCache(memoryKey(21)));
    // On disk only the folder of the exact number goes. 123 lost its memory copy but keeps its
    // file, so it can be read again without a download.
    EXPECT_FALSE(QDir(cacheFolder() + "/12").exists());
    EXPECT_TRUE(QFileInfo::exists(cacheFolder() + "/123/40x40.png"));
    EXPECT_TRUE(QFileInfo::exists(cacheFolder() + "/21/40x40.png"));

    // A new own picture: the old folder becomes the backup, which a failed upload restores.
    QImage mine(8, 8, QImage::Format_ARGB32);
    mine.fill(Qt::yellow);
    controller->replaceCachedAvatarForUinWithPicture(123, ui::Image(mine));
    EXPECT_TRUE(QFileInfo::exists(cacheFolder() + "/123backup/40x40.png"));
    // The new picture is written in three sizes, so asks for these find it without a download.
    for (const char* name : {"60x60.png", "80x80.png", "160x160.png"})
        EXPECT_TRUE(QFileInfo::exists(cacheFolder() + "/123/" + name)) << name;
    EXPECT_EQ(controller->anyAvatarImageForUin(123).qImage().pixel(0, 0), QColor(Qt::yellow).rgb());
    EXPECT_TRUE(controller->restoreAvatarBackupForUin(123));
    EXPECT_TRUE(QFileInfo::exists(cacheFolder() + "/123/40x40.png"));
    // Restoring puts the old folder in place of the new one instead of merging them: 40x40 is
    // back, 80x80 is gone, and the backup is used up.
    EXPECT_FALSE(QFileInfo::exists(cacheFolder() + "/123/80x80.png"));
    EXPECT_FALSE(QDir(cacheFolder() + "/123backup").exists());

    controller->replaceCachedAvatarForUinWithPicture(123, ui::Image(mine));
    // The first call removes the backup made by the second replacement. After that there is
    // nothing to remove or restore, and both calls say so by returning false.
    EXPECT_TRUE(controller->removeAvatarBackupForUin(123));
    EXPECT_FALSE(controller->removeAvatarBackupForUin(123));
    EXPECT_FALSE(controller->restoreAvatarBackupForUin(123));
}

TEST_F(ImageControllerTest, ANumberFolderThatIsALinkIsRemovedWithoutTouchingItsTarget)
{
    QTemporaryDir outside;
    QFile victim(outside.filePath("keep.png"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("precious");
    victim.close();
    // QFile::link creates no folders, so the cache folder has to exist before a link can be put
    // into it.
    QDir().mkpath(cacheFolder());
    ASSERT_TRUE(QFile::link(outside.path(), cacheFolder() + "/55"));
    controller->clearAvatarCacheForUin(55);
    // Only the link itself may go; a recursive removal that followed it would delete keep.png in
    // the other folder.
    EXPECT_FALSE(QFileInfo(cacheFolder() + "/55").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep.png")));

    // A link planted where a picture goes is replaced, never written through.
    const QXImageControllerRequestDesc desc(url("/img/red.png"));
    ASSERT_TRUE(QFile::link(outside.filePath("keep.png"), desc.cachesPath()));
    RecordingImageListener listener;
    // The link leads to bytes that are no picture, so this is a miss and the download has to write
    // to the path where the link stands.
    EXPECT_FALSE(controller->imageForURL(url("/img/red.png"), &listener));
    advance(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return !listener.heard.isEmpty(); }));
    EXPECT_FALSE(QFileInfo(desc.cachesPath()).isSymLink());
    QFile kept(outside.filePath("keep.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "precious");
}

// The call blocks its own thread until the picture is there, while this thread runs the event loop
// that lets the download proceed. No advance() is needed.
TEST_F(ImageControllerTest, TheSynchronousFetchServesAWorkerThread)
{
    ui::Image fetched;
    bool done = false;
    std::thread worker([&] {
        fetched = controller->synchedImageForURLHiResURL(url("/img/red.png"), QUrl());
        done = true;
    });
    const bool finished = qxtest::runUntil([&] { return done; });
    // Joined before the assertions: a failing ASSERT leaves the test, and destroying a thread that
    // is still joinable ends the process.
    worker.join();
    ASSERT_TRUE(finished);
    ASSERT_TRUE(fetched);
    EXPECT_TRUE(QFileInfo::exists(QXImageControllerRequestDesc(url("/img/red.png")).cachesPath()));
    // A refused address comes back empty at once, even on the thread that runs the event loop.
    EXPECT_FALSE(controller->synchedImageForURLHiResURL(QUrl("file:///etc/hosts"), QUrl()));
    EXPECT_EQ(downloads("/img/red.png"), 1);
}

// A conversion is remembered under the source image's identity and its parameters, so equality of
// results shows reuse and inequality shows a new conversion.
TEST_F(ImageControllerTest, ConversionsAreRememberedPerSourceImageAndParameters)
{
    QImage bitmap(4, 4, QImage::Format_ARGB32);
    bitmap.fill(qRgb(100, 50, 20));
    const ui::Image source(bitmap);
    const ui::Image same(bitmap); // equal pixels, another image
    const ui::Image tinted = controller->imageByMultiblyingWithRGB(source, 2);
    // Each channel is multiplied by the factor: 100, 50, 20 times 2 gives 200, 100, 40.
    EXPECT_EQ(tinted.qImage().pixel(0, 0), qRgb(200, 100, 40));
    EXPECT_EQ(controller->imageByMultiplyingWithRedGreenBlue(source, 2, 2, 2), tinted); // one type for both
    EXPECT_NE(controller->imageByMultiblyingWithRGB(same, 2), tinted);
    EXPECT_NE(controller->imageByMultiblyingWithRGB(source, 3), tinted);
    const ui::Image grey = controller->imageInGrayscale(source);
    EXPECT_EQ(controller->imageInGrayscale(source), grey);
    const ui::Image scaled = controller->imageByScalingProportionallyToSize(source, QSizeF(2, 2));
    EXPECT_EQ(scaled.size(), QSizeF(2, 2));
    EXPECT_EQ(controller->imageByScalingProportionallyToSize(source, QSizeF(2, 2)), scaled);
    EXPECT_FALSE(controller->imageInGrayscale(ui::Image()));
    controller->didReceiveMemoryWarning();
    // The memory warning drops remembered conversions too, so the same source is converted anew
    // into another image.
    EXPECT_NE(controller->imageInGrayscale(source), grey);
}

} // namespace
