// The operations added to colours, fonts, images and buttons: pixel operations on small
// bitmaps, proportional scaling, resolution-independent loading and colour components.
#include "ViewsTestSupport.h"

#include "Framework/QXFramework/QXCategories/UIButton+QXColor.h"
#include "Framework/QXFramework/QXCategories/UIColor+QXRGBAComponents.h"
#include "Framework/QXFramework/QXCategories/UIFont+QXOSPorting.h"
#include "Framework/QXFramework/QXCategories/UIImage+Extras.h"

#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <QTemporaryDir>

#include <memory>

namespace {

// One row of unpremultiplied pixels (red, green, blue, alpha).
ui::Image pixelRow(const std::vector<QColor>& colors, qreal scale = 1)
{
    // An unpremultiplied format keeps the colours exactly as given, even where alpha is below 255.
    QImage bitmap(int(colors.size()), 1, QImage::Format_ARGB32);
    for (size_t i = 0; i < colors.size(); ++i)
        bitmap.setPixelColor(int(i), 0, colors[i]);
    return ui::Image(bitmap, scale);
}

// The stored bytes of one pixel: red, green, blue, alpha (premultiplied).
std::array<int, 4> storedPixel(const ui::Image& image, int x)
{
    // The conversion fixes the byte order as red, green, blue, alpha on any machine, so the bytes
    // can be read by position. Just the top row is looked at, which suits the bitmaps of pixelRow.
    const QImage bytes = image.qImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const uchar* p = bytes.constScanLine(0) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

TEST(ImageOperations, GreyAndChannelProductsAreTruncatedAndKeepAlpha)
{
    // Each pixel has a task: 0 has three different channels for the grey sum, 1 is white, 2 has
    // values that get truncated or capped, 3 is transparent and 4 opaque for the alpha checks. The
    // scale of 2 shows whether a result keeps it.
    const ui::Image source = pixelRow({QColor(10, 20, 30), QColor(255, 255, 255), QColor(255, 200, 1),
                                       QColor(0, 0, 0, 0), QColor(100, 100, 100, 255)},
                                      2);
    // The grey value is 0.3 red + 0.59 green + 0.11 blue, the same for the three channels.
    const ui::Image grey = imageInGrayscale(source);
    EXPECT_EQ(storedPixel(grey, 0), (std::array<int, 4>{18, 18, 18, 255})); // 3 + 11.8 + 3.3 = 18.1
    // White is the edge case for truncation: the sum must reach 255, since anything just below
    // would end as 254.
    EXPECT_EQ(storedPixel(grey, 1), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(grey.scale(), 2);

    const ui::Image half = imageByMultiblyingWithRGB(source, 0.5f);
    EXPECT_EQ(storedPixel(half, 2), (std::array<int, 4>{127, 100, 0, 255})); // 127.5 and 0.5 truncated
    const ui::Image mixed = imageByMultiplyingWithRedGreenBlue(source, 1.0f, 1.5f, 2.0f);
    EXPECT_EQ(storedPixel(mixed, 2), (std::array<int, 4>{255, 255, 2, 255})); // 200 × 1.5 capped
    // Alpha must not be multiplied along with the colours, or the 0.5 factor would make opaque
    // pixels half transparent.
    for (const ui::Image& result : {grey, half, mixed}) {
        EXPECT_EQ(storedPixel(result, 3)[3], 0);
        EXPECT_EQ(storedPixel(result, 4)[3], 255);
    }
    // QImage shares its pixels between copies, so an operation that wrote into the shared data
    // would show up here.
    EXPECT_EQ(storedPixel(source, 0), (std::array<int, 4>{10, 20, 30, 255})) << "the source is left alone";
    EXPECT_TRUE(imageInGrayscale(ui::Image()).isNull());
}

TEST(ImageOperations, PixelBufferHoldsPremultipliedBytesAndTheScale)
{
    QXUIImageBuffer buffer;
    // At alpha 128 the red byte is stored as 200 * 128 / 255, about 100; the tolerance of 1 below
    // leaves room for rounding.
    ASSERT_TRUE(QXUIImageBufferInit(&buffer, pixelRow({QColor(200, 100, 50, 128)}, 2)));
    EXPECT_EQ(buffer.width, 1);
    EXPECT_EQ(buffer.height, 1);
    EXPECT_EQ(buffer.scale, 2);
    const uchar* p = buffer.data.constScanLine(0);
    EXPECT_NEAR(p[0], 100, 1);
    EXPECT_EQ(p[3], 128);
    // The scale has to travel through the buffer, as the image made from it has no other source
    // for it.
    EXPECT_EQ(QXUIImageBufferGetImage(buffer).scale(), 2);
    // A null image is reported by the return value, so callers have to check it before they use
    // the buffer.
    EXPECT_FALSE(QXUIImageBufferInit(&buffer, ui::Image()));
}

TEST(ImageOperations, ScalingProportionallyCentresThePicture)
{
    struct Case {
        QSize source;
        QRect drawn;
    };
    // 200x100 is scaled by min(0.5, 1) = 0.5 to 100x50 and starts at y = (100 - 50) / 2 = 25.
    // Unlike QXSizeScaledToFitSize this also enlarges: 50x50 fills the full 100x100.
    const Case cases[] = {
        {{200, 100}, {0, 25, 100, 50}},
        {{100, 200}, {25, 0, 50, 100}},
        {{50, 50}, {0, 0, 100, 100}},
        {{100, 100}, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        QImage bitmap(c.source, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::red);
        const ui::Image scaled = imageByScalingProportionallyToSize(ui::Image(bitmap), QSizeF(100, 100));
        // The result has the requested size even when the picture does not fill it; the rest is
        // transparent.
        ASSERT_EQ(scaled.qImage().size(), QSize(100, 100));
        const QImage out = scaled.qImage();
        const QRect d = c.drawn;
        EXPECT_EQ(out.pixelColor(d.center()).red(), 255);
        // The samples lie one pixel inside the picture and two pixels outside it, so blending
        // along the edge cannot disturb them.
        EXPECT_EQ(qAlpha(out.pixel(d.left() + 1, d.top() + 1)), 255) << c.source.width();
        if (d.top() > 0) {
            EXPECT_EQ(qAlpha(out.pixel(50, d.top() - 2)), 0) << "transparent band above";
        }
        if (d.left() > 0) {
            EXPECT_EQ(qAlpha(out.pixel(d.left() - 2, 50)), 0) << "transparent band left";
        }
    }
}

class ResolutionIndependentLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main screen is shared with other tests. Its scale is saved before the first
        // assertion because TearDown runs even when SetUp fails, and would otherwise set the
        // default of 1.
        previousScale_ = ui::Screen::mainScreen().scale();
        QImage one(4, 4, QImage::Format_ARGB32);
        one.fill(Qt::red);
        ASSERT_TRUE(one.save(dir_.filePath(QStringLiteral("pic.png"))));
        QImage two(8, 8, QImage::Format_ARGB32);
        two.fill(Qt::blue);
        ASSERT_TRUE(two.save(dir_.filePath(QStringLiteral("pic@2x.png"))));
    }
    void TearDown() override { ui::Screen::mainScreen().setScale(previousScale_); }
    // Removes the directory and both pictures when the fixture is destroyed.
    QTemporaryDir dir_;
    qreal previousScale_ = 1;
};

TEST_F(ResolutionIndependentLoading, DoubleResolutionFileOnlyOnADoubleScaleScreen)
{
    const QString path = dir_.filePath(QStringLiteral("pic.png"));
    ui::Screen::mainScreen().setScale(1);
    ui::Image image = imageResolutionIndependentWithContentsOfFile(path);
    EXPECT_EQ(image.scale(), 1);
    EXPECT_EQ(image.qImage().pixelColor(0, 0), QColor(Qt::red));

    ui::Screen::mainScreen().setScale(2);
    // The path is the same as before; the loader itself looks for the @2x file. Its 8 pixels at
    // scale 2 make 4 points, so the layout size does not depend on the file chosen.
    image = imageResolutionIndependentWithContentsOfFile(path);
    EXPECT_EQ(image.scale(), 2);
    EXPECT_EQ(image.size(), QSizeF(4, 4));
    EXPECT_EQ(image.qImage().pixelColor(0, 0), QColor(Qt::blue));

    // With neither file present the result is a null image, also on a screen of scale 2.
    EXPECT_TRUE(imageResolutionIndependentWithContentsOfFile(dir_.filePath(QStringLiteral("none.png"))).isNull());
}

TEST(ColourComponents, MonochromeAndRGBColours)
{
    qreal rgba[4] = {};
    // A monochrome colour has a single white value, which is spread over red, green and blue.
    rgbaTo(ui::Color::colorWithWhiteAlpha(0.5, 1), rgba);
    const qreal expected[4] = {0.5, 0.5, 0.5, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(rgba[i], expected[i], 1e-4) << i; // 16 bits a channel
    const ui::Color rgb = ui::Color::colorWithRedGreenBlueAlpha(0.2, 0.4, 0.6, 0.8);
    EXPECT_NEAR(red(rgb), 0.2, 1e-3);
    EXPECT_NEAR(green(rgb), 0.4, 1e-3);
    EXPECT_NEAR(blue(rgb), 0.6, 1e-3);
    EXPECT_NEAR(alpha(rgb), 0.8, 1e-3);
    EXPECT_TRUE(canProvideRGBAComponents(rgb));
    // A default-constructed colour has no components to give, so callers can ask this first.
    EXPECT_FALSE(canProvideRGBAComponents(ui::Color()));
    EXPECT_EQ(colorSpaceString(rgb), QStringLiteral("kCGColorSpaceModelRGB"));
    EXPECT_EQ(colorSpaceString(ui::Color::whiteColor()), QStringLiteral("kCGColorSpaceModelMonochrome"));

    // Monochrome and RGB are covered by the real colours above; these are the remaining names,
    // with 7 as the first number past the known models.
    const std::pair<int, const char*> names[] = {
        {-1, "kCGColorSpaceModelUnknown"}, {2, "kCGColorSpaceModelCMYK"},   {3, "kCGColorSpaceModelLab"},
        {4, "kCGColorSpaceModelDeviceN"},  {5, "kCGColorSpaceModelIndexed"}, {6, "kCGColorSpaceModelPattern"},
        {7, "Not a valid color space"},
    };
    for (const auto& [model, name] : names)
        EXPECT_EQ(colorSpaceStringForModel(model), QString::fromLatin1(name));
}

TEST(FontOperations, LineHeightFollowsTheSystemVersion)
{
    const ui::Font font = ui::Font::systemFontOfSize(14);
    ui::Device& device = ui::Device::currentDevice();
    // The system version is shared state, so it is kept here and put back at the end. The checks
    // in between are EXPECTs, which do not leave the test early.
    const QString previous = device.systemVersion();
    device.setSystemVersion(QStringLiteral("3.1.3"));
    // Before 4.0 the line height comes from leading, from 4.0 on from lineHeight.
    EXPECT_EQ(qxLineHeight(font), font.leading());
    device.setSystemVersion(QStringLiteral("4.0"));
    EXPECT_EQ(qxLineHeight(font), font.lineHeight());
    device.setSystemVersion(previous);
}

TEST(ButtonOperations, ButtonWithTwoBackgrounds)
{
    QImage bitmap(10, 10, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::gray);
    const ui::Image normal(bitmap);
    // copy() gives the highlighted image pixel data of its own.
    const ui::Image pressed(bitmap.copy());
    // The caller owns the returned button, as it has no parent view here.
    std::unique_ptr<ui::Button> button(buttonWithImageForNormalStateAndImageForHighlightedState(normal, pressed));
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateFlag::Normal), normal);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateFlag::Highlighted), pressed);
    EXPECT_EQ(button->titleColorForState(ui::ControlStateFlag::Normal), ui::Color::whiteColor());
    EXPECT_EQ(button->titleLabel()->shadowOffset(), QSizeF(0, -0.7));
    EXPECT_TRUE(button->titleLabel()->font().isBold());
}

} // namespace
