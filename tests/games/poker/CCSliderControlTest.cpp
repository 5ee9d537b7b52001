// The raise slider: its layout, its three touch rules, its two ways of placing the thumb.
#include "tests/games/poker/PokerScreenTestSupport.h"

#include "games/poker/CCSliderControl.h"
#include "games/poker/CCSliderControlDelegate.h"
#include "platform/game/Director.h"
#include "platform/game/Layer.h"
#include "platform/game/TestDriver.h"

namespace pokertest {
namespace {

// Drives the raise slider with touches and direct calls, and checks where its thumb stands, what
// value it stores and what it tells its delegate. The recorder collects the reported fractions,
// and a layer beneath counts the touches that the slider lets through. The thumb's centre runs
// from 10 to 190 on a track 200 wide, so a fraction is (x - 10) / 180 throughout.
class SliderRecorder : public CCSliderControlDelegate {
public:
    std::vector<float> values;
    void valueChanged(float value) override { values.push_back(value); }
};

// What the touches the slider lets through reach.
class Below : public game::Layer {
public:
    void registerWithTouchDispatcher() override
    {
        game::Director::sharedDirector().touchDispatcher().addTargetedDelegate(targetedDelegate(), 0, true);
    }
    bool touchBeganWithEvent(ui::Touch*, ui::Event*) override
    {
        // Taking the touch here makes the count a record of what the slider refused.
        ++began;
        return true;
    }
    int began = 0;
};

class SliderTest : public PokerScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because scene_ is used right below.
        PokerScreenTest::SetUp();
        below->setIsTouchEnabled(true);
        scene_->addChild(below);
        slider = CCSliderControl::initWithMaxValueMinValue(500, 20);
        slider->setPosition(kOrigin);
        slider->setDelegate(recorder);
        scene_->addChild(slider);
    }
    // Measured in the slider's own coordinates, so it compares directly with the x given to
    // onTrack.
    qreal thumbX() const { return slider->thumb()->position().x(); }
    // A point of the track in the scene, `x` from the track's left end.
    static QPointF onTrack(qreal x) { return kOrigin + QPointF(x, 10); }

    // The track is 20 high, so onTrack's y of 10 runs along its middle, at scene height 210.
    static constexpr QPointF kOrigin{60, 200};
    std::shared_ptr<Below> below = std::make_shared<Below>();
    std::shared_ptr<SliderRecorder> recorder = std::make_shared<SliderRecorder>();
    std::shared_ptr<CCSliderControl> slider;
};

TEST_F(SliderTest, LaysOutTrackAndThumbAndKeepsItsBounds)
{
    EXPECT_EQ(imageOf(slider->track()), QStringLiteral("suwak.png"));
    EXPECT_EQ(imageOf(slider->thumb()), QStringLiteral("suwak_b.png"));
    EXPECT_EQ(slider->contentSize(), QSizeF(200, 20));
    EXPECT_EQ(slider->track()->position(), QPointF(100, 10));
    EXPECT_FLOAT_EQ(slider->minX(), 10);
    EXPECT_FLOAT_EQ(slider->maxX(), 190);
    EXPECT_EQ(slider->thumb()->position(), QPointF(10, 10));
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->maxValue(), 500);
    EXPECT_EQ(slider->minValue(), 20);
}

TEST_F(SliderTest, TouchesMoveTheThumbAndReportTheFraction)
{
    // A press reports nothing, while an accepted move and the release report one value each. In
    // the third case the move to 180 gives 170/180, the moves to 250 are ignored, and the release
    // repeats 170/180. In the last the thumb stands at 4, where the fraction would be -6/180, and
    // 0 is reported.
    const struct {
        const char* what;
        std::vector<qreal> path; // began, moves..., ended (x on the track; beyond it past 200)
        qreal thumb;
        std::vector<float> reported;
    } cases[] = {
        {"a release at 100", {100, 100}, 100, {0.5f}},
        {"a drag to the left end", {100, 10, 10}, 10, {0.0f, 0.0f}},
        {"a drag past the right end stops inside", {150, 180, 250, 250}, 180, {170.0f / 180, 170.0f / 180}},
        {"a touch on the track's end beyond the thumb's span", {4, 4}, 4, {0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->values.clear();
        slider->setValue(0);
        game::TestDriver::touchDown(onTrack(c.path.front()));
        EXPECT_EQ(slider->thumb()->color(), (game::Color3B{255, 255, 0}));
        EXPECT_DOUBLE_EQ(thumbX(), c.path.front()); // at once, untold
        EXPECT_TRUE(recorder->values.empty());
        // The first and last points are the press and the release, so a path of two points makes
        // no move at all.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i)
            game::TestDriver::touchMove(onTrack(c.path[i]));
        game::TestDriver::touchUp(onTrack(c.path.back()));
        EXPECT_DOUBLE_EQ(thumbX(), c.thumb);
        ASSERT_EQ(recorder->values.size(), c.reported.size());
        for (std::size_t i = 0; i < c.reported.size(); ++i)
            EXPECT_FLOAT_EQ(recorder->values[i], c.reported[i]);
        EXPECT_FLOAT_EQ(slider->value(), c.reported.back());
        EXPECT_EQ(slider->thumb()->color(), game::kWhite);
        // The count is never reset between the cases, so one touch leaking through in an earlier
        // case would fail the later ones too.
        EXPECT_EQ(below->began, 0);
    }
}

TEST_F(SliderTest, TouchesOffTheTrackOrOnADisabledSliderPassThrough)
{
    slider->setValue(0.25f);
    // The track ends at height 20, so 30 misses it.
    game::TestDriver::tap(kOrigin + QPointF(100, 30)); // above the track
    EXPECT_EQ(below->began, 1);
    slider->setIsEnabled(false);
    game::TestDriver::touchDown(onTrack(150));
    game::TestDriver::touchMove(onTrack(160));
    game::TestDriver::touchUp(onTrack(160));
    // Of the disabled slider's three touch events just the press adds to the count, which goes
    // from 1 to 2.
    EXPECT_EQ(below->began, 2);
    EXPECT_TRUE(recorder->values.empty());
    // The thumb stays where setValue(0.25) put it, at 55, and the drag leaves no trace.
    EXPECT_DOUBLE_EQ(thumbX(), 10 + 0.25 * 180);
    EXPECT_EQ(slider->thumb()->color(), game::kWhite);
}

TEST_F(SliderTest, PlacingTheThumbByValueClampsAndByAmountDoesNot)
{
    const struct {
        float value;
        float stored;
        qreal thumb;
    } values[] = {{1.7f, 1, 190}, {-0.2f, 0, 10}, {0.5f, 0.5f, 100}};
    for (const auto& c : values) {
        SCOPED_TRACE(c.value);
        slider->setValue(c.value);
        EXPECT_FLOAT_EQ(slider->value(), c.stored);
        EXPECT_DOUBLE_EQ(thumbX(), c.thumb);
    }
    // Setting the value from code tells the delegate nothing, unlike a touch or
    // setThumbPositionMaxMin.
    EXPECT_TRUE(recorder->values.empty());

    // The fraction is (amount - minimum) / (maximum - minimum): 260 gives 240 / 480 = 0.5. An
    // amount of 0 gives -20 / 480 = -1/24, which puts the thumb 7.5 left of its start. Bounds that
    // meet would divide by zero, so they report 1.
    const struct {
        float amount;
        float maximum;
        float minimum;
        float reported;
        qreal thumb;
    } amounts[] = {
        {20, 500, 20, 0, 10},   {500, 500, 20, 1, 190}, {260, 500, 20, 0.5f, 100},
        {0, 500, 20, -1.0f / 24, 10 - 7.5}, // beyond the left end, unclamped
        {15, 15, 15, 1, 190},   // bounds that meet: the amount is all there is
    };
    for (const auto& c : amounts) {
        SCOPED_TRACE(c.amount);
        recorder->values.clear();
        slider->setValue(0.5f);
        slider->setThumbPositionMaxMin(c.amount, c.maximum, c.minimum);
        ASSERT_EQ(recorder->values.size(), 1u);
        EXPECT_FLOAT_EQ(recorder->values[0], c.reported);
        EXPECT_NEAR(thumbX(), c.thumb, 1e-4);
        // The stored value keeps the 0.5 set above: placing by amount moves the thumb and reports,
        // but doesn't store.
        EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    }
}

} // namespace
} // namespace pokertest
