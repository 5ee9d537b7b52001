// Snapshots of a view and the curl-up transition on the manual clock.
#include "UiTestSupport.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewSnapshot.h"
#include "platform/ui/ViewTransition.h"

namespace {

using uitest::UiTest;
using ui::View;

// Puts a red page in a container on the window, with animations switched on. Tests move time by
// hand through advance() and look for the transition's cover among the container's subviews in
// front of the page.
class ViewTransitionTest : public UiTest {
protected:
    void SetUp() override
    {
        // Has to come first, as window() is used a few lines down.
        UiTest::SetUp();
        View::setAnimationsEnabled(true);
        container = new View(QRectF(0, 0, 320, 400));
        window()->addSubview(container);
        page = new View(QRectF(10, 20, 100, 80));
        page->setBackgroundColor(ui::Color::redColor());
        container->addSubview(page);
    }
    void advance(double seconds) { clock_->advance(fnd::seconds(seconds)); }
    // The views in front of the page.
    std::vector<View*> coverOfPage() const
    {
        std::vector<View*> above;
        const auto& views = container->subviews();
        // The page must still be in the container, because the copy starts one place past where it
        // is found. The result is a copy, unaffected by views that come or go later.
        const auto at = std::find(views.begin(), views.end(), page);
        above.assign(at + 1, views.end());
        return above;
    }
    // Works in the bitmap's own pixels, so the image's scale does not matter.
    static QColor centreColour(const ui::Image& image)
    {
        const QImage& bitmap = image.qImage();
        return bitmap.pixelColor(bitmap.width() / 2, bitmap.height() / 2);
    }

    View* container = nullptr;
    View* page = nullptr;
};

TEST_F(ViewTransitionTest, SnapshotShowsTheVisiblePartOfAView)
{
    const ui::Image shot = ui::snapshotOfView(page);
    EXPECT_EQ(shot.size(), QSizeF(100, 80));
    EXPECT_EQ(centreColour(shot), QColor(Qt::red));

    // A scrolled view is taken as it shows, from its offset on.
    auto* scroller = new ui::ScrollView(QRectF(0, 0, 100, 50));
    scroller->setContentSize(QSizeF(200, 50));
    // Lies in the right half of the content. At offset 0 the scroller shows x 0 to 100 and no
    // blue; at offset 100 the blue view fills it.
    auto* right = new View(QRectF(100, 0, 100, 50));
    right->setBackgroundColor(ui::Color::blueColor());
    scroller->addSubview(right);
    container->addSubview(scroller);
    EXPECT_NE(centreColour(ui::snapshotOfView(scroller)), QColor(Qt::blue));
    scroller->setContentOffset(QPointF(100, 0));
    EXPECT_EQ(centreColour(ui::snapshotOfView(scroller)), QColor(Qt::blue));
}

TEST_F(ViewTransitionTest, CurlUpLiftsTheOldLookOffTheViewAndGoes)
{
    // Filled by the stop callback during a later advance(), so it has to live as long as the
    // animation.
    QStringList stops;
    View::beginAnimationsContext(QStringLiteral("close"), nullptr);
    View::setAnimationDuration(0.4);
    View::setAnimationCurve(ui::AnimationCurve::Linear);
    View::setAnimationDidStopSelector([&](const QString& id, bool finished, void*) {
        stops << id + (finished ? QStringLiteral(" finished") : QStringLiteral(" cut"));
    });
    // Asked for inside the animation block and before the colour changes: the old look is taken at
    // this point, and a later call would picture the page already blue.
    ui::setAnimationTransitionForViewCache(ui::ViewAnimationTransition::CurlUp, page, true);
    page->setBackgroundColor(ui::Color::blueColor());
    View::commitAnimations();

    // The old, red look lies over the page, which is already blue underneath.
    auto cover = coverOfPage();
    ASSERT_EQ(cover.size(), 1u);
    auto* curled = dynamic_cast<ui::ImageView*>(cover[0]);
    ASSERT_TRUE(curled);
    EXPECT_EQ(curled->frame(), page->frame());
    EXPECT_EQ(centreColour(curled->image()), QColor(Qt::red));
    // The cover lies over the page, so it must let touches through while it curls.
    EXPECT_FALSE(curled->isUserInteractionEnabled());

    advance(0.2);
    // Stops the test if the cover has already gone, since curled would then point to a removed
    // view.
    ASSERT_EQ(coverOfPage().size(), 1u);
    // Half way (within a frame of the 60-a-second animation) the page is half as high, still
    // hanging from the top edge.
    EXPECT_NEAR(curled->frame().height(), 40, 4);
    EXPECT_NEAR(curled->frame().top(), page->frame().top(), 1e-6);

    // The clock now stands at 0.45 seconds, past the end, so the cover is removed and the stop
    // callback reports the animation as finished.
    advance(0.25);
    EXPECT_TRUE(coverOfPage().empty());
    EXPECT_EQ(stops, QStringList{"close finished"});
}

TEST_F(ViewTransitionTest, NoCurlOutsideAnAnimationOrWithoutASuperviewOrWhenAnimationsAreOff)
{
    ui::setAnimationTransitionForViewCache(ui::ViewAnimationTransition::CurlUp, page, true);
    EXPECT_TRUE(coverOfPage().empty());

    // Has no superview, so there is nowhere to lay a cover over it.
    View loose(QRectF(0, 0, 10, 10));
    View::beginAnimationsContext(QString(), nullptr);
    ui::setAnimationTransitionForViewCache(ui::ViewAnimationTransition::CurlUp, &loose, true);
    ui::setAnimationTransitionForViewCache(ui::ViewAnimationTransition::None, page, true);
    View::commitAnimations();
    EXPECT_TRUE(coverOfPage().empty());

    // The block and the superview are both in place this time; the switch alone has to hold the
    // curl back.
    View::setAnimationsEnabled(false);
    View::beginAnimationsContext(QString(), nullptr);
    ui::setAnimationTransitionForViewCache(ui::ViewAnimationTransition::CurlUp, page, true);
    View::commitAnimations();
    EXPECT_TRUE(coverOfPage().empty());
}

} // namespace
