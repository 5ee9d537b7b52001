/*
 * Dumps a view tree as text and holds it against a stored outline. The dump and a picture go to
 * the review folder first, so they are there whatever the comparison gives. An equal outline ends
 * the check; otherwise the stored file is rewritten, and the test fails unless an update was asked
 * for. After such a rewrite the next run with the same tree passes.
 */
#include "tests/support/ViewOutline.h"

#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace qxtest {

namespace {

bool writeText(const QString& path, const QString& text)
{
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    // The text replaces the old file only here, and a failed write makes commit() return false, so
    // write() needs no check of its own.
    return file.commit();
}

// "line N: expected … / actual …" for the first line that differs.
QString firstDifference(const QString& expected, const QString& actual)
{
    const QStringList want = expected.split(u'\n');
    const QStringList got = actual.split(u'\n');
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QString w = i < want.size() ? want.at(i) : QStringLiteral("<end>");
        const QString g = i < got.size() ? got.at(i) : QStringLiteral("<end>");
        if (w != g)
            return QStringLiteral("line %1\n  expected: %2\n  actual:   %3").arg(i + 1).arg(w, g);
    }
    return QString();
}

} // namespace

void expectViewOutlineIn(ui::View* root, const QString& name, const QString& outlineDir, const QString& reviewDir)
{
    // Leaves only this function; the calling test goes on.
    ASSERT_NE(root, nullptr);
    const QString actual = ui::TestDriver::dumpViewTree(root);

    const QString reviewBase = reviewDir + QLatin1Char('/') + name;
    EXPECT_TRUE(writeText(reviewBase + QStringLiteral(".txt"), actual)) << "cannot write " << reviewBase.toStdString();
    EXPECT_TRUE(ui::TestDriver::saveViewToPng(root, reviewBase + QStringLiteral(".png")))
        << "cannot write " << reviewBase.toStdString() << ".png";

    const QString outlinePath = outlineDir + QLatin1Char('/') + name + QStringLiteral(".txt");
    const bool update = qEnvironmentVariable("QX_UPDATE_OUTLINES") == QLatin1String("1");
    QFile file(outlinePath);
    const bool exists = file.open(QIODevice::ReadOnly);
    const QString expected = exists ? QString::fromUtf8(file.readAll()) : QString();
    file.close();
    // `exists` tells an empty outline from one that could not be opened, since both give an empty
    // `expected`.
    if (exists && expected == actual)
        return;

    const bool written = writeText(outlinePath, actual);
    if (update) {
        EXPECT_TRUE(written) << "cannot write " << outlinePath.toStdString();
        return;
    }
    if (!exists) {
        ADD_FAILURE() << "no outline " << outlinePath.toStdString()
                      << (written ? " (the actual one was written there: review it and check it in)" : "")
                      << "\n" << actual.toStdString();
        return;
    }
    ADD_FAILURE() << "view outline " << name.toStdString() << " differs at "
                  << firstDifference(expected, actual).toStdString()
                  << (written ? "\n(the actual outline replaced it: review `git diff` and check it in or revert)"
                              : "\n(cannot write the actual outline there)")
                  << "\nreview: " << reviewBase.toStdString() << ".png";
}

} // namespace qxtest
