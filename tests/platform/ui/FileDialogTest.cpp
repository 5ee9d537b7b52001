#include "platform/ui/FileDialog.h"

#include "platform/foundation/Language.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ToolkitSettings.h"
#include "platform/ui/Appearance.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/PictureLightness.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QListView>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file dialog speaks Polish whatever the system's language: its list dates and sizes its
// files as Polish writes them ("16.12.2026 10:00", "3,42 KiB"), not "16 Dec 2026".
TEST(FileDialogTest, TheListDatesAndSizesItsFilesInPolish)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("zdjęcie.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3500, 'x'));
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 16), QTime(10, 0)), QFileDevice::FileModificationTime));
    file.close();

    const auto dialog = ui::openFileDialog(QStringLiteral("Wybierz z galerii"), QStringLiteral("Obrazki (*.png)"));
    auto* list = dialog->proxyModel();
    ASSERT_NE(qobject_cast<ui::FileDialogLocaleModel*>(list), nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(list->sourceModel());
    ASSERT_NE(files, nullptr);
    dialog->setDirectory(dir.path());
    const QModelIndex folder = list->mapFromSource(files->index(dir.path()));
    ASSERT_TRUE(qxtest::runUntil([&] { return list->rowCount(folder) == 1; }));
    EXPECT_EQ(list->index(0, 0, folder).data().toString(), QStringLiteral("zdjęcie.png"));
    EXPECT_EQ(list->index(0, 1, folder).data().toString(), QStringLiteral("3,42 KiB"));
    EXPECT_EQ(list->index(0, 3, folder).data().toString(), QStringLiteral("16.12.2026 10:00"));
}

// Everything under `folder`, hidden entries too, as paths relative to it.
QStringList treeOf(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Started from another folder, as from a terminal, the client's dialog for a picture opens in
// the user's pictures, with the computer and the user's own home (named as the user named its
// folders) beside it; the dialog remembers what it
// remembers under the client's data root, and the user's home, the settings every program on
// the toolkit shares among them, is as it was after the dialog is closed.
TEST(FileDialogTest, ItOpensInTheUsersPicturesAndLeavesTheHomeAsItWas)
{
    if (qxtest::ranInFreshProcess("FileDialogTest.ItOpensInTheUsersPicturesAndLeavesTheHomeAsItWas"))
        return;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString home = folder.filePath(QStringLiteral("home"));
    const QString pictures = home + QStringLiteral("/Pictures");
    const QString startedIn = folder.filePath(QStringLiteral("terminal"));
    const QString root = folder.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(pictures) && QDir().mkpath(startedIn) && QDir().mkpath(home + QStringLiteral("/.config")));
    QFile shared(home + QStringLiteral("/.config/QtProject.conf"));
    ASSERT_TRUE(shared.open(QIODevice::WriteOnly));
    shared.write("[FileDialog]\nlastVisited=file:///srv\n");
    shared.close();
    qputenv("HOME", QFile::encodeName(home));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qunsetenv(name);
    ASSERT_TRUE(QDir::setCurrent(startedIn));
    // What the client's start does before any dialog.
    ASSERT_TRUE(fnd::installApplicationLanguage());
    fnd::paths::setDataRoot(root);
    fnd::keepToolkitSettingsInDataRoot();
    const QStringList before = treeOf(home);

    {
        const auto dialog = ui::openFileDialog(QStringLiteral("Wybierz z galerii"), QStringLiteral("Obrazki (*.png)"));
        dialog->show();
        qxtest::drainEvents();
        EXPECT_EQ(dialog->directory().absolutePath(), pictures);
        EXPECT_TRUE(dialog->sidebarUrls().contains(QUrl::fromLocalFile(home)));
        auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
        ASSERT_NE(places, nullptr);
        QStringList names;
        for (int row = 0; row < places->model()->rowCount(); ++row)
            names << places->model()->index(row, 0).data().toString();
        EXPECT_EQ(names, (QStringList{QStringLiteral("Komputer"), QStringLiteral("home"), QStringLiteral("Pictures")}));
        dialog->reject();
    }
    qxtest::drainEvents();
    EXPECT_EQ(QDir::homePath(), home);
    EXPECT_EQ(treeOf(home), before);
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    EXPECT_EQ(shared.readAll(), QByteArray("[FileDialog]\nlastVisited=file:///srv\n"));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Library/Preferences/QtProject.conf")))
        << "the dialog remembers nothing of its own";
}

// The dialog is drawn in the application's appearance: dark by night like the screens behind
// it, light by day, rather than always in the toolkit's light one.
TEST(FileDialogTest, TheDialogIsDrawnInTheApplicationsAppearance)
{
    const auto lightAgain = qScopeGuard([] { ui::Appearance::setCurrent(ui::Appearance::light()); });
    const struct {
        const char* name;
        ui::Appearance appearance;
        bool dark;
    } cases[] = {{"light", ui::Appearance::light(), false}, {"dark", ui::Appearance::dark(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Appearance::setCurrent(c.appearance);
        const auto dialog = ui::openFileDialog(QStringLiteral("Wybierz z galerii"), QStringLiteral("Obrazki (*.png)"));
        dialog->show();
        qxtest::drainEvents();
        const double gray = qxtest::meanGray(dialog->grab().toImage());
        if (c.dark) {
            EXPECT_LT(gray, 100) << "a light dialog over the dark screens";
        } else {
            EXPECT_GT(gray, 170);
        }
        dialog->hide();
    }
}

} // namespace
