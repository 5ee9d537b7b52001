// The local e-disc cache on a data root of its own with a disk of the test's size: the size
// limit, eviction across profiles, the entries' cache form and names taken from the service.
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscCache.h"
#include "modules/edisc/QXEdiscPath.h"

#include "accounts/QXPreferences.h"
#include "platform/foundation/DiskSpace.h"
#include "platform/foundation/Paths.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <utime.h>

namespace {

// Plays two parts: a disk that reports this much room, and the limit expected when the preference
// sets none.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// Every test gets an empty data root and a disk whose size it chooses, so limits and evictions
// come out the same on any machine. Caches are built inside the tests, after SetUp has set the
// root, because their folders lie under it.
class EdiscCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        fnd::paths::setDataRoot(root.path());
        QXPreferences::resetSharedPreferences();
        // The lambda reads the member each time it is called, so a test changes the disk by
        // assigning to disk, with no need to install the source again.
        fnd::DiskSpace::setSource([this](const QString&) { return disk; });
    }
    void TearDown() override
    {
        // The source holds a pointer to this fixture, so it has to be removed before the fixture
        // is destroyed.
        fnd::DiskSpace::setSource(nullptr);
        QXPreferences::resetSharedPreferences();
    }
    static void setPreference(int value) { QXPreferences::sharedPreferences()->setEdiscCacheSize(value); }
    static QVariantMap entry(const QVariant& nodeId, const QString& name)
    {
        // An invalid nodeId leaves the inode key out altogether, which is how a test gets an entry
        // that the cache must refuse.
        QVariantMap file{{QStringLiteral("name"), name}, {QStringLiteral("node_type"), QStringLiteral("file")}};
        if (nodeId.isValid())
            file.insert(QStringLiteral("inode"), nodeId);
        return file;
    }
    // A cached file of `bytes` bytes whose items are dated `secondsAgo` back.
    static QString cacheAged(QXEdiscCache& cache, const QString& nodeId, qint64 bytes, int secondsAgo)
    {
        QVariantMap file = entry(nodeId, QStringLiteral("plik.bin"));
        EXPECT_TRUE(cache.cacheFileDictionary(QByteArray(bytes, 'x'), file));
        const QString path = cache.cachedFilePath(nodeId);
        // File times are set in whole seconds. The ages used in these tests lie at least ten
        // seconds apart, so the order from old to new is never a tie.
        const auto when = QDateTime::currentDateTime().addSecs(-secondsAgo).toSecsSinceEpoch();
        // Both the file and its folder are dated back. Writing the file has just given the folder
        // the present time, and an age read from the folder would otherwise make each item look
        // new.
        for (const QString& item : {path, QFileInfo(path).absolutePath()}) {
            const utimbuf times{when, when};
            EXPECT_EQ(::utime(QFile::encodeName(item).constData(), &times), 0) << item.toStdString();
        }
        return path;
    }
    // Every file and folder under the data root lies inside the e-disc folder.
    QStringList itemsOutsideTheCache() const
    {
        QStringList outside;
        // The slash at the end keeps a sibling whose name merely begins like the e-disc folder's
        // from passing as part of it.
        const QString edisc = QXEdiscCache::ediscDirectoryPath() + QLatin1Char('/');
        // Hidden and system items are listed too, so a stray dot file or a broken link is also
        // seen. Links to folders are listed but not entered.
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QFileInfo(it.next()).absoluteFilePath();
            // Passed over are what lies in the e-disc folder, that folder itself and its parents
            // (the second test, where the e-disc path starts with the item's path), the "outside"
            // folder that a test makes itself, and the documents and preferences, which are not
            // the cache's doing.
            if (!path.startsWith(edisc) && !edisc.startsWith(path + QLatin1Char('/'))
                && !path.startsWith(root.filePath(QStringLiteral("outside")))
                && !path.startsWith(fnd::paths::documents()) && !path.contains(QStringLiteral("/Preferences")))
                outside << path;
        }
        return outside;
    }

    QTemporaryDir root;
    fnd::DiskSpace disk;
};

TEST_F(EdiscCacheTest, LimitFollowsThePreferenceAndTheRoomOnTheDisk)
{
    // The limits follow from the numbers: 3000000000 less a tenth of 16000000000 is 1400000000,
    // and 1200000000 less 400000000 is 800000000. With 1500000000 free the tenth, 1600000000, is
    // more than the room, and the answer is 0 instead of an unsigned number wrapped round. The
    // last two rows come to half the room.
    struct Automatic {
        std::uint64_t room;
        std::uint64_t total;
        std::uint64_t limit;
    };
    for (const Automatic& c : {Automatic{3000000000, 16000000000, 1400000000}, Automatic{1500000000, 16000000000, 0},
                               Automatic{1200000000, 4000000000, 800000000}, Automatic{30000000000, 40000000000, 15000000000},
                               Automatic{kNoLimit, kNoLimit, kNoLimit / 2}}) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(QXEdiscCache::automaticCacheSize(c.room, 0, c.total), c.limit);
        // No preference has been set yet in this loop, so it also checks that the default is the
        // automatic limit.
        disk = {c.room, c.total};
        EXPECT_EQ(QXEdiscCache(QStringLiteral("1000")).cacheSize(), c.limit) << "an empty cache: its room is the free bytes";
    }
    // The cache's own bytes count as room it could have.
    EXPECT_EQ(QXEdiscCache::automaticCacheSize(2000000000, 1000000000, 16000000000), 1400000000u);

    disk = {3000000000, 16000000000};
    struct Setting {
        int preference;
        std::uint64_t limit;
    };
    // 1 is the automatic choice, which on this disk gives 1400000000. 9 is no known setting and
    // must fall back to the same limit, not to none or to an unlimited cache.
    for (const Setting& c : {Setting{0, 0}, Setting{2, 100000000}, Setting{3, 1000000000}, Setting{4, kNoLimit},
                             Setting{1, 1400000000}, Setting{9, 1400000000}}) {
        SCOPED_TRACE(c.preference);
        setPreference(c.preference);
        EXPECT_EQ(QXEdiscCache(QStringLiteral("1000")).cacheSize(), c.limit);
    }
}

TEST_F(EdiscCacheTest, NoCacheKeepsOnlyTheNewFilesFolderOfAnyProfile)
{
    // The files are laid down without a limit first, so that nothing is evicted before the
    // preference changes.
    setPreference(4);
    QXEdiscCache own(QStringLiteral("1000"));
    QXEdiscCache other(QStringLiteral("2000"));
    cacheAged(own, QStringLiteral("1"), 10, 30);
    cacheAged(other, QStringLiteral("2"), 10, 20);
    QVariantMap kept = entry(QStringLiteral("3"), QStringLiteral("a.txt"));
    ASSERT_TRUE(own.cacheFileDictionary("old", kept));

    setPreference(0);
    // This cache is built after the preference has changed, for the same profile as own, and so
    // works on the files that own wrote.
    QXEdiscCache fresh(QStringLiteral("1000"));
    EXPECT_TRUE(fresh.cacheFileDictionary("new bytes", kept)) << "the new file itself stays";
    EXPECT_TRUE(fresh.cachedFilePath(QStringLiteral("1")).isEmpty());
    // The write went through profile 1000, yet the file of profile 2000 is gone: the limit holds
    // for all profiles together.
    EXPECT_TRUE(other.cachedFilePath(QStringLiteral("2")).isEmpty());
    EXPECT_FALSE(other.cachedFileOrFolderDictionary(QStringLiteral("2"))) << "its metadata goes with the node's folder";
    ASSERT_FALSE(fresh.cachedFilePath(QStringLiteral("3")).isEmpty());
    QFile file(fresh.cachedFilePath(QStringLiteral("3")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "new bytes");
    // Listing the folders shows that evicted nodes leave no empty folder behind, which the empty
    // paths above would not reveal.
    EXPECT_EQ(QDir(fresh.fileCacheDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("3")});
}

TEST_F(EdiscCacheTest, EvictionKeepsTheNewestOfEveryProfileAndNoLimitKeepsAll)
{
    setPreference(4);
    QXEdiscCache own(QStringLiteral("1000"));
    QXEdiscCache other(QStringLiteral("2000"));
    // The ages alternate between the profiles, so an eviction that went through one profile after
    // the other would drop the wrong file.
    cacheAged(own, QStringLiteral("old"), 100, 300);
    cacheAged(other, QStringLiteral("mid"), 100, 200);
    cacheAged(own, QStringLiteral("new"), 100, 100);
    QVariantMap big = entry(QStringLiteral("big"), QStringLiteral("big.bin"));
    EXPECT_TRUE(own.cacheFileDictionary(QByteArray(5000, 'b'), big)) << "without a limit nothing is evicted";
    for (const char* node : {"old", "new", "big"})
        EXPECT_FALSE(own.cachedFilePath(QLatin1String(node)).isEmpty()) << node;
    EXPECT_FALSE(other.cachedFilePath(QStringLiteral("mid")).isEmpty());
    // With the big file gone, three files of 100 bytes remain, 300 in all.
    own.removeFileForNodeId(QStringLiteral("big"));

    // 300 bytes are over 250, and dropping the oldest file leaves 200, which fits. The eviction
    // must stop there and keep "mid".
    own.clearCacheToSizeSkippingFile(250, {});
    EXPECT_FALSE(own.cachedFilePath(QStringLiteral("new")).isEmpty());
    EXPECT_FALSE(other.cachedFilePath(QStringLiteral("mid")).isEmpty());
    EXPECT_TRUE(own.cachedFilePath(QStringLiteral("old")).isEmpty());
    // The count takes in both profiles: the two files left, 200 bytes, and the metadata folders of
    // each.
    EXPECT_EQ(own.usedBytes(), 200u + QXEdiscCache::folderSize(own.metadataCacheDir()) + QXEdiscCache::folderSize(other.metadataCacheDir()))
        << "counted again after the eviction";

    // The folder being filled is spared even when it alone is over the limit.
    own.clearCacheToSizeSkippingFile(0, QFileInfo(own.cachedFilePath(QStringLiteral("new"))).absolutePath());
    EXPECT_FALSE(own.cachedFilePath(QStringLiteral("new")).isEmpty());
    // A limit of 0 leaves room for nothing, so the other profile's file goes although the spared
    // folder still holds 100 bytes.
    EXPECT_TRUE(other.cachedFilePath(QStringLiteral("mid")).isEmpty());
}

TEST_F(EdiscCacheTest, EntriesAndTheirPathsSurviveTheWriteAndTheRead)
{
    QXEdiscCache cache(QStringLiteral("1000"));
    QVariantMap anonymous = entry({}, QStringLiteral("a.txt"));
    EXPECT_FALSE(cache.cacheFileOrFolderDictionary(anonymous)) << "no inode, no caching";
    EXPECT_FALSE(cache.cacheFileDictionary("x", anonymous));
    // A refused entry must come back unstamped, or its caller could take it for a cached one.
    EXPECT_FALSE(anonymous.contains(QStringLiteral("cache_time")));
    // -1 stands for an entry that is not cached, which keeps it apart from a cached revision of 0.
    EXPECT_EQ(cache.localFileOrFolderVersion(QStringLiteral("77")), -1);

    // The path is kept percent-encoded while the name set below is plain text. The two must come
    // back just as they went in, without being encoded or decoded once more.
    QXEdiscPath path = QXEdiscPath::pathWithNameSlotScopePath(QStringLiteral("share,9"), QStringLiteral("user"),
                                                              QStringLiteral("/a%20b"));
    path.setOperation(QStringLiteral("file"));
    path.setParentURL(QStringLiteral("share,9/file/user"));
    path.setName(QStringLiteral("a b"));
    QVariantMap folder = entry(QStringLiteral("12"), QStringLiteral("a b"));
    QXEDiscFile::setPath(folder, path);
    folder.insert(QStringLiteral("rec_mod_revision"), 5);
    folder.insert(QStringLiteral("gone"), QVariant());
    QVariantMap child = entry(QStringLiteral("13"), QStringLiteral("c"));
    QXEDiscFile::setPath(child, path.pathByAppendingName(QStringLiteral("c")));
    // The list holds one real child and one null. The null must be dropped on the way, so a single
    // child is expected back.
    QXEDiscFile::setChildren(folder, {child, QVariant()});
    ASSERT_TRUE(cache.cacheFileOrFolderDictionary(folder));
    EXPECT_TRUE(folder.contains(QStringLiteral("cache_time")));

    const auto read = cache.cachedFileOrFolderDictionary(QStringLiteral("12"));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->contains(QStringLiteral("gone"))) << "null values are left out";
    EXPECT_EQ(cache.localFileOrFolderVersion(QStringLiteral("12")), 5);
    // Each part of the path is compared by itself, so a part that is lost or swapped in the cached
    // form is named by the check that fails.
    const auto back = QXEDiscFile::path(*read);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nameSlot(), path.nameSlot());
    EXPECT_EQ(back->scope(), path.scope());
    EXPECT_EQ(back->path(), path.path());
    EXPECT_EQ(back->operation(), path.operation());
    EXPECT_EQ(back->parentURL(), path.parentURL());
    EXPECT_EQ(back->name(), path.name());
    const QVariantList children = QXEDiscFile::children(*read);
    ASSERT_EQ(children.size(), 1);
    const auto childPath = QXEDiscFile::path(children.first().toMap());
    ASSERT_TRUE(childPath);
    // The child's path was made from the parent's, and its URL joins name slot, operation, scope
    // and path: "share,9", "file", "user" and "/a%20b/c".
    EXPECT_EQ(childPath->url(), QStringLiteral("share,9/file/user/a%20b/c"));

    // A cached entry whose file is gone still gives its entry, and a new copy replaces the old.
    setPreference(4);
    QVariantMap file = entry(QStringLiteral("14"), QStringLiteral("f.txt"));
    ASSERT_TRUE(cache.cacheFileDictionary("1234", file));
    const std::uint64_t used = cache.usedBytes();
    ASSERT_TRUE(cache.cacheFileDictionary("123456", file));
    // The file grew from 4 to 6 bytes, but the running count rises by the full 6, not by 2. It may
    // thus be too high between counts.
    EXPECT_EQ(cache.usedBytes(), used + 6) << "the older copy stays counted until the next count";
    EXPECT_EQ(QXEdiscCache::cachedFileSize(cache.cachedFilePath(QStringLiteral("14"))), 6u);
    // The file is removed behind the cache's back, so the lookup has to check the disk and not
    // rely on the entry alone.
    QFile::remove(cache.cachedFilePath(QStringLiteral("14")));
    EXPECT_TRUE(cache.cachedFilePath(QStringLiteral("14")).isEmpty());
    EXPECT_TRUE(cache.cachedFileOrFolderDictionary(QStringLiteral("14")));
}

// A full disk leaves the cached entry of the last write: the next start still knows the copy and
// its revision, and the caller is told the new entry was not kept.
TEST_F(EdiscCacheTest, AnEntryThatCannotBeWrittenLeavesTheEarlierOneWhole)
{
    QXEdiscCache cache(QStringLiteral("1000"));
    QVariantMap folder = entry(QStringLiteral("12"), QStringLiteral("a b"));
    folder.insert(QStringLiteral("rec_mod_revision"), 5);
    ASSERT_TRUE(cache.cacheFileOrFolderDictionary(folder));

    // The write is tried in a child process, so the file size limit ends with it and does not
    // touch the rest of the test run. An empty answer means the cache returned false.
    const QString answer = qxtest::inChildProcess([&] {
        qxtest::FileSizeLimit full(16);
        folder.insert(QStringLiteral("rec_mod_revision"), 6);
        return cache.cacheFileOrFolderDictionary(folder) ? QStringLiteral("reported as kept") : QString();
    });
    EXPECT_EQ(answer, QString());
    // A new cache object is asked, so the revision must come from the disk and not from anything
    // the first object remembers.
    EXPECT_EQ(QXEdiscCache(QStringLiteral("1000")).localFileOrFolderVersion(QStringLiteral("12")), 5);
}

// A revision from the service or the cache's own files that is no 64-bit number counts as none:
// it never becomes the smallest number by an undefined conversion.
TEST_F(EdiscCacheTest, RevisionsThatAreNo64BitNumbersCountAsNone)
{
    QXEdiscCache cache(QStringLiteral("1000"));
    struct Case {
        const char* name;
        QVariant revision;
        qint64 kept;  // the version a copy made from an entry of that "mod_revision" keeps
        qint64 read;  // the version read back from a cached "rec_mod_revision" of that value
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The limit for a signed 64-bit number is about 9.22e18, so 1e19 is just too large. The row
    // for -5 shows how the two ways differ: a copy keeps 0 for it, while a cached -5 is read back
    // unchanged.
    const Case cases[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 0, -1},
        {"infinity", inf, 0, -1},
        {"minus infinity", -inf, 0, -1},
        {"1e19", 1e19, 0, -1},
        {"-1e19", -1e19, 0, -1},
        {"negative", -5.0, 0, -5},
        {"too long for 64 bits", QStringLiteral("123456789012345678901234567890"), 0, -1},
        {"a number", 42.0, 42, 42},
    };
    // The number goes up twice in each round (101 and 102 in the first), so no check can be
    // answered by an entry that an earlier case left.
    int node = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copied = QString::number(++node);
        QVariantMap file = entry(copied, QStringLiteral("plik.bin"));
        file.insert(QStringLiteral("mod_revision"), c.revision);
        // Nothing is ever written at the path "none", yet the call must succeed: what counts here
        // is the entry and the version it keeps.
        ASSERT_TRUE(cache.cacheNamedFileDictionary(root.filePath(QStringLiteral("none")), file));
        EXPECT_EQ(cache.localFileOrFolderVersion(copied), c.kept);

        const QString cached = QString::number(++node);
        QVariantMap record = entry(cached, QStringLiteral("plik.bin"));
        record.insert(QStringLiteral("rec_mod_revision"), c.revision);
        ASSERT_TRUE(cache.cacheFileOrFolderDictionary(record));
        EXPECT_EQ(cache.localFileOrFolderVersion(cached), c.read);
    }
}

TEST_F(EdiscCacheTest, NamesFromTheServiceStayInsideTheCache)
{
    QXEdiscCache cache(QStringLiteral("1000"));
    const QString outsideTarget = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outsideTarget));
    // A link planted where a node's folder would go is taken away, not followed.
    ASSERT_TRUE(QFile::link(outsideTarget, cache.fileCacheDir() + QStringLiteral("/linked")));

    struct Case {
        const char* label;
        QString nodeId;
        QString name;
        bool sender;
    };
    // 300 letters and ".txt" make 304 bytes, more than the 255 checked below.
    const QString longName = QString(300, QLatin1Char('n')) + QStringLiteral(".txt");
    // The strings with a NUL are given their length, since fromUtf8 would otherwise stop at the
    // NUL and the case would test a plain short name.
    for (const Case& c : {Case{"dots", QStringLiteral(".."), QStringLiteral(".."), false},
                          Case{"slash", QStringLiteral("a/b"), QStringLiteral("a/b"), false},
                          Case{"up twice", QStringLiteral("../m"), QStringLiteral("../../x"), false},
                          Case{"ticket prefix", QStringLiteral("7"), QStringLiteral("1,../../y"), true},
                          Case{"nul", QString::fromUtf8("n\0ul", 4), QString::fromUtf8("a\0b", 3), false},
                          Case{"long", QStringLiteral("9"), longName, false},
                          Case{"linked", QStringLiteral("linked"), QStringLiteral("z"), false}}) {
        SCOPED_TRACE(c.label);
        QVariantMap file = entry(c.nodeId, c.name);
        if (c.sender)
            file.insert(QStringLiteral("sender"), QStringLiteral("2000"));
        ASSERT_TRUE(cache.cacheFileDictionary("bytes", file));
        const QString path = cache.cachedFilePath(c.nodeId);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(path.startsWith(cache.fileCacheDir() + QLatin1Char('/')));
        // Measured in UTF-8 bytes, not characters, because common file systems limit a name to 255
        // bytes.
        EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 255);
        EXPECT_TRUE(cache.cachedFileOrFolderDictionary(c.nodeId));
        // The same name also goes through the temporary cache, which builds its paths from it
        // separately.
        const QString temporary = cache.saveFileToTemporaryCacheWithName("t", c.name);
        ASSERT_FALSE(temporary.isEmpty());
        EXPECT_TRUE(temporary.startsWith(QXEdiscCache::temporaryCachePath() + QLatin1Char('/')));
    }
    // The scan below passes over this folder, so it needs a check of its own: had the planted link
    // been followed, the "linked" file would lie here.
    EXPECT_TRUE(QDir(outsideTarget).isEmpty());
    // A path can begin with the right folder and still climb out through "..", so the prefix
    // checks above are not enough. This one looks at what really is on the disk.
    EXPECT_EQ(itemsOutsideTheCache(), QStringList());
}

TEST_F(EdiscCacheTest, TemporaryCopiesHaveNamesOfTheirOwn)
{
    QXEdiscCache cache(QStringLiteral("1000"));
    const QString first = cache.saveFileToTemporaryCacheWithName("one", QStringLiteral("a.jpg"));
    const QString second = cache.saveFileToTemporaryCacheWithName("two", QStringLiteral("a.jpg"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    // The asked name stays at the end of the new one, so the file keeps its extension.
    EXPECT_TRUE(first.endsWith(QStringLiteral("a.jpg")));
    EXPECT_TRUE(cache.saveFileAtPathToTemporaryCacheWithName(root.filePath(QStringLiteral("none")), QStringLiteral("b")).isEmpty());
    EXPECT_TRUE(cache.saveFileAtPathToTemporaryCacheWithName({}, QStringLiteral("b")).isEmpty());
    const QString copy = cache.saveFileAtPathToTemporaryCacheWithName(first, QStringLiteral("b.jpg"));
    // An empty path would make the last check below pass without testing anything, since no file
    // exists at it.
    ASSERT_FALSE(copy.isEmpty());

    // Removal takes the bare file name, and it must come from the returned path: the name asked
    // for, "a.jpg", is shared by both copies.
    cache.removeTemporaryCachedFileWithName(QFileInfo(first).fileName());
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    cache.clearTemporaryCache();
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_FALSE(QFile::exists(copy));
}

} // namespace
