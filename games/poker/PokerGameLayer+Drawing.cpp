// What the table screen draws: every piece is rebuilt from the module's players and table.
#include "games/poker/PokerGameLayer.h"

#include "games/poker/CCSliderControl.h"
#include "games/poker/PokerGameModule.h"
#include "games/poker/PokerPlayer.h"
#include "games/poker/PokerTable.h"
#include "games/poker/PokerValues.h"
#include "games/core/QXGamesGraphicsController.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/EaseIn.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/MoveTo.h"
#include "platform/game/Random.h"
#include "platform/game/Sprite.h"
#include "platform/game/Texture2D.h"
#include "platform/game/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kFont = QStringLiteral("Helvetica");
// Heights count up from the bottom edge: the player's buttons sit at 0, the opponent's pieces
// around screenHeight.
constexpr qreal kPotY = 194;
constexpr qreal kTableCardsY = 230;
constexpr qreal kMyCardsY = 120;

// All flights in this file go through here and share one duration, so cards, banner and chips that
// start together also land together.
std::shared_ptr<game::Action> easedMove(const QPointF& to)
{
    return game::EaseIn::actionWithActionRate(
        game::MoveTo::actionWithDurationPosition(PokerGameLayer::kMoveDuration, to), 1.0);
}

std::shared_ptr<game::Label> label(const QString& text, const QSizeF& size, ui::TextAlignment alignment, qreal fontSize,
                                   const game::Color3B& colour, const QString& font = kFont)
{
    auto made = game::Label::labelWithStringDimensionsAlignmentFontNameFontSize(text, size, alignment, font, fontSize);
    made->setColor(colour);
    return made;
}

// For nodes placed this way the position is the lower left corner. The hole cards are placed by
// their centre instead, which is why half sizes are added wherever the two kinds meet.
void anchorAtOrigin(game::Node& node, const QPointF& position)
{
    node.setAnchorPoint(QPointF(0, 0));
    node.setPosition(position);
}

qint64 integer(const QString& text)
{
    return PokerValues::amountValue(QJsonValue(text));
}

} // namespace

// Upper limits belong to their band: 100 gives picture 1, 101 gives 2, 3500 gives 5 and 3501 gives
// 6. Zero and negative amounts share picture 0.
int PokerGameLayer::chipPictureForAmount(qint64 amount)
{
    if (amount <= 0)
        return 0;
    if (amount <= 100)
        return 1;
    if (amount <= 300)
        return 2;
    if (amount <= 600)
        return 3;
    if (amount <= 1500)
        return 4;
    if (amount <= 3500)
        return 5;
    return 6;
}

std::shared_ptr<game::Sprite> PokerGameLayer::returnRightSpriteForChips(qint64 amount)
{
    // One texture for the seven stacks, cut by band.
    auto texture = game::TextureCache::sharedTextureCache().addImage(imagePath(QStringLiteral("chipss.png")));
    // An empty sprite instead of null lets the callers measure, place and add the result without a
    // test.
    if (!texture)
        return std::make_shared<game::Sprite>();
    const int picture = chipPictureForAmount(amount);
    // The pictures are stacked vertically in the texture, so picture 3 starts three picture
    // heights down.
    return game::Sprite::spriteWithTextureRect(
        texture, QRectF(0, kChipPictureHeight * picture, kChipPictureWidth, kChipPictureHeight));
}

// The order matters. The table cards come first because the hole cards take their flight targets
// from them and the clouds use the cardGap they set. The bottom area comes before the pot because
// initTableChips reads the place of the player's first card.
void PokerGameLayer::initMainElements()
{
    PokerGameModule& module = PokerGameModule::shared();
    const QSizeF size = contentSize();
    initCardsArrays();
    // Kept as a member because initTableChips later adds the pot, the player's cloud and the
    // player's markers to this same group.
    backgroundGroup_ = group(size.width(), size.height() / 3);
    sGameBackground = spriteFrom(QStringLiteral("bg_poker.png"));
    anchorAtOrigin(*sGameBackground, QPointF(0, 0));
    backgroundGroup_->addChild(sGameBackground);
    addChild(backgroundGroup_, 1, kTagBackground);
    init5MainCardsOnTable();
    initBottomAreaWithButtonAndSlider(module.firstDeal);
    initOpponentArea();
    if (module.gameState != 2)
        initTableChips();
}

void PokerGameLayer::initCardsArrays()
{
    for (int i = 0; i < 5; ++i) {
        table5MainCards_bg[std::size_t(i)] = spriteFrom(QStringLiteral("card_bg.png"));
        table5MainCards[std::size_t(i)] = spriteFrom(QStringLiteral("card_bg.png"));
        table5MainCards_l[std::size_t(i)] = spriteFrom(QStringLiteral("card_lighted.png"));
    }
}

void PokerGameLayer::init5MainCardsOnTable()
{
    PokerGameModule& module = PokerGameModule::shared();
    const QSizeF size = contentSize();
    auto cards = group(size.width(), size.height() / 3);
    // Five cards leave six equal gaps, cut to whole units: width 320 with cards of 50 gives (320 -
    // 250) / 6 = 11. The gap is stored in the module because the clouds are placed with it as
    // well.
    module.cardGap = int((size.width() - 5 * table5MainCards[0]->contentSize().width()) / 6);
    qreal x = module.cardGap;
    for (int slot = 1; slot <= 5; ++slot) {
        // The table counts its slots from 1, the sprite arrays from 0.
        const std::size_t i = std::size_t(slot - 1);
        const auto card = module.pokerTable ? module.pokerTable->cardAt(slot) : nullptr;
        // An empty slot shows a card back. A dealt one gets the blank front, onto which the face
        // is laid below.
        auto background = spriteFrom(card ? QStringLiteral("card_bg.png") : QStringLiteral("card_back.png"));
        anchorAtOrigin(*background, QPointF(x, kTableCardsY));
        table5MainCards_bg[i] = background;
        cards->addChild(background);
        const QSizeF cardSize = background->contentSize();
        if (card && card->needToBeHighlighted()) {
            auto& lighted = table5MainCards_l[i];
            const QSizeF lightedSize = lighted->contentSize();
            // Centres the highlight on the card even when it is the larger of the two: 58 wide on
            // a card of 50 shifts it by -4. It is added before the face so that the face comes on
            // top.
            anchorAtOrigin(*lighted, QPointF(x + (cardSize.width() - lightedSize.width()) / 2,
                                             kTableCardsY + (cardSize.height() - lightedSize.height()) / 2));
            cards->addChild(lighted);
        }
        if (card) {
            auto face = game::Sprite::spriteWithFile(PokerTable::parseCardPic(*card));
            // A picture that fails to load still leaves a sprite in the slot, so the lines below
            // can use it without a test.
            if (!face)
                face = std::make_shared<game::Sprite>();
            anchorAtOrigin(*face, QPointF(x, kTableCardsY + 2));
            table5MainCards[i] = face;
            cards->addChild(face);
        }
        x += cardSize.width() + module.cardGap;
    }
    addChild(cards, 3, kTagTableCards);
}

// Builds the lower panel together with both pairs of hole cards, which go into groups of their own
// on the layer. While the player is asked about showing cards, the slider and the money box are
// left out.
void PokerGameLayer::initBottomAreaWithButtonAndSlider(bool makeButtons)
{
    PokerGameModule& module = PokerGameModule::shared();
    const QSizeF size = contentSize();
    auto bottom = group(size.width(), size.height() / 3);
    std::shared_ptr<game::Sprite> background;
    if (module.myPlayer && module.myPlayer->askPlayerIfShowCards) {
        sBottomBackgroundAreaShowCards = spriteFrom(QStringLiteral("panel_dolny_2.png"));
        background = sBottomBackgroundAreaShowCards;
    } else {
        sBottomBackgroundArea = spriteFrom(module.gameState == 2 ? QStringLiteral("panel_dolny_2.png")
                                                                 : QStringLiteral("bottom_background.png"));
        background = sBottomBackgroundArea;
    }
    anchorAtOrigin(*background, QPointF(0, 0));
    init2MyBottomCards(true);
    bottom->addChild(background);
    // The panel must be on the layer under its tag before the slider and money boxes are built:
    // both look it up by that tag and return without drawing if it is not there.
    addChild(bottom, 4, kTagBottomArea);
    init2OppBottomCards(true);
    // Comes before the slider and money boxes, which take their spacing from buttonGap and their
    // places from the raise and fold buttons.
    initBottomButtons(makeButtons);
    if (!(module.myPlayer && module.myPlayer->askPlayerIfShowCards)) {
        initSliderBox(true);
        myMoneyBox();
    }
}

// Draws one hole card for either player as up to three sprites: background, highlight and face.
// The two output sprites are reset first, so a card without a highlight or face does not keep the
// one from an earlier drawing.
void PokerGameLayer::drawHoleCard(game::Node& cards, const std::shared_ptr<game::Sprite>& background,
                                  const std::shared_ptr<Card>& model, std::shared_ptr<game::Sprite>& lighted,
                                  std::shared_ptr<game::Sprite>& face, bool lit, bool faceUp,
                                  const std::optional<QPointF>& flyTo)
{
    std::vector<game::Sprite*> sprites{background.get()};
    cards.addChild(background);
    lighted.reset();
    if (lit && model && model->needToBeHighlighted()) {
        lighted = spriteFrom(QStringLiteral("card_lighted.png"));
        lighted->setPosition(background->position());
        cards.addChild(lighted);
        sprites.push_back(lighted.get());
    }
    face.reset();
    if (faceUp && model) {
        face = game::Sprite::spriteWithFile(PokerTable::parseCardPic(*model));
        if (face) {
            // The face sits one unit left of and above the background's centre. In a flight all
            // the sprites head for the same point, so this offset is gone on landing.
            face->setPosition(background->position() + QPointF(-1, 1));
            cards.addChild(face);
            sprites.push_back(face.get());
        }
    }
    // The sprites move one by one, so each needs the action; otherwise the highlight or the face
    // would stay behind.
    if (flyTo)
        for (game::Sprite* sprite : sprites)
            sprite->runAction(easedMove(*flyTo));
}

// The player's own cards are drawn face up in every state. At the result they may also be
// highlighted and fly to places below the fourth and fifth table cards.
void PokerGameLayer::init2MyBottomCards(bool)
{
    PokerGameModule& module = PokerGameModule::shared();
    const QSizeF size = contentSize();
    auto cards = group(size.width(), size.height() / 3);
    my1Card_bg = spriteFrom(QStringLiteral("card_bg.png"));
    my2Card_bg = spriteFrom(QStringLiteral("card_bg.png"));
    const QSizeF card = my1Card_bg->contentSize();
    // The centres lie 0.7 of a card width apart, so the pair overlaps: cards 60 wide stand 42
    // apart and share 18. The second also sits a tenth of its height lower.
    my1Card_bg->setPosition(QPointF(size.width() / 2 - 0.35 * card.width(), kMyCardsY));
    my2Card_bg->setPosition(QPointF(size.width() / 2 + 0.35 * card.width(), kMyCardsY - card.height() / 10));
    const bool result = module.gameState == 2;
    const PokerPlayer* me = module.myPlayer.get();
    const auto& fourth = table5MainCards_bg[3];
    const auto& fifth = table5MainCards_bg[4];
    const QSizeF tableCard = fourth ? fourth->contentSize() : card;
    // The target is a centre, while table cards are placed by their corner. A table card at y 230
    // and 80 high gives 230 - 10 - 40 = 180, so a hole card of the same height ends with its top
    // edge at 220, 10 below the row.
    const QPointF under4(fourth ? fourth->position().x() + tableCard.width() / 2 : 0,
                         (fourth ? fourth->position().y() : 0) - 10 - tableCard.height() / 2);
    const QPointF under5(fifth ? fifth->position().x() + tableCard.width() / 2 : 0,
                         (fifth ? fifth->position().y() : 0) - 10 - tableCard.height() / 2);
    // Highlights wait for the result and for a player whose cards are shown.
    const bool lit = result && me && me->showCards;
    const auto flyTo = [&](const QPointF& target) {
        // Without a target the cards stay where they were placed, so a result drawn with
        // shouldAnimateCards off leaves them in the hand's position.
        return result && shouldAnimateCards ? std::optional<QPointF>(target) : std::nullopt;
    };
    drawHoleCard(*cards, my1Card_bg, me ? me->cards_1 : nullptr, my1Card_l, my1Card, lit, true, flyTo(under4));
    drawHoleCard(*cards, my2Card_bg, me ? me->cards_2 : nullptr, my2Card_l, my2Card, lit, true, flyTo(under5));
    addChild(cards, 3, kTagMyCards);
}

// Besides the opponent's cards this draws what stands around them: the winning hand's banner at
// the result, and during play the opponent's cloud, the help button and the blind markers.
void PokerGameLayer::init2OppBottomCards(bool)
{
    PokerGameModule& module = PokerGameModule::shared();
    const QSizeF size = contentSize();
    const qreal sh = screenHeight;
    const bool result = module.gameState == 2;
    const PokerPlayer* opp = module.oppPlayer.get();
    const bool shown = opp && opp->showCards;
    auto cards = group(size.width(), size.height() / 3);

    // Until the opponent's cards are shown their backs are drawn, and drawHoleCard gets the same
    // flag so that it adds no faces.
    const QString backImage = shown ? QStringLiteral("card_bg.png") : QStringLiteral("card_back.png");
    opp2Card_bg = spriteFrom(backImage);
    opp1Card_bg = spriteFrom(backImage);
    const QSizeF card = opp1Card_bg->contentSize();
    opp2Card_bg->setPosition(QPointF(size.width() / 2 + 0.35 * card.width(), sh + 20 - card.height() / 10));
    opp1Card_bg->setPosition(QPointF(size.width() / 2 - 0.35 * card.width(), sh + 20));

    const auto& fourth = table5MainCards_bg[3];
    const auto& fifth = table5MainCards_bg[4];
    const QSizeF tableCard = fourth ? fourth->contentSize() : card;
    // One and a half card heights above the table card's lower edge, plus 10: from y 230 with a
    // height of 80 that is 360, so the flown card's lower edge is at 320, 10 above the row.
    const QPointF over4(fourth ? fourth->position().x() + tableCard.width() / 2 : 0,
                        (fourth ? fourth->position().y() : 0) + 10 + 1.5 * tableCard.height());
    const QPointF over5(fifth ? fifth->position().x() + tableCard.width() / 2 : 0,
                        (fifth ? fifth->position().y() : 0) + 10 + 1.5 * tableCard.height());
    const auto flyTo = [&](const QPointF& target) {
        return result && shouldAnimateCards ? std::optional<QPointF>(target) : std::nullopt;
    };
    // The opponent's cards cross in flight: the second, right of the middle, goes above the fourth
    // table card and the first goes above the fifth. The player's own pair flies the other way
    // round.
    drawHoleCard(*cards, opp2Card_bg, opp ? opp->cards_2 : nullptr, opp2Card_l, opp2Card, result && shown, shown,
                 flyTo(over4));
    drawHoleCard(*cards, opp1Card_bg, opp ? opp->cards_1 : nullptr, opp1Card_l, opp1Card, result && shown, shown,
                 flyTo(over5));

    // The winning hand's name flies in over the third community card.
    sWinBanner.reset();
    lWinBanner.reset();
    const QString typeOfWin = module.pokerTable ? module.pokerTable->typeOfWin : QString();
    // A hand that ended with a fold has no combination to name, so it gets no banner.
    if (result && !typeOfWin.isEmpty() && typeOfWin != QLatin1String("FOLD")) {
        sWinBanner = spriteFrom(QStringLiteral("pole_wynik_ukladu.png"));
        anchorAtOrigin(*sWinBanner, QPointF(size.width() / 2, sh));
        const QSizeF banner = sWinBanner->contentSize();
        const auto& third = table5MainCards_bg[2];
        // Lines up the banner's right edge with that of the third card: a card at x 120 and 50
        // wide with a banner of 100 gives x = 70.
        const QPointF target(third->position().x() + third->contentSize().width() - banner.width(),
                             third->position().y() + third->contentSize().height() + 10);
        sWinBanner->runAction(easedMove(target));
        cards->addChild(sWinBanner);
        lWinBanner = label(typeOfWin, banner, ui::TextAlignment::Center, 16, game::kBlack);
        anchorAtOrigin(*lWinBanner, QPointF(size.width() / 2, sh));
        // The label has the banner's size and starts from the same point, but lands a quarter of
        // the banner's height lower to bring its text down inside it.
        lWinBanner->runAction(easedMove(target - QPointF(0, banner.height() / 4)));
        cards->addChild(lWinBanner);
    }

    // The opponent's cloud, in its own group above the cards.
    for (auto* node : {static_cast<game::Node*>(oppCloud.get()), static_cast<game::Node*>(oppCloudText.get()),
                       static_cast<game::Node*>(cloudAddValue.get())})
        if (node && node->parent())
            node->removeFromParentAndCleanup(true);
    // The cloud belongs to a hand in play; updateButtons also removes its group by tag once the
    // result is in.
    if (opp && opp->shouldDrawCloudForMe && !result) {
        auto cloudGroup = group(size.width(), size.height() / 3);
        oppCloud = spriteFrom(QStringLiteral("opp_cloud.png"));
        anchorAtOrigin(*oppCloud, QPointF(opp1Card_bg->position().x() + 1.2 * card.width() + module.cardGap + 5,
                                          opp2Card_bg->position().y() - 0.8 * card.height() - 15));
        cloudGroup->addChild(oppCloud, 1);
        drawCloud(*cloudGroup, oppCloud, *module.oppPlayer, oppCloudText, 1);
        addChild(cloudGroup, 6, kTagOppCloud);
    }

    // Help and the markers are part of play and are left out at the result.
    if (!result) {
        helpButton = itemFrom(QStringLiteral("button_help.png"), QStringLiteral("button_help.png"),
                              QStringLiteral("button_help.png"), &PokerGameLayer::buttonHelp);
        anchorAtOrigin(*helpButton, QPointF(0, 0));
        helpMenu = game::Menu::menuWithItems({helpButton});
        helpMenu->setPosition(QPointF(size.width() - helpButton->contentSize().width() - 10, sh));
        cards->addChild(helpMenu);
        const QPointF markers(opp1Card_bg->position().x() + 1.3 * card.width(),
                              opp1Card_bg->position().y() - card.height() / 3 + 5);
        // The dealer also holds the big blind, so an opponent who deals gets both markers. If the
        // player deals, the opponent gets the small blind. initTableChips applies the same rule to
        // the player's side.
        if (opp && opp->dealer) {
            sBigBlind = spriteFrom(QStringLiteral("big_blind.png"));
            anchorAtOrigin(*sBigBlind, markers);
            cards->addChild(sBigBlind);
            sDiler = spriteFrom(QStringLiteral("dealer.png"));
            anchorAtOrigin(*sDiler, markers + QPointF(1.5 * sBigBlind->contentSize().width(), 0));
            cards->addChild(sDiler);
        } else if (module.myPlayer && module.myPlayer->dealer) {
            sSmallBlind = spriteFrom(QStringLiteral("small_blind.png"));
            anchorAtOrigin(*sSmallBlind, markers - QPointF(0, sSmallBlind->contentSize().height()));
            cards->addChild(sSmallBlind);
        }
    }
    addChild(cards, 4, kTagOppCards);
}

// Makes the buttons and a menu that is not yet attached to the screen; updateButtons adds it to
// the bottom area and picks what is visible. A call with false drops the menu but leaves the
// button members and buttonGap as they were.
void PokerGameLayer::initBottomButtons(bool make)
{
    PokerGameModule& module = PokerGameModule::shared();
    if (!make) {
        bottomMenu.reset();
        return;
    }
    const qreal width = contentSize().width();
    const auto item = [this](const QString& image, void (PokerGameLayer::*handler)()) {
        auto made = itemFrom(image, image, image, handler);
        made->setAnchorPoint(QPointF(0, 0));
        return made;
    };
    buttonCheck = item(QStringLiteral("button_check.png"), &PokerGameLayer::buttonCheckPress);
    buttonCheck->setPosition(QPointF(0, 0));
    // Wait shares both place and handler with check: the two differ in picture, while the move
    // sent is the same.
    buttonWait = item(QStringLiteral("button_wait.png"), &PokerGameLayer::buttonCheckPress);
    buttonWait->setPosition(QPointF(0, 0));
    const qreal checkWidth = buttonCheck->contentSize().width();
    // Three buttons of equal width leave two gaps: width 320 with buttons of 100 gives (320 - 300)
    // / 2 = 10. The slider and money boxes reuse this gap.
    module.buttonGap = float((width - 3 * checkWidth) / 2);
    const qreal gap = module.buttonGap;
    buttonBet = item(QStringLiteral("button_wait.png"), &PokerGameLayer::buttonCheckPress);
    // Lies on the raise button's spot, so it has to stay hidden while raise is shown.
    buttonBet->setPosition(QPointF(buttonCheck->position().x() + checkWidth + gap, 0));
    buttonBet->setVisible(false);
    buttonRaise = itemFrom(QStringLiteral("button_raise.png"), QStringLiteral("button_raise.png"),
                           QStringLiteral("button_raise_s.png"), &PokerGameLayer::buttonRaisePress);
    buttonRaise->setAnchorPoint(QPointF(0, 0));
    buttonRaise->setPosition(QPointF(buttonCheck->position().x() + checkWidth + gap, 0));
    buttonFold = item(QStringLiteral("button_fold.png"), &PokerGameLayer::buttonFoldPress);
    buttonFold->setPosition(QPointF(buttonRaise->position().x() + buttonRaise->contentSize().width() + gap, 0));
    buttonShowCards = item(QStringLiteral("button_show_cards.png"), &PokerGameLayer::buttonShowCardsPress);
    const qreal showWidth = buttonShowCards->contentSize().width();
    // Two buttons leave three gaps, rounded down: width 320 with buttons of 140 gives 40 / 3 = 13.
    // The second button then starts at 140 + 26 = 166, which relies on both pictures having the
    // same width.
    const qreal showGap = std::floor((width - 2 * showWidth) / 3);
    buttonShowCards->setPosition(QPointF(showGap, 0));
    buttonDontShowCards = item(QStringLiteral("button_not_show_cards.png"), &PokerGameLayer::buttonDontShowCardsPress);
    buttonDontShowCards->setPosition(QPointF(buttonDontShowCards->contentSize().width() + 2 * showGap, 0));
    buttonNext = itemFrom(QStringLiteral("button_next_round.png"), QStringLiteral("button_next_round.png"),
                          QStringLiteral("button_next_round.png"), &PokerGameLayer::buttonNextPress);
    buttonNext->setPosition(QPointF(width / 2, 80));
    bottomMenu = game::Menu::menuWithItems({buttonCheck, buttonBet, buttonWait, buttonRaise, buttonFold, buttonShowCards,
                                            buttonDontShowCards, buttonNext});
    bottomMenu->setPosition(QPointF(0, 0));
    // Made here without a parent; updateButtons puts it in the bottom area when it is not the
    // player's turn.
    sBottomInfoLineArea = spriteFrom(QStringLiteral("bottom_line.png"));
    anchorAtOrigin(*sBottomInfoLineArea, QPointF(0, 0));
}

// Builds the row for choosing a raise: amount label, slider and all-in button. It needs the bottom
// area on the layer and a player, and the final thumb position also sets the amount first shown.
void PokerGameLayer::initSliderBox(bool)
{
    PokerGameModule& module = PokerGameModule::shared();
    game::Node* bottom = getChildByTag(kTagBottomArea);
    PokerPlayer* me = module.myPlayer.get();
    if (!bottom || !me)
        return;
    const qreal gap = module.buttonGap;
    const qreal r = buttonRaise ? buttonRaise->contentSize().height() : 0;
    // Starts the row a little above the buttons: a raise button 50 high puts it at 65.
    const qreal row = std::floor(1.3 * r);
    const qint64 chips = integer(me->chips);

    lStaticRateText = label(QStringLiteral("Stawiam:"), QSizeF(65, 25), ui::TextAlignment::Center, 16, game::kWhite);
    anchorAtOrigin(*lStaticRateText, QPointF(2 * gap, row - 2));
    sRateField = spriteFrom(QStringLiteral("rate_field.png"));
    anchorAtOrigin(*sRateField, QPointF(lStaticRateText->position().x() + lStaticRateText->contentSize().width(), row));
    // The full stack is a first text; placing the thumb below replaces it through valueChanged.
    lRateText = label(me->chips, QSizeF(35, 25), ui::TextAlignment::Center, 12, game::kWhite);
    anchorAtOrigin(*lRateText, QPointF(sRateField->position().x() + sRateField->contentSize().width() / 4, row - 6));

    rateSlider = CCSliderControl::initWithMaxValueMinValue(qint32(chips), qint32(me->minimalValue));
    // Set before the thumb is placed, since that placing reports the fraction that fills the
    // label. The slider holds the layer weakly, so the two do not keep each other alive.
    rateSlider->setDelegate(std::static_pointer_cast<PokerGameLayer>(shared_from_this()));
    rateSlider->setPosition(QPointF(gap / 2, lRateText->position().y() + 1.5 * lRateText->contentSize().height()));
    buttonAllIn = itemFrom(QStringLiteral("button_allin.png"), QStringLiteral("button_allin.png"),
                           QStringLiteral("button_allin.png"), &PokerGameLayer::buttonAllInPress);
    anchorAtOrigin(*buttonAllIn, QPointF(rateSlider->position().x() + rateSlider->contentSize().width(),
                                         rateSlider->position().y()));
    rateMenu = game::Menu::menuWithItems({buttonAllIn});
    rateMenu->setPosition(QPointF(0, 0));

    // At the result the members are still created but are not put on the screen.
    if (module.gameState == 2)
        return;
    bottom->addChild(lStaticRateText);
    bottom->addChild(sRateField);
    bottom->addChild(lRateText);
    bottom->addChild(rateSlider, 0, kTagSlider);
    bottom->addChild(rateMenu);
    const float c = float(chips);
    const float m = float(me->minimalValue);
    // With no room for a raise the slider is locked at the whole stack, for example with 150 chips
    // and 200 to match. The all-in button beside it is still added.
    if (me->checkValue >= chips || me->minimalValue > chips) {
        rateSlider->setIsEnabled(false);
        rateSlider->setThumbPositionMaxMin(c, c, m);
    } else if (me->isMyTurn) {
        rateSlider->setIsEnabled(true);
        // On the player's turn the thumb starts at the minimum, so the label opens with the
        // smallest raise.
        rateSlider->setThumbPositionMaxMin(m, c, m);
    } else {
        rateSlider->setIsEnabled(false);
        // Off turn the amount is 0, which lies below the minimum and gives a negative fraction.
        // With 1000 chips and a minimum of 100 it is -100 / 900, and updateLabel turns that back
        // into 0.
        rateSlider->setThumbPositionMaxMin(0, c, m);
    }
}

// Stacks the player's amount and chip picture above the fold button. Like the slider box it
// depends on initBottomButtons having run, and it draws nothing at the result.
void PokerGameLayer::myMoneyBox()
{
    PokerGameModule& module = PokerGameModule::shared();
    game::Node* bottom = getChildByTag(kTagBottomArea);
    if (module.gameState == 2 || !bottom || !module.myPlayer)
        return;
    const qreal gap = module.buttonGap;
    // The fold button is placed by its corner, so half its width is added to find the middle on
    // which the label and the chips are centred.
    const qreal x = buttonFold ? buttonFold->position().x() + buttonFold->contentSize().width() / 2 : 0;
    const qreal foldHeight = buttonFold ? buttonFold->contentSize().height() : 0;
    lMyChips = label(module.myPlayer->chips, QSizeF(130, 25), ui::TextAlignment::Center, 12, game::kWhite);
    lMyChips->setPosition(QPointF(x, foldHeight + 2 * gap));
    sMyMoneyImage = returnRightSpriteForChips(integer(module.myPlayer->chips));
    sMyMoneyImage->setPosition(QPointF(x, lMyChips->position().y() + lMyChips->contentSize().height() + 2 * gap));
    bottom->addChild(lMyChips);
    bottom->addChild(sMyMoneyImage);
}

void PokerGameLayer::initOpponentArea()
{
    oppMoneyBox();
}

void PokerGameLayer::oppMoneyBox()
{
    PokerGameModule& module = PokerGameModule::shared();
    const QSizeF size = contentSize();
    const qreal sh = screenHeight;
    auto box = group(size.width() / 2, size.height() / 5);
    sOppBox = spriteFrom(QStringLiteral("box_opp.png"));
    const QSizeF b = sOppBox->contentSize();
    // A quarter of the box lies below screenHeight and the rest above it; the name and chips are
    // placed from the same line so that they move with the box.
    anchorAtOrigin(*sOppBox, QPointF(0, sh - b.height() / 4));
    box->addChild(sOppBox);
    lOppNickName = label(opponentName_, QSizeF(b.width(), 20), ui::TextAlignment::Center, 12, game::kWhite);
    lOppNickName->setPosition(QPointF(b.width() / 2, sh - b.height() / 2 + 5));
    box->addChild(lOppNickName);
    const QString chips = module.oppPlayer ? module.oppPlayer->chips : QString();
    lOppChips = label(chips, QSizeF(b.width(), b.height() / 2 - 10), ui::TextAlignment::Center, 12, game::kWhite);
    lOppChips->setPosition(QPointF(lOppNickName->position().x(),
                                   lOppNickName->position().y() + lOppNickName->contentSize().height()));
    box->addChild(lOppChips);
    sOppChips = returnRightSpriteForChips(integer(chips));
    sOppChips->setPosition(QPointF(b.width() / 2, sh + b.height() / 3));
    box->addChild(sOppChips);
    // The tag lets updateButtons take the whole box away at the result.
    addChild(box, 3, kTagOppBox);
}

// Draws the pot, any all-in flight, the player's cloud and the player's markers. Apart from the
// flight, which has its own group, these go into the background group at depth 1 and so stay
// beneath the cards at depth 3.
void PokerGameLayer::initTableChips()
{
    PokerGameModule& module = PokerGameModule::shared();
    const QSizeF size = contentSize();
    auto& into = *backgroundGroup_;
    const QString pot = module.pokerTable ? module.pokerTable->tableChips : QString();
    lTableChipsStatic = label(QStringLiteral("Stawka:"), QSizeF(130, 15), ui::TextAlignment::Left, 14, game::kWhite);
    anchorAtOrigin(*lTableChipsStatic, QPointF(size.width() / 2 + 10, kPotY));
    into.addChild(lTableChipsStatic);
    lTableChips = label(pot, QSizeF(130, 25), ui::TextAlignment::Left, 24, game::kWhite);
    anchorAtOrigin(*lTableChips, QPointF(size.width() / 2 + 10, kPotY - lTableChips->contentSize().height()));
    into.addChild(lTableChips);
    sTableChips = returnRightSpriteForChips(integer(pot));
    // Moved left by half its width, so the picture ends at the screen's middle while the labels
    // begin 10 to the right of it.
    sTableChips->setPosition(QPointF(size.width() / 2 - sTableChips->contentSize().width() / 2, kPotY));
    into.addChild(sTableChips);

    // One flight per drawing: if both players are all in, the player's own is the one shown.
    if (module.myPlayer && module.myPlayer->allIn == 1)
        flyAllInChips(true);
    else if (module.oppPlayer && module.oppPlayer->allIn == 1)
        flyAllInChips(false);

    PokerPlayer* me = module.myPlayer.get();
    if (me && me->shouldDrawCloudForMe) {
        myCloud = spriteFrom(QStringLiteral("my_cloud.png"));
        const QSizeF cloud = myCloud->contentSize();
        // Leaves cardGap + 5 free at the right edge: width 320, gap 11 and a cloud of 90 give x =
        // 320 - 16 - 90 = 214.
        anchorAtOrigin(*myCloud, QPointF(size.width() - (module.cardGap + 5) - cloud.width(), kPotY - cloud.height()));
        into.addChild(myCloud);
        drawCloud(into, myCloud, *me, myCloudText, 0);
    }

    // Follows the first hole card where there is one, so the markers stay level with the hand.
    const qreal firstCardY = my1Card_bg ? my1Card_bg->position().y() : kMyCardsY;
    // Made even when the player is not the dealer, because its width sets the place of the blind.
    // It goes into sDiler only for a dealing player, so otherwise that member keeps the marker
    // drawn for the opponent.
    auto dealerMarker = spriteFrom(QStringLiteral("dealer.png"));
    const QPointF dealerPlace(size.width() / 6, firstCardY);
    const QPointF blindPlace = dealerPlace + QPointF(1.5 * dealerMarker->contentSize().width(), 0);
    if (me && me->dealer) {
        sDiler = dealerMarker;
        anchorAtOrigin(*sDiler, dealerPlace);
        into.addChild(sDiler);
        sBigBlind = spriteFrom(QStringLiteral("big_blind.png"));
        anchorAtOrigin(*sBigBlind, blindPlace);
        into.addChild(sBigBlind);
    } else {
        sSmallBlind = spriteFrom(QStringLiteral("small_blind.png"));
        anchorAtOrigin(*sSmallBlind, blindPlace);
        into.addChild(sSmallBlind);
    }
}

// Writes a player's move into a cloud that the caller has already placed by its lower left corner;
// the centre worked out here depends on that.
void PokerGameLayer::drawCloud(game::Node& into, const std::shared_ptr<game::Sprite>& cloud, PokerPlayer& player,
                               std::shared_ptr<game::Label>& text, int z)
{
    const QSizeF size = cloud->contentSize();
    const QPointF centre = cloud->position() + QPointF(size.width() / 2, size.height() / 2);
    text = label(player.cloudText, QSizeF(size.width(), 15), ui::TextAlignment::Center, 12, game::kBlack);
    const qreal textHeight = text->contentSize().height();
    // A raise needs two lines. With a text height of 15 the word goes 7.5 above the centre and the
    // amount 7.5 below it. The match is on the exact text, so a different wording from
    // getTextForCloudValue would lose the amount.
    if (player.cloudText == QLatin1String("Podbijam")) {
        text->setPosition(centre + QPointF(5, textHeight / 2));
        cloudAddValue = label(QString::number(player.raise), QSizeF(size.width(), 15), ui::TextAlignment::Center, 12,
                              game::kBlack);
        cloudAddValue->setPosition(text->position() - QPointF(0, textHeight));
        into.addChild(cloudAddValue, z);
    } else {
        text->setPosition(centre + QPointF(5, 2));
    }
    into.addChild(text, z);
}

// Sends 27 stacks in three rows and 20 scattered ones from the all-in player's side towards the
// table. The amounts passed for the pictures are not the stake: 4000 picks the largest stack and
// 250 the second band.
void PokerGameLayer::flyAllInChips(bool own)
{
    // Offsets of the nine stacks in a row: X from the middle of the screen, Y from the row's base.
    // Both players use them, the opponent with Y subtracted.
    static constexpr qreal X[9] = {0, 30, -30, 100, 70, 35, -35, -70, -100};
    static constexpr qreal Y[9] = {50, 30, 30, 10, 10, 10, 10, 10, 10};
    struct Row {
        qreal base;
        qreal shift;
    };
    static constexpr Row kOwnRows[3] = {{50, 0}, {25, 15}, {0, 45}};
    // The opponent's rows are the player's own mirrored at 460: 460 - 50 = 410, 460 - 25 = 435 and
    // 460 - 0 = 460. A change to one table needs the matching change in the other.
    static constexpr Row kOppRows[3] = {{410, 0}, {435, 15}, {460, 45}};
    const QSizeF size = contentSize();
    const qreal half = size.width() / 2;
    auto chips = group(size.width(), size.height() / 3);
    for (int row = 2; row >= 0; --row) {
        const Row& r = own ? kOwnRows[row] : kOppRows[row];
        for (int k = 0; k < 9; ++k) {
            auto stack = returnRightSpriteForChips(4000);
            if (own) {
                // Start and end lie on opposite sides of the middle, so the stacks cross over.
                // With half = 160, X = 100 and shift 45 a stack flies from x = 15 to x = 305.
                stack->setPosition(QPointF(half - X[k] - r.shift, Y[k]));
                stack->runAction(easedMove(QPointF(half + X[k] + r.shift, r.base + Y[k])));
            } else {
                stack->setPosition(QPointF(half - X[k] - r.shift, 460 - Y[k]));
                stack->runAction(easedMove(QPointF(half + X[k] + r.shift, r.base - Y[k])));
            }
            chips->addChild(stack);
        }
    }
    for (int i = 0; i < 20; ++i) {
        auto stack = returnRightSpriteForChips(250);
        // Two separate draws in a fixed order: the first picks one of ten columns, the second one
        // of three rows. For the player, 27 and 5 give x = 30 * 7 = 210 and y = 50 + 35 * 2 = 120.
        const std::uint32_t a = game::Random::next();
        const std::uint32_t b = game::Random::next();
        stack->setPosition(QPointF(half, own ? 0 : 460));
        const qreal x = 30.0 * (a % 10);
        const qreal y = own ? 50.0 + 35.0 * (b % 3) : 410.0 - 35.0 * (b % 3);
        stack->runAction(easedMove(QPointF(x, y)));
        chips->addChild(stack);
    }
    // Depth 5 puts the flight above the cards and the bottom panel and below the opponent's cloud
    // at 6.
    addChild(chips, 5, kTagAllInChips);
}

// The slider calls this both for touches and when initSliderBox places the thumb, so the label
// follows in either case.
void PokerGameLayer::valueChanged(float value)
{
    updateLabel(value);
}

// Turns the thumb's fraction into chips between the minimum and the stack, dropping any part of a
// chip: 1000 chips, a minimum of 100 and a fraction of 0.5 give 900 * 0.5 + 100 = 550.
// buttonRaisePress parses this label, so it must hold nothing but the number.
void PokerGameLayer::updateLabel(float fraction)
{
    PokerGameModule& module = PokerGameModule::shared();
    if (!lRateText || !module.myPlayer)
        return;
    // In doubles, which hold every amount exactly; whatever the fraction, what is shown is an
    // amount the screen can hold.
    const double c = double(integer(module.myPlayer->chips));
    const double m = double(std::clamp(module.myPlayer->minimalValue, qint64(0), PokerValues::kMaxAmount));
    // A fraction that is not a finite number counts as 0 and shows the minimum; converting such a
    // value to an integer below would be undefined.
    const double f = std::isfinite(fraction) ? double(fraction) : 0.0;
    // The fraction may lie outside 0 to 1, so the result is limited here, before the conversion to
    // an integer.
    const double amount = std::clamp(std::trunc((c - m) * f + m), 0.0, double(PokerValues::kMaxAmount));
    lRateText->setString(QString::number(qint64(amount)));
}
