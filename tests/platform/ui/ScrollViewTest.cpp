// Scroll views: a drag moves the content offset within its range (the edges give way at half
// speed and spring back), pages snap, the delegate follows along, and two fingers zoom.
#include "UiTestSupport.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"

#include <functional>
#include <string>

namespace {

using ui::ScrollView;
using ui::TestDriver;

class Recorder : public ui::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView*) override { log.push_back("begin"); }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView*, bool decelerate) override
    {
        log.push_back(decelerate ? "end+decelerate" : "end");
    }
    void scrollViewDidEndDecelerating(ScrollView*) override { log.push_back("stopped"); }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override { log.push_back("animated"); }
    ui::View* viewForZoomingInScrollView(ScrollView*) override { return zoomed; }
    void scrollViewDidEndZoomingWithViewAtScale(ScrollView*, ui::View*, qreal scale) override { endScale = scale; }
    int scrolls = 0;
    std::vector<std::string> log;
    ui::View* zoomed = nullptr;
    qreal endScale = 0;
};

class ScrollViewTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        scroll = new ScrollView(QRectF(0, 0, 320, 400));
        scroll->setContentSize(QSizeF(320, 1000));
        recorder = std::make_shared<Recorder>();
        scroll->setDelegate(recorder);
        window()->addSubview(scroll);
    }
    ScrollView* scroll = nullptr;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(ScrollViewTest, DragFollowsTheFingerAndTellsTheDelegate)
{
    // Points in the window's coordinates: the scroll view's own move with the content.
    TestDriver::touchDown(window(), QPointF(160, 300));
    TestDriver::touchMove(window(), QPointF(160, 280));
    TestDriver::touchMove(window(), QPointF(160, 200));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 100));
    EXPECT_TRUE(scroll->isDragging());
    clock_->advance(fnd::seconds(1)); // a slow release: no glide
    TestDriver::touchMove(window(), QPointF(160, 200));
    TestDriver::touchUp(window(), QPointF(160, 200));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 100));
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_GE(recorder->scrolls, 2);
}

TEST_F(ScrollViewTest, PastTheEdgeTheContentGivesWayAndSpringsBack)
{
    TestDriver::touchDown(window(), QPointF(160, 100));
    TestDriver::touchMove(window(), QPointF(160, 120));
    TestDriver::touchMove(window(), QPointF(160, 200));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, -50)); // 100 points pulled, half shown
    TestDriver::touchUp(window(), QPointF(160, 200));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"begin", "end+decelerate", "stopped"}));

    scroll->setBounces(false);
    TestDriver::swipe(scroll, QPointF(160, 100), QPointF(160, 300));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    // Content narrower than the view does not move sideways.
    TestDriver::swipe(scroll, QPointF(100, 100), QPointF(300, 100));
    EXPECT_EQ(scroll->contentOffset().x(), 0);
}

TEST_F(ScrollViewTest, PagingSnapsToTheNearestOrNextPage)
{
    scroll->setPagingEnabled(true);
    scroll->setContentSize(QSizeF(320, 2000)); // five pages of 400
    TestDriver::swipe(window(), QPointF(160, 350), QPointF(160, 250), *clock_, 2.0); // 100 points slowly: not half a page
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    TestDriver::swipe(window(), QPointF(160, 350), QPointF(160, 250), *clock_, 0.1); // the same distance, flicked
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 400));
}

TEST_F(ScrollViewTest, InsetsWidenTheRangeAndAnimatedScrollsReport)
{
    scroll->setContentInset(ui::EdgeInsets{50, 0, 30, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), QPointF(0, -50));
    EXPECT_EQ(scroll->maximumContentOffset(), QPointF(0, 1000 + 30 - 400));
    scroll->setContentOffsetAnimated(QPointF(0, 300), true);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 300));
    EXPECT_EQ(recorder->log, std::vector<std::string>{"animated"});
    scroll->scrollRectToVisibleAnimated(QRectF(0, 900, 10, 100), false);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 600));
}

// Whatever takes room from the content (it shrinks, an inset goes, the view grows) leaves the
// offset within the content's ends; only a finger holding the content keeps it past them until
// the release.
TEST_F(ScrollViewTest, TheOffsetStaysWithinContentThatShrinksOrAViewThatGrows)
{
    struct Case {
        const char* name;
        qreal from; // at the top or the end of the content, insets included
        std::function<void()> change;
        qreal to;
    };
    const qreal top = -50, end = 1000 + 80 - 400;
    const Case cases[] = {
        {"shorter content", end, [&] { scroll->setContentSize(QSizeF(320, 700)); }, 700 + 80 - 400},
        {"content shorter than the view", end, [&] { scroll->setContentSize(QSizeF(320, 100)); }, top},
        {"no bottom inset", end, [&] { scroll->setContentInset(ui::EdgeInsets{50, 0, 0, 0}); }, 1000 - 400},
        {"no top inset", top, [&] { scroll->setContentInset(ui::EdgeInsets{0, 0, 80, 0}); }, 0},
        {"a taller view", end, [&] { scroll->setFrame(QRectF(0, 0, 320, 480)); }, 1000 + 80 - 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setFrame(QRectF(0, 0, 320, 400));
        scroll->setContentSize(QSizeF(320, 1000));
        scroll->setContentInset(ui::EdgeInsets{50, 0, 80, 0});
        scroll->setContentOffset(QPointF(0, c.from));
        c.change();
        EXPECT_EQ(scroll->contentOffset(), QPointF(0, c.to));
    }

    // Held by a finger the content stays where the finger put it; the release brings it back.
    scroll->setFrame(QRectF(0, 0, 320, 400));
    scroll->setContentInset(ui::EdgeInsets{});
    scroll->setContentSize(QSizeF(320, 1000));
    scroll->setContentOffset(QPointF(0, 600));
    TestDriver::touchDown(window(), QPointF(160, 300));
    TestDriver::touchMove(window(), QPointF(160, 290));
    TestDriver::touchMove(window(), QPointF(160, 280));
    ASSERT_TRUE(scroll->isDragging());
    const QPointF held = scroll->contentOffset();
    scroll->setContentSize(QSizeF(320, 500));
    EXPECT_EQ(scroll->contentOffset(), held);
    clock_->advance(fnd::seconds(1)); // a slow release: no glide
    TestDriver::touchMove(window(), QPointF(160, 280));
    TestDriver::touchUp(window(), QPointF(160, 280));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 100));
}

TEST_F(ScrollViewTest, PinchZoomsTheDelegatesView)
{
    auto* content = new ui::View(QRectF(0, 0, 320, 400));
    scroll->addSubview(content);
    scroll->setContentSize(QSizeF(320, 400));
    recorder->zoomed = content;
    scroll->setMaximumZoomScale(3);
    TestDriver::pinch(scroll, QPointF(160, 200), 50, 100);
    EXPECT_NEAR(scroll->zoomScale(), 2, 1e-9);
    EXPECT_NEAR(recorder->endScale, 2, 1e-9);
    EXPECT_EQ(scroll->contentSize(), QSizeF(640, 800));
    EXPECT_EQ(content->frame(), QRectF(0, 0, 640, 800));
    scroll->setZoomScale(10); // limited to the maximum
    EXPECT_EQ(scroll->zoomScale(), 3);
}

} // namespace
