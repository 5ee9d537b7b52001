// The table screen drawn from models set by hand: groups, places, pictures, the slider's states,
// the result state's moves and a rendering checked by the pictures' colours.
#include "tests/games/poker/PokerScreenTestSupport.h"

#include "games/poker/CCSliderControl.h"
#include "games/poker/PokerGameLayer.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/Random.h"
#include "platform/game/TestDriver.h"

namespace pokertest {
namespace {

// Sets players, cards and amounts straight in the shared game module and checks the nodes the
// poker screen builds from them. The screen is made without a link, so nothing but the test
// changes the models. Each test that needs the full table first fills the models, then calls
// draw(), which empties the screen and builds it again. Nodes are then found through the screen's
// own pointers or through their group's tag, and they have to be fetched again after the next
// draw(). Tests of moving pieces also advance the clock and run one main loop pass before they
// read the end positions.
class PokerDrawingTest : public PokerScreenTest {
protected:
    void SetUp() override
    {
        PokerScreenTest::SetUp();
        screen = PokerGameLayer::makeWithoutLink(QStringLiteral("Ola"));
        scene_->addChild(screen);
        me().qx_id = QStringLiteral("12345");
        me().chips = QStringLiteral("500");
        opp().qx_id = QStringLiteral("54321");
        opp().chips = QStringLiteral("700");
    }
    PokerGameModule& module() { return PokerGameModule::shared(); }
    PokerPlayer& me() { return *module().myPlayer; }
    PokerPlayer& opp() { return *module().oppPlayer; }
    PokerTable& table() { return *module().pokerTable; }
    game::Node* group(int tag) { return screen->getChildByTag(tag); }
    // Codes fill the slots from 1 upwards and slots beyond the list keep what they held, so three
    // codes leave 4 and 5 undealt. The pictures expected in these tests show the coding: code / 4
    // counts the ranks up from 2, and remainder 0 is c, 1 is h and 3 is d. So 37 = 9 * 4 + 1 is
    // card_h_j.
    void deal(std::initializer_list<int> codes)
    {
        int slot = 1;
        for (const int code : codes)
            table().card(slot++) = Card::fromCode(code);
    }
    void draw()
    {
        // Without this a second draw() in the same test would leave the earlier groups under the
        // same tags, and group() could return an outdated one. The cleanup flag also stops actions
        // still running on the removed nodes.
        screen->removeAllChildrenWithCleanup(true);
        screen->initBottomButtons(true);
        screen->initMainElements();
    }

    std::shared_ptr<PokerGameLayer> screen;
};

TEST_F(PokerDrawingTest, AmountsPickTheirChipStackFromOneStrip)
{
    // Both sides of each limit are listed, for example 300 and 301. A negative amount counts as
    // nothing, and 1LL << 40 would become 0 if the amount were cut to 32 bits on its way.
    const struct {
        qint64 amount;
        int picture;
    } cases[] = {{0, 0},    {1, 1},    {100, 1},  {101, 2},  {300, 2},  {301, 3},  {600, 3},  {601, 4},
                 {1500, 4}, {1501, 5}, {3500, 5}, {3501, 6}, {6000, 6}, {-5, 0},   {6001, 6}, {1LL << 40, 6}};
    std::shared_ptr<game::Texture2D> strip;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(PokerGameLayer::chipPictureForAmount(c.amount), c.picture);
        const auto stack = screen->returnRightSpriteForChips(c.amount);
        EXPECT_EQ(imageOf(stack.get()), QStringLiteral("chipss.png"));
        // The stacks lie below one another, 46 high each: picture 3 starts at y = 138.
        EXPECT_EQ(stack->textureRect(), QRectF(0, 46 * c.picture, 107, 46));
        // The first round has nothing to compare with; after that each texture is compared with
        // the one before, which makes them all the same.
        if (strip) {
            EXPECT_EQ(stack->texture(), strip); // cut from one texture
        }
        strip = stack->texture();
    }
    // The seven stacks look different.
    QSet<QRgb> colours;
    const QImage image = strip->pixmap().toImage();
    // One point is taken from each stack, in the middle column and 10 below its top, so at 10, 56,
    // 102 and so on. The texture's scale turns these into pixels of the image. The set drops
    // duplicates, so it reaches 7 only if all the colours differ.
    for (int picture = 0; picture < 7; ++picture)
        colours.insert(image.pixel(image.width() / 2, int((46 * picture + 10) * strip->scale())));
    EXPECT_EQ(colours.size(), 7);
}

TEST_F(PokerDrawingTest, TheTableHasItsGroupsAndTheCommunityCardsTheirPlaces)
{
    deal({0, 37, 51});
    me().isMyTurn = true;
    draw();
    const struct {
        int tag;
        int z;
        QSizeF size;
    } groups[] = {
        {40, 1, {320, 160}}, {50, 3, {320, 160}}, {60, 3, {320, 160}},
        {70, 4, {320, 160}}, {80, 3, {160, 96}},  {100, 4, {320, 160}},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.tag);
        game::Node* node = group(g.tag);
        // Stops here when a group is missing, since the checks below use the pointer.
        ASSERT_TRUE(node);
        EXPECT_EQ(node->zOrder(), g.z);
        EXPECT_EQ(node->contentSize(), g.size);
        EXPECT_EQ(node->position(), QPointF(0, 0));
    }
    EXPECT_FALSE(group(150)); // nobody is all in
    EXPECT_FALSE(group(130)); // no cloud for the opponent

    EXPECT_EQ(module().cardGap, 11);
    // Each place is 11 + 61 * i: the step is the gap of 11 plus 50 for the card. Slot 3 thus
    // starts at 11 + 122 = 133.
    const qreal xs[] = {11, 72, 133, 194, 255};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(screen->table5MainCards_bg[std::size_t(i)]->position(), QPointF(xs[i], 230));
        EXPECT_EQ(screen->table5MainCards_bg[std::size_t(i)]->anchorPoint(), QPointF(0, 0));
    }
    // Three dealt: faces over their backgrounds; slots 4 and 5 face down without a face.
    EXPECT_EQ(imagesIn(group(50)),
              (QStringList{"card_bg.png", "card_c_2.png", "card_bg.png", "card_h_j.png", "card_bg.png", "card_d_a.png",
                           "card_back.png", "card_back.png"}));
    // The face sits 2 above its background, which is at 230.
    EXPECT_EQ(screen->table5MainCards[0]->position(), QPointF(11, 232));
}

TEST_F(PokerDrawingTest, TheBottomButtonsFillTheWidthWithTwoEqualGaps)
{
    draw();
    const qreal check = screen->buttonCheck->contentSize().width();
    // Three buttons of the check button's width leave room for two gaps. With a width of 100 the
    // gap would be 10 and the buttons would start at 0, 110 and 220.
    EXPECT_FLOAT_EQ(module().buttonGap, float((320 - 3 * check) / 2));
    const qreal gap = module().buttonGap;
    // Check and wait share the left place, and raise and bet the middle one, so in each pair only
    // one may be visible at a time.
    EXPECT_EQ(screen->buttonCheck->position(), QPointF(0, 0));
    EXPECT_EQ(screen->buttonWait->position(), QPointF(0, 0));
    EXPECT_EQ(screen->buttonRaise->position(), QPointF(check + gap, 0));
    EXPECT_EQ(screen->buttonBet->position(), QPointF(check + gap, 0));
    EXPECT_FALSE(screen->buttonBet->isVisible());
    EXPECT_EQ(screen->buttonFold->position(), QPointF(2 * (check + gap), 0));
    const qreal show = screen->buttonShowCards->contentSize().width();
    // Two buttons have three gaps here, one on each side and one between. Rounding down leaves the
    // remainder at the right edge.
    const qreal showGap = std::floor((320 - 2 * show) / 3);
    EXPECT_EQ(screen->buttonShowCards->position(), QPointF(showGap, 0));
    EXPECT_EQ(screen->buttonDontShowCards->position(), QPointF(show + 2 * showGap, 0));
    EXPECT_EQ(screen->buttonNext->position(), QPointF(160, 80));
    const std::vector<game::MenuItemImage*> order{screen->buttonCheck.get(), screen->buttonBet.get(),
                                                   screen->buttonWait.get(), screen->buttonRaise.get(),
                                                   screen->buttonFold.get(), screen->buttonShowCards.get(),
                                                   screen->buttonDontShowCards.get(), screen->buttonNext.get()};
    // The count has to match before the loop, which indexes the children by the expected order's
    // size.
    ASSERT_EQ(screen->bottomMenu->children().size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(screen->bottomMenu->children()[i].get(), order[i]) << i;
    EXPECT_EQ(imageOf(screen->sBottomInfoLineArea.get()), QStringLiteral("bottom_line.png"));
}

TEST_F(PokerDrawingTest, TheSliderBoxHasThreeStates)
{
    const struct {
        const char* what;
        const char* chips;
        qint64 cv;
        qint64 mb;
        bool myTurn;
        bool enabled;
        QString amount;
        // Where the thumb stands between minX (0) and maxX (1). With 500 chips and a smallest
        // raise of 20 the range is 20 to 500, so the amount 0 on the opponent's turn gives (0 -
        // 20) / 480, a little left of the track's start. When the chips do not exceed the smallest
        // raise, the thumb stands at the right end.
        qreal thumbFraction;
    } cases[] = {
        {"own turn", "500", 0, 20, true, true, QStringLiteral("20"), 0},
        {"opponent's turn", "500", 0, 20, false, false, QStringLiteral("0"), -20.0 / 480},
        {"less than the call", "15", 20, 40, true, false, QStringLiteral("15"), 1},
        {"the smallest raise above the chips", "30", 0, 40, true, false, QStringLiteral("30"), 1},
        {"chips equal to the smallest raise", "40", 0, 40, true, true, QStringLiteral("40"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        me().chips = QString::fromLatin1(c.chips);
        me().checkValue = c.cv;
        me().minimalValue = c.mb;
        me().isMyTurn = c.myTurn;
        // The slider and its text take their state from the models while they are built, so every
        // case needs its own draw after the values are set.
        draw();
        game::Node* bottom = group(100);
        ASSERT_TRUE(bottom);
        // The cast gives null both for a missing child and for a child of another type, so the
        // next check covers both.
        auto* slider = dynamic_cast<CCSliderControl*>(bottom->getChildByTag(1));
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider, screen->rateSlider.get());
        EXPECT_EQ(slider->isEnabled(), c.enabled);
        EXPECT_EQ(screen->lRateText->string(), c.amount);
        EXPECT_NEAR(slider->thumb()->position().x(), slider->minX() + c.thumbFraction * (slider->maxX() - slider->minX()),
                    1e-3);
        EXPECT_EQ(imageOf(screen->sBottomBackgroundArea.get()), QStringLiteral("bottom_background.png"));
        EXPECT_EQ(screen->lMyChips->string(), QString::fromLatin1(c.chips));
        EXPECT_EQ(screen->lMyChips->parent(), bottom);
    }
}

TEST_F(PokerDrawingTest, TheShowCardsQuestionLeavesOutSliderAndChips)
{
    // The turn is set as well, to show that the question wins over the slider that an own turn
    // would otherwise bring.
    me().askPlayerIfShowCards = true;
    me().isMyTurn = true;
    draw();
    game::Node* bottom = group(100);
    ASSERT_TRUE(bottom);
    // The list is compared as a whole: the panel must be the only picture in the group.
    EXPECT_EQ(imagesIn(bottom), QStringList{QStringLiteral("panel_dolny_2.png")});
    EXPECT_FALSE(bottom->getChildByTag(1));
}

TEST_F(PokerDrawingTest, AllInChipsFlyForTheOwnAllInFirst)
{
    std::uint32_t next = 0;
    // Counting up from 0 makes the scattered stacks predictable. Each of the 20 takes two numbers
    // and the 27 in rows take none, so the last one gets 38 and 39.
    game::Random::setSource([&] { return next++; });
    const struct {
        const char* what;
        int mine;
        int theirs;
        bool flies;
        qreal startY; // of the first stack made
    } cases[] = {
        {"both", 1, 1, true, 50},
        {"own", 1, 0, true, 50},
        {"opponent's", 0, 1, true, 410},
        {"nobody", 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        me().allIn = c.mine;
        opp().allIn = c.theirs;
        // The counter has to restart before each draw, or the last stack would get other numbers
        // from the second case on.
        next = 0;
        draw();
        game::Node* chips = group(150);
        // Compares presence with the expectation, so a flight that should not happen fails too.
        // The case with nobody all in ends here.
        ASSERT_EQ(chips != nullptr, c.flies);
        if (!chips)
            continue;
        EXPECT_EQ(chips->zOrder(), 5);
        // Three rows of nine stacks, followed by twenty scattered ones. Index 26 below is
        // therefore the last stack of the rows.
        ASSERT_EQ(chips->children().size(), 27u + 20u);
        // Row 2 first: stack 0 from (160 - 45, y) towards (160 + 45, base + y).
        EXPECT_EQ(chips->children().front()->position(), QPointF(160 - 45, c.startY));
        const auto& scattered = chips->children().back();
        EXPECT_EQ(scattered->position(), QPointF(160, c.mine ? 0 : 460));
        // The checks below expect the end points, so the time has to go past the whole move and a
        // loop pass has to apply it.
        advance(1.5);
        game::Director::sharedDirector().mainLoop();
        EXPECT_EQ(chips->children().front()->position(), QPointF(160 + 45, c.mine ? 0 + 50 : 460 - 50));
        // Row 0, stack 8: from (160 + 100, 10) to (160 - 100, 50 + 10), or mirrored from the top.
        EXPECT_EQ(chips->children()[26]->position(), QPointF(60, c.mine ? 60 : 400));
        // The last stack drew 38 and 39 from the source.
        EXPECT_EQ(scattered->position(), QPointF(30 * (38 % 10), c.mine ? 50 + 35 * (39 % 3) : 410 - 35 * (39 % 3)));
    }
}

TEST_F(PokerDrawingTest, CloudsAndMarkersStandBesideTheirPlayers)
{
    me().dealer = true;
    me().shouldDrawCloudForMe = true;
    me().getTextForCloudValue(QStringLiteral("RAISE"), 0);
    // The cloud shows this amount as its added value, although the call above was given 0.
    me().raise = 120;
    draw();
    EXPECT_EQ(screen->myCloudText->string(), QStringLiteral("Podbijam"));
    EXPECT_EQ(screen->cloudAddValue->string(), QStringLiteral("120"));
    EXPECT_EQ(screen->myCloud->parent(), group(40));
    const QSizeF cloud = screen->myCloud->contentSize();
    // Taking the size off keeps x + width at 304 and y + height at 194 whatever the picture's
    // size.
    EXPECT_EQ(screen->myCloud->position(), QPointF(320 - 16 - cloud.width(), 194 - cloud.height()));
    EXPECT_EQ(screen->sDiler->position(), QPointF(320.0 / 6, 120));
    EXPECT_EQ(screen->sDiler->parent(), group(40));
    // The dealer holds the big blind here, so both markers stand on one side, one and a half
    // marker widths apart. The small blind goes to the other player.
    EXPECT_EQ(screen->sBigBlind->position(), QPointF(320.0 / 6 + 1.5 * screen->sDiler->contentSize().width(), 120));
    EXPECT_EQ(screen->sSmallBlind->parent(), group(70)); // the opponent's side
    EXPECT_FALSE(group(130));

    // The roles are swapped, and all three markers have to change sides with the next draw.
    me().dealer = false;
    opp().dealer = true;
    me().shouldDrawCloudForMe = false;
    opp().shouldDrawCloudForMe = true;
    opp().getTextForCloudValue(QStringLiteral("CHECK"), 40);
    draw();
    ASSERT_TRUE(group(130));
    EXPECT_EQ(group(130)->zOrder(), 6);
    EXPECT_EQ(screen->oppCloudText->string(), QStringLiteral("Sprawdzam"));
    EXPECT_EQ(screen->sSmallBlind->parent(), group(40));
    EXPECT_EQ(screen->sBigBlind->parent(), group(70));
    EXPECT_EQ(screen->sDiler->parent(), group(70));
}

TEST_F(PokerDrawingTest, TheOpponentsCardsStayFaceDownUntilShown)
{
    opp().cards_1 = Card::fromCode(12);
    opp().cards_2 = Card::fromCode(13);
    draw();
    EXPECT_EQ(imageOf(screen->opp1Card_bg.get()), QStringLiteral("card_back.png"));
    EXPECT_EQ(imageOf(screen->opp2Card_bg.get()), QStringLiteral("card_back.png"));
    // Face down means that no face node exists at all, not that one is hidden under the back.
    EXPECT_FALSE(screen->opp1Card || screen->opp2Card);
    opp().showCards = true;
    draw();
    EXPECT_EQ(imageOf(screen->opp1Card_bg.get()), QStringLiteral("card_bg.png"));
    EXPECT_EQ(imageOf(screen->opp1Card.get()), QStringLiteral("card_c_5.png"));
    EXPECT_EQ(imageOf(screen->opp2Card.get()), QStringLiteral("card_h_5.png"));
    EXPECT_EQ(screen->opp1Card->position(), screen->opp1Card_bg->position() + QPointF(-1, 1));
}

TEST_F(PokerDrawingTest, TheResultLightsTheWinningCardsAndLinesTheHandsUp)
{
    deal({0, 5, 10, 15, 20});
    // One highlighted community card and one highlighted own card: exactly one light may appear in
    // group 50 and only the first own card gets one.
    table().cards_2->setNeedToBeHighlighted(true);
    me().cards_1 = Card::fromCode(30);
    me().cards_2 = Card::fromCode(31);
    me().cards_1->setNeedToBeHighlighted(true);
    me().showCards = true;
    opp().cards_1 = Card::fromCode(40);
    opp().cards_2 = Card::fromCode(41);
    opp().showCards = true;
    table().typeOfWin = QStringLiteral("FUL");
    module().gameState = 2;
    // Has to be set before draw(), which starts the moves of the hands checked further down.
    screen->shouldAnimateCards = true;
    draw();
    EXPECT_FALSE(group(150));
    EXPECT_TRUE(imagesIn(group(50)).contains(QStringLiteral("card_lighted.png")));
    EXPECT_EQ(imagesIn(group(50)).count(QStringLiteral("card_lighted.png")), 1);
    EXPECT_TRUE(screen->my1Card_l);
    EXPECT_FALSE(screen->my2Card_l);
    EXPECT_EQ(imageOf(screen->sBottomBackgroundArea.get()), QStringLiteral("panel_dolny_2.png"));
    EXPECT_FALSE(group(100)->getChildByTag(1));
    ASSERT_TRUE(screen->lWinBanner);
    EXPECT_EQ(screen->lWinBanner->string(), QStringLiteral("FUL"));

    advance(1.5);
    game::Director::sharedDirector().mainLoop();
    const auto& fourth = screen->table5MainCards_bg[3];
    const auto& fifth = screen->table5MainCards_bg[4];
    const QSizeF card = fourth->contentSize();
    // Positions of the moved cards are centres. Half a card below 230 - 10 puts the card's top
    // edge 10 under the community row, and x is the middle of slot 4.
    const QPointF under4(fourth->position().x() + card.width() / 2, 230 - 10 - card.height() / 2);
    const QPointF under5(fifth->position().x() + card.width() / 2, 230 - 10 - card.height() / 2);
    EXPECT_EQ(screen->my1Card_bg->position(), under4);
    // Background, face and light are separate nodes, so each needs its own move to the same point.
    EXPECT_EQ(screen->my1Card->position(), under4);
    EXPECT_EQ(screen->my1Card_l->position(), under4);
    EXPECT_EQ(screen->my2Card_bg->position(), under5);
    // The row's top edge is 230 + height. Adding the gap of 10 and half a card gives 230 + 10 +
    // 1.5 * height.
    const QPointF over4(under4.x(), 230 + 10 + 1.5 * card.height());
    const QPointF over5(under5.x(), 230 + 10 + 1.5 * card.height());
    // The opponent's hand is mirrored: the second card goes over slot 4 and the first over slot 5.
    EXPECT_EQ(screen->opp2Card_bg->position(), over4);
    EXPECT_EQ(screen->opp1Card->position(), over5);
    const auto& third = screen->table5MainCards_bg[2];
    const QSizeF banner = screen->sWinBanner->contentSize();
    // The banner's right edge meets the third card's right edge, and it starts 10 above the row.
    EXPECT_EQ(screen->sWinBanner->position(), QPointF(third->position().x() + card.width() - banner.width(), 230 + card.height() + 10));
    EXPECT_EQ(screen->lWinBanner->position(), screen->sWinBanner->position() - QPointF(0, banner.height() / 4));

    // No banner for a hand won by a fold.
    table().typeOfWin = QStringLiteral("FOLD");
    draw();
    // The draw before this one made a banner, so this also shows that the pointer is cleared and
    // not left over.
    EXPECT_FALSE(screen->sWinBanner);
}

TEST_F(PokerDrawingTest, ARenderedTableShowsEachPictureWhereItsGroupPutIt)
{
    // Four cards only, so that the fifth slot stays face down for its check below.
    deal({0, 37, 51, 20});
    me().cards_1 = Card::fromCode(48);
    me().cards_2 = Card::fromCode(2);
    me().isMyTurn = true;
    me().minimalValue = 20;
    table().tableChips = QStringLiteral("240");
    draw();
    game::Director::sharedDirector().mainLoop();
    const QImage shot = game::TestDriver::renderRunningScene(1);
    // At scale 1 one pixel stands for one point, so node positions can be used as image positions.
    ASSERT_EQ(shot.size(), QSize(320, 480));
    // A bounding box is given in the parent's coordinates, so it is the parent that converts it to
    // the scene's.
    const auto centreOf = [](const game::Node* node) {
        const QRectF box = node->boundingBox();
        return node->parent()->convertToWorldSpace(box.center());
    };
    const struct {
        const char* what;
        const game::Node* node;
        QString image;
        bool corner; // a point by the lower left corner: the middle is covered
    } places[] = {
        {"first community card", screen->table5MainCards[0].get(), QStringLiteral("card_c_2.png"), false},
        {"fourth community card", screen->table5MainCards[3].get(), QStringLiteral("card_c_7.png"), false},
        {"fifth slot face down", screen->table5MainCards_bg[4].get(), QStringLiteral("card_back.png"), false},
        {"the opponent's box", screen->sOppBox.get(), QStringLiteral("box_opp.png"), true},
        {"the bottom panel", screen->sBottomBackgroundArea.get(), QStringLiteral("bottom_background.png"), true},
        {"the table", screen->sGameBackground.get(), QStringLiteral("bg_poker.png"), true},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.what);
        ASSERT_EQ(imageOf(p.node), p.image);
        QPointF at = centreOf(p.node);
        at.ry() -= p.node->contentSize().height() / 4; // below any name written across the middle
        // y grows upwards here while QRectF calls its smallest y the top, so topLeft() is the
        // lower left corner on the screen.
        if (p.corner)
            at = p.node->parent()->convertToWorldSpace(p.node->boundingBox().topLeft() + QPointF(4, 4));
        // The background's corner lies under other pictures, so the point just chosen is replaced
        // by one where the table itself shows. The last card starts at 255 and ends before 316.
        if (p.node == screen->sGameBackground.get())
            at = QPointF(316, 330); // right of the community cards, below the opponent
        EXPECT_TRUE(gametest::colorNear(gametest::pixelAt(shot, at.x(), at.y()), colourOfImage(p.image)))
            << gametest::pixelAt(shot, at.x(), at.y()).name().toStdString() << " "
            << colourOfImage(p.image).name().toStdString();
    }
}

} // namespace
} // namespace pokertest
