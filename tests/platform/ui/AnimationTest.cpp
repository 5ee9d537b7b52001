// View animations on the manual clock: the model value changes at once, the layer moves frame
// by frame, completions report whether the animation ran to its end; with animations disabled
// everything is instant.
#include "UiTestSupport.h"

#include "platform/ui/Animator.h"
#include "platform/ui/Layer.h"

namespace {

using uitest::UiTest;
using ui::View;

// These tests start animations on a single view and move a manual clock forward, so each moment of
// an animation can be examined without waiting. The view's own properties give the model value,
// while its layer gives what is shown at the current clock time. Completions and stop callbacks
// write into local vectors or counters, which tell whether an animation ran to its end, was cut
// short or was dropped. Every test starts with a 100 by 100 view at the window's origin, so its
// centre is (50, 50).
class AnimationTest : public UiTest {
protected:
    // The base set-up runs first because the window used below comes from it. Animations are then
    // switched on explicitly, since the tests depend on values that take time to arrive.
    void SetUp() override
    {
        UiTest::SetUp();
        View::setAnimationsEnabled(true);
        view = new View(QRectF(0, 0, 100, 100));
        window()->addSubview(view);
    }
    // Time passes only through this call as far as the tests are concerned; between two calls the
    // layer can be read repeatedly at the same instant.
    void advance(double seconds) { clock_->advance(fnd::seconds(seconds)); }
    View* view = nullptr;
};

TEST_F(AnimationTest, ModelChangesAtOnceAndLayerFollowsTheCurve)
{
    std::vector<bool> finished;
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, ui::AnimationOption::CurveLinear, [&] {
            view->setCenter(QPointF(150, 50));
            view->setAlpha(0);
        },
        [&](bool done) { finished.push_back(done); });
    EXPECT_EQ(view->center(), QPointF(150, 50)); // the model answers the new value at once
    // No clock time has passed yet, so the layer still stands at its starting point.
    EXPECT_EQ(view->layer()->position(), QPointF(50, 50));
    // Half of a linear second: x is halfway from 50 to 150, which is 100, and the opacity is
    // halfway from 1 to 0.
    advance(0.5);
    EXPECT_NEAR(view->layer()->position().x(), 100, 2);
    EXPECT_NEAR(view->layer()->opacity(), 0.5, 0.02);
    EXPECT_TRUE(finished.empty());
    // The total is now 1.1 s, past the end. The layer must land exactly on the model value, so
    // these checks have no tolerance.
    advance(0.6);
    EXPECT_EQ(view->layer()->position(), QPointF(150, 50));
    EXPECT_EQ(view->layer()->opacity(), 0);
    EXPECT_EQ(finished, std::vector<bool>{true});
}

TEST_F(AnimationTest, DelayHoldsTheOldValueAndEaseInStartsSlowly)
{
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0.5, ui::AnimationOption::CurveEaseIn, [&] { view->setCenter(QPointF(150, 50)); }, nullptr);
    // At 0.4 s the 0.5 s delay is still running.
    advance(0.4);
    EXPECT_EQ(view->layer()->position(), QPointF(50, 50));
    // The clock is at 0.75 s, which is 0.25 s into the movement. A linear curve would have covered
    // 25 of the 100 points, so an ease-in must have moved, but by less than that.
    advance(0.35); // a quarter of the way in time
    EXPECT_GT(view->layer()->position().x(), 50);
    EXPECT_LT(view->layer()->position().x(), 50 + 25);
}

TEST_F(AnimationTest, ANewAnimationOfTheSamePropertyReplacesTheOld)
{
    std::vector<bool> first, second;
    View::animateWithDurationAnimationsCompletion(1.0, [&] { view->setCenter(QPointF(150, 50)); },
                                                  [&](bool done) { first.push_back(done); });
    advance(0.5);
    // Kept so that the position just after the replacement can be compared with the one just
    // before it.
    const QPointF midway = view->layer()->position();
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, ui::AnimationOption::BeginFromCurrentState, [&] { view->setCenter(QPointF(50, 150)); },
        [&](bool done) { second.push_back(done); });
    // The replaced animation reports false as soon as the new one starts, before the clock moves
    // again.
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_EQ(view->layer()->position(), midway); // from where it is, not from the old end
    advance(1.1);
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_EQ(view->layer()->position(), QPointF(50, 150));
}

TEST_F(AnimationTest, ASetOutsideAnAnimationStopsIt)
{
    std::vector<bool> finished;
    View::animateWithDurationAnimationsCompletion(1.0, [&] { view->setAlpha(0); }, [&](bool done) { finished.push_back(done); });
    advance(0.3);
    // This plain set takes effect on the layer immediately and ends the running fade, whose
    // completion hears false.
    view->setAlpha(0.7);
    EXPECT_EQ(finished, std::vector<bool>{false});
    EXPECT_NEAR(view->layer()->opacity(), 0.7, 1e-9);
}

TEST_F(AnimationTest, LegacyBlockWithRepeatAutoreverseAndDidStopSelector)
{
    // The value is of no interest. The object only needs a lifetime, because the callback is tied
    // to the delegate being alive.
    auto delegate = std::make_shared<int>(0);
    std::vector<std::pair<QString, bool>> stops;
    // The settings up to the commit belong to this block, and the property change must come
    // between begin and commit to be animated by it.
    View::beginAnimationsContext(QStringLiteral("menu"), nullptr);
    View::setAnimationDuration(0.1);
    View::setAnimationCurve(ui::AnimationCurve::Linear);
    // With autoreverse, 1.5 passes of 0.1 s are one whole pass forward and half a pass back, 0.15
    // s in all.
    View::setAnimationRepeatCount(1.5);
    View::setAnimationRepeatAutoreverses(true);
    View::setAnimationDelegate(delegate);
    View::setAnimationDidStopSelector([&](const QString& id, bool done, void*) { stops.emplace_back(id, done); });
    view->setTransform(QTransform::fromTranslate(20, 0));
    View::commitAnimations();
    // At 0.12 s the way back is one fifth done, so the offset is about 20 - 4 = 16, inside the
    // range checked below.
    advance(0.12); // on the way back in the second (reversed) pass, which ends at 0.15 s
    EXPECT_GT(view->layer()->affineTransform().dx(), 12);
    EXPECT_LT(view->layer()->affineTransform().dx(), 19);
    EXPECT_TRUE(stops.empty());
    advance(0.05);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0], std::make_pair(QStringLiteral("menu"), true));
    // Half of the way back would leave the offset at 10. Once the animation has ended the layer
    // shows the model's 20 instead.
    EXPECT_EQ(view->layer()->affineTransform(), QTransform::fromTranslate(20, 0)); // ends at the model value
}

TEST_F(AnimationTest, AGoneDelegateHearsNothing)
{
    auto delegate = std::make_shared<int>(0);
    int stops = 0;
    View::beginAnimationsContext(QString(), nullptr);
    View::setAnimationDelegate(delegate);
    View::setAnimationDidStopSelector([&](const QString&, bool, void*) { ++stops; });
    view->setAlpha(0.5);
    View::commitAnimations();
    // Drops the only owner while the animation is under way. The running animation must not keep
    // the delegate alive, and its stop callback must stay silent.
    delegate.reset();
    advance(1);
    EXPECT_EQ(stops, 0);
}

TEST_F(AnimationTest, DeletingAnAnimatedViewDropsTheCompletion)
{
    int completions = 0;
    View::animateWithDurationAnimationsCompletion(1.0, [&] { view->setAlpha(0); }, [&](bool) { ++completions; });
    // Deleting the view removes its running animation too. The pointer is cleared because the
    // fixture's member would otherwise dangle.
    delete view;
    view = nullptr;
    // Goes well past the 1 s duration, so a completion that was merely late would have shown up.
    advance(2);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(ui::Animator::shared().hasRunningAnimations());
}

TEST_F(AnimationTest, DisabledAnimationsAreInstantAndCompleteAtOnce)
{
    // Undoes what the set-up switched on.
    View::setAnimationsEnabled(false);
    std::vector<bool> finished;
    View::animateWithDurationAnimationsCompletion(5.0, [&] { view->setFrame(QRectF(10, 10, 20, 20)); },
                                                  [&](bool done) { finished.push_back(done); });
    // The clock has not moved, yet the completion has run inside the call and reports true despite
    // the 5 s duration.
    EXPECT_EQ(finished, std::vector<bool>{true});
    // The layer is placed by its centre, so an origin of 10 and a size of 20 give 10 + 10 = 20 on
    // both axes, while its bounds keep a zero origin.
    EXPECT_EQ(view->layer()->position(), QPointF(20, 20));
    EXPECT_EQ(view->layer()->bounds(), QRectF(0, 0, 20, 20));
    EXPECT_FALSE(ui::Animator::shared().hasRunningAnimations());
}

} // namespace
