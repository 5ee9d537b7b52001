#include "platform/ui/FileDialog.h"

#include "tests/support/EventLoop.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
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

} // namespace
