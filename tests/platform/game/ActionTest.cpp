/*
 * Checks actions, scheduled handlers, scene changes and the random source of the game layer. Each
 * test works in the fixture's running scene and moves time with advance, which drives the
 * director's frames; nodes progress only while they belong to that scene and the animation is on.
 * Actions change a node's properties over time, while schedules call a handler under a key, once
 * or at an interval. Expected values follow from the time advanced, so the length and order of the
 * advances matter.
 */
#include "tests/platform/game/GameTestSupport.h"

#include "platform/game/Animate.h"
#include "platform/game/CallFunc.h"
#include "platform/game/DelayTime.h"
#include "platform/game/EaseIn.h"
#include "platform/game/FadeOut.h"
#include "platform/game/FadeTo.h"
#include "platform/game/MoveBy.h"
#include "platform/game/MoveTo.h"
#include "platform/game/Repeat.h"
#include "platform/game/RepeatForever.h"
#include "platform/game/Sequence.h"
#include "platform/game/Sprite.h"

#include <functional>
#include <vector>

namespace {

using namespace game;
using gametest::GameTest;

class ActionTest : public GameTest {};

// One sprite in the running scene; each case runs its actions on it and checks it at times
// since the start.
struct Checkpoint {
    // Seconds since the actions started. The times within a case must ascend, because the loop
    // advances by the difference from the previous one.
    double at;
    std::function<void(Sprite& sprite)> check;
};
struct ActionCase {
    const char* name;
    std::function<void(Sprite& sprite, ActionTest& test)> start;
    std::vector<Checkpoint> checkpoints;
};

TEST_F(ActionTest, ActionsOnTheManualClock)
{
    // The counter and the frames below are captured by reference in the cases, so they are
    // declared first and outlive them.
    int calls = 0;
    SpriteFrame first, second, third;
    const std::vector<ActionCase> cases = {
        {"eased move at half its time",
         [](Sprite& s, ActionTest&) {
             s.setPosition(QPointF(0, 0));
             // The rate is an exponent on the elapsed fraction: at half the time 0.5 squared is
             // 0.25, which gives (25, 10) on the way to (100, 40). At the end 1 squared is 1, so
             // the target is met exactly.
             s.runAction(EaseIn::actionWithActionRate(MoveTo::actionWithDurationPosition(1.0, QPointF(100, 40)), 2));
         },
         {{0.5, [](Sprite& s) { EXPECT_NEAR(s.position().x(), 25, 1e-6); EXPECT_NEAR(s.position().y(), 10, 1e-6); }},
          {1.0, [](Sprite& s) { EXPECT_EQ(s.position(), QPointF(100, 40)); EXPECT_EQ(s.numberOfRunningActions(), 0u); }}}},
        {"delay, fade and call in sequence",
         [&calls](Sprite& s, ActionTest&) {
             // The steps run one after another: the opacity stays at 255 until 0.5, is about half
             // at 0.75, and the call comes once, when the fade is done at 1.0.
             s.runAction(Sequence::actions({DelayTime::actionWithDuration(0.5), FadeTo::actionWithDurationOpacity(0.5, 0),
                                            CallFunc::actionWithNodeHandler([&calls, &s](Node* node) {
                                                EXPECT_EQ(node, &s);
                                                ++calls;
                                            })}));
         },
         {{0.5, [&calls](Sprite& s) { EXPECT_EQ(s.opacity(), 255); EXPECT_EQ(calls, 0); }},
          {0.75, [&calls](Sprite& s) { EXPECT_NEAR(s.opacity(), 128, 1); EXPECT_EQ(calls, 0); }},
          {1.0, [&calls](Sprite& s) { EXPECT_EQ(s.opacity(), 0); EXPECT_EQ(calls, 1); }},
          {2.0, [&calls](Sprite& s) { EXPECT_EQ(calls, 1); EXPECT_EQ(s.numberOfRunningActions(), 0u); }}}},
        {"blink repeated for ever",
         [](Sprite& s, ActionTest&) {
             // One round takes 1.1 seconds. The first fade starts from 255, so it is near 153
             // halfway; the second round starts from the 125 left by the first and is back at 50
             // at 1.6.
             s.runAction(RepeatForever::actionWithAction(Sequence::actions({FadeTo::actionWithDurationOpacity(0.5, 50),
                                                                            FadeTo::actionWithDurationOpacity(0.5, 125),
                                                                            DelayTime::actionWithDuration(0.1)})));
         },
         {{0.25, [](Sprite& s) { EXPECT_NEAR(s.opacity(), 153, 1); }},
          {0.5, [](Sprite& s) { EXPECT_EQ(s.opacity(), 50); }},
          {1.0, [](Sprite& s) { EXPECT_EQ(s.opacity(), 125); }},
          {1.1, [](Sprite& s) { EXPECT_EQ(s.opacity(), 125); }},
          {1.6, [](Sprite& s) { EXPECT_NEAR(s.opacity(), 50, 1); EXPECT_EQ(s.numberOfRunningActions(), 1u); }}}},
        {"a delay, then a blink for ever",
         [](Sprite& s, ActionTest&) {
             // The endless part begins after the delay, with rounds of one second. At 3.0 it has
             // run for 2.5 seconds, two rounds and a finished first fade, which gives 55. The
             // sequence therefore never ends and still counts as running.
             s.runAction(Sequence::actions(
                 {DelayTime::actionWithDuration(0.5),
                  RepeatForever::actionWithAction(Sequence::actions({FadeTo::actionWithDurationOpacity(0.5, 55),
                                                                     FadeTo::actionWithDurationOpacity(0.5, 255)}))}));
         },
         {{0.5, [](Sprite& s) { EXPECT_EQ(s.opacity(), 255); }},
          {0.75, [](Sprite& s) { EXPECT_NEAR(s.opacity(), 155, 1); }},
          {1.0, [](Sprite& s) { EXPECT_EQ(s.opacity(), 55); }},
          {3.0, [](Sprite& s) { EXPECT_EQ(s.opacity(), 55); EXPECT_EQ(s.numberOfRunningActions(), 1u); }}}},
        {"repeat a number of times",
         [](Sprite& s, ActionTest&) {
             s.setPosition(QPointF(0, 0));
             // Each round moves 10 on from where the last one stopped: at 0.3 one round is
             // complete and the second is half done, giving 15. All three end at 0.6 with 30.
             s.runAction(Repeat::actionWithActionTimes(MoveBy::actionWithDurationPosition(0.2, QPointF(10, 0)), 3));
         },
         {{0.3, [](Sprite& s) { EXPECT_NEAR(s.position().x(), 15, 1e-6); }},
          {1.0, [](Sprite& s) { EXPECT_NEAR(s.position().x(), 30, 1e-6); EXPECT_EQ(s.numberOfRunningActions(), 0u); }}}},
        {"frame animation restoring its first frame",
         [&](Sprite& s, ActionTest& t) {
             // Kept before the animation starts, since the sprite's own frame is what must be back
             // once both frames have had their 0.25 seconds.
             first = s.displayFrame();
             second = Sprite::spriteWithFile(t.image("b.png", QSize(8, 8), Qt::green))->displayFrame();
             third = Sprite::spriteWithFile(t.image("c.png", QSize(8, 8), Qt::blue))->displayFrame();
             s.runAction(Animate::actionWithAnimationRestoreOriginalFrame(Animation({second, third}, 0.25), true));
         },
         {{0.1, [&](Sprite& s) { EXPECT_TRUE(s.isFrameDisplayed(second)); }},
          {0.3, [&](Sprite& s) { EXPECT_TRUE(s.isFrameDisplayed(third)); }},
          {0.6, [&](Sprite& s) { EXPECT_TRUE(s.isFrameDisplayed(first)); EXPECT_EQ(s.numberOfRunningActions(), 0u); }}}},
        {"actions stop when their node is removed",
         [](Sprite& s, ActionTest&) {
             s.setPosition(QPointF(0, 0));
             s.runAction(Sequence::actions({MoveTo::actionWithDurationPosition(1.0, QPointF(100, 0)),
                                            CallFunc::actionWithNodeHandler([](Node* n) { n->setVisible(false); })}));
             // This second sequence runs beside the first and takes the node out at 0.5. The
             // clean-up must stop the move at 50 and also drop the later call, which is why the
             // sprite is still visible at 2.0.
             s.runAction(Sequence::actions({DelayTime::actionWithDuration(0.5),
                                            CallFunc::actionWithNodeHandler([](Node* n) { n->removeFromParentAndCleanup(true); })}));
         },
         {{0.5, [](Sprite& s) { EXPECT_NEAR(s.position().x(), 50, 1e-6); EXPECT_EQ(s.parent(), nullptr); }},
          {2.0, [](Sprite& s) {
               EXPECT_NEAR(s.position().x(), 50, 1e-6);
               EXPECT_TRUE(s.isVisible());
               EXPECT_EQ(s.numberOfRunningActions(), 0u);
           }}}},
    };
    const QString red = image("a.png", QSize(8, 8), Qt::red);
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is shared by all cases, so it starts again from zero for each.
        calls = 0;
        auto sprite = Sprite::spriteWithFile(red);
        ASSERT_TRUE(sprite);
        // Done before the actions start, because they make no progress on a node outside the
        // running scene.
        scene_->addChild(sprite);
        c.start(*sprite, *this);
        double now = 0;
        for (const Checkpoint& point : c.checkpoints) {
            advance(point.at - now);
            now = point.at;
            SCOPED_TRACE(point.at);
            point.check(*sprite);
        }
        // Empties the scene for the next case. The local handle keeps the sprite alive until the
        // end of this pass, even where the case has already removed it.
        sprite->removeFromParentAndCleanup(true);
    }
}

TEST_F(ActionTest, ActionsWaitUntilTheirNodeIsInTheRunningScene)
{
    auto node = Node::node();
    node->runAction(MoveTo::actionWithDurationPosition(1.0, QPointF(100, 0)));
    // The half second spent outside the scene must not count towards the move, or the node would
    // be at its end after the next advance.
    advance(0.5);
    EXPECT_EQ(node->position(), QPointF(0, 0));
    scene_->addChild(node);
    advance(0.5);
    EXPECT_NEAR(node->position().x(), 50, 1e-6);
    // Taken out without clean-up it pauses, and goes on when it comes back.
    node->removeFromParentAndCleanup(false);
    advance(1.0);
    EXPECT_NEAR(node->position().x(), 50, 1e-6);
    scene_->addChild(node);
    // Half the move was done before the pause, so another half second finishes it. The second
    // spent outside is not made up for.
    advance(0.5);
    EXPECT_NEAR(node->position().x(), 100, 1e-6);
}

class SchedulerTest : public GameTest {};

TEST_F(SchedulerTest, OneShotAgainstInterval)
{
    auto node = Node::node();
    scene_->addChild(node);
    int once = 0, every = 0;
    double firstDt = 0;
    node->scheduleOnce(QStringLiteral("checkScroll:"), [&](double dt) {
        ++once;
        firstDt = dt;
    }, 0.7);
    node->schedule(QStringLiteral("tick:"), [&](double) { ++every; }, 0.5);
    // Stops just short of 0.7, so the one-shot must still wait while the interval has passed once,
    // at 0.5.
    advance(0.69);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(every, 1);
    advance(0.02);
    EXPECT_EQ(once, 1);
    // The handler receives the whole time waited, not the length of the last frame. The tolerance
    // leaves room for a frame, as handlers run on frame boundaries.
    EXPECT_NEAR(firstDt, 0.7, 0.02);
    // The clock now stands at about 2.01, past 0.5, 1.0, 1.5 and 2.0, hence four ticks.
    advance(1.3);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(every, 4);
    // Scheduling the same key again changes its interval instead of adding a second handler.
    node->schedule(QStringLiteral("tick:"), [&](double) { every += 10; }, 1.0);
    advance(1.0);
    // 4 plus one call of the new handler makes 14. Had the old one gone on at 0.5 beside it, it
    // would have added two more.
    EXPECT_EQ(every, 14);
}

TEST_F(SchedulerTest, UnscheduleInsideTheHandler)
{
    auto node = Node::node();
    scene_->addChild(node);
    int calls = 0, other = 0;
    // The handler drops its own schedule on its third call, at about 0.3, so the scheduler has to
    // survive an entry that vanishes while it is being run.
    node->schedule(QStringLiteral("blink:"), [&](double) {
        if (++calls == 3)
            node->unschedule(QStringLiteral("blink:"));
    }, 0.1);
    // A handler that drops every schedule of its node, its own too, mid-frame.
    node->schedule(QStringLiteral("all:"), [&](double) {
        ++other;
        node->unscheduleAllSelectors();
    }, 0.45);
    // The clean-up at 0.45 comes after "blink:" has ended itself, so the count of 3 is not owed to
    // it. Without it, "all:" would fire again at about 0.9.
    advance(1.0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(other, 1);
}

TEST_F(SchedulerTest, PerFrameUpdateAndNothingWhileTheAnimationIsStopped)
{
    struct Counter : Node {
        int frames = 0;
        void update(double) override { ++frames; }
    };
    auto counter = std::make_shared<Counter>();
    scene_->addChild(counter);
    // The per-frame update has to be asked for; being in the scene does not bring it.
    counter->scheduleUpdate();
    int fired = 0;
    counter->schedule(QStringLiteral("every:"), [&](double) { ++fired; }, 0.25);
    counter->runAction(MoveTo::actionWithDurationPosition(2.0, QPointF(200, 0)));
    advance(1.0);
    // The test's clock gives 60 frames to the second, so the later half second adds 30 and makes
    // 90.
    EXPECT_EQ(counter->frames, 60);
    EXPECT_EQ(fired, 4);
    EXPECT_NEAR(counter->position().x(), 100, 1e-6);

    Director::sharedDirector().stopAnimation();
    // Updates, handlers and actions all stand still, however far the clock moves.
    advance(5.0);
    EXPECT_EQ(counter->frames, 60);
    EXPECT_EQ(fired, 4);
    EXPECT_NEAR(counter->position().x(), 100, 1e-6);

    // The stop is not counted as time passed.
    Director::sharedDirector().startAnimation();
    // Everything goes on from where it stopped: two more handler calls, and the move from 100 to
    // 150.
    advance(0.5);
    EXPECT_EQ(counter->frames, 90);
    EXPECT_EQ(fired, 6);
    EXPECT_NEAR(counter->position().x(), 150, 1e-6);
}

class DirectorTest : public GameTest {};

TEST_F(DirectorTest, ReplacingTheSceneFromInsideItsOwnHandler)
{
    auto old = scene_;
    Scene* oldScene = old.get();
    auto child = Node::node();
    old->addChild(child);
    auto next = Scene::node();
    int oldFired = 0;
    bool replaced = false;
    child->schedule(QStringLiteral("leave:"), [&](double) {
        ++oldFired;
        // The change is requested while the old scene's own handler is on the stack, so that scene
        // must not be torn down before the handler returns.
        Director::sharedDirector().replaceScene(next);
        // The old scene is still whole while its handler runs.
        replaced = child->parent() == oldScene && oldScene->getChildByTag(kNodeTagInvalid) == child.get();
    }, 0.2);
    // With the test's own handles gone, the old scene lives only as long as the director keeps it.
    // The checks in the handler would fail if replaceScene let go of it at once.
    scene_.reset();
    old.reset();
    advance(0.25);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(Director::sharedDirector().runningScene(), next);
    EXPECT_FALSE(child->isRunning());
    // The handler's interval would come round again several times here, but its node left with the
    // old scene.
    advance(1.0);
    EXPECT_EQ(oldFired, 1);
    EXPECT_TRUE(next->isRunning());

    Director::sharedDirector().end();
    EXPECT_EQ(Director::sharedDirector().runningScene(), nullptr);
    EXPECT_FALSE(Director::sharedDirector().isAnimating());
    EXPECT_FALSE(next->isRunning());
}

TEST_F(DirectorTest, RandomSourceIsReplaceable)
{
    std::uint32_t n = 7;
    // The source refers to the local n, so it has to be taken out again before this test returns.
    Random::setSource([&n] { return n++; });
    EXPECT_EQ(Random::next(), 7u);
    EXPECT_EQ(Random::next(), 8u);
    Random::setSource({});
    // Back on the system generator, which does not go on counting.
    const std::uint32_t a = Random::next();
    const std::uint32_t b = Random::next();
    // A counter still in place would give exactly 9 and 10. Real random numbers may be anything,
    // so only that one pair is ruled out.
    EXPECT_FALSE(a == 9 && b == 10);
}

} // namespace
