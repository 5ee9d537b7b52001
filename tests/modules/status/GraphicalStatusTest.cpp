/*
 * Checks how status pictures are downloaded as archives, joined from pieces, stored on disk and
 * announced. A test asks a controller for a name, gets no picture at first, waits for the
 * download, then looks at the shared log, the fixture's requests and the files in the statuses
 * folder. The log takes both the posted notification and the listeners' calls, which is what lets
 * their order be compared. The last test goes through the process-wide controller, because a
 * contact's live data is served from there.
 */
#include "tests/modules/status/ImagesTestSupport.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "modules/status/QXContactExternals.h"
#include "modules/status/QXGraphicalStatusController.h"
#include "modules/status/QXImageFiles.h"
#include "platform/ui/Application.h"

#include <QFileInfo>

namespace {

// Writes "who:name" into a log shared with the fixture, so one list shows who was told and in what
// order. It keeps a plain pointer, so the log must outlive the listener.
class RecordingStatusListener : public QXGraphicalStatusControllerListener {
public:
    RecordingStatusListener(QStringList* log, QString who) : log_(log), who_(std::move(who)) {}
    void graphicalStatusControllerDidUpdateGraphicalStatusWithName(QXGraphicalStatusController*, const QString& name) override
    {
        *log_ << who_ + ':' + name;
    }

private:
    QStringList* log_;
    QString who_;
};

class GraphicalStatusTest : public qxtest::ImagesTest {
protected:
    void SetUp() override
    {
        // Comes first because freshStatuses() reads the base class's fixture.
        ImagesTest::SetUp();
        statuses = freshStatuses();
        auto& center = fnd::NotificationCenter::defaultCenter();
        notification = fnd::ObserverRegistration(
            center, center.addObserver(kQXGraphicalStatusControlledDidUpdateImage, nullptr,
                                       [this](const fnd::Notification& n) {
                                           log << "posted:" + n.userInfo.value("name").toString();
                                       }));
    }

    // Gives a controller with no pictures in memory but the same folder on disk, which is how a
    // test imitates a new process.
    std::shared_ptr<QXGraphicalStatusController> freshStatuses() const
    {
        auto made = std::make_shared<QXGraphicalStatusController>();
        made->setAddOnsBase(fixture->baseURL().toString());
        return made;
    }

    std::shared_ptr<RecordingStatusListener> listener(const char* who)
    {
        return std::make_shared<RecordingStatusListener>(&log, QString::fromLatin1(who));
    }

    // Returns at once if the name is not being downloaded, so the ask has to come before it.
    void waitForDownload(const QString& name)
    {
        ASSERT_TRUE(qxtest::runUntil([&] { return !statuses->isDownloading(name); }));
    }

    // Files here are named by the MD5 of the status name: the picture without an extension, its
    // property list with ".plist" added.
    QString statusesFolder() const { return fnd::paths::library() + "/statuses"; }

    std::shared_ptr<QXGraphicalStatusController> statuses;
    QStringList log;
    // Declared last and so destroyed first, before the log its callback writes to.
    fnd::ObserverRegistration notification;
};

TEST_F(GraphicalStatusTest, OneDownloadTellsEachListenerOnceInOrderThenThePictureComesFromDisk)
{
    const QString name = QStringLiteral("happy cat");
    auto first = listener("first"), second = listener("second");
    EXPECT_FALSE(statuses->graphicalStatusWithNameAndListener(name, first));
    EXPECT_FALSE(statuses->graphicalStatusWithNameAndListener(name, second));
    EXPECT_FALSE(statuses->graphicalStatusWithNameAndListener(name, first)); // asks twice, told once
    waitForDownload(name);
    // The notification comes before the listeners, and they follow in the order of their first
    // ask.
    EXPECT_EQ(log, (QStringList{"posted:happy cat", "first:happy cat", "second:happy cat"}));
    ASSERT_EQ(fixture->requests().size(), 1);
    // path() decodes by default and would show a space; the fully encoded form proves that the
    // name was escaped in the request.
    EXPECT_EQ(fixture->requests().first().url.path(QUrl::FullyEncoded), "/newuserbar/get/id/happy%20cat");
    EXPECT_TRUE(QFileInfo::exists(statusesFolder() + '/' + md5(name)));
    EXPECT_TRUE(QFileInfo::exists(statusesFolder() + '/' + md5(name) + ".plist"));

    const ui::Image picture = statuses->graphicalStatusWithName(name);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture.qImage().size(), QSize(31, 16));
    EXPECT_EQ(picture.leftCapWidth(), 10);
    EXPECT_EQ(picture.topCapHeight(), 0);
    // One pixel from each piece: column 0 is the left one, column 10 the fill just after the cap
    // of 10, and column 30 the last of the right one.
    EXPECT_EQ(picture.qImage().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(picture.qImage().pixel(10, 8), qRgb(0, 255, 0));
    EXPECT_EQ(picture.qImage().pixel(30, 15), qRgb(0, 0, 255));
    EXPECT_EQ(statuses->graphicalStatusWithName(name), picture); // the memory copy

    // After a memory warning, and in a new process, the files answer: no download.
    fnd::NotificationCenter::defaultCenter().post(ui::ApplicationDidReceiveMemoryWarningNotification);
    const ui::Image reread = statuses->graphicalStatusWithName(name);
    ASSERT_TRUE(reread);
    // Image equality does not go by content: the same file read again gives an unequal image,
    // which shows that the memory copy was dropped.
    EXPECT_NE(reread, picture);
    EXPECT_EQ(reread.leftCapWidth(), 10);
    EXPECT_TRUE(freshStatuses()->graphicalStatusWithName(name));
    EXPECT_EQ(fixture->requests().size(), 1);

    EXPECT_FALSE(statuses->graphicalStatusWithName(QString())); // nothing asked, nothing thrown
    EXPECT_EQ(fixture->requests().size(), 1);
}

TEST_F(GraphicalStatusTest, PiecesAreLaidSideBySideWithAStretchableLeftCap)
{
    const auto piece = [](int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::gray);
        return image;
    };
    struct Case {
        QMap<QString, QImage> pieces;
        QSize size;
        int leftCap;
    };
    // Widths add up, 10 + 1 + 20 = 31, and the cap is the left and fill widths less one: 10 + 1 -
    // 1 = 10, or 0 + 4 - 1 = 3 without a left piece. Heights of 16 and 12 give 12. A right piece
    // that is absent or null yields no image, and the cap in those rows is not compared.
    const Case cases[] = {
        {{{"background.png", piece(10, 16)}, {"backgroundFill.png", piece(1, 16)}, {"backgroundRight.png", piece(20, 16)}}, {31, 16}, 10},
        {{{"backgroundFill.png", piece(4, 16)}, {"backgroundRight.png", piece(20, 12)}}, {24, 12}, 3},
        {{{"backgroundRight.png", piece(20, 16)}}, {20, 16}, 0},
        {{{"background.png", piece(10, 16)}, {"backgroundFill.png", piece(1, 16)}}, {}, 0}, // no right piece
        {{{"backgroundRight.png", QImage()}}, {}, 0},
    };
    for (const Case& c : cases) {
        const ui::Image image = QXGraphicalStatusController::graphicalStatusImageWithImages(c.pieces);
        EXPECT_EQ(image ? image.qImage().size() : QSize(), c.size) << c.pieces.keys().join(',').toStdString();
        if (image) {
            EXPECT_EQ(image.leftCapWidth(), c.leftCap);
        }
    }
}

TEST_F(GraphicalStatusTest, HostileOrIncompleteArchivesLeaveNothingOutsideTheStatusesFolder)
{
    struct Case {
        const char* name;
        bool picture;      // a PNG is stored
        bool toldListener; // the listeners hear of it
    };
    const Case cases[] = {
        {"climb", true, true},       // "../../x", "/tmp/x" and "../background.png" are never read
        {"noright", false, true},    // no picture, left cap 0, told all the same
        {"zerowidth", false, true},
        {"overcap", false, true},    // a piece over the stored-size cap
        {"bomb", false, true},       // a piece that unpacks far beyond its cap
        {"notzip", false, true},
        {"gone", false, false},      // 404: forgotten, nobody told
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and requests start afresh for each name, so the count of 2 below means the first
        // ask plus the repeated one.
        log.clear();
        fixture->clearRequests();
        const QString name = QString::fromLatin1(c.name);
        auto watcher = listener("watcher");
        EXPECT_FALSE(statuses->graphicalStatusWithNameAndListener(name, watcher));
        waitForDownload(name);
        const QString png = statusesFolder() + '/' + md5(name);
        EXPECT_EQ(QFileInfo::exists(png), c.picture);
        EXPECT_EQ(log.contains("watcher:" + name), c.toldListener);
        if (c.toldListener && !c.picture) {
            // A missing file or key would read as 0 too; the file list at the end is what proves
            // that the property list was written.
            EXPECT_EQ(qximages::propertyListValue(png + ".plist").toMap().value("leftCap").toInt(), 0);
            // Without a stored picture the next ask downloads again.
            EXPECT_FALSE(statuses->graphicalStatusWithName(name));
            waitForDownload(name);
            EXPECT_EQ(fixture->requests().size(), 2);
        }
    }
    QStringList expected;
    for (const char* name : {"climb"})
        expected << "Library/statuses/" + md5(QString::fromLatin1(name));
    for (const char* name : {"climb", "noright", "zerowidth", "overcap", "bomb", "notzip"})
        expected << "Library/statuses/" + md5(QString::fromLatin1(name)) + ".plist";
    expected.sort();
    // The whole tree is compared, so a stray file elsewhere under the root fails too. One picture
    // and six property lists are expected, and "gone" leaves nothing.
    EXPECT_EQ(filesUnderRoot(), expected);
}

TEST_F(GraphicalStatusTest, ListenersAreHeldWeaklyAndCanLeave)
{
    auto staying = listener("staying"), leaving = listener("leaving"), gone = listener("gone");
    statuses->graphicalStatusWithNameAndListener("a", staying);
    statuses->graphicalStatusWithNameAndListener("a", leaving);
    statuses->graphicalStatusWithNameAndListener("a", gone);
    statuses->graphicalStatusWithNameAndListener("b", leaving);
    // Ends the interest in "a" only; the same listener is still told about "b".
    statuses->removeListenerForGraphicalStatusWithName(leaving.get(), "a");
    // Drops the only strong reference while "a" is still pending. Had the controller kept one of
    // its own, "gone:a" would turn up in the log.
    gone.reset();
    waitForDownload("a");
    waitForDownload("b");
    log.removeIf([](const QString& entry) { return entry.startsWith("posted:"); });
    // The two downloads may finish in either order, so the entries are sorted before comparing.
    log.sort();
    EXPECT_EQ(log, (QStringList{"leaving:b", "staying:a"}));

    log.clear();
    statuses->graphicalStatusWithNameAndListener("c", leaving);
    // Without a name, the listener leaves every status it asked for. The download still completes
    // and posts its notification.
    statuses->removeListener(leaving.get());
    waitForDownload("c");
    EXPECT_EQ(log, QStringList{"posted:c"});
}

TEST_F(GraphicalStatusTest, AContactsUserbarIsItsDescriptionsStatusOnceDownloaded)
{
    const auto shared = QXGraphicalStatusController::defaultController();
    shared->setAddOnsBase(fixture->baseURL().toString());
    QStringList announced;
    {
        QXContactExternals live(500);
        std::vector<fnd::Observation> observations;
        // The key is captured by value because the loop variable changes, while the list is
        // captured by reference and lives outside the block, longer than the observations.
        for (const QString key : {"userbar", "userbarPresent"})
            observations.push_back(live.observe(key, {}, [&announced, key](const fnd::KeyValueChange&) { announced << key; }));
        live.setStatusDescription("party");
        EXPECT_TRUE(live.userbar().isNull()); // no flag: no userbar, whatever the description
        EXPECT_EQ(fixture->requests().size(), 0);
        live.setStatusFlags(0x100);
        // Throws away what setting the flags announced, so the list below holds only what the
        // finished download caused.
        announced.clear();
        EXPECT_TRUE(live.userbar().isNull());
        ASSERT_TRUE(qxtest::runUntil([&] { return !shared->isDownloading("party"); }));
        EXPECT_EQ(announced, (QStringList{"userbar", "userbarPresent"})); // once each, after the change
        EXPECT_EQ(live.userbar().size(), QSize(31, 16));
        EXPECT_EQ(live.userbarImage().leftCapWidth(), 10);

        // Starts a second download that is still running when the block ends and destroys the
        // observations and the live data.
        live.setStatusDescription("gone");
        EXPECT_TRUE(live.userbar().isNull());
    }
    // The live data went while its status downloaded: nothing is told to it.
    ASSERT_TRUE(qxtest::runUntil([&] { return !shared->isDownloading("gone"); }));
    // The default controller outlives this test, so its address and cache are reset here to keep
    // them from reaching later tests.
    shared->setAddOnsBase(QString());
    shared->clearCache();
}

} // namespace
