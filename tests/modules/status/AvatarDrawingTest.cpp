/*
 * Draws avatars off screen and reads single pixels to find where the picture, the status icon and
 * the gift land. Most tests go through draw(), which calls the static drawing method on a white
 * canvas; the last one draws through a view. The layers have different plain colours, so a pixel's
 * colour tells which layer covers it, and white means that nothing was drawn there. A gift has to
 * have its picture loaded before it is drawn, which loadedGift() sees to.
 */
#include "modules/status/QXAvatarImage.h"
#include "modules/status/QXContactGift.h"

#include "platform/ui/GraphicsContext.h"
#include "tests/modules/status/ImagesTestSupport.h"

#include <QPainter>

namespace {

// qRgb sets alpha to 255, so the comparisons below also require the pixels to be fully opaque.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 255, 0);
// What the loopback gift pictures are filled with.
const QRgb kGiftColour = qRgb(200, 30, 30);

ui::Image solid(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return ui::Image(image);
}

// The avatar block drawn onto a white 80 x 80 canvas.
class AvatarDrawingTest : public qxtest::ImagesTest {
protected:
    QImage draw(const ui::Image& picture, bool rounded, const ui::Image& icon, const std::shared_ptr<QXContactGift>& gift,
                const QRectF& rect, bool onContactsList, bool isDescription)
    {
        QImage canvas(80, 80, QImage::Format_ARGB32);
        canvas.fill(kWhite);
        QPainter painter(&canvas);
        // Makes the painter the current graphics context, since the drawing call is not handed
        // one.
        ui::GraphicsContextScope scope(&painter);
        QXAvatarImage::drawAvatarForImage(picture, rounded, icon, gift, rect, onContactsList, isDescription);
        painter.end();
        return canvas;
    }

    std::shared_ptr<QXContactGift> loadedGift(const char* x, const char* y)
    {
        const QString xml = QStringLiteral("<Gift><GiftInfo tooltip=\"t\" imageUrl=\"%1\" x=\"%2\" y=\"%3\" ref=\"BottomRight\"/></Gift>")
                                .arg(fixture->url("/gifts/7/full.png").toString(), QLatin1String(x), QLatin1String(y));
        auto gift = std::make_shared<QXContactGift>(500, xml.toUtf8());
        gift->setImageController(controller);
        // The first call finds no picture yet, so the clock is moved on and the events run until
        // it is there. EXPECT is used because ASSERT cannot leave a function that returns a value.
        if (!gift->image()) {
            advance(2);
            EXPECT_TRUE(qxtest::runUntil([&] { return bool(gift->image()); }));
        }
        return gift;
    }

    const ui::Image avatar = solid(QSize(40, 40), kBlue);
    const ui::Image icon = solid(QSize(20, 20), kGreen);
};

// The picture and the rectangle are 60 wide, yet the drawing ends at 40: from 5 that covers pixels
// 5 to 44. So 5 + 39 is the last blue one and 5 + 41 is white.
TEST_F(AvatarDrawingTest, RoundedCornersClipToTheFortyPointSquareAtTheRectanglesOrigin)
{
    const QImage drawn = draw(solid(QSize(60, 60), kBlue), true, {}, nullptr, QRectF(5, 5, 60, 60), true, false);
    EXPECT_EQ(drawn.pixel(25, 25), kBlue);
    EXPECT_EQ(drawn.pixel(5 + 20, 5 + 39), kBlue);
    EXPECT_EQ(drawn.pixel(5 + 20, 5 + 41), kWhite) << "below the square, inside the rectangle";
    EXPECT_EQ(drawn.pixel(5 + 41, 5 + 20), kWhite) << "right of the square, inside the rectangle";
    for (const QPoint corner : {QPoint(5, 5), QPoint(44, 5), QPoint(44, 44), QPoint(5, 44)})
        EXPECT_EQ(drawn.pixel(corner), kWhite) << corner.x() << "," << corner.y() << " lies outside the corner arc";
    // Square corners without rounding.
    EXPECT_EQ(draw(avatar, false, {}, nullptr, QRectF(5, 5, 40, 40), true, false).pixel(5, 5), kBlue);
}

TEST_F(AvatarDrawingTest, TheStatusIconStandsAtFixedPointsAndOffTheListNoPictureIsDrawn)
{
    struct Case {
        bool picture;
        bool onContactsList;
        bool isDescription;
        QPoint iconAt;
    };
    // The icon's top left corner per case. On the list a picture lowers it from y 10 to 14, and a
    // description puts it at 6 with or without a picture. Off the list it stands at (13, 10).
    const Case cases[] = {
        {false, true, false, {10, 10}},
        {true, true, false, {10, 14}},
        {true, true, true, {10, 6}},
        {false, true, true, {10, 6}},
        {true, false, false, {13, 10}},
        {true, false, true, {13, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << c.picture << " list " << c.onContactsList << " description "
                                        << c.isDescription);
        // The rectangle lies away from the icon's corner, so the icon is told apart from it.
        const QImage drawn = draw(c.picture ? avatar : ui::Image(), true, icon, nullptr, QRectF(38, 38, 40, 40),
                                  c.onContactsList, c.isDescription);
        // The icon is 20 pixels wide and high, so offsets 0 and 19 are its first and last pixels
        // while -1 and 20 lie just outside. For (10, 14) that is green at (10, 14) and (29, 33),
        // white at (9, 13) and (30, 34).
        EXPECT_EQ(drawn.pixel(c.iconAt), kGreen);
        EXPECT_EQ(drawn.pixel(c.iconAt + QPoint(19, 19)), kGreen);
        EXPECT_EQ(drawn.pixel(c.iconAt - QPoint(1, 1)), kWhite);
        EXPECT_EQ(drawn.pixel(c.iconAt + QPoint(20, 20)), kWhite);
        // The middle of the rectangle, 38 + 20, well away from its rounded corners.
        EXPECT_EQ(drawn.pixel(58, 58), c.picture && c.onContactsList ? kBlue : kWhite);
    }
}

TEST_F(AvatarDrawingTest, TheGiftMovesByItsListOffsetAndShrinksToFifteenPoints)
{
    // Zero offsets in the XML, so the positions below come from the anchor and the list offset
    // alone.
    const auto gift = loadedGift("0", "0");
    // Anchored at the bottom right of (0, 3, 40, 40): (40, 43); beside a picture (-23, 7).
    QImage drawn = draw(avatar, true, {}, gift, QRectF(0, 3, 40, 40), true, false);
    // 40 - 23 = 17 and 43 + 7 = 50. Fifteen points from there cover 17 to 31 across and 50 to 64
    // down, so 32 and 65 are the first white ones.
    EXPECT_EQ(drawn.pixel(17, 50), kGiftColour);
    EXPECT_EQ(drawn.pixel(31, 64), kGiftColour);
    EXPECT_EQ(drawn.pixel(32, 64), kWhite);
    EXPECT_EQ(drawn.pixel(17, 65), kWhite);
    // Without a picture (8, -6): (48, 37).
    drawn = draw({}, true, {}, gift, QRectF(0, 3, 40, 40), true, false);
    // 40 + 8 = 48 and 43 - 6 = 37; the pixel to the left shows that the gift starts exactly there.
    EXPECT_EQ(drawn.pixel(48, 37), kGiftColour);
    EXPECT_EQ(drawn.pixel(47, 37), kWhite);
    // Off the list the gift stays at its anchor.
    drawn = draw(avatar, true, {}, gift, QRectF(0, 3, 40, 40), false, false);
    EXPECT_EQ(drawn.pixel(40, 43), kGiftColour);
    EXPECT_EQ(drawn.pixel(39, 43), kWhite);
}

TEST_F(AvatarDrawingTest, TheViewDrawsItsBadgesWithoutThePicture)
{
    QXAvatarImage view(QRectF(0, 0, 60, 60), true);
    view.setAvatar(avatar);
    view.setStatusIcon(icon);
    QImage canvas(60, 60, QImage::Format_ARGB32);
    canvas.fill(kWhite);
    {
        // The inner block ends the painting before the canvas is read.
        QPainter painter(&canvas);
        ui::GraphicsContextScope scope(&painter);
        view.drawRect(view.bounds());
    }
    // The same icon position as for a picture off the contacts list. The second point is clear of
    // the icon and stays white although the view has an avatar.
    EXPECT_EQ(canvas.pixel(13, 10), kGreen);
    EXPECT_EQ(canvas.pixel(5, 40), kWhite);
}

} // namespace
