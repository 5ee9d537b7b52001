/*
 * Checks how the manager writes file sizes and which icon it picks for a file name. The icon tests
 * go from the name lookup to the loaded images, and the last one counts pixel colours to tell a
 * drawn picture from a plain sheet.
 */
#include "modules/edisc/QXEdiscManager.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSet>

#include <cstdint>

namespace {

// How many distinct colours the image's opaque pixels have: a sheet drawn in one colour with
// an outline has two, a picture has many.
qsizetype opaqueColourCount(const ui::Image& image)
{
    // The conversion gives plain ARGB values whatever format the image was loaded in. Partly
    // transparent pixels are left out, since blended edges would add shades and raise the count.
    const QImage pixels = image.qImage().convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (qAlpha(pixels.pixel(x, y)) == 255)
                colours.insert(pixels.pixel(x, y));
    return colours.size();
}

} // namespace

TEST(EdiscSizeText, BinaryUnitsWithOneCommaDecimal)
{
    // The unit is chosen before rounding: 1048575 bytes are 1023.999 kB and show as "1024 kB", not
    // "1 MB". 5.25 MB shows as "5,2 MB", a zero decimal is dropped, and the largest 64-bit value
    // gives an empty text.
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
    // No match gives an empty name here. Falling back to the default icon is left to
    // iconWithFileName, which is checked further down.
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

TEST(EdiscIcons, PictureFilesShowADrawnPictureNotASheetOfPaper)
{
    auto& icons = QXEdiscManager::iconProvider();
    const ui::Image document = icons.iconWithName(QStringLiteral("edisc_icon_document"));
    // Without this check a missing document icon would let the comparisons below pass for no
    // reason.
    ASSERT_TRUE(document);
    const char* pictures[] = {"wakacje.jpg", "Obrazek_2013-05-06 12.30.45.jpg", "zrzut.PNG", "anim.gif"};
    for (const char* name : pictures) {
        const ui::Image icon = QXEdiscManager::iconWithFileName(QString::fromUtf8(name));
        ASSERT_TRUE(icon) << name;
        EXPECT_NE(icon, document) << name;
        EXPECT_NE(icon, QXEdiscManager::defaultIcon()) << name;
        // Eight lies well above the two colours of an outlined sheet.
        EXPECT_GE(opaqueColourCount(icon), 8) << name << ": a flat tile, not a picture";
    }
}
