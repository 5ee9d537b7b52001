// Pictures whose headers declare a canvas far larger than their data are refused before any
// decoder allocates and clears it; ordinary pictures, broken ones included, still reach it.
#include "platform/ui/Image.h"
#include "platform/ui/ImageDataCheck.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// The defaults describe a complete one-pixel GIF, so a case sets only the fields it is about.
struct GifShape {
    int screenWidth = 1;
    int screenHeight = 1;
    int frames = 1;
    int frameWidth = 1;
    int frameHeight = 1;
    int frameLeft = 0;
    bool trailer = true;
};

// A GIF of `frames` frames, each one pixel of colour index 1 in the frame's box (the decoder
// fills the rest of the box with nothing), after a two-colour global table.
QByteArray gif(const GifShape& shape)
{
    QByteArray bytes("GIF89a");
    // GIF stores its 16-bit numbers low byte first: 1537 is 0x0601 and is written as 01 06. Values
    // must fit in 0 to 65535.
    const auto word = [&](int value) {
        bytes.append(char(value & 0xFF));
        bytes.append(char(value >> 8 & 0xFF));
    };
    word(shape.screenWidth);
    word(shape.screenHeight);
    // The lengths are given explicitly because these literals contain zero bytes, which would
    // otherwise end them early.
    bytes.append("\x80\x00\x00", 3);
    bytes.append("\x00\x00\x00\xFF\xFF\xFF", 6);
    for (int i = 0; i < shape.frames; ++i) {
        bytes.append("\x21\xF9\x04\x00\x00\x00\x00\x00", 8);
        bytes.append(char(0x2C));
        word(shape.frameLeft);
        word(0);
        word(shape.frameWidth);
        word(shape.frameHeight);
        bytes.append(char(0));
        bytes.append("\x02\x02\x44\x01\x00", 5);
    }
    if (shape.trailer)
        bytes.append(char(0x3B));
    return bytes;
}

// Encodes an opaque red picture in memory. The buffer writes straight into `bytes`, which
// therefore has to outlive it.
QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ImageDataCheckTest, GifCanvasAndFramesAreBoundedBeforeDecoding)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
    };
    // About 24 million declared pixels around a frame of one pixel.
    GifShape huge;
    huge.screenWidth = 1537;
    huge.screenHeight = 15617;
    // 2048 x 2048, or 4,194,304 pixels, must pass, and one more row must not. The pair pins the
    // limit from both sides.
    GifShape atLimit;
    atLimit.screenWidth = 2048;
    atLimit.screenHeight = 2048;
    GifShape overLimit = atLimit;
    overLimit.screenHeight = 2049;
    // With a screen of zero by zero, the size has to be taken from the frame.
    GifShape noScreenWideFrame;
    noScreenWideFrame.screenWidth = 0;
    noScreenWideFrame.screenHeight = 0;
    noScreenWideFrame.frameWidth = 60000;
    noScreenWideFrame.frameHeight = 60000;
    // The frame itself is one pixel, so only its offset gives the canvas away: it reaches column
    // 3001 on a screen 3000 high.
    GifShape noScreenFarFrame;
    noScreenFarFrame.screenWidth = 0;
    noScreenFarFrame.screenHeight = 3000;
    noScreenFarFrame.frameLeft = 3000;
    // One such canvas is a quarter of the largest allowed, so only the number of frames can refuse
    // it: 64 pass and 65 do not.
    GifShape manyFrames;
    manyFrames.screenWidth = 1024;
    manyFrames.screenHeight = 1024;
    manyFrames.frames = 65;
    GifShape enoughFrames = manyFrames;
    enoughFrames.frames = 64;
    // No frame and no trailer follow, so the declared screen alone must be enough for a refusal.
    GifShape truncatedHuge = huge;
    truncatedHuge.frames = 0;
    truncatedHuge.trailer = false;
    GifShape small;
    small.screenWidth = 16;
    small.screenHeight = 16;
    small.frames = 3;

    // Input that is not a GIF, or is too short to tell its size, is expected to pass this check.
    // "GIF90a" is followed by bytes that would read as a huge screen, so the signature has to be
    // compared in full.
    const std::vector<Case> cases{
        {"logical screen of 1537x15617 around one pixel", gif(huge), true},
        {"the largest canvas", gif(atLimit), false},
        {"one row over the largest canvas", gif(overLimit), true},
        {"no screen, a frame of 60000x60000", gif(noScreenWideFrame), true},
        {"no screen, a frame placed far right", gif(noScreenFarFrame), true},
        {"65 frames of 1024x1024", gif(manyFrames), true},
        {"64 frames of 1024x1024", gif(enoughFrames), false},
        {"a huge screen and nothing after it", gif(truncatedHuge), true},
        {"a header cut short", QByteArray("GIF89a\x01"), false},
        {"three frames of 16x16", gif(small), false},
        {"a PNG", png(QSize(4, 4)), false},
        {"not a picture", QByteArray("GIF90a\xFF\xFF\xFF\xFF"), false},
        {"nothing", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text means the data is accepted; on a mismatch the text is printed as the
        // reason.
        const QString refusal = ui::imageDataRefusal(c.bytes);
        EXPECT_EQ(!refusal.isEmpty(), c.refused) << refusal.toStdString();
        // The image loader must honour the refusal too. Accepted cases are not decoded here, as
        // some of them are no pictures at all.
        if (c.refused) {
            EXPECT_TRUE(ui::Image::imageWithDataScale(c.bytes, 2).isNull());
        }
    }
}

TEST(ImageDataCheckTest, AcceptedPicturesStillDecode)
{
    GifShape small;
    small.screenWidth = 16;
    small.screenHeight = 8;
    small.frames = 3;
    // At scale 2 the 16 x 8 pixels become 8 x 4 points.
    const ui::Image gifImage = ui::Image::imageWithDataScale(gif(small), 2);
    ASSERT_FALSE(gifImage.isNull());
    EXPECT_EQ(gifImage.size(), QSizeF(8, 4));

    const ui::Image pngImage = ui::Image::imageWithData(png(QSize(5, 3)));
    ASSERT_FALSE(pngImage.isNull());
    // Pixel (4, 2) is the last one of a 5 x 3 picture, so the data was decoded to its end.
    EXPECT_EQ(pngImage.qImage().pixelColor(4, 2), QColor(Qt::red));
}

} // namespace
