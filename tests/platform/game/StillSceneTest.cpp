#include "tests/platform/game/GameTestSupport.h"

#include "platform/game/Animate.h"
#include "platform/game/Animation.h"
#include "platform/game/Label.h"
#include "platform/game/MoveBy.h"
#include "platform/game/RepeatForever.h"
#include "platform/game/Sprite.h"

#include <functional>

namespace {

using namespace game;
using gametest::GameTest;

// An engine view that counts the frames the director asks it for.
class CountingView : public EngineView {
public:
    using EngineView::EngineView;
    void setNeedsDisplay() override
    {
        ++requests;
        EngineView::setNeedsDisplay();
    }
    int requests = 0;
};

// A board waiting for the other player: a sprite and a label that the cases touch (or not) on
// every frame for a second, with the director ticking at 1/60 s all along.
class StillSceneTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        counting_ = new CountingView(QRectF(0, 0, 320, 480));
        window_->addSubview(counting_);
        piece_ = Sprite::spriteWithFile(image("piece.png", QSize(20, 20), Qt::red));
        piece_->setPosition(QPointF(100, 100));
        scene_->addChild(piece_);
        turn_ = Label::labelWithStringFontNameFontSize(QStringLiteral("Czekaj na ruch"), QStringLiteral("Helvetica"), 14);
        turn_->setPosition(QPointF(160, 400));
        scene_->addChild(turn_);
        settle();
    }

    // Back to the waiting board, its first frame drawn.
    void settle()
    {
        if (!piece_->parent())
            scene_->addChild(piece_);
        piece_->setPosition(QPointF(100, 100));
        turn_->setString(QStringLiteral("Czekaj na ruch"));
        advance(0.1);
        counting_->requests = 0;
    }

public:
    CountingView* counting_ = nullptr;
    std::shared_ptr<Sprite> piece_;
    std::shared_ptr<Label> turn_;
};

TEST_F(StillSceneTest, OnlyFramesWhereSomethingChangedAreDrawn)
{
    struct Case {
        const char* name;
        std::function<void(StillSceneTest&, int frame)> eachFrame;
        int drawn; // frames drawn in the second
    };
    const Case cases[] = {
        {"nothing changes", [](StillSceneTest&, int) {}, 0},
        {"the same values set again",
         [](StillSceneTest& t, int) {
             t.piece_->setPosition(QPointF(100, 100));
             t.piece_->setOpacity(255);
             t.piece_->setVisible(true);
             t.turn_->setString(QStringLiteral("Czekaj na ruch"));
         },
         0},
        {"the text changes once",
         [](StillSceneTest& t, int frame) {
             if (frame == 30)
                 t.turn_->setString(QStringLiteral("Twój ruch"));
         },
         1},
        {"a piece leaves once",
         [](StillSceneTest& t, int frame) {
             if (frame == 10)
                 t.piece_->removeFromParentAndCleanup();
         },
         1},
        {"a piece moves on every frame",
         [](StillSceneTest& t, int frame) { t.piece_->setPosition(QPointF(101 + frame, 100)); }, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        for (int frame = 0; frame < 60; ++frame) {
            c.eachFrame(*this, frame);
            advance(1.0 / 60);
        }
        EXPECT_EQ(counting_->requests, c.drawn);
    }
}

TEST_F(StillSceneTest, ActionsDrawOnlyTheFramesTheyChange)
{
    // A spinner turning through its pictures every 0.25 s draws four frames a second; a
    // moving piece draws every one of them.
    const QString first = image("spinner_1.png", QSize(20, 20), Qt::blue);
    const Animation animation =
        Animation::animationWithFilesDelay({first, image("spinner_2.png", QSize(20, 20), Qt::green)}, 0.25);
    auto spinner = Sprite::spriteWithFile(first);
    scene_->addChild(spinner);
    spinner->runAction(RepeatForever::actionWithAction(Animate::actionWithAnimationRestoreOriginalFrame(animation, false)));
    advance(1.0 / 60);
    counting_->requests = 0;
    advance(2.0);
    EXPECT_GE(counting_->requests, 7);
    EXPECT_LE(counting_->requests, 9);

    counting_->requests = 0;
    piece_->runAction(RepeatForever::actionWithAction(MoveBy::actionWithDurationPosition(1, QPointF(60, 0))));
    for (int frame = 0; frame < 60; ++frame)
        advance(1.0 / 60);
    EXPECT_EQ(counting_->requests, 60);
}

TEST_F(StillSceneTest, TheFrameRateCounterRedrawsOnlyWhenItsTextChanges)
{
    Director& director = Director::sharedDirector();
    director.setDisplayFPS(true);
    for (int frame = 0; frame < 60; ++frame)
        advance(1.0 / 60);
    // The counter appears (and shows the rate measured over the first half second).
    const QString shown = director.framesPerSecondText();
    EXPECT_EQ(shown, QStringLiteral("60.0"));
    EXPECT_GE(counting_->requests, 1);
    EXPECT_LE(counting_->requests, 2);

    counting_->requests = 0;
    for (int frame = 0; frame < 120; ++frame)
        advance(1.0 / 60);
    EXPECT_EQ(counting_->requests, 0) << "the same rate, the same text";

    // Another rate changes the text: the frames that show it are drawn, and only those.
    counting_->requests = 0;
    director.setAnimationInterval(1.0 / 30);
    for (int frame = 0; frame < 60; ++frame)
        advance(1.0 / 30);
    EXPECT_EQ(director.framesPerSecondText(), QStringLiteral("30.0"));
    EXPECT_GE(counting_->requests, 1);
    EXPECT_LE(counting_->requests, 2);
    director.setAnimationInterval(1.0 / 60);
}

} // namespace
