// Scaling sizes and placing rectangles.
#include "Framework/QXFramework/QXAvatarView/QXGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(Geometry, SizesScaleAndShrinkToFitButNeverGrow)
{
    struct Case {
        QSizeF size, maximum, expected;
    };
    // The smaller of the two ratios decides: 192x64 in 96x64 gives min(0.5, 1) = 0.5, so 96x32,
    // and 64x192 gives 1/3. A ratio above 1 is not applied, so 50x50 stays.
    const Case cases[] = {
        {{192, 64}, {96, 64}, {96, 32}},
        {{50, 50}, {96, 64}, {50, 50}},
        {{96, 64}, {96, 64}, {96, 64}},
        {{64, 192}, {96, 64}, {64.0f / 3.0f, 64}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QXSizeScaledToFitSize(c.size, c.maximum), c.expected) << c.size.width() << "x" << c.size.height();
    EXPECT_EQ(QXSizeScaledByFactor(QSizeF(48, 20), 2), QSizeF(96, 40));
}

TEST(Geometry, CentringRoundsHalvesAwayFromZero)
{
    // (15 - 10) / 2 = 2.5 becomes 3, and x keeps its 4.
    EXPECT_EQ(QXRectCenteredVerticallyInRect(QRectF(4, 0, 8, 10), QRectF(0, 0, 30, 15)), QRectF(4, 3, 8, 10));
    // A rectangle taller than its container sticks out: (15 - 20) / 2 = -2.5 becomes -3.
    EXPECT_EQ(QXRectCenteredVerticallyInRect(QRectF(4, 0, 8, 20), QRectF(0, 0, 30, 15)), QRectF(4, -3, 8, 20));
    EXPECT_EQ(QXRectCenteredHorizontallyInRect(QRectF(0, 7, 10, 4), QRectF(100, 0, 15, 9)), QRectF(103, 7, 10, 4));
}

TEST(Geometry, AlignmentPositionsRowByRow)
{
    const QRectF a(0, 0, 10, 10);
    const QRectF b(100, 200, 50, 30);
    // Position p stands for column p % 3 and row p / 3. The middle column starts at 100 + (50 -
    // 10) / 2 = 120, the middle row at 200 + (30 - 10) / 2 = 210.
    const QPointF expected[] = {{100, 200}, {120, 200}, {140, 200}, {100, 210}, {120, 210},
                                {140, 210}, {100, 220}, {120, 220}, {140, 220}};
    for (unsigned p = 0; p < 9; ++p)
        EXPECT_EQ(QXRectAlignedInRect(a, b, p), QRectF(expected[p], QSizeF(10, 10))) << p;
    // A position past 8 returns the rectangle unmoved.
    EXPECT_EQ(QXRectAlignedInRect(a, b, 9), a);
    EXPECT_EQ(QXRectAlignedInRect(a, b, 1000), a);
}

} // namespace
