/*
 * Checks that a file is written or appended to as a whole or left as it was, also when the disk
 * runs full on the way. Writes go through an unfinished copy beside the target, so the tests
 * compare not only content and permissions but also the list of files in the folder, hidden ones
 * included. Failures come from a file size limit set in a child process, which reports back as
 * text, empty for success. The remaining tests cover batch syncing of refetchable files and the
 * removal of copies left by killed runs.
 */
#include "platform/foundation/WholeFile.h"

#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytes(qsizetype size, char fill)
{
    return QByteArray(size, fill);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, which is a valid
    // result in these tests.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

unsigned modeOf(const QString& path)
{
    struct stat info {};
    // The mask drops the file type bits and keeps the permissions together with the setuid, setgid
    // and sticky bits. A file that cannot be examined gives 0, which matches none of the expected
    // modes.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class WholeFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("kept/file")); }
    // Hidden files are listed because unfinished copies have names that begin with a dot.
    // Subfolders are not listed.
    QStringList folderContent() const { return QDir(dir.filePath(QStringLiteral("kept"))).entryList(QDir::Files | QDir::Hidden); }

    // Puts the starting file in place with a known mode. A failed assertion here returns from this
    // helper only; the calling test records the failure but goes on.
    void keep(const QByteArray& content, unsigned mode)
    {
        ASSERT_TRUE(fnd::WholeFile::write(file(), content, nullptr, mode));
        ASSERT_EQ(modeOf(file()), mode);
    }
};

// A write that fails where it is flushed, not where the file is opened: the limit lets the
// first bytes through (or none) and refuses the rest, as a disk that fills up on the way.
struct FailedWrite {
    // Becomes part of the test's name, so it may hold only characters that googletest allows
    // there.
    const char* name;
    bool append;
    qsizetype oldSize;
    // For an append this is the number of bytes added, not the size of the file afterwards.
    qsizetype newSize;
    // The greatest size in bytes that a file may reach, counted from its start, so the old content
    // uses up part of it in an append.
    off_t limit;
    // Without a sync the failure must still be seen where the bytes are handed over.
    fnd::WholeFile::Durability durability = fnd::WholeFile::Durability::Synced;
};

class WholeFileFailedWriteTest : public WholeFileTest, public ::testing::WithParamInterface<FailedWrite> {};

TEST_P(WholeFileFailedWriteTest, LeavesTheOldFileAsItWasAndSaysWhy)
{
    const FailedWrite& c = GetParam();
    const QByteArray old = bytes(c.oldSize, 'o');
    // The mode differs from the 0600 passed to the failing call, so a file that was replaced or
    // recreated by mistake would show.
    keep(old, 0640);

    const QString answer = qxtest::inChildProcess([&] {
        QString error;
        bool written = false;
        {
            // The limit covers only the call under test and is lifted before the verdict is built
            // and returned.
            qxtest::FileSizeLimit limit(c.limit);
            written = c.append ? fnd::WholeFile::append(file(), bytes(c.newSize, 'n'), &error, 0600, c.durability)
                               : fnd::WholeFile::write(file(), bytes(c.newSize, 'n'), &error, 0600, c.durability);
        }
        if (written)
            return QStringLiteral("reported as written");
        if (error.isEmpty())
            return QStringLiteral("no error told");
        return QString();
    });

    EXPECT_EQ(answer, QString());
    EXPECT_EQ(readAll(file()), old) << "size now " << QFileInfo(file()).size();
    EXPECT_EQ(modeOf(file()), 0640u);
    // The unfinished copy has to be removed on failure too, so the old file is alone in its
    // folder.
    EXPECT_EQ(folderContent(), QStringList{QStringLiteral("file")});
}

// With 3000 old bytes and a limit of 4096, an append of 2000 gets 1096 bytes in before it is
// refused, and those must be cut off again. A file of 5000 bytes is past the limit from the start,
// so nothing can be added. A plain write counts from zero: 100 of its 300 bytes fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeFileFailedWriteTest,
    ::testing::Values(FailedWrite{"NothingFits", false, 300, 300, 0},
                      FailedWrite{"ASmallWritePartlyFits", false, 300, 300, 100},
                      FailedWrite{"ALargeWriteOverALargerFile", false, 200000, 100000, 4096},
                      FailedWrite{"AnAppendPartlyFits", true, 3000, 2000, 4096},
                      FailedWrite{"AnAppendToAFileAlreadyAtTheLimit", true, 5000, 10, 4096},
                      FailedWrite{"ALargeAppend", true, 10, 100000, 4096},
                      FailedWrite{"ARefetchableWritePartlyFits", false, 300, 300, 100,
                                  fnd::WholeFile::Durability::Refetchable},
                      FailedWrite{"ARefetchableAppendPartlyFits", true, 3000, 2000, 4096,
                                  fnd::WholeFile::Durability::Refetchable}),
    [](const ::testing::TestParamInfo<FailedWrite>& info) { return std::string(info.param.name); });

TEST_F(WholeFileTest, AFailedAppendToAMissingFileLeavesNoFile)
{
    const QString answer = qxtest::inChildProcess([&] {
        qxtest::FileSizeLimit limit(10);
        QString error;
        // Success, or a failure without a reason, both count as "not refused": the conditional
        // applies to the whole "or" expression.
        return fnd::WholeFile::append(file(), bytes(100, 'n'), &error) || error.isEmpty() ? QStringLiteral("not refused")
                                                                                         : QString();
    });
    EXPECT_EQ(answer, QString());
    // The append had to create the file before it failed, so undoing it means deleting the file,
    // not just cutting it to zero length.
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(WholeFileTest, WritesWholeWithTheModeOfANewFileOrTheOneItHad)
{
    // Neither of the two folders exists yet; the write creates the whole chain.
    const QString other = dir.filePath(QStringLiteral("deeper/still/other"));
    ASSERT_TRUE(fnd::WholeFile::write(other, "first", nullptr, 0644));
    EXPECT_EQ(readAll(other), QByteArray("first"));
    EXPECT_EQ(modeOf(other), 0644u);

    ASSERT_TRUE(fnd::WholeFile::write(file(), "first"));
    EXPECT_EQ(modeOf(file()), 0600u);
    ::chmod(QFile::encodeName(file()).constData(), 0640);
    QString error = QStringLiteral("unchanged");
    // The mode argument applies to new files only. The file was set to 0640 just above and keeps
    // that, although 0600 is passed and its content is replaced.
    ASSERT_TRUE(fnd::WholeFile::write(file(), bytes(100000, 'x'), &error, 0600));
    EXPECT_EQ(readAll(file()), bytes(100000, 'x'));
    EXPECT_EQ(modeOf(file()), 0640u);
    // Empty content is a valid write: it leaves a file of zero length.
    ASSERT_TRUE(fnd::WholeFile::write(file(), QByteArray()));
    EXPECT_EQ(readAll(file()), QByteArray());
    EXPECT_EQ(folderContent(), QStringList{QStringLiteral("file")});

    // A name as long as a folder takes leaves no room for a suffix beside it.
    const QString longest = dir.filePath(QStringLiteral("kept/") + QString(255, QLatin1Char('n')));
    ASSERT_TRUE(fnd::WholeFile::write(longest, "long"));
    // The second write has to replace an existing file, so both making and replacing are tried
    // with a 255-character name, the usual maximum on Linux file systems.
    ASSERT_TRUE(fnd::WholeFile::write(longest, "longer"));
    EXPECT_EQ(readAll(longest), QByteArray("longer"));
    EXPECT_EQ(folderContent().size(), 2);
}

TEST_F(WholeFileTest, AppendsAtTheEndAndMakesAMissingFile)
{
    ASSERT_TRUE(fnd::WholeFile::append(file(), "one\n", nullptr, 0640));
    EXPECT_EQ(modeOf(file()), 0640u);
    // The file exists by now with 0640, so the 0600 given here has no effect.
    ASSERT_TRUE(fnd::WholeFile::append(file(), "two\n", nullptr, 0600));
    EXPECT_EQ(readAll(file()), QByteArray("one\ntwo\n"));
    EXPECT_EQ(modeOf(file()), 0640u);

    // Under a limit it still fits: the limit alone refuses nothing.
    const QString answer = qxtest::inChildProcess([&] {
        // Eight bytes are there and four are added, which reaches the limit of 12 exactly. A file
        // may be as large as the limit, only not larger.
        qxtest::FileSizeLimit limit(12);
        return fnd::WholeFile::append(file(), "six\n") ? QString() : QStringLiteral("refused");
    });
    EXPECT_EQ(answer, QString());
    EXPECT_EQ(readAll(file()), QByteArray("one\ntwo\nsix\n"));
}

// Files that can be fetched again go whole under their names without a wait for the disk each;
// a batch of them is brought to the disk at once, and a folder that is not there is told.
TEST_F(WholeFileTest, RefetchableFilesAreWholeAndABatchIsSyncedAtOnce)
{
    const auto refetchable = fnd::WholeFile::Durability::Refetchable;
    const QString batch = dir.filePath(QStringLiteral("batch"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(fnd::WholeFile::write(batch + QStringLiteral("/%1.png").arg(i), bytes(1000 + i, 'p'), nullptr, 0600,
                                          refetchable));
    // Replaces a file of 1001 bytes with 5, and passes another mode that must not be taken over.
    ASSERT_TRUE(fnd::WholeFile::write(batch + QStringLiteral("/1.png"), "again", nullptr, 0640, refetchable));
    ASSERT_TRUE(fnd::WholeFile::append(batch + QStringLiteral("/journal"), "one\n", nullptr, 0600, refetchable));
    ASSERT_TRUE(fnd::WholeFile::append(batch + QStringLiteral("/journal"), "two\n", nullptr, 0600, refetchable));
    QString error;
    EXPECT_TRUE(fnd::WholeFile::syncWrittenUnder(batch, &error)) << error.toStdString();

    EXPECT_EQ(readAll(batch + QStringLiteral("/0.png")), bytes(1000, 'p'));
    EXPECT_EQ(readAll(batch + QStringLiteral("/1.png")), QByteArray("again"));
    EXPECT_EQ(modeOf(batch + QStringLiteral("/1.png")), 0600u) << "a replaced file keeps its permissions";
    EXPECT_EQ(readAll(batch + QStringLiteral("/journal")), QByteArray("one\ntwo\n"));
    // Three images and the journal make four; replacing and appending added no further files.
    EXPECT_EQ(QDir(batch).entryList(QDir::Files | QDir::Hidden).size(), 4) << "nothing is left beside";

    EXPECT_FALSE(fnd::WholeFile::syncWrittenUnder(dir.filePath(QStringLiteral("missing")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing"))) << error.toStdString();
}

TEST_F(WholeFileTest, AFolderInTheWayIsRefusedWithNothingLeftBeside)
{
    // A folder takes the very name that the write needs, so the finished copy cannot be moved into
    // place.
    ASSERT_TRUE(QDir().mkpath(file()));
    QString error;
    EXPECT_FALSE(fnd::WholeFile::write(file(), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(fnd::WholeFile::append(file(), "x", &error));
    EXPECT_TRUE(QFileInfo(file()).isDir());
    // Only files are listed, so the folder in the way does not count, but an unfinished copy
    // would.
    EXPECT_TRUE(folderContent().isEmpty());
}

// A start clears what writes of a killed run left throughout the folder it owns, and nothing
// else: neither what only looks like it (a user's copy beside a file, another program's
// temporary, the shape of a name that is not quite it), nor anything a link leads to.
TEST(WholeFileLeftoversTest, OnlyTheUnfinishedCopiesOfKilledWritesAreRemoved)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(elsewhere.isValid());
    const QDir root(dir.path());
    // A leftover is a dot, the file's name, a dot, six letters or digits, and ".unfinished". The
    // near misses each break one part: no leading dot, a hyphen among the six, five characters
    // instead of six, an empty name between the two dots, or something after the ending.
    const struct {
        const char* path;
        bool removed;
    } files[] = {
        {".QX.defaults.aB3xY9.unfinished", true},
        {"Library/Preferences/.QX.defaults.000000.unfinished", true},
        {"Documents/deep/er/.web_default.json.ZZzz99.unfinished", true},
        {"Library/Preferences/QX.defaults", false},
        {"Library/Preferences/QX.defaults.backup", false},
        {"Library/Preferences/QX.defaults.aB3xY9", false},
        {"Library/Preferences/.QX.defaults.aB3xY9", false},
        {"Library/Preferences/.QX.defaults.aB3xY9.unfinished.txt", false},
        {"Library/Preferences/QX.defaults.aB3xY9.unfinished", false},
        {"Library/Preferences/.QX.defaults.aB3x-9.unfinished", false},
        {"Library/Preferences/.QX.defaults.aB3xY.unfinished", false},
        {"Library/Preferences/..aB3xY9.unfinished", false},
        {"Library/Preferences/.unfinished", false},
        {"Library/.org.chromium.Chromium.aB3xY9", false},
    };
    for (const auto& file : files) {
        ASSERT_TRUE(root.mkpath(QFileInfo(root.filePath(QLatin1String(file.path))).path()));
        // Each file holds its own path as content, so the check at the end can tell that a kept
        // file was not altered.
        ASSERT_TRUE(fnd::WholeFile::write(root.filePath(QLatin1String(file.path)), file.path));
    }
    // A folder of that name is nobody's write; a link of that name, to a folder or a file
    // outside, is followed nowhere.
    ASSERT_TRUE(root.mkpath(QStringLiteral("Library/.folder.aB3xY9.unfinished")));
    // The outside file has a matching name on purpose: if the sweep went through the linked
    // folder, it would delete it.
    const QString outsideFile = elsewhere.filePath(QStringLiteral(".notes.aB3xY9.unfinished"));
    ASSERT_TRUE(fnd::WholeFile::write(outsideFile, "the user's"));
    ASSERT_EQ(::symlink(QFile::encodeName(outsideFile).constData(),
                        QFile::encodeName(root.filePath(QStringLiteral("Library/.link.aB3xY9.unfinished"))).constData()),
              0);
    // This link has an ordinary name but leads to a folder with a matching file in it, so it tests
    // the descent into folders. The link above tests the match on the link's own name.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(root.filePath(QStringLiteral("Library/linked"))).constData()),
              0);

    // Three is the number of rows marked as removed; the folder and the links of matching shape
    // are not counted.
    EXPECT_EQ(fnd::WholeFile::removeLeftovers(dir.path()), 3);

    for (const auto& file : files)
        EXPECT_EQ(QFileInfo::exists(root.filePath(QLatin1String(file.path))), !file.removed) << file.path;
    EXPECT_EQ(readAll(root.filePath(QStringLiteral("Library/Preferences/QX.defaults"))),
              QByteArray("Library/Preferences/QX.defaults"));
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("Library/.folder.aB3xY9.unfinished"))).isDir());
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("Library/.link.aB3xY9.unfinished"))).isSymLink());
    EXPECT_EQ(readAll(outsideFile), QByteArray("the user's"));
    // A root that does not exist is no error, there is simply nothing to remove.
    EXPECT_EQ(fnd::WholeFile::removeLeftovers(dir.filePath(QStringLiteral("missing"))), 0);
}

} // namespace
