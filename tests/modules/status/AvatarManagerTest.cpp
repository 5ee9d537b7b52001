/*
 * Runs the avatar manager against a loopback server and checks its download queue, its stored
 * pictures and its uploads. A test first gives a number its version and timestamp, then asks for a
 * picture: a stored one comes back at once, otherwise the answer is null and a download is queued.
 * When a download has been stored, a notice is posted, which the fixture writes to `heard`.
 * Restarts are played by dropping the manager and building another on the same files. Other tests
 * use the database class directly, for unreadable files, failed writes, file names and the memory
 * cache.
 */
#include "modules/status/QXAvatarManager.h"

#include "modules/status/QXImageFiles.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "tests/modules/status/ImagesTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include <QBuffer>
#include <QFile>
#include <QTimeZone>

#include <mutex>

namespace {

constexpr auto kProfile = "700";

// The manager over the loopback avatar server, signed in as profile 700 (token "tok"), with
// every notice it posts written down as "<name> <number>" (and the size for downloads).
class AvatarManagerTest : public qxtest::ImagesTest {
protected:
    void SetUp() override
    {
        ImagesTest::SetUp();
        // Has to equal the token that the context source below hands out, or the service refuses
        // the uploads.
        service->uploadToken = "tok";
        manager = freshManager();
    }

    std::shared_ptr<QXAvatarManager> freshManager()
    {
        auto made = std::make_shared<QXAvatarManager>();
        // The lambda reads `profileUin` when it is called, so a test can switch or clear the
        // profile of a running manager by changing that member.
        made->setContextSource([this] {
            return QXAvatarManager::ContextValues{profileUin, QStringLiteral("tok"),
                                                  fixture->url(QStringLiteral("/avatars")).toString(),
                                                  fixture->url(QStringLiteral("/")).toString().chopped(1)};
        });
        // A replaced manager starts with an empty list, so heardDownload() after a restart cannot
        // be satisfied by a notice from before it.
        heard.clear();
        // An empty name and a null sender put no filter on the observer. Number and size are added
        // when the notice carries them, giving lines such as "avatarDownloadedNotification 42
        // 40x40"; the upload notices are the bare name.
        made->notificationCenter().addObserver(QString(), nullptr, [this](const fnd::Notification& n) {
            QString line = n.name;
            if (n.userInfo.contains(QXAvatarManager::kQXAvatarManagerNotificationUinKey))
                line += QLatin1Char(' ') + n.userInfo.value(QXAvatarManager::kQXAvatarManagerNotificationUinKey).toString();
            if (n.userInfo.contains(QXAvatarManager::kQXAvatarManagerNotificationSizeKey)) {
                const QSizeF size = n.userInfo.value(QXAvatarManager::kQXAvatarManagerNotificationSizeKey).toSizeF();
                line += QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
            }
            heard << line;
        });
        return made;
    }

    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    // The queue as "number:WxH" texts, index 0 first.
    QStringList queue() const
    {
        // Sizes here are pixels, not points: at scale 2 a request for 40 x 40 points would read
        // 80x80.
        QStringList out;
        for (const auto& connection : manager->fetchRequestsQueue())
            out << QStringLiteral("%1:%2x%3").arg(connection->uin).arg(connection->pixelSize.width()).arg(connection->pixelSize.height());
        return out;
    }

    // The space after the number keeps 5 from matching a notice about 51.
    bool heardDownload(const QString& uin) const
    {
        return std::any_of(heard.cbegin(), heard.cend(), [&](const QString& line) {
            return line.startsWith(QStringLiteral("avatarDownloadedNotification ") + uin + QLatin1Char(' '));
        });
    }

    // `side` is in pixels and fills both places of %2, as in "/avatars/42/s,80x80". Requests that
    // failed or were cancelled after reaching the server count too.
    int avatarRequests(const QString& uin, int side) const
    {
        return int(fixture->requestsForPath(QStringLiteral("/avatars/%1/s,%2x%2").arg(uin).arg(side)).size());
    }

    QString profileUin = QString::fromLatin1(kProfile);
    QStringList heard;
    std::shared_ptr<QXAvatarManager> manager;
};

TEST_F(AvatarManagerTest, AttributesDecideWhatIsAnnouncedAndWhatStays)
{
    // A number without attributes answers with the largest 32-bit signed value, which is different
    // from 0, the version of a removed avatar.
    EXPECT_EQ(manager->avatarVersionForUin(QStringLiteral("1")), 2147483647u);
    EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("1"), QSizeF(40, 40)));
    EXPECT_TRUE(queue().isEmpty()) << "nothing known, nothing fetched";

    manager->setAvatarVersionTimestampForUin(3, at(100), QStringLiteral("1"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("avatarVersionDidUpdateNotification 1")});
    EXPECT_EQ(manager->avatarVersionForUin(QStringLiteral("1")), 3u);

    heard.clear();
    manager->setAvatarVersionTimestampForUin(9, at(100), QStringLiteral("1"));
    EXPECT_TRUE(heard.isEmpty()) << "an equal timestamp changes nothing, whatever the version";
    EXPECT_EQ(manager->avatarVersionForUin(QStringLiteral("1")), 3u);

    // Version 0 with a new timestamp is announced as a removal and not as a version update.
    manager->setAvatarVersionTimestampForUin(0, at(200), QStringLiteral("1"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("avatarRemovedNotification 1")});
    EXPECT_EQ(manager->avatarVersionForUin(QStringLiteral("1")), 0u);
    EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("1"), QSizeF(40, 40)));
    EXPECT_TRUE(queue().isEmpty()) << "no avatar, nothing fetched";

    // A timestamp of 0 seconds says there is no avatar either.
    manager->setAvatarVersionTimestampForUin(5, at(0), QStringLiteral("2"));
    EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("2"), QSizeF(40, 40)));
    EXPECT_TRUE(queue().isEmpty());
}

TEST_F(AvatarManagerTest, NewestRequestGoesNextAndCancellationsMoveTheQueueOn)
{
    // Replies for these numbers are held back, so the queue changes by the calls below and not by
    // finished downloads.
    service->stalledNumbers = {11, 12, 13, 14};
    for (const char* uin : {"11", "12", "13", "14"})
        manager->setAvatarVersionTimestampForUin(1, at(50), QString::fromLatin1(uin));
    // 11 starts at once and keeps index 0. Later requests go in at index 1 and push the waiting
    // ones back: 11,12 then 11,13,12 then 11,14,13,12.
    for (const char* uin : {"11", "12", "13", "14"})
        manager->avatarForUinSize(QString::fromLatin1(uin), QSizeF(40, 40));
    EXPECT_EQ(queue(), (QStringList{"11:40x40", "14:40x40", "13:40x40", "12:40x40"}));
    ASSERT_TRUE(qxtest::runUntil([&] { return avatarRequests(QStringLiteral("11"), 40) == 1; }));

    manager->avatarForUinSize(QStringLiteral("12"), QSizeF(40, 40));
    EXPECT_EQ(queue(), (QStringList{"11:40x40", "12:40x40", "14:40x40", "13:40x40"})) << "index 3 moves to 1";
    manager->avatarForUinSize(QStringLiteral("11"), QSizeF(40, 40));
    EXPECT_EQ(queue().first(), QStringLiteral("11:40x40")) << "the active one stays where it is";

    // A new version of the number being fetched cancels it and starts the next, even when the
    // attributes equal the stored ones.
    manager->setAvatarVersionTimestampForUin(1, at(50), QStringLiteral("11"));
    // 12 takes over because the repeated request had moved it to index 1.
    EXPECT_EQ(queue(), (QStringList{"12:40x40", "14:40x40", "13:40x40"}));
    ASSERT_TRUE(qxtest::runUntil([&] { return avatarRequests(QStringLiteral("12"), 40) == 1; }));

    // Version 0 cancels every queued download of the number.
    manager->avatarForUinSize(QStringLiteral("13"), QSizeF(80, 80));
    // 13 is queued twice by now, at 40 and at 80 pixels, and both entries have to go.
    manager->setAvatarVersionTimestampForUin(0, at(60), QStringLiteral("13"));
    EXPECT_EQ(queue(), (QStringList{"12:40x40", "14:40x40"}));
    manager->setAvatarVersionTimestampForUin(0, at(60), QStringLiteral("12"));
    EXPECT_EQ(queue(), (QStringList{"14:40x40"}));
    // Cancelling 12, which was being fetched, starts 14. 13 was cancelled while it waited, so the
    // server has not seen it.
    EXPECT_TRUE(qxtest::runUntil([&] { return avatarRequests(QStringLiteral("14"), 40) == 1; }));
    EXPECT_EQ(avatarRequests(QStringLiteral("13"), 40), 0);
}

TEST_F(AvatarManagerTest, TheNextDownloadRunsWhileAPictureIsStoredAndACancelMeanwhileKeepsNothing)
{
    for (const char* uin : {"51", "52"})
        manager->setAvatarVersionTimestampForUin(1, at(10), QString::fromLatin1(uin));
    {
        // The worker cannot store while the database is held.
        std::unique_lock held(manager->database()->mutex());
        // 52 is asked first and is therefore the active download; 51 waits behind it. With the
        // database locked, both can arrive but neither can be stored.
        manager->avatarForUinSize(QStringLiteral("52"), QSizeF(40, 40));
        manager->avatarForUinSize(QStringLiteral("51"), QSizeF(40, 40));
        ASSERT_TRUE(qxtest::runUntil([&] { return avatarRequests(QStringLiteral("51"), 40) == 1 && queue().isEmpty(); }))
            << "51 starts once 52's bytes are in, and both leave the queue before they are stored";
        // Fetched pictures leave the queue and wait here for the database. A repeated request has
        // to look here as well, or it would download the same picture twice.
        EXPECT_EQ(manager->storingFetchRequests().size(), 2u);

        // Asked again while on its way into the database: no second download.
        EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("52"), QSizeF(40, 40)));
        EXPECT_FALSE(manager->isFetchQueuedForUinPixelSize(QStringLiteral("52"), QSize(40, 40)));
        EXPECT_TRUE(queue().isEmpty());

        // The avatar of 52 removed before its picture is stored.
        manager->setAvatarVersionTimestampForUin(0, at(20), QStringLiteral("52"));
    }
    // The lock is gone with the block above, so the worker can store 51 and has to drop 52.
    ASSERT_TRUE(qxtest::runUntil([&] { return heardDownload(QStringLiteral("51")); }));
    // The checks on 52 are about something that must not happen, so the background work and the
    // events it posted are finished first. Otherwise they could pass merely by coming too early.
    ASSERT_TRUE(fnd::drainBackgroundWork(std::chrono::seconds(5)));
    qxtest::drainEvents();
    EXPECT_FALSE(heardDownload(QStringLiteral("52")));
    EXPECT_FALSE(manager->database()->recordForUin(QStringLiteral("52"), QSize(40, 40)));
    EXPECT_EQ(avatarRequests(QStringLiteral("52"), 40), 1);
    EXPECT_TRUE(manager->cachedAvatarForUinSize(QStringLiteral("51"), QSizeF(40, 40)));

    // Once stored, the picture is there and nothing is fetched again.
    manager->setAvatarVersionTimestampForUin(2, at(30), QStringLiteral("52"));
    // The cancelled picture left nothing behind, so the new version has to be fetched.
    EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("52"), QSizeF(40, 40)));
    ASSERT_TRUE(qxtest::runUntil([&] { return heardDownload(QStringLiteral("52")); }));
    EXPECT_TRUE(manager->avatarForUinSize(QStringLiteral("52"), QSizeF(40, 40)));
    // One request for the cancelled download and one for the new version; the call just above was
    // answered from the store.
    EXPECT_EQ(avatarRequests(QStringLiteral("52"), 40), 2);
}

TEST_F(AvatarManagerTest, DoubleScalePicturesAreFetchedInPixelsAndAnnouncedInPointsThenKeptAcrossRestarts)
{
    // At scale 2, 40 x 40 points are 80 x 80 pixels. The URL, the server request and the database
    // record use pixels, while the caller and the notice use points.
    ui::Screen::mainScreen().setScale(2);
    manager->setAvatarVersionTimestampForUin(4, at(1000), QStringLiteral("42"));
    EXPECT_EQ(manager->avatarURLForUinSize(QStringLiteral("42"), QSizeF(40, 40)),
              fixture->url(QStringLiteral("/avatars/42/s,80x80")).toString());
    EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("42"), QSizeF(40, 40)));
    ASSERT_TRUE(qxtest::runUntil([&] { return heardDownload(QStringLiteral("42")); }));
    EXPECT_TRUE(heard.contains(QStringLiteral("avatarDownloadedNotification 42 40x40")));
    EXPECT_EQ(avatarRequests(QStringLiteral("42"), 80), 1);

    const ui::Image picture = manager->avatarForUinSize(QStringLiteral("42"), QSizeF(40, 40));
    ASSERT_TRUE(picture);
    // The same picture measured both ways: 80 pixels at scale 2 make 40 points.
    EXPECT_EQ(picture.qImage().size(), QSize(80, 80));
    EXPECT_EQ(picture.size(), QSizeF(40, 40));
    const auto record = manager->database()->recordForUin(QStringLiteral("42"), QSize(80, 80));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->owningProfiles.contains(QStringLiteral("700")));
    EXPECT_TRUE(QFile::exists(QXAvatarManagerDatabase::cachedImagesDirectoryPath() + QLatin1Char('/') + record->fileName()));

    // A new process on the same files: the attributes come again, the picture needs no download.
    manager.reset();
    // The old manager is released first, so the two do not work on the same files at once.
    manager = freshManager();
    manager->setAvatarVersionTimestampForUin(4, at(1000), QStringLiteral("42"));
    EXPECT_EQ(manager->cachedAvatarVersionForUin(QStringLiteral("42")), 4u);
    const ui::Image again = manager->avatarForUinSize(QStringLiteral("42"), QSizeF(40, 40));
    ASSERT_TRUE(again);
    EXPECT_EQ(again.qImage().size(), QSize(80, 80));
    EXPECT_TRUE(manager->cachedAvatarForUinSize(QStringLiteral("42"), QSizeF(40, 40)));
    // Still the one request from before the restart, so the picture came from disk.
    EXPECT_EQ(avatarRequests(QStringLiteral("42"), 80), 1);

    // A picture whose file went missing in another process is forgotten and fetched again.
    manager.reset();
    // `record` was taken from the first manager and is still used here for the file name. The file
    // is removed while no manager exists, so the next one finds a record without its picture.
    ASSERT_TRUE(QFile::remove(QXAvatarManagerDatabase::cachedImagesDirectoryPath() + QLatin1Char('/') + record->fileName()));
    manager = freshManager();
    manager->setAvatarVersionTimestampForUin(4, at(1000), QStringLiteral("42"));
    // The missing file shows when the picture is asked for: the answer is null and a new download
    // is queued.
    EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("42"), QSizeF(40, 40)));
    ASSERT_TRUE(qxtest::runUntil([&] { return heardDownload(QStringLiteral("42")); }));
    EXPECT_EQ(avatarRequests(QStringLiteral("42"), 80), 2);
    EXPECT_TRUE(manager->avatarForUinSize(QStringLiteral("42"), QSizeF(40, 40)));

    // A new timestamp drops the stored picture.
    manager->setAvatarVersionTimestampForUin(5, at(2000), QStringLiteral("42"));
    EXPECT_FALSE(manager->cachedAvatarForUinSize(QStringLiteral("42"), QSizeF(40, 40)));
    // With the stored picture gone, the cached version falls back to the value for an unknown
    // number, even though version 5 has just been set.
    EXPECT_EQ(manager->cachedAvatarVersionForUin(QStringLiteral("42")), 2147483647u);
}

TEST_F(AvatarManagerTest, FailedDownloadsStoreNothingAndTheQueueMovesOn)
{
    QStringList logged;
    // A message handler is a plain function pointer, so the lambda can capture nothing and reaches
    // the local list through this static pointer.
    static QStringList* sink = nullptr;
    sink = &logged;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (sink)
            *sink << text;
    });
    service->failingNumbers = {21};
    service->notImageNumbers = {22};
    service->hugeNumbers = {23};
    service->numbersWithoutAvatar = {24};
    for (const char* uin : {"21", "22", "23", "24", "25"})
        manager->setAvatarVersionTimestampForUin(1, at(10), QString::fromLatin1(uin));
    // 25 is active at once and the others queue newest first, so they run as 21, 22, 23, 24. The
    // good download finishes before the four bad ones, which is why the wait below needs an empty
    // queue as well as the notice for 25.
    for (const char* uin : {"25", "24", "23", "22", "21"})
        manager->avatarForUinSize(QString::fromLatin1(uin), QSizeF(40, 40));
    const bool done = qxtest::runUntil([&] { return heardDownload(QStringLiteral("25")) && queue().isEmpty(); });
    // Taken out before the first ASSERT, which could leave the test with the handler still writing
    // to a list that no longer exists.
    qInstallMessageHandler(previous);
    sink = nullptr;
    ASSERT_TRUE(done);
    EXPECT_TRUE(queue().isEmpty());
    for (const char* uin : {"21", "22", "23", "24"}) {
        // One request per number: a failed download is not repeated on its own, but by the next
        // ask, as the end of the test shows for 21.
        EXPECT_EQ(avatarRequests(QString::fromLatin1(uin), 40), 1) << uin;
        EXPECT_FALSE(manager->cachedAvatarForUinSize(QString::fromLatin1(uin), QSizeF(40, 40))) << uin;
    }
    EXPECT_TRUE(logged.contains(QStringLiteral("FAILED, EMPTY DATA FETCHED FOR UIN:22")));
    // The next ask fetches again.
    manager->avatarForUinSize(QStringLiteral("21"), QSizeF(40, 40));
    EXPECT_TRUE(qxtest::runUntil([&] { return avatarRequests(QStringLiteral("21"), 40) == 2; }));
}

TEST_F(AvatarManagerTest, DeletedProfileLeavesOwnersAndPicturesOtherProfilesUseStay)
{
    for (const char* uin : {"31", "32"})
        manager->setAvatarVersionTimestampForUin(1, at(10), QString::fromLatin1(uin));
    manager->avatarForUinSize(QStringLiteral("31"), QSizeF(40, 40));
    manager->avatarForUinSize(QStringLiteral("32"), QSizeF(40, 40));
    ASSERT_TRUE(qxtest::runUntil([&] { return heardDownload(QStringLiteral("31")) && heardDownload(QStringLiteral("32")); }));
    // The running manager works for 800 from here on. Asking for 31 finds the stored picture and
    // adds 800 to its owners.
    profileUin = QStringLiteral("800");
    EXPECT_TRUE(manager->avatarForUinSize(QStringLiteral("31"), QSizeF(40, 40))) << "profile 800 uses 31's picture too";

    // Taking 700 away leaves 31 with the owner 800. 32 had no other owner, so its record and its
    // file both go.
    manager->uncacheAvatarsForUinProfileUin(QStringLiteral("31"), QStringLiteral("700"));
    manager->uncacheAvatarsForUinProfileUin(QStringLiteral("32"), QStringLiteral("700"));
    EXPECT_TRUE(manager->cachedAvatarForUinSize(QStringLiteral("31"), QSizeF(40, 40)));
    EXPECT_FALSE(manager->cachedAvatarForUinSize(QStringLiteral("32"), QSizeF(40, 40)));
    // One file is left in the folder, the picture of 31.
    EXPECT_EQ(QDir(QXAvatarManagerDatabase::cachedImagesDirectoryPath()).entryList(QDir::Files).size(), 1);

    // And so after a restart.
    manager.reset();
    manager = freshManager();
    const auto record = manager->database()->recordForUin(QStringLiteral("31"), QSize(40, 40));
    ASSERT_TRUE(record);
    // The owners are read back from the database file, so both the added and the removed profile
    // had been written to it.
    EXPECT_EQ(record->owningProfiles, QSet<QString>{QStringLiteral("800")});
    EXPECT_FALSE(manager->database()->recordForUin(QStringLiteral("32"), QSize(40, 40)));
}

TEST_F(AvatarManagerTest, NoProfileQueuesNothing)
{
    // Emptied before the request. The attributes are known, so it is the missing profile that
    // keeps the download out of the queue.
    profileUin.clear();
    manager->setAvatarVersionTimestampForUin(1, at(10), QStringLiteral("41"));
    EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("41"), QSizeF(40, 40)));
    EXPECT_TRUE(queue().isEmpty());
}

TEST_F(AvatarManagerTest, DatabaseFilesThatCannotBeReadStartEmpty)
{
    const QString path = QXAvatarManagerDatabase::avatarManagerDatabasePath();
    struct Case {
        const char* name;
        QByteArray bytes;
        int records;
    };
    // A sound file is a header line followed by one JSON object per line. The damaged cases are
    // cut from it or added to it.
    const QByteArray good = QXAvatarManagerDatabase::kHeader.toLatin1() + '\n'
        + R"({"uin":"5","type":"user","timestamp":10,"version":2,"pixelSize":[40,40],"owningProfiles":["700"],"directoryPath":"/x"})"
        + '\n';
    // A torn last line costs that line alone, and the records before it stay. Without the header
    // nothing is read, though the record line itself is sound. A uin that is not a number drops
    // its record.
    const Case cases[] = {
        {"sound", good, 1},
        {"torn last line", good + R"({"uin":"6","type":"us)", 1},
        {"no header", good.mid(good.indexOf('\n') + 1), 0},
        {"garbage", QByteArray(300, '\xff'), 0},
        {"uin not a number", QXAvatarManagerDatabase::kHeader.toLatin1() + "\n" + R"({"uin":"../x","type":"user","timestamp":1,"version":1,"pixelSize":[4,4]})", 0},
        {"empty", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        // Replaces the file of the previous case, and a new database object then reads it from the
        // start.
        ASSERT_TRUE(qximages::writeFileInFolder(QXAvatarManagerDatabase::thisVersionResourcesPath(), path, c.bytes));
        QXAvatarManagerDatabase database;
        int count = 0;
        // The database holds a list of records per key, so the lists are added up.
        for (const auto& list : database.database())
            count += int(list.size());
        EXPECT_EQ(count, c.records) << c.name;
    }
}

// A record line that does not fit is not left torn at the end of the journal, where the next
// line would be glued to it; the next write that fits rewrites the whole file.
TEST_F(AvatarManagerTest, ARecordThatDoesNotFitLeavesTheDatabaseWholeAndTheNextWriteKeepsAll)
{
    // Records that differ in nothing but the number, so their lines are about equally long.
    const auto record = [](const QString& uin) {
        auto made = std::make_shared<QXAvatarRecord>();
        made->uin = uin;
        made->timestamp = at(10);
        made->version = 1;
        made->pixelSize = QSize(40, 40);
        return made;
    };
    const QString path = QXAvatarManagerDatabase::avatarManagerDatabasePath();
    {
        // The block ends the first database before its file is read back as the reference.
        QXAvatarManagerDatabase database;
        database.addRecord(record(QStringLiteral("5")), QStringLiteral("5"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray earlier = file.readAll();
    file.close();

    // The file size limit is set in a child process, so it cannot disturb the rest of the test
    // run. The returned text is the result, and an empty one means success.
    const QString answer = qxtest::inChildProcess([&] {
        QXAvatarManagerDatabase database;
        // Loads the existing record before the limit is in force.
        database.database();
        {
            // Room for 20 more bytes, less than a record line needs, so the write breaks off in
            // the middle. The file must then hold exactly the bytes it had before.
            qxtest::FileSizeLimit full(earlier.size() + 20);
            database.addRecord(record(QStringLiteral("6")), QStringLiteral("6"));
            QFile during(path);
            if (!during.open(QIODevice::ReadOnly) || during.readAll() != earlier)
                return QStringLiteral("the database file changed");
        }
        // The limit ended with the block. This write has to bring record 6 along, which until now
        // was in memory only.
        database.addRecord(record(QStringLiteral("7")), QStringLiteral("7"));
        return QString();
    });
    EXPECT_EQ(answer, QString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto records = QXAvatarManagerDatabase::readDatabase(file.readAll());
    // Records 5, 6 and 7.
    EXPECT_EQ(records.size(), 3) << "the record that did not fit is written with the next";
}

TEST_F(AvatarManagerTest, RecordNamesItsFileByItsInfo)
{
    // Stored pictures are found again by these names: the text must not change between versions.
    const QString labels[] = {QStringLiteral("\n           uin: "), QStringLiteral("\n          type: "),
                              QStringLiteral("\n     timestamp: "), QStringLiteral("\n       version: "),
                              QStringLiteral("\n     pixelSize: ")};
    struct Case {
        const char* name;
        QDateTime timestamp;
        qint32 version;
        QSize pixels;
        const char* date;
    };
    // Dates are written in UTC with padded digits: 23:30 at an offset of 3600 seconds becomes
    // 22:30. An invalid date gives "(null)", and years before 1000 keep four digits.
    const Case cases[] = {
        {"example", at(1330837567), 7, QSize(80, 80), "2012-03-04 05:06:07 +0000"},
        {"single digits", at(981173106), 1, QSize(40, 40), "2001-02-03 04:05:06 +0000"},
        {"given off UTC", QDateTime(QDate(2020, 12, 31), QTime(23, 30, 0), QTimeZone(3600)), -5, QSize(60, 30),
         "2020-12-31 22:30:00 +0000"},
        {"no date", QDateTime(), 2147483647, QSize(1, 2), "(null)"},
        {"before the year 1000", QDateTime(QDate(999, 1, 2), QTime(3, 4, 5), Qt::UTC), 0, QSize(80, 80),
         "0999-01-02 03:04:05 +0000"},
    };
    for (const Case& c : cases) {
        QXAvatarRecord record;
        record.uin = QStringLiteral("123");
        record.timestamp = c.timestamp;
        record.version = c.version;
        record.pixelSize = c.pixels;
        // Built by hand from the labels, each starting a new line. "user" is the type of a record
        // that has not been given one, and the pixel size reads like "{80, 80}".
        const QString expected = labels[0] + QStringLiteral("123") + labels[1] + QStringLiteral("user") + labels[2]
            + QString::fromLatin1(c.date) + labels[3] + QString::number(c.version) + labels[4]
            + QStringLiteral("{%1, %2}").arg(c.pixels.width()).arg(c.pixels.height());
        EXPECT_EQ(record.recordInfo(), expected) << c.name;
        // The name is the MD5 of the whole text, so a change to one label, space or digit would
        // leave stored pictures under names that are no longer looked up.
        EXPECT_EQ(record.fileName(), fnd::md5Hex(expected) + QStringLiteral(".png")) << c.name;
    }
    QXAvatarRecord example;
    example.uin = QStringLiteral("123");
    example.timestamp = at(1330837567);
    example.version = 7;
    example.pixelSize = QSize(80, 80);
    // A fixed name instead of a computed one, so it also catches a change made to the text and to
    // the expectation above alike.
    EXPECT_EQ(example.fileName(), QStringLiteral("47a6935e914001f91f78b8ce2091f169.png"));
}

TEST_F(AvatarManagerTest, PicturesInMemoryAreBoundedAndAMemoryWarningDropsThem)
{
    // A 1024 x 1024 picture costs 4 MiB in memory: the cache keeps `kept` of them, the most
    // recently asked.
    const int kept = QXAvatarManagerDatabase::kImageCacheKiB / 4096;
    QImage picture(1024, 1024, QImage::Format_ARGB32);
    picture.fill(qRgb(10, 20, 30));
    const auto& database = manager->database();
    std::vector<QXAvatarManagerDatabase::RecordPtr> records;
    // Runs up to and including `kept`, which makes one picture more than the cache can hold.
    for (int i = 0; i <= kept; ++i) {
        auto record = std::make_shared<QXAvatarRecord>();
        record->uin = QString::number(900 + i);
        record->timestamp = at(10);
        record->version = 1;
        record->pixelSize = picture.size();
        ASSERT_TRUE(database->cacheImage(picture, record));
        records.push_back(record);
    }
    // Empties the memory first, so that the next loop loads the pictures from their files in a
    // known order. The last load pushes out the first picture, number 0.
    fnd::NotificationCenter::defaultCenter().post(ui::ApplicationDidReceiveMemoryWarningNotification);
    for (const auto& record : records)
        ASSERT_TRUE(database->imageForRecord(record, 1.0));
    // Without their files only the pictures still in memory are there.
    for (const auto& record : records)
        ASSERT_TRUE(QFile::remove(record->imagePath()));
    // With the files gone a picture can come from memory alone, and that holds for every index but
    // 0.
    for (int i = kept; i >= 0; --i)
        EXPECT_EQ(bool(database->imageForRecord(records[size_t(i)], 1.0)), i > 0) << i;
    fnd::NotificationCenter::defaultCenter().post(ui::ApplicationDidReceiveMemoryWarningNotification);
    // This picture was still found in the loop above, so the warning is what dropped it.
    EXPECT_FALSE(database->imageForRecord(records.back(), 1.0));
}

TEST_F(AvatarManagerTest, UploadSendsTheEscapedPictureAndReportsTheAnswer)
{
    // Bytes whose Base64 holds both "+" and "/" and padding.
    const QByteArray bytes("\xfb\xff\xbf\x3e", 4);
    // The bytes encode to "+/+/Pg==". In a form body a bare "+" would be read as a space, so "+"
    // becomes %2B and "/" becomes %2F; the padding stays as it is.
    EXPECT_EQ(QXAvatarManager::uploadBodyForPNGData(bytes), QByteArray("_method=PUT&photo=%2B%2F%2B%2FPg=="));

    struct Case {
        peer::ImageService::UploadAnswer answer;
        const char* heard;
    };
    // One answer counts as success. Another status, a body that is not JSON and a missing status
    // all end in the same failure notice.
    const Case cases[] = {
        {peer::ImageService::UploadAnswer::Status0, "kQXAvatarManagerAvatarUploadFinishedNotification"},
        {peer::ImageService::UploadAnswer::Status1, "kQXAvatarManagerAvatarUploadFailedNotification"},
        {peer::ImageService::UploadAnswer::NotJSON, "kQXAvatarManagerAvatarUploadFailedNotification"},
        {peer::ImageService::UploadAnswer::NoStatus, "kQXAvatarManagerAvatarUploadFailedNotification"},
    };
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    // The same picture encoded here, to be compared with the bytes the manager sends.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    for (const Case& c : cases) {
        service->uploadAnswer = c.answer;
        heard.clear();
        manager->uploadAvatar(ui::Image(picture));
        // The picture is held while the upload runs and is let go when the result is in, whether
        // it succeeded or failed.
        EXPECT_TRUE(manager->uploadedAvatar());
        // Two notices make one upload: the start and the result.
        ASSERT_TRUE(qxtest::runUntil([&] { return heard.size() == 2; })) << c.heard;
        EXPECT_EQ(heard, (QStringList{QStringLiteral("kQXAvatarManagerAvatarUploadStartedNotification"), QString::fromLatin1(c.heard)}));
        EXPECT_FALSE(manager->uploadedAvatar());
    }
    ASSERT_EQ(service->uploadedPhotos.size(), 4);
    // 18 is the length of "_method=PUT&photo=". The service keeps the photo value still escaped,
    // so it is compared with the escaped text.
    EXPECT_EQ(service->uploadedPhotos.first(), QXAvatarManager::uploadBodyForPNGData(png).mid(18));
    const auto posted = fixture->requestsForPath(QStringLiteral("/avatars/user,700/0"));
    ASSERT_FALSE(posted.isEmpty());
    EXPECT_EQ(posted.first().header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));

    // A wrong token is a failure, told once, and the refused reply leaves no complaint behind
    // (the next upload's whole answer gives whatever it still had queued time to show).
    QStringList logged;
    // Reached from the handler in the same way as in the test of failed downloads.
    static QStringList* sink = nullptr;
    sink = &logged;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (sink)
            *sink << text;
    });
    // The manager still sends "tok", so the service refuses this upload.
    service->uploadToken = "other";
    heard.clear();
    manager->uploadAvatar(ui::Image(picture));
    const bool refused = qxtest::runUntil([&] { return heard.size() == 2; });
    // Set back before the second upload, which has to succeed. `heard` is not cleared in between,
    // so the wait below is for four lines.
    service->uploadToken = "tok";
    service->uploadAnswer = peer::ImageService::UploadAnswer::Status0;
    manager->uploadAvatar(ui::Image(picture));
    const bool next = qxtest::runUntil([&] { return heard.size() == 4; });
    // Gives a late complaint the chance to be logged before the handler is taken out.
    qxtest::drainEvents();
    qInstallMessageHandler(previous);
    sink = nullptr;
    ASSERT_TRUE(refused);
    ASSERT_TRUE(next);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("kQXAvatarManagerAvatarUploadStartedNotification"),
                                  QStringLiteral("kQXAvatarManagerAvatarUploadFailedNotification"),
                                  QStringLiteral("kQXAvatarManagerAvatarUploadStartedNotification"),
                                  QStringLiteral("kQXAvatarManagerAvatarUploadFinishedNotification")}));
    // filter() keeps the lines that contain the text, so an empty list means that the complaint
    // was not logged.
    EXPECT_EQ(logged.filter(QStringLiteral("must only be called once")), QStringList());
}

} // namespace
