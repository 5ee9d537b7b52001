// The root screen's bars on their own: the module bar's layout, counts, taps and sliding
// selection mark, the action bar's title, badge, taps and activity indicator, and the outline
// drawing aid.
#include "tests/shell/RootScreenTestSupport.h"

#include "shell/UIView_DrawRect.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXBadge/QXBadgedButton.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <chrono>

namespace shell_test {
namespace {

using namespace std::chrono_literals;

// At scale 1 a pixel is a point, so the image's width in points is the number given, cut to a
// whole one.
ui::Image iconOfWidth(qreal width)
{
    QImage bitmap(int(width), 40, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::gray);
    return ui::Image::imageWithCGImageScaleOrientation(bitmap, 1, ui::Image::Orientation::Up);
}

std::vector<qreal> buttonXs(const QXNavigationBarView& bar)
{
    std::vector<qreal> xs;
    for (QXBadgedButton* button : bar.moduleButtonsArray())
        xs.push_back(button->frame().x());
    return xs;
}

using RootViewsTest = RootScreenTest;

TEST_F(RootViewsTest, ModuleBarSpreadsItsIconsOverTheWidth)
{
    struct Case {
        qreal iconWidth;
        std::vector<qreal> xs;
    };
    // Five entries on 320 points get 64 each. The expected left edge is the icon centred in its
    // slot, less one point: (64 - 50) / 2 - 1 = 6 for the narrow icon and 0 - 1 = -1 for the one
    // that fills its slot. Each further entry adds 64.
    const Case cases[] = {
        {50, {6, 70, 134, 198, 262}},
        {64, {-1, 63, 127, 191, 255}},
    };
    for (const auto& [iconWidth, xs] : cases) {
        QXNavigationBarView bar(QRectF(0, 0, 320, 40));
        const std::vector<ui::Image> icons(5, iconOfWidth(iconWidth));
        bar.setIconsSelectedIcons(icons, icons);
        bar.layoutIfNeeded();
        EXPECT_EQ(buttonXs(bar), xs) << iconWidth;
        // The mark stands under the selected icon and overlaps the bar's bottom by 2 points.
        const QRectF mark = bar.selectedMark()->frame();
        // The first icon's centre is 31 in both cases (6 + 25 and -1 + 32). Half the mark's width
        // is rounded down, so the mark starts on a whole point even when its width is odd.
        EXPECT_EQ(mark.left(), xs[0] + iconWidth / 2 - std::floor(mark.width() / 2)) << iconWidth;
        EXPECT_EQ(mark.bottom(), 42) << iconWidth;
    }
}

TEST_F(RootViewsTest, ModuleBarCountsShowOnlyFromOneAndOnlyWithinTheBar)
{
    QXNavigationBarView bar(QRectF(0, 0, 320, 40));
    const auto badges = [&] {
        QStringList shown;
        // Visibility decides, not the text alone: a hidden badge counts as none whatever string it
        // still holds.
        for (QXBadgedButton* button : bar.moduleButtonsArray())
            shown.append(button->badgeView()->isHidden() ? QString() : button->badge());
        return shown;
    };
    // The count comes first and the index second: entry 0 gets 3, entry 4 gets 12.
    bar.setNotificationCountForIndex(3, 0);
    bar.setNotificationCountForIndex(12, 4);
    EXPECT_EQ(badges(), (QStringList{"3", "", "", "", "12"}));
    // Zero and a negative count both hide a badge that was showing. Indexes 5 and -1 lie just
    // outside the five entries on either side and must change nothing.
    bar.setNotificationCountForIndex(0, 0);
    bar.setNotificationCountForIndex(-2, 4);
    bar.setNotificationCountForIndex(7, 5);
    bar.setNotificationCountForIndex(7, -1);
    EXPECT_EQ(badges(), (QStringList{"", "", "", "", ""}));
}

TEST_F(RootViewsTest, AnIconTapShowsItsEntryAndForgetsThePreviousURL)
{
    shownRoot();
    // Two modules are needed: only when the second replaces the first does the root screen have a
    // previous URL to forget.
    root->showModule(module<RecordingContacts>());
    root->showModule(module<RecordingRecent>());
    ASSERT_EQ(root->previousSelectedURL(), QStringLiteral("qx-contacts"));

    ui::TestDriver::tap(root->navigationBar()->moduleButtonsArray()[0]);
    // The request is the bare scheme with its colon, while previousSelectedURL above holds the
    // scheme without one.
    EXPECT_EQ(appDelegate->calls, QStringList{"qx-contacts:"});
    EXPECT_TRUE(root->previousSelectedURL().isEmpty());
}

TEST_F(RootViewsTest, AnAnimatedSelectionSlidesTheMarkInFourTenthsOfASecond)
{
    QXNavigationBarView bar(QRectF(0, 0, 320, 40));
    const std::vector<ui::Image> icons(5, iconOfWidth(50));
    bar.setIconsSelectedIcons(icons, icons);
    bar.layoutIfNeeded();
    ui::ImageView* mark = bar.selectedMark();
    const qreal from = mark->center().x();

    ui::View::setAnimationsEnabled(true);
    bar.selectIconAnimate(2, true);
    const qreal to = mark->center().x();
    // Two entries further at 64 points each. The view's centre takes its final value at once; the
    // layer's position is what moves with the clock, so the checks during the slide read the
    // layer.
    EXPECT_EQ(to, from + 128);
    EXPECT_EQ(mark->layer()->position().x(), from) << "the mark starts where it stood";
    clock_->advance(200ms);
    EXPECT_GT(mark->layer()->position().x(), from);
    EXPECT_LT(mark->layer()->position().x(), to);
    // 200 and 210 ms make 410, just past the 400 ms slide, so the end is checked without relying
    // on the exact last tick.
    clock_->advance(210ms);
    EXPECT_EQ(mark->layer()->position().x(), to);
    EXPECT_FALSE(ui::Animator::shared().isAnimating(mark));

    // Without animation the mark jumps at the next layout pass.
    bar.selectIconAnimate(4, false);
    // The selection alone leaves the mark at entry 2; the layout pass below moves it to entry 4, 4
    // * 64 = 256 points from the start.
    EXPECT_EQ(mark->center().x(), to);
    bar.layoutIfNeeded();
    EXPECT_EQ(mark->center().x(), from + 256);
    EXPECT_FALSE(ui::Animator::shared().isAnimating(mark));
    EXPECT_TRUE(bar.moduleButtonsArray()[4]->isSelected());
    EXPECT_FALSE(bar.moduleButtonsArray()[2]->isSelected());
}

TEST_F(RootViewsTest, ActionBarCutsLongTitles)
{
    shownRoot();
    QXActionBarView* bar = root->actionBar();
    // Sixteen characters still fit whole. From seventeen on, the first sixteen are kept and three
    // dots added, so a cut title is nineteen long. The Polish title shows that characters count,
    // not bytes: its sixteen kept letters take 24 bytes in UTF-8.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"Kontakty", "Kontakty"},
        {"abcdefghijklmnop", "abcdefghijklmnop"},
        {"abcdefghijklmnopq", "abcdefghijklmnop..."},
        {"Zażółć gęślą jaźń i tak dalej", "Zażółć gęślą jaź..."},
    };
    for (const auto& [title, shown] : cases) {
        bar->setTitleString(QString::fromUtf8(title));
        EXPECT_EQ(bar->titleString(), QString::fromUtf8(shown)) << title;
    }
}

TEST_F(RootViewsTest, AnEmptyTitleCentresTheIcon)
{
    shownRoot();
    QXActionBarView* bar = root->actionBar();
    ui::TestDriver::layout();
    // With an empty image the centre checks below would say nothing about where a real icon
    // stands.
    ASSERT_FALSE(bar->titleIcon()->image().size().isEmpty());
    // The centre of a bar 320 points wide and 40 high; half a point is allowed for an icon placed
    // on whole points.
    EXPECT_NEAR(bar->titleIcon()->frame().center().x(), 160, 0.5);
    EXPECT_NEAR(bar->titleIcon()->frame().center().y(), 20, 0.5);

    // Beside a title the icon stands left of it, by the icon offset.
    bar->setTitleString(QStringLiteral("Kontakty"));
    bar->setIconOffset(4);
    // The new title and offset reach the frames only through layout, so it has to run before they
    // are compared.
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->titleIcon()->frame().right(), bar->titleLabel()->frame().left() - 4);
}

TEST_F(RootViewsTest, TheBadgeCountsChatNotificationsBesideTheMenuButton)
{
    shownRoot();
    root->showModule(module<RecordingContacts>());
    root->actionBarClicked(); // collapsed: the badge may show
    QXActionBarView* bar = root->actionBar();
    ASSERT_TRUE(bar->isBadgeButtonVisible());
    bar->layoutIfNeeded();
    // Two conditions must hold for the badge to show: the collapsed header permits it, and there
    // must be something to count. Here only the first is met.
    EXPECT_TRUE(bar->badgeButton()->isHidden()) << "no notifications";

    for (int i = 0; i < 3; ++i)
        addNotification(QStringLiteral("qx-chats"));
    addNotification(QStringLiteral("qx-life")); // not what the badge opens
    bar->layoutIfNeeded();
    EXPECT_FALSE(bar->badgeButton()->isHidden());
    // Four notifications were added, but the "qx-life" one is left out of the count.
    EXPECT_EQ(bar->badgeButton()->text(), QStringLiteral("3"));
    EXPECT_EQ(bar->badgeButton()->frame().right(), bar->menuButton()->frame().left() - 5);
    EXPECT_EQ(bar->badgeButton()->frame().y(), 8); // round((40 - 25) / 2)

    ui::TestDriver::tap(bar->badgeButton());
    EXPECT_EQ(appDelegate->calls, QStringList{"qx-recent:/index"}) << "the badge opens the recent list";

    // Expanded, the badge is not shown whatever the count.
    root->actionBarClicked();
    bar->layoutIfNeeded();
    EXPECT_TRUE(bar->badgeButton()->isHidden());
}

TEST_F(RootViewsTest, ATapBetweenTheButtonsReachesTheRootScreen)
{
    shownRoot();
    const auto contacts = module<RecordingContacts>();
    root->showModule(contacts);
    QXActionBarView* bar = root->actionBar();
    ASSERT_FALSE(bar->backVisible());
    // Showing the module has already written its activation and appearance entries; clearing them
    // leaves only what the tap causes.
    contacts->log.clear();

    ui::TestDriver::tap(bar, QPointF(10, 20));
    // The module is asked first and, with handlesActionBarTap unset, leaves the tap to the root
    // screen, which collapses the header.
    EXPECT_EQ(contacts->log, (QStringList{"actionBarClicked", "headerDidCollapse"}));
    EXPECT_FALSE(root->isTheNavigationBarVisible());

    contacts->log.clear();
    root->setBackButtonVisible(true);
    // The same point as before now lies on the back button, so the module gets "back" alone and
    // the header does not toggle.
    ui::TestDriver::tap(bar, QPointF(10, 20));
    EXPECT_EQ(contacts->log, QStringList{"back"});

    // The menu button's area is the menu's.
    contacts->log.clear();
    ui::TestDriver::tap(bar, QPointF(300, 20));
    EXPECT_TRUE(contacts->log.isEmpty());
    EXPECT_NE(ui::TestDriver::visibleActionSheet(), nullptr);
}

TEST_F(RootViewsTest, TheActivityIndicatorFadesInAndOutInHalfASecond)
{
    shownRoot();
    QXActionBarView* bar = root->actionBar();
    ui::ActivityIndicatorView* indicator = bar->activityIndicator();
    ui::Label* message = bar->activityMessageLabel();

    root->showActivityIndicatorWithMessage(QString());
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_EQ(indicator->alpha(), 1);
    EXPECT_EQ(message->alpha(), 0) << "an empty message stays transparent";
    root->hideActivityIndicator();
    // Animations have not been switched on yet, so hiding stops the spinner at once, without the
    // clock moving.
    EXPECT_FALSE(indicator->isAnimating());

    ui::View::setAnimationsEnabled(true);
    root->showActivityIndicatorWithMessage(QStringLiteral("Ładowanie"));
    // Half of the 500 ms fade, where the layer's opacity must lie strictly between its ends; the
    // 260 ms below bring the total to 510, past the end.
    clock_->advance(250ms);
    EXPECT_GT(indicator->layer()->opacity(), 0);
    EXPECT_LT(indicator->layer()->opacity(), 1);
    clock_->advance(260ms);
    EXPECT_EQ(indicator->layer()->opacity(), 1);
    EXPECT_EQ(message->layer()->opacity(), 1);
    EXPECT_EQ(message->text(), QStringLiteral("Ładowanie"));

    root->hideActivityIndicator();
    clock_->advance(250ms);
    EXPECT_TRUE(indicator->isAnimating()) << "it spins while it fades";
    // A show during the fade takes it over: the indicator keeps spinning.
    root->showActivityIndicatorWithMessage(QString());
    // Long enough for both the interrupted fade-out, which had 250 ms left, and the new fade-in to
    // finish. If the old fade's completion still stopped the spinner, the next check would fail.
    clock_->advance(600ms);
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_EQ(indicator->layer()->opacity(), 1);
    root->hideActivityIndicator();
    clock_->advance(600ms);
    EXPECT_FALSE(indicator->isAnimating());
    // The last show had an empty message, so the label must end transparent although "Ładowanie"
    // was visible earlier.
    EXPECT_EQ(message->layer()->opacity(), 0);
}

TEST(DrawRectTest, StrokesTheOutlineInTheColour)
{
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The scope makes the painter the current context for the drawing call. It is declared
        // after the painter and so ends before it, and both are gone before the pixels are read.
        ui::GraphicsContextScope scope(&painter);
        drawRectRedGreenBlue(QRectF(0, 0, 60, 40), 1, 0, 0);
    }
    EXPECT_EQ(image.pixelColor(30, 0), QColor(Qt::red)) << "top edge";
    // Column 59 is the last of 60, as row 39 is the last of 40: the stroke has to fall inside the
    // rectangle, or the right and bottom edges would be lost beyond the image.
    EXPECT_EQ(image.pixelColor(59, 20), QColor(Qt::red)) << "right edge";
    EXPECT_EQ(image.pixelColor(30, 39), QColor(Qt::red)) << "bottom edge";
    EXPECT_EQ(image.pixelColor(0, 20), QColor(Qt::red)) << "left edge";
    // The middle keeps the white it was filled with, which tells an outline from a filled
    // rectangle.
    EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::white)) << "inside";
}

} // namespace
} // namespace shell_test
