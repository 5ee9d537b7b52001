// The games' images: asking on a mobile link, the download from the loopback resource service,
// the unpacking into Library/GameCenter, and archives that must not be unpacked at all.
#include "tests/games/GameLinkTestSupport.h"

#include "games/core/QXGamesGraphicsController.h"

#include "platform/game/Director.h"
#include "platform/game/Texture2D.h"
#include "platform/game/TextureCache.h"
#include "platform/net/ManualReachability.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Screen.h"
#include "tests/peer/games/GameGraphicsService.h"
#include "tests/peer/web/ZipBuilder.h"

#include "platform/media/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTextStream>

namespace {

using Answer = peer::GameGraphicsService::Answer;

// Adds the graphics service to the web fixture of the link tests. The controller, the reachability
// and the screen scale are global and outlast a test, so what SetUp puts there TearDown has to
// take back. Several tests start a download just by calling isGameGraphicsLoaded(), then wait for
// it on the controller.
class GameGraphicsTest : public game_link_test::GameLinkTest {
protected:
    void SetUp() override
    {
        // The base goes first: it makes the context that the address source below reads, and sets
        // a configurator without a "res" entry, which this method then replaces.
        game_link_test::GameLinkTest::SetUp();
        auto configurator = std::make_shared<QXConfigurator>();
        const QJsonObject games{{QStringLiteral("url"), sessions.baseURL().toString()},
                                {QStringLiteral("res"), graphics.resTemplate()}};
        const QJsonObject result{
            {QStringLiteral("status"), 0}, {QStringLiteral("revision"), 1},
            {QStringLiteral("configs"),
             QJsonArray{QJsonObject{{QStringLiteral("apis"), QJsonObject{{QStringLiteral("p2p-games"), games}}}}}}};
        configurator->loadFromJSON(QJsonObject{{QStringLiteral("result"), result}});
        configuration->setCurrentConfigurator(configurator);
        // The configurator is looked up at each call, so a test that swaps it later changes the
        // address the controller gets. The lambda holds this fixture's pointer and must be cleared
        // before the fixture goes away.
        controller->setArchiveURLSource([this](bool retina) { return context->configurator()->gamesResServerForRetina(retina); });
        net::Reachability::setReachabilityForInternetConnection(reachability);
        // Scale 1 selects the smaller archive, the one counted by graphics.requests(false). Scale
        // 2 selects the one counted by graphics.requests(true).
        ui::Screen::mainScreen().setScale(1);
    }
    void TearDown() override
    {
        // An answer still held back by a Stalled test has to go out first, otherwise the wait on
        // the next line could not end before its limit.
        web->releaseStalled();
        EXPECT_TRUE(qxtest::runUntil([this] { return !controller->isDownloading(); }));
        // The source is cleared while the context still exists: the base TearDown resets it, and a
        // later call of the lambda would go through a null pointer.
        controller->setArchiveURLSource(nullptr);
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        ui::Screen::mainScreen().setScale(1);
        game_link_test::GameLinkTest::TearDown();
    }

    QString library() const { return fnd::paths::library(); }
    // True as soon as the controller is idle, which is also the case when no download was started.
    // It does not tell whether an archive arrived, so tests check the files or the listener's
    // value as well.
    bool finished() { return qxtest::runUntil([this] { return !controller->isDownloading(); }); }
    // Every file and folder under the data root, for "nothing else was written".
    // What an archive could have written: the cookie jar keeps its own folder whenever the
    // network layer saves, which says nothing about the unpacking.
    QStringList filesUnderRoot() const
    {
        QStringList files;
        const QString cookies = dataRoot.path() + QStringLiteral("/Library/Cookies");
        // Hidden and System widen the listing to dot files and to links whose target is missing,
        // so those traces of an unpacking would show up too.
        QDirIterator it(dataRoot.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        // Both the cookie folder and its contents are left out. The added slash keeps a neighbour
        // whose name merely begins with "Cookies" in the list.
        while (it.hasNext())
            if (const QString file = it.next(); file != cookies && !file.startsWith(cookies + u'/'))
                files << file;
        // Directory iteration gives no fixed order, and two listings are compared element by
        // element.
        files.sort();
        return files;
    }
    QStringList archivesLeftInTmp() const
    {
        return QDir(fnd::paths::temporary()).entryList({QStringLiteral("*.zip")}, QDir::Files);
    }

    std::shared_ptr<QXGamesGraphicsController> controller = QXGamesGraphicsController::defaultController();
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    // Built on the base's web fixture, which exists by then because base members are constructed
    // first. It is also destroyed before it.
    peer::GameGraphicsService graphics{*web};
};

TEST_F(GameGraphicsTest, OnWifiTheArchiveIsFetchedWithoutAskingAndUnpackedWhole)
{
    // More than a question: with no GameCenter folder present this call starts the download, and
    // it accounts for the single request counted below.
    EXPECT_FALSE(QXGamesGraphicsController::isGameGraphicsLoaded());
    EXPECT_TRUE(alertTexts().isEmpty());
    ASSERT_TRUE(finished());
    EXPECT_EQ(graphics.requests(false), 1);
    EXPECT_EQ(graphics.requests(true), 0);
    EXPECT_TRUE(QXGamesGraphicsController::isGameGraphicsLoaded());
    // sd.txt marks the archive for scale 1, as hd.txt marks the one for scale 2. The two images
    // below check one game folder (15) and the menu folder (1).
    EXPECT_TRUE(QFileInfo::exists(library() + "/GameCenter/sd.txt"));
    EXPECT_TRUE(QFileInfo::exists(QXGamesGraphicsController::getPathForResourceFileName(15, "tictactoe.png")));
    EXPECT_TRUE(QFileInfo::exists(QXGamesGraphicsController::getPathForResourceFileName(1, "1.png")));
    // Neither the intermediate folder nor the downloaded zip may stay behind after a successful
    // unpacking.
    EXPECT_FALSE(QFileInfo::exists(library() + "/GameCenterTmp"));
    EXPECT_TRUE(archivesLeftInTmp().isEmpty());

    // The graphics stay: a later login fetches nothing.
    controller->gameGraphicsArchiveWithNameAndListener(QStringLiteral("GameCenter"), nullptr);
    // Checked without running the event loop: the folder that is already there has to stop the
    // call before it starts anything.
    EXPECT_FALSE(controller->isDownloading());
    EXPECT_EQ(graphics.requests(false), 1);
}

TEST_F(GameGraphicsTest, OnAMobileLinkTheUserIsAskedWithTheSizeOfTheScreensSet)
{
    struct Case {
        qreal scale;
        bool fromGame; // asked by a game's start rather than by the login
        bool accept;
        QString title;
    };
    // The scale decides the size in the title, 6MB at 1 and 16MB at 2. The origin decides its
    // first word, "Aplikacja" for a login and "Gra" for a game. Only the last case refuses.
    const Case cases[] = {
        {1, false, true, "Aplikacja wymaga pobrania 6MB dodatkowych danych."},
        {2, false, true, "Aplikacja wymaga pobrania 16MB dodatkowych danych."},
        {1, true, true, "Gra wymaga pobrania 6MB dodatkowych danych."},
        {2, true, false, "Gra wymaga pobrania 16MB dodatkowych danych."},
    };
    reachability->setStatus(net::NetworkStatus::ReachableViaWWAN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Without this, the folder unpacked for an accepted case would satisfy the next one, and
        // no question would appear.
        QDir(library() + "/GameCenter").removeRecursively();
        ui::Screen::mainScreen().setScale(c.scale);
        const bool hd = c.scale == 2;
        // The service counts over the whole test, so each case compares with its own start. The
        // third case is the second at scale 1: it begins at 1 and expects 2. The fourth begins at
        // 1 for the hd set and stays there, being refused.
        const int before = graphics.requests(hd);
        if (c.fromGame)
            EXPECT_FALSE(QXGamesGraphicsController::isGameGraphicsLoaded());
        else
            controller->gameGraphicsArchiveWithNameAndListener(QStringLiteral("GameCenter"), nullptr);
        const auto alerts = ui::AlertView::visibleAlertViews();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts.front()->title(), c.title);
        EXPECT_EQ(alerts.front()->message(), "Łączysz się przez sieć komórkową. Pobrać mimo to?");
        EXPECT_EQ(alerts.front()->tag(), QXGamesGraphicsController::kCellularAlertTag);
        // The transfer may not begin before the user has answered.
        EXPECT_FALSE(controller->isDownloading());
        // press() also moves the clock on, so this alert has faded before the next case expects
        // exactly one visible alert.
        ASSERT_TRUE(press(c.accept ? "Tak" : "Nie"));
        ASSERT_TRUE(finished());
        EXPECT_EQ(graphics.requests(hd), before + (c.accept ? 1 : 0));
        // The marker file of the right set exists exactly when the user agreed. After a refusal it
        // is missing because the folder was removed at the top of the loop.
        EXPECT_EQ(QFileInfo::exists(library() + (hd ? "/GameCenter/hd.txt" : "/GameCenter/sd.txt")), c.accept);
    }
}

TEST_F(GameGraphicsTest, WhileTheDownloadRunsTheUserWaitsAndNothingStartsTwice)
{
    graphics.answerNext(Answer::Stalled);
    controller->gameGraphicsArchiveWithNameAndListener(QStringLiteral("GameCenter"), nullptr);
    // Waits until the service is holding the answer, so the calls that follow surely meet a
    // running download and not one about to start.
    ASSERT_TRUE(qxtest::runUntil([this] { return web->stalledAnswers() == 1; }));

    EXPECT_FALSE(QXGamesGraphicsController::isGameGraphicsLoaded());
    EXPECT_EQ(alertTexts(), QStringList{"Poczekaj, aż załadują się grafiki do gier."});
    // The alert has to be gone before the second login, since the next check expects no alert text
    // at all.
    ASSERT_TRUE(press("OK"));
    // A second login while it runs.
    controller->gameGraphicsArchiveWithNameAndListener(QStringLiteral("GameCenter"), nullptr);
    EXPECT_TRUE(alertTexts().isEmpty());
    // Gives queued work a turn before the requests are counted, so a second request is not missed
    // merely because it had not been sent yet.
    qxtest::drainEvents();
    EXPECT_EQ(graphics.requests(false), 1);
    // A login on a screen of the other scale asks another address for the same folder: the
    // running download fills it, and no second archive is unpacked over it.
    ui::Screen::mainScreen().setScale(2);
    controller->gameGraphicsArchiveWithNameAndListener(QStringLiteral("GameCenter"), nullptr);

    web->releaseStalled();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(QXGamesGraphicsController::isGameGraphicsLoaded());
    EXPECT_EQ(graphics.requests(false), 1);
    EXPECT_EQ(graphics.requests(true), 0);
    EXPECT_TRUE(QFileInfo::exists(library() + "/GameCenter/sd.txt"));
}

TEST_F(GameGraphicsTest, AFailedAnswerIsForgottenAndOfferedAgain)
{
    // Each pass makes one request through isGameGraphicsLoaded(). The prepared answer is used up
    // by it, which is why the attempt after the loop gets a good archive.
    for (const Answer answer : {Answer::NotFound, Answer::ServerError}) {
        graphics.answerNext(answer);
        EXPECT_FALSE(QXGamesGraphicsController::isGameGraphicsLoaded());
        ASSERT_TRUE(finished());
        EXPECT_FALSE(QFileInfo::exists(library() + "/GameCenter"));
    }
    // The next start offers the download again instead of asking the user to wait.
    EXPECT_FALSE(QXGamesGraphicsController::isGameGraphicsLoaded());
    // An empty list shows that the failed transfer is no longer taken for a running one, which
    // would have brought up the alert asking the user to wait.
    EXPECT_TRUE(alertTexts().isEmpty());
    ASSERT_TRUE(finished());
    // Two failed attempts from the loop plus the successful one.
    EXPECT_EQ(graphics.requests(false), 3);
    EXPECT_TRUE(QXGamesGraphicsController::isGameGraphicsLoaded());
}

TEST_F(GameGraphicsTest, HostileOrTruncatedArchivesLeaveNothingAndAGoodOneIsSwappedInAfterwards)
{
    const QString absoluteMarker = QStringLiteral("/tmp/qx-climbed");
    // A marker left by an earlier run would otherwise fail the check on it below.
    QFile::remove(absoluteMarker);
    (void)QXGamesGraphicsController::pathForStorageDirectoryInGames();
    (void)fnd::paths::ensureFolder(fnd::paths::temporary());
    // Taken after the storage and temporary folders have been asked for, so their creation does
    // not count as a trace of an archive.
    const QStringList before = filesUnderRoot();
    for (const Answer answer : {Answer::Truncated, Answer::ClimbingEntry, Answer::AbsoluteEntry, Answer::LinkEntry,
                                Answer::OversizedEntry}) {
        SCOPED_TRACE(int(answer));
        graphics.answerNext(answer);
        // Starts as true, so the false expected below can only come from the listener. The
        // listener writes to this loop variable by reference, hence the wait for the controller
        // before the pass ends.
        bool told = true;
        controller->gameGraphicsArchiveWithNameAndListenerAndConfirmationAlertAlertTitleAlertBody(
            QStringLiteral("GameCenter"), [&told](bool loaded) { told = loaded; }, true, {}, {});
        ASSERT_TRUE(finished());
        EXPECT_FALSE(told);
        // One comparison covers the target folder, the intermediate folder and a zip left in the
        // temporary folder, as long as these lie under the data root.
        EXPECT_EQ(filesUnderRoot(), before);
        // The marker lies outside the data root, so the listing above cannot show it.
        EXPECT_FALSE(QFileInfo::exists(absoluteMarker));
    }
    // The reverse of the loop: starting from false, only a listener called with true passes. The
    // good archive must get through although five bad ones went before it.
    bool loaded = false;
    controller->gameGraphicsArchiveWithNameAndListener(QStringLiteral("GameCenter"), [&loaded](bool ok) { loaded = ok; });
    ASSERT_TRUE(finished());
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(QXGamesGraphicsController::isGameGraphicsLoaded());
    EXPECT_FALSE(QFileInfo::exists(library() + "/GameCenterTmp"));
}

TEST_F(GameGraphicsTest, ADownloadPastItsCapIsDroppedAsAFailedTransfer)
{
    graphics.answerNext(Answer::Endless);
    bool told = true;
    controller->gameGraphicsArchiveWithNameAndListener(QStringLiteral("GameCenter"), [&told](bool ok) { told = ok; });
    // 64 MiB through loopback TLS: a loaded machine needs its time.
    ASSERT_TRUE(qxtest::runUntil([this] { return !controller->isDownloading(); }, std::chrono::seconds(120)));
    // The listener hears false, as for other failures, and neither the final nor the intermediate
    // folder exists afterwards.
    EXPECT_FALSE(told);
    EXPECT_FALSE(QFileInfo::exists(library() + "/GameCenter"));
    EXPECT_FALSE(QFileInfo::exists(library() + "/GameCenterTmp"));
    // Offered again, it arrives.
    EXPECT_FALSE(QXGamesGraphicsController::isGameGraphicsLoaded());
    ASSERT_TRUE(finished());
    EXPECT_TRUE(QXGamesGraphicsController::isGameGraphicsLoaded());
}

TEST_F(GameGraphicsTest, UnpackingRefusesEveryNameThatCouldLeaveItsFolder)
{
    const QString target = library() + "/Unpacked";
    // Backslash separators, a drive letter, an empty segment, "..", an absolute path, a control
    // character, and ".." after a dot. In "a/../../x" the first ".." only undoes "a" and the
    // second leaves the target, so looking at the start of a name is not enough. The escape \x01
    // ends at the dot, which is no hexadecimal digit.
    const QByteArray names[] = {"a\\..\\..\\x", "C:/x", "a//b", "../x", "a/../../x", "/abs", "a/\x01.png", "./.."};
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        // A good entry comes first, so one bad name has to sink the whole archive, including what
        // precedes it.
        const QByteArray archive = peer::ZipBuilder().add("ok.png", "fine").add(name, "bad").build();
        EXPECT_FALSE(QXGamesGraphicsController::extractZipDataToPath(archive, target));
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    // Names that only look odd stay inside and are written.
    const QByteArray sound = peer::ZipBuilder().add("dir/", {}).add("dir/a..b.png", "x").add("./top.png", "y", true).build();
    ASSERT_TRUE(QXGamesGraphicsController::extractZipDataToPath(sound, target));
    // Two dots inside a longer name are not a parent segment, and the leading "./" of the other
    // entry drops out, so it lands directly in the target.
    EXPECT_TRUE(QFileInfo::exists(target + "/dir/a..b.png"));
    EXPECT_TRUE(QFileInfo::exists(target + "/top.png"));
    // The folder is emptied first: nothing of an earlier unpacking survives.
    ASSERT_TRUE(QXGamesGraphicsController::extractZipDataToPath(peer::ZipBuilder().add("b.png", "z").build(), target));
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"b.png"});
    // No archive at all.
    EXPECT_FALSE(QXGamesGraphicsController::extractZipDataToPath("not a zip", target));
    // The folder held b.png just before. A failed unpacking therefore takes away the earlier
    // contents too, and a caller who wants to keep them has to unpack somewhere else first.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(GameGraphicsTest, ArchiveNamesAndAddressesThatCannotBeUsedStartNothing)
{
    // The name becomes a folder under the library, so an empty one, one that climbs and one with a
    // separator are all refused.
    for (const QString& name : {QString(), QStringLiteral("../GameCenter"), QStringLiteral("a/b")}) {
        controller->gameGraphicsArchiveWithNameAndListener(name, nullptr);
        EXPECT_FALSE(controller->isDownloading()) << name.toStdString();
    }
    // No address configured.
    configuration->setCurrentConfigurator(std::make_shared<QXConfigurator>());
    bool told = true;
    controller->gameGraphicsArchiveWithNameAndListener(QStringLiteral("GameCenter"), [&told](bool ok) { told = ok; });
    // No event loop runs between the call and these checks: with no address the listener is told
    // false before the call returns.
    EXPECT_FALSE(controller->isDownloading());
    EXPECT_FALSE(told);
    // Also covers the refused names above, as the count runs over the whole test.
    EXPECT_EQ(graphics.requests(false), 0);
}

TEST_F(GameGraphicsTest, ImagePathsFollowTheGamesFolders)
{
    struct Case {
        int gameId;
        QString folder; // empty: no path at all
    };
    // Id 10 gives the library path plus "/GameCenter/games/poker/x.png". Ids 2 and 16 lie beside
    // the known ones and give an empty string. QString compares null and empty as equal, so the
    // check does not tell these two apart.
    const Case cases[] = {{1, "GameCenter/menu/"},           {2, ""},
                          {10, "GameCenter/games/poker/"},   {11, "GameCenter/games/ships/"},
                          {12, "GameCenter/games/english_draughts/"}, {13, "GameCenter/games/draughts/"},
                          {14, "GameCenter/games/faller/"},  {15, "GameCenter/games/tictactoe/"},
                          {16, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(QXGamesGraphicsController::getPathForResourceFileName(c.gameId, "x.png"),
                  c.folder.isEmpty() ? QString() : library() + u'/' + c.folder + "x.png")
            << c.gameId;
    EXPECT_EQ(QXGamesGraphicsController::imagePathForNameInGames("GameCenter"), library() + "/GameCenter");
}

// Every image a table names is in both drawn archives, at its size in points and at twice that,
// drawn (never one flat colour) and, where the table says so, letting what lies under it show
// through; the archives carry the font and unpack as they are.
TEST_F(GameGraphicsTest, TheDrawnArchivesHoldEveryImageOfTheTablesAtBothScales)
{
    struct Expected {
        QString path;
        int width;
        int height;
        bool transparent;
    };
    // Collected from the tables once, then checked against both archives, so the two scales are
    // held to the same list.
    std::vector<Expected> expected;
    const QDir tables(QStringLiteral(QX_GAME_ARTWORK_TABLES));
    for (const QString& name : tables.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(tables.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QString folder;
        QTextStream in(&file);
        // A "folder" line sets the prefix for the lines after it. With "folder menu", the line
        // "a.png 10 20 transparent" becomes menu/a.png, 10 by 20, see-through. Missing words read
        // as empty or 0, so an incomplete line shows up later as a wrong size.
        while (!in.atEnd()) {
            const QStringList words = in.readLine().split(u' ', Qt::SkipEmptyParts);
            if (words.isEmpty() || words[0].startsWith(u'#'))
                continue;
            // Leaves the reading of this table only. The outer loop goes on with the next one.
            if (words[0] == QLatin1String("bundle"))
                break; // the application's own images, not in the archives
            if (words[0] == QLatin1String("folder"))
                folder = words.value(1);
            else
                expected.push_back({folder + u'/' + words[0], words.value(1).toInt(), words.value(2).toInt(),
                                    words.value(3) == QLatin1String("transparent")});
        }
    }
    // With a wrong table folder the loops below would have nothing to check and would pass, and
    // expected.front() would be invalid.
    ASSERT_FALSE(expected.empty());
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        QFile file(QStringLiteral(QX_GAME_ARCHIVES_DIR) + (scale == 2 ? "/GameCenter-hd.zip" : "/GameCenter.zip"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto archive = media::ZipArchive::open(bytes);
        ASSERT_TRUE(archive);
        EXPECT_TRUE(archive->entryNames().contains("monof55.ttf"));
        for (const Expected& image : expected) {
            // The engine takes "name-hd.png" at half its pixels when it draws at twice the points.
            const QString entry = scale == 2 ? image.path.chopped(4) + QStringLiteral("-hd.png") : image.path;
            const auto png = archive->readEntry(entry, 1 << 20, 1 << 20);
            ASSERT_TRUE(png) << image.path.toStdString();
            const QImage drawn = QImage::fromData(*png, "PNG");
            // A 50 by 70 entry must have 100 by 140 pixels in the hd archive. Data that cannot be
            // decoded gives a null image of size 0 by 0 and fails here as well.
            EXPECT_EQ(drawn.size(), QSize(image.width, image.height) * scale) << image.path.toStdString();
            if (image.path.endsWith(QLatin1String("/1pixel.png")))
                continue; // the one picture that is meant to show nothing
            // Colours are collected with their alpha, so one shade at two opacities counts as two.
            // For seeThrough a pixel has to be fully transparent, and a half transparent one is
            // not enough.
            QSet<QRgb> colours;
            bool seeThrough = false;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    colours.insert(drawn.pixel(x, y));
                    seeThrough = seeThrough || qAlpha(drawn.pixel(x, y)) == 0;
                }
            EXPECT_GE(colours.size(), 2) << image.path.toStdString();
            // Checked in one direction only: a picture not listed as transparent may still have
            // transparent pixels.
            if (image.transparent) {
                EXPECT_TRUE(seeThrough) << image.path.toStdString();
            }
        }
        // Both scales use the same target. As unpacking empties it first, the second pass cannot
        // succeed on files of the first.
        const QString target = library() + "/Drawn";
        EXPECT_TRUE(QXGamesGraphicsController::extractZipDataToPath(bytes, target));
        EXPECT_TRUE(QFileInfo::exists(target + u'/' + (scale == 2 ? expected.front().path.chopped(4) + "-hd.png"
                                                                  : expected.front().path)));
    }
}

// On a screen of two pixels a point the games draw from the "-hd" archive: each picture keeps its
// size in points and shows all its pixels.
TEST_F(GameGraphicsTest, TheHdArchivesPicturesKeepTheirSizesInPoints)
{
    QFile file(QStringLiteral(QX_GAME_ARCHIVES_DIR "/GameCenter-hd.zip"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Puts the archive straight where getPathForResourceFileName() looks, without a download.
    ASSERT_TRUE(QXGamesGraphicsController::extractZipDataToPath(file.readAll(), library() + "/GameCenter"));
    // Has to be set before addImage(), as the factor in force while loading decides which file is
    // taken and how its pixels turn into points.
    game::Director::sharedDirector().setContentScaleFactor(2);
    const auto texture = game::TextureCache::sharedTextureCache().addImage(
        QXGamesGraphicsController::getPathForResourceFileName(10, QStringLiteral("card_back.png")));
    // Put back before the assertions, because a failing ASSERT leaves the test at once and the
    // shared director would keep the factor 2.
    game::Director::sharedDirector().setContentScaleFactor(0);
    ASSERT_TRUE(texture);
    // 100 by 140 pixels at two pixels a point make 50 by 70 points.
    EXPECT_EQ(texture->contentSize(), QSizeF(50, 70));
    EXPECT_EQ(texture->pixmap().size(), QSize(100, 140));
    // The cache is shared too: a later test asking for the same path could otherwise be given this
    // texture.
    game::TextureCache::sharedTextureCache().removeAllTextures();
}

} // namespace
