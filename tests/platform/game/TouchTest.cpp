/*
 * Sends taps, drags and pinches through TestDriver and checks which handler gets them: two
 * overlapping layers, a menu, or a layer that takes touches as sets. The fixture puts both layers
 * and the menu into the scene before each test. The layers record their callbacks in public
 * members and the menu item raises a counter in the fixture, so a test makes a gesture and then
 * reads who was called. Tests steer the route by changing what a layer claims and whether the
 * layers, the menu or its item are enabled.
 */
#include "tests/platform/game/GameTestSupport.h"

#include "platform/game/Layer.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/TestDriver.h"
#include "platform/ui/Touch.h"

#include <vector>

namespace {

using namespace game;
using gametest::GameTest;

// A layer taking single touches at a priority; it claims them while `claims` is set.
class TargetedLayer : public Layer {
public:
    TargetedLayer(int priority, bool swallows) : priority_(priority), swallows_(swallows) {}
    void registerWithTouchDispatcher() override
    {
        // Priority and swallowing take effect only through this call. The lower number is asked
        // first: the layer at -1 hears a touch before the one at 0.
        Director::sharedDirector().touchDispatcher().addTargetedDelegate(targetedDelegate(), priority_, swallows_);
    }
    bool touchBeganWithEvent(ui::Touch* touch, ui::Event*) override
    {
        // Noted before the answer is given, so a touch this layer refuses still counts here. The
        // point is kept in the layer's own coordinates, which differ from the window's once the
        // layer is scaled.
        began.push_back(convertTouchToNodeSpace(touch));
        // After false this layer gets no move or end for the touch, and the next handler is asked.
        return claims;
    }
    void touchMovedWithEvent(ui::Touch*, ui::Event*) override { ++moved; }
    void touchEndedWithEvent(ui::Touch*, ui::Event*) override { ++ended; }

    bool claims = true;
    std::vector<QPointF> began;
    int moved = 0;
    int ended = 0;

private:
    int priority_;
    bool swallows_;
};

// A layer taking every finger as one set.
class StandardLayer : public Layer {
public:
    // Only the size is kept, one entry per callback: the length of the vector counts the calls and
    // each value counts the fingers in that call.
    void touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event*) override { beganSets.push_back(touches.size()); }
    void touchesMovedWithEvent(const ui::TouchSet& touches, ui::Event*) override { movedSets.push_back(touches.size()); }
    void touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event*) override { endedSets.push_back(touches.size()); }
    std::vector<std::size_t> beganSets, movedSets, endedSets;
};

class TouchTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Both layers swallow what they claim, so a claim by front_ keeps the touch from back_
        // altogether.
        front_ = std::make_shared<TargetedLayer>(-1, true);
        back_ = std::make_shared<TargetedLayer>(0, true);
        front_->setIsTouchEnabled(true);
        back_->setIsTouchEnabled(true);
        scene_->addChild(back_);
        scene_->addChild(front_);
        // The picture's size gives the item its pressable area: 40 by 20 about (60, 60) reaches 20
        // to each side and 10 up and down.
        const QString button = image("button.png", QSize(40, 20), Qt::blue);
        item_ = MenuItemImage::itemFromNormalImageSelectedImageTargetSelector(button, button, {},
                                                                              [this](MenuItemImage*) { ++activated_; });
        menu_ = Menu::menuWithItems({item_});
        menu_->setPosition(QPointF(60, 60)); // the item spans (40, 50) to (80, 70)
        scene_->addChild(menu_);
    }

    std::shared_ptr<TargetedLayer> front_, back_;
    std::shared_ptr<MenuItemImage> item_;
    std::shared_ptr<Menu> menu_;
    int activated_ = 0;
};

TEST_F(TouchTest, WhoGetsATap)
{
    struct Case {
        const char* name;
        QPointF at;
        bool frontClaims;
        bool itemEnabled;
        bool menuTouches;
        // The began counts include each layer that was asked, the ended counts only those that
        // claimed the touch. A layer that lets it through therefore shows 1 and 0.
        std::size_t frontBegan, backBegan, frontEnded, backEnded;
        int activated;
    };
    const Case cases[] = {
        {"the front handler claims and swallows", {200, 300}, true, true, true, 1, 0, 1, 0, 0},
        {"the front handler lets it through", {200, 300}, false, true, true, 1, 1, 0, 1, 0},
        {"a menu item wins over both", {60, 60}, true, true, true, 0, 0, 0, 0, 1},
        {"a disabled item takes nothing", {60, 60}, true, false, true, 1, 0, 1, 0, 0},
        {"a menu with touches off takes nothing", {60, 60}, false, true, false, 1, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one scene, so the records are cleared and the three switches set again
        // for each row. back_->claims stays true throughout, which is why back_ ends each touch it
        // is offered.
        front_->began.clear();
        back_->began.clear();
        front_->ended = back_->ended = 0;
        activated_ = 0;
        front_->claims = c.frontClaims;
        item_->setIsEnabled(c.itemEnabled);
        menu_->setIsTouchEnabled(c.menuTouches);
        TestDriver::tap(c.at);
        EXPECT_EQ(front_->began.size(), c.frontBegan);
        EXPECT_EQ(back_->began.size(), c.backBegan);
        EXPECT_EQ(front_->ended, int(c.frontEnded));
        EXPECT_EQ(back_->ended, int(c.backEnded));
        EXPECT_EQ(activated_, c.activated);
    }
}

TEST_F(TouchTest, AClaimedTouchKeepsItsHandlerForMovesAndEnd)
{
    front_->claims = true;
    // This point lies outside the menu item, so the menu does not take the touch before front_ is
    // asked.
    TestDriver::touchDown(QPointF(100, 100));
    front_->claims = false; // claiming is decided once, when the touch begins
    TestDriver::touchMove(QPointF(120, 110));
    TestDriver::touchUp(QPointF(120, 110));
    EXPECT_EQ(front_->moved, 1);
    EXPECT_EQ(front_->ended, 1);
    EXPECT_EQ(back_->moved, 0);
    // Stops the test here if nothing was recorded, because the next line reads the first element.
    ASSERT_EQ(front_->began.size(), 1u);
    EXPECT_EQ(front_->began[0], QPointF(100, 100));

    // A finger that leaves the item before lifting does not press it.
    TestDriver::drag(QPointF(60, 60), QPointF(200, 200));
    EXPECT_EQ(activated_, 0);
    // The item must also drop its pressed look, not just skip its action.
    EXPECT_FALSE(item_->isSelected());
}

TEST_F(TouchTest, TwoFingersReachAStandardLayerAsOneSet)
{
    // Both targeted layers claim by default and swallow, so they are switched off to leave the two
    // fingers to the layer under test.
    front_->setIsTouchEnabled(false);
    back_->setIsTouchEnabled(false);
    auto pinchLayer = std::make_shared<StandardLayer>();
    pinchLayer->setIsTouchEnabled(true);
    scene_->addChild(pinchLayer);
    TestDriver::pinch(QPointF(160, 240), 40, 120, 4);
    EXPECT_EQ(pinchLayer->beganSets, std::vector<std::size_t>({2}));
    // The pinch was asked for in four steps, and each step arrives as one call holding both
    // fingers rather than one call per finger.
    EXPECT_EQ(pinchLayer->movedSets, std::vector<std::size_t>({2, 2, 2, 2}));
    EXPECT_EQ(pinchLayer->endedSets, std::vector<std::size_t>({2}));

    // Out of the running scene a layer hears nothing.
    pinchLayer->removeFromParentAndCleanup(true);
    TestDriver::tap(QPointF(160, 240));
    // Still the single entry from the pinch. The local pointer keeps the layer alive after its
    // removal, so its record can be read.
    EXPECT_EQ(pinchLayer->beganSets.size(), 1u);
}

TEST_F(TouchTest, ATouchInAScaledLayersSpace)
{
    // A layer at half scale about the window's centre: its own (0, 0) shows at (80, 120).
    front_->setScale(0.5);
    // Undoing the scale about the centre (160, 240): x is 160 + (80 - 160) / 0.5 = 0 and y is 240
    // + (120 - 240) / 0.5 = 0.
    TestDriver::tap(QPointF(80, 120));
    ASSERT_EQ(front_->began.size(), 1u);
    EXPECT_NEAR(front_->began[0].x(), 0, 1e-6);
    EXPECT_NEAR(front_->began[0].y(), 0, 1e-6);
    // The centre is the fixed point of the scaling, so it reads the same in both spaces.
    TestDriver::tap(QPointF(160, 240));
    ASSERT_EQ(front_->began.size(), 2u);
    EXPECT_NEAR(front_->began[1].x(), 160, 1e-6);
    EXPECT_NEAR(front_->began[1].y(), 240, 1e-6);
}

} // namespace
