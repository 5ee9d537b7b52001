// Gesture recognisers fed through the application's touch delivery, timed by the manual clock.
#include "UiTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Touch.h"

namespace {

using ui::GestureRecognizer;
using ui::TestDriver;

// Records what reaches the view itself.
class TouchLog : public ui::View {
public:
    using View::View;
    // One letter is added per delivery, so a test can compare the whole sequence as a string:
    // "bmme" is a down, two moves and an up.
    void touchesBeganWithEvent(const ui::TouchSet&, ui::Event*) override { log += "b"; }
    void touchesMovedWithEvent(const ui::TouchSet&, ui::Event*) override { log += "m"; }
    void touchesEndedWithEvent(const ui::TouchSet&, ui::Event*) override { log += "e"; }
    void touchesCancelledWithEvent(const ui::TouchSet&, ui::Event*) override { log += "c"; }
    std::string log;
};

// Gives a test a logging view in a window and a manual clock, so waits are stepped, not slept. A
// test attaches recognisers to the view, drives touches at it, then compares the recorded states
// with the view's own log.
class GestureTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The view starts 20 points down the window but at its left edge, so x is the same in both
        // coordinate systems and y is not.
        view = new TouchLog(QRectF(0, 20, 320, 400));
        window()->addSubview(view);
    }
    template <class R>
    std::shared_ptr<R> attach(std::vector<GestureRecognizer::State>& states)
    {
        // The action holds the caller's vector by reference, so the vector must outlive the last
        // touch or clock step. It copies the state at the moment of the call, because a recogniser
        // may be back at Possible by the time the test looks.
        auto r = std::make_shared<R>(ui::Target(), [&states](GestureRecognizer* g) { states.push_back(g->state()); });
        // Some tests drop the returned pointer and still expect states, so they rely on the view
        // to keep the recogniser alive.
        view->addGestureRecognizer(r);
        return r;
    }
    void advance(double s) { clock_->advance(fnd::seconds(s)); }
    TouchLog* view = nullptr;
};

using S = GestureRecognizer::State;

TEST_F(GestureTest, TapIsRecognisedAndTakesTheTouchFromTheView)
{
    std::vector<S> states;
    auto tap = attach<ui::TapGestureRecognizer>(states);
    TestDriver::tap(view, QPointF(100, 100));
    EXPECT_EQ(states, std::vector<S>{S::Recognized});
    EXPECT_EQ(view->log, "bc"); // the view began, then lost the touch to the recogniser
    EXPECT_EQ(tap->locationInView(view), QPointF(100, 100));
    EXPECT_EQ(tap->state(), S::Possible); // ready for the next gesture

    // Clearing the log leaves only the second tap in it. With cancelling off the view gets its
    // normal end, "be", instead of "bc".
    view->log.clear();
    tap->setCancelsTouchesInView(false);
    TestDriver::tap(view, QPointF(100, 100));
    EXPECT_EQ(view->log, "be");
}

TEST_F(GestureTest, TapFailsWhenTheFingerWanders)
{
    std::vector<S> states;
    attach<ui::TapGestureRecognizer>(states);
    // The finger goes 20 points down in two moves. That is too far for a tap, so the view keeps
    // the touch to its end.
    TestDriver::swipe(view, QPointF(100, 100), QPointF(100, 120), 2);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(view->log, "bmme");
}

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail)
{
    std::vector<S> singles, doubles;
    auto single = attach<ui::TapGestureRecognizer>(singles);
    auto twice = attach<ui::TapGestureRecognizer>(doubles);
    twice->setNumberOfTapsRequired(2);
    // Without this dependency the single tap would be reported at the first lift, as in the first
    // test.
    single->requireGestureRecognizerToFail(twice);

    TestDriver::tap(view, QPointF(50, 50));
    EXPECT_TRUE(singles.empty());
    advance(0.2);
    // The second tap comes 0.2 s later and two points to the side, and still counts as the pair's
    // second half.
    TestDriver::tap(view, QPointF(52, 50));
    EXPECT_EQ(doubles, std::vector<S>{S::Recognized});
    // A full second outlasts the 0.35 s window, so a single tap that was only delayed would show
    // up here. It also keeps the next tap from joining this pair.
    advance(1);
    EXPECT_TRUE(singles.empty());

    TestDriver::tap(view, QPointF(50, 50));
    advance(0.3);
    EXPECT_TRUE(singles.empty());
    advance(0.1); // the second tap did not come within 0.35 s
    EXPECT_EQ(singles, std::vector<S>{S::Recognized});
    EXPECT_EQ(doubles.size(), 1u);
}

TEST_F(GestureTest, LongPressBeginsAfterTheMinimumDurationAndFollowsTheFinger)
{
    std::vector<S> states;
    attach<ui::LongPressGestureRecognizer>(states);
    TestDriver::touchDown(view, QPointF(100, 100));
    // Nothing at 0.4 s and a start by 0.6 s put the minimum duration between the two.
    advance(0.4);
    EXPECT_TRUE(states.empty());
    advance(0.2);
    EXPECT_EQ(states, std::vector<S>{S::Began});
    EXPECT_EQ(view->log, "bc");
    // Once the press has begun, a 40-point move is reported as Changed. Before it begins, 15
    // points are enough to fail it, as the next test shows.
    TestDriver::touchMove(view, QPointF(140, 100));
    TestDriver::touchUp(view, QPointF(140, 100));
    EXPECT_EQ(states, (std::vector<S>{S::Began, S::Changed, S::Ended}));
}

TEST_F(GestureTest, LongPressFailsWhenLiftedEarlyOrMoved)
{
    // One vector covers both attempts, so the single check at the end proves that neither reported
    // anything.
    std::vector<S> states;
    attach<ui::LongPressGestureRecognizer>(states);
    TestDriver::touchDown(view, QPointF(100, 100));
    advance(0.3);
    TestDriver::touchUp(view, QPointF(100, 100));
    // Waiting on after the early lift shows that the pending press was dropped and does not fire
    // late.
    advance(1);
    TestDriver::touchDown(view, QPointF(100, 100));
    TestDriver::touchMove(view, QPointF(100, 115));
    advance(1);
    TestDriver::touchUp(view, QPointF(100, 115));
    EXPECT_TRUE(states.empty());
}

struct SwipeCase {
    const char* name;
    QPointF from;
    QPointF to;
    double seconds; // between the down and the strokes
    bool recognised;
};

class SwipeTest : public GestureTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeTest, OnlyQuickStrokesInAnAllowedDirectionCount)
{
    std::vector<S> states;
    auto swipe = attach<ui::SwipeGestureRecognizer>(states);
    swipe->setDirection(ui::SwipeGestureRecognizer::Right | ui::SwipeGestureRecognizer::Up);
    const SwipeCase& c = GetParam();
    TestDriver::touchDown(view, c.from);
    advance(c.seconds);
    // Four equal moves make up the stroke: "right" advances 25 points at a time. However early the
    // swipe is recognised, the remaining moves must not report it again, hence exactly one state.
    for (int i = 1; i <= 4; ++i)
        TestDriver::touchMove(view, c.from + (c.to - c.from) * (i / 4.0));
    TestDriver::touchUp(view, c.to);
    EXPECT_EQ(states.size(), c.recognised ? 1u : 0u) << c.name;
}

// A refused stroke is kept close to an accepted one: "left" is as long and level as needed, "too
// short" covers 25 points, and "too slow" differs from a good stroke by its 0.6 s pause. "right"
// also shows that drifting 10 points over 100 is tolerated.
INSTANTIATE_TEST_SUITE_P(
    Strokes, SwipeTest,
    ::testing::Values(SwipeCase{"right", QPointF(50, 100), QPointF(150, 110), 0, true},
                      SwipeCase{"up", QPointF(100, 300), QPointF(95, 200), 0, true},
                      SwipeCase{"left is not allowed", QPointF(150, 100), QPointF(50, 100), 0, false},
                      SwipeCase{"too short", QPointF(50, 100), QPointF(75, 100), 0, false},
                      SwipeCase{"too slanted", QPointF(50, 100), QPointF(110, 140), 0, false},
                      SwipeCase{"too slow", QPointF(50, 100), QPointF(150, 100), 0.6, false}),
    [](const ::testing::TestParamInfo<SwipeCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "too short"
        // becomes "too_short". The names must also stay unique within the suite.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST_F(GestureTest, PinchReportsTheScaleOfTheFingers)
{
    std::vector<S> states;
    auto pinch = attach<ui::PinchGestureRecognizer>(states);
    std::vector<qreal> scales;
    // This second action runs beside the one from attach. The fingers go from 50 to 100, so the
    // last scale is 100 / 50 = 2.
    pinch->addTargetAction(ui::Target(), [&](GestureRecognizer* g) { scales.push_back(static_cast<ui::PinchGestureRecognizer*>(g)->scale()); });
    TestDriver::pinch(view, QPointF(160, 200), 50, 100, 5);
    // This has to be an assertion that stops the test, since front() and back() on an empty vector
    // are undefined.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), S::Began);
    EXPECT_EQ(states.back(), S::Ended);
    EXPECT_NEAR(scales.back(), 2.0, 1e-9);
}

TEST_F(GestureTest, DelegateCanVetoTheStartOrHideTouches)
{
    struct Delegate : ui::GestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(GestureRecognizer*) override { return allowBegin; }
        bool gestureRecognizerShouldReceiveTouch(GestureRecognizer*, ui::Touch* touch) override
        {
            // Touches at x = 100 pass and those at x = 250 are hidden.
            return touch->locationInView(nullptr).x() < 200;
        }
        bool allowBegin = false;
    };
    auto delegate = std::make_shared<Delegate>();
    std::vector<S> states;
    auto tap = attach<ui::TapGestureRecognizer>(states);
    tap->setDelegate(delegate);
    TestDriver::tap(view, QPointF(100, 100));
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(view->log, "be"); // a refused recogniser leaves the touch to the view
    // With the start now allowed, only the touch filter can stop the next tap; the third tap
    // passes both checks.
    delegate->allowBegin = true;
    TestDriver::tap(view, QPointF(250, 100)); // never shown to the recogniser
    EXPECT_TRUE(states.empty());
    TestDriver::tap(view, QPointF(100, 100));
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(GestureTest, ARecogniserThatStartsMakesTheOthersFail)
{
    std::vector<S> pans, swipes;
    auto pan = attach<ui::PanGestureRecognizer>(pans);
    attach<ui::SwipeGestureRecognizer>(swipes);
    // Six moves of 25 points each: the first already starts the pan, while 25 points are still too
    // short for a swipe.
    TestDriver::swipe(view, QPointF(50, 100), QPointF(200, 100), 6);
    EXPECT_TRUE(swipes.empty()); // the pan started first (after 10 points)
    ASSERT_FALSE(pans.empty());
    EXPECT_EQ(pans.front(), S::Began);
    EXPECT_EQ(pans.back(), S::Ended);
    // The translation is the full 150 points, including the stretch travelled before the pan
    // began.
    EXPECT_EQ(pan->translationInView(view), QPointF(150, 0));
}

} // namespace
