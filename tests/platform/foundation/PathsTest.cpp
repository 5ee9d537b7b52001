/*
 * Checks how file names from elsewhere are reduced to a single usable component, and where the
 * program's folders lie. The name tests compare inputs with exact results, an empty string meaning
 * that no usable name is left. The folder test moves the data root, which is shared by the whole
 * process, and puts it back at the end.
 */
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

TEST(Paths, SafeFileNameKeepsOneHarmlessComponent)
{
    struct Case {
        QString input;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("photo.jpg"), QStringLiteral("photo.jpg")},
        {QStringLiteral("../x"), QStringLiteral("x")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("a/b"), QStringLiteral("b")},
        {QStringLiteral("a\\b"), QStringLiteral("b")},
        {QStringLiteral("a/"), QString()},
        {QString(), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("dir/.."), QString()},
        {QStringLiteral(" .. "), QString()},
        {QStringLiteral("x\x01y\n\x7f"), QStringLiteral("xy")},
        {QString(QChar(0x85)) + QStringLiteral("x"), QStringLiteral("x")},                 // C1 control
        {QString(QChar(0x202E)) + QStringLiteral("gpj.exe"), QStringLiteral("gpj.exe")},   // right-to-left override
        {QString::fromUtf8("zdjęcie 😀.png"), QString::fromUtf8("zdjęcie 😀.png")},
        {QStringLiteral("  spaced  "), QStringLiteral("spaced")},
        {QStringLiteral("\n\t"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(fnd::paths::safeFileName(c.input), c.expected);
    }
}

// The limit counts UTF-8 bytes, not characters. With 300 repeats, whole characters fit up to 254
// bytes for "ą" (127 of 2), 252 for the emoji (63 of 4) and 255 for "a", so all three lie above
// 250.
TEST(Paths, LongNamesAreCutToWholeCharactersWithin255Bytes)
{
    for (const QString& unit : {QString::fromUtf8("ą"), QString::fromUtf8("😀"), QStringLiteral("a")}) {
        const QString name = fnd::paths::safeFileName(unit.repeated(300));
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_GT(name.toUtf8().size(), 250);
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name); // no half of a surrogate pair left
        EXPECT_TRUE(name.startsWith(unit));
        EXPECT_FALSE(name.back().isHighSurrogate());
    }
}

TEST(Paths, SafeChildPathStaysInItsFolder)
{
    EXPECT_EQ(fnd::paths::safeChildPath(QStringLiteral("/data/x/"), QStringLiteral("../../etc/passwd")),
              QStringLiteral("/data/x/passwd"));
    // A refused name gives an empty path, not the folder itself, so callers must check for it.
    EXPECT_TRUE(fnd::paths::safeChildPath(QStringLiteral("/data/x"), QStringLiteral("..")).isEmpty());
}

TEST(Paths, FoldersLiveUnderTheMovableRoot)
{
    const QString before = fnd::paths::dataRoot();
    EXPECT_EQ(before, QDir::cleanPath(qEnvironmentVariable("QX_DATA_ROOT")));

    // The directory is deleted when this object goes out of scope, so the root must be moved away
    // from it before the test ends.
    QTemporaryDir dir;
    fnd::paths::initFromArguments({QStringLiteral("qx"), QStringLiteral("--data-root"), dir.path()});
    const QString root = QDir::cleanPath(dir.path());
    EXPECT_EQ(fnd::paths::dataRoot(), root);
    struct Case {
        QString folder;
        QString expected;
    };
    // Built after the root was moved, as each call answers for the root in force at that moment.
    const Case cases[] = {
        {fnd::paths::documents(), root + QStringLiteral("/Documents")},
        {fnd::paths::library(), root + QStringLiteral("/Library")},
        {fnd::paths::caches(), root + QStringLiteral("/Library/Caches")},
        {fnd::paths::temporary(), root + QStringLiteral("/tmp")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.folder, c.expected);
        // The temporary directory started out empty, so the folders must have been created by the
        // code under test.
        EXPECT_TRUE(QFileInfo(c.folder).isDir());
    }

    // The option is also accepted as one argument joined by an equals sign, and a later call
    // replaces the earlier root.
    fnd::paths::initFromArguments({QStringLiteral("qx"), QStringLiteral("--data-root=") + dir.path() + QStringLiteral("/b")});
    EXPECT_EQ(fnd::paths::dataRoot(), root + QStringLiteral("/b"));

    fnd::paths::setDataRoot(QString()); // back to the environment's root
    EXPECT_EQ(fnd::paths::dataRoot(), before);
}

} // namespace
