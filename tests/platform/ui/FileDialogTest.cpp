#include "platform/ui/FileDialog.h"

#include "platform/ui/Appearance.h"

#include "tests/support/EventLoop.h"
#include "tests/support/PictureLightness.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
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
