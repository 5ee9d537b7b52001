#include "modules/edisc/QXEdiscManager.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(EdiscSizeText, BinaryUnitsWithOneCommaDecimal)
{
    const struct {
        std::uint64_t size;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 kB"},
        {1536, "1,5 kB"},
        {1048575, "1024 kB"},
        {1048576, "1 MB"},
        {5 * 1048576 + 1048576 / 4, "5,2 MB"},
        {1073741824, "1 GB"},
        {1610612736, "1,5 GB"},
        {~std::uint64_t(0), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXEdiscManager::formatSize(c.size), QString::fromUtf8(c.text)) << c.size;
}

TEST(EdiscIcons, ExtensionFoundInItsListWhateverTheCase)
{
    auto& icons = QXEdiscManager::iconProvider();
    const struct {
        const char* fileName;
        const char* image;
    } cases[] = {
        {"photo.JPG", "edisc_icon_image"},
        {"a.jpeg", "edisc_icon_image"},
        {"a.tar.gz", "edisc_icon_archive"},
        {"a.jp", "edisc_icon_image"}, // a match need not end at a comma
        {"a.peg", ""},                // but must start at one
        {"README", ""},
        {"", ""},
        {"notes.", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(icons.iconNameForFileName(QString::fromUtf8(c.fileName)), QString::fromUtf8(c.image)) << c.fileName;

    const ui::Image fallback = QXEdiscManager::defaultIcon();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(QXEdiscManager::iconWithFileName(QStringLiteral("README")), fallback);
    EXPECT_EQ(QXEdiscManager::iconWithFileName({}), fallback);
    const ui::Image picture = QXEdiscManager::iconWithFileName(QStringLiteral("photo.JPG"));
    ASSERT_TRUE(picture);
    EXPECT_NE(picture, fallback);
    EXPECT_EQ(QXEdiscManager::iconWithFileName(QStringLiteral("x.png")), picture) << "loaded once and kept";
    for (const ui::Image& special : {icons.folderIcon(), icons.symlinkIcon(), icons.publicFolderIcon(),
                                     icons.forFriendsFolderIcon()})
        EXPECT_TRUE(special);
}
