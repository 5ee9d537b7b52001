/*
 * Draws the game layer: the start screen, word entry, waiting, guessing, the end and the pop-ups,
 * built from child nodes, with the balloon strings painted by a hook. setupFullBoardState picks
 * the drawing methods by gameState_. In the guessing view the sky, clouds and players are drawn
 * once and keep moving, while the letter layer is rebuilt at each call. drawPlayers sets the
 * positions and widths that drawBalloons and balloonStrings read. Positions count from the bottom
 * left, so a larger y is higher up. Timers and button handlers hold the layer weakly.
 */
#include "games/faller/FallerGameLayer.h"

#include "games/core/QXGamesGraphicsController.h"
#include "platform/game/Animate.h"
#include "platform/game/Animation.h"
#include "platform/game/CallFunc.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/DelayTime.h"
#include "platform/game/FadeTo.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/MoveBy.h"
#include "platform/game/MoveTo.h"
#include "platform/game/RepeatForever.h"
#include "platform/game/Sequence.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/game/Texture2D.h"
#include "platform/ui/TextField.h"

#include <QLocale>
#include <QPainter>

namespace {

constexpr game::Color3B kTurnGreen{67, 189, 52};
constexpr game::Color3B kRed{255, 0, 0};
constexpr game::Color3B kUsedGrey{190, 190, 190};
const QString kHelvetica = QStringLiteral("Helvetica");
const QString kCourier = QStringLiteral("Courier");

std::shared_ptr<game::Label> boxLabel(const QString& text, const QSizeF& box, ui::TextAlignment alignment,
                                      const QString& font, qreal size,
                                      ui::LineBreakMode mode = ui::LineBreakMode::WordWrap)
{
    return game::Label::labelWithStringDimensionsAlignmentLineBreakModeFontNameFontSize(text, box, alignment, mode, font,
                                                                                        size);
}

// A fully transparent layer serves as a container: moving it carries its children along, which is
// how the title and the players bob.
std::shared_ptr<game::ColorLayer> group(qreal width, qreal height)
{
    return game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, width, height);
}

// MoveTo works with absolute positions, so the node's own place is lost after the first leg. From
// (0, 0) with 20 and -20 it first travels 20 points, then 40 on each later leg in the same time.
std::shared_ptr<game::Action> bobbing(const QPointF& first, const QPointF& second, double seconds)
{
    return game::RepeatForever::actionWithAction(game::Sequence::actions(
        {game::MoveTo::actionWithDurationPosition(seconds, first), game::MoveTo::actionWithDurationPosition(seconds, second)}));
}

void removeAll(game::Node& node, int tag)
{
    while (node.getChildByTag(tag))
        node.removeChildByTagCleanup(tag);
}

} // namespace

bool FallerGameLayer::isDayAt(const QDateTime& time)
{
    // The fixed Polish locale writes the short time with 24 hours, so the first two characters are
    // the hour whatever language the device is set to. "17:45" gives 17 and is day, "18:00" gives
    // 18 and is night, and "03:10" gives 3, which counts as day.
    const QString shortTime = QLocale(QStringLiteral("pl_PL")).toString(time.toLocalTime().time(), QLocale::ShortFormat);
    return shortTime.left(2).toInt() < 18;
}

// Three rows of 12, 11 and 12 keys, 35 in total, with the middle row shifted by half a key and 3
// points. For a width of 320 and keys of 22 by 22, pitch is 25 and margin 10; index 13 lands at x
// 10 + 11 + 3 + 25 = 49 and y 98 - 22 - 10 = 66.
QPointF FallerGameLayer::keyPosition(int index, qreal width, const QSizeF& key)
{
    const qreal w = key.width();
    const qreal h = key.height();
    const qreal pitch = w + 3;
    const qreal margin = (width - 12 * pitch) / 2;
    if (index < 12)
        return {margin + pitch * index, 98};
    if (index < 23)
        return {margin + w / 2 + 3 + pitch * (index - 12), 98 - h - 10};
    return {margin + pitch * (index - 23), 98 - 2 * h - 20};
}

// Splits the word into two texts of equal length that are drawn over each other, a space holding
// the place of a letter shown in the other one. "KOT" with the hit "O" gives "K T" and " O ".
// Without hits the second text is emptied, as it would be nothing but spaces.
std::pair<QString, QString> FallerGameLayer::wordWithProgress(const QString& word, const QString& opponentHits)
{
    QString plain;
    QString found;
    for (const QChar c : word) {
        if (opponentHits.contains(c)) {
            plain += u' ';
            found += c;
        } else {
            plain += c;
            found += u' ';
        }
    }
    if (opponentHits.isEmpty())
        found.clear();
    return {plain, found};
}

// The result is not null, so callers read its size and place it without a check.
std::shared_ptr<game::Sprite> FallerGameLayer::sprite(const QString& fileName) const
{
    // Without its image (the graphics are damaged) a node still holds its place.
    if (auto made = game::Sprite::spriteWithFile(path(fileName)))
        return made;
    return std::make_shared<game::Sprite>();
}

// ---- The states -----------------------------------------------------------------------------

void FallerGameLayer::setupFullBoardState()
{
    const auto keep = self();
    // Made anew for each state and not added to the tree here; drawPlayers reads its width to
    // place the right player's strings.
    playerSprite_ = sprite(QStringLiteral("baloons_man.png"));
    auto removeStart = [this] {
        if (bg_) {
            bg_->removeFromParentAndCleanup(true);
            bg_.reset();
        }
    };
    switch (gameState_) {
    case WordEntry:
        removeStart();
        removeChildByTagCleanup(kSpinnerTag);
        removeChildByTagCleanup(kStartTextTag);
        removeChildByTagCleanup(kWaitingTag);
        drawSetupBackground();
        drawWordEntry();
        break;
    case Waiting:
        for (int tag : {kTitleTag, kSpinnerTag, kStartTextTag, kHintTag})
            removeChildByTagCleanup(tag);
        removeStart();
        fieldLeavesView();
        drawSetupBackground();
        drawWaiting();
        break;
    // Both states show the same board. On later calls just the letter layer goes, so the players'
    // bobbing and the clouds run on instead of starting over at each turn.
    case Guessing:
    case Finished:
        for (int tag : {kTitleTag, kSpinnerTag, kStartTextTag, kWaitingTag, kHintTag})
            removeChildByTagCleanup(tag);
        removeStart();
        if (bgIntroLayer_) {
            bgIntroLayer_->removeFromParentAndCleanup(true);
            bgIntroLayer_.reset();
        }
        fieldLeavesView();
        if (firstTime_) {
            drawGuessingBackground();
            drawPlayers();
            firstTime_ = false;
        } else if (bgLetterLayer_) {
            bgLetterLayer_->removeFromParentAndCleanup(true);
        }
        drawAlphabet();
        break;
    case Draw:
        fieldLeavesView();
        drawBareBackground();
        break;
    default:
        break;
    }
}

void FallerGameLayer::drawStartScreen()
{
    const qreal w = screenWidth_;
    const qreal h = screenHeight_;
    bg_ = sprite(QStringLiteral("baloons_start.png"));
    bg_->setAnchorPoint(QPointF(0, 0));
    bg_->setPosition(QPointF(0, 0));
    addChild(bg_);
    auto title = sprite(QStringLiteral("baloons_title.png"));
    title->setPosition(QPointF(w / 2, h - title->contentSize().height() + 10));
    addChild(title, -1, kTitleTag);
    animationSpinner_ = sprite(QStringLiteral("baloons_spiner_1.png"));
    animationSpinner_->setPosition(QPointF(w / 2, h / 2));
    addChild(animationSpinner_, 1, kSpinnerTag);
    const auto frames = game::Animation::animationWithFilesDelay(
        {path(QStringLiteral("baloons_spiner_2.png")), path(QStringLiteral("baloons_spiner_3.png")),
         path(QStringLiteral("baloons_spiner_4.png"))},
        0.2);
    // With no frames loaded the spinner just stands still. Otherwise three pictures at 0.2 seconds
    // each make a round of 0.6 seconds.
    if (!frames.frames().empty())
        animationSpinner_->runAction(game::RepeatForever::actionWithAction(
            game::Animate::actionWithAnimationRestoreOriginalFrame(frames, true)));
    auto waiting = boxLabel(text(kStartText), QSizeF(0.75 * w, 50), ui::TextAlignment::Center, kHelvetica, 18);
    waiting->setColor(game::kBlack);
    waiting->setPosition(QPointF(w / 2, h / 2 + 100));
    addChild(waiting, 1, kStartTextTag);
}

void FallerGameLayer::drawSetupBackground()
{
    const qreal w = screenWidth_;
    const qreal h = screenHeight_;
    // A state drawn again (after a draw offer) replaces its background instead of stacking one.
    removeAll(*this, kBackgroundTag);
    removeAll(*this, kBackLayerTag);
    // Taking the layers off the tree is not enough: the members hold them as well, so they are
    // reset before the new ones are built.
    for (auto* layer : {&bgIntroLayer_, &bgHousesLayer_})
        if (*layer) {
            (*layer)->removeFromParentAndCleanup(true);
            layer->reset();
        }
    addSky();
    addChild(group(w, h), -1, kBackLayerTag);

    bgIntroLayer_ = group(w, h);
    auto title = sprite(QStringLiteral("baloons_title.png"));
    title->setScale(0.7);
    title->setPosition(QPointF(w / 2, h - title->contentSize().height() + 30));
    bgIntroLayer_->addChild(title);
    addChild(bgIntroLayer_);
    bgIntroLayer_->runAction(bobbing(QPointF(0, 5), QPointF(0, -5), 3));

    bgHousesLayer_ = group(w, h);
    auto land = sprite(QStringLiteral("baloons_land.png"));
    land->setAnchorPoint(QPointF(0, 0));
    land->setPosition(QPointF(0, 60));
    bgHousesLayer_->addChild(land);
    addChild(bgHousesLayer_, -1);
}

void FallerGameLayer::drawWordEntry()
{
    openWordEntry();
    removeAll(*this, kHintTag);
    // The rectangle is measured from the top, node positions from the bottom, hence the
    // subtraction below. On a screen of 320 by 480 the field starts at 160 + 55 = 215 from the top
    // and the hint's lower edge stands at 480 - 215 - 35 = 230.
    const QRectF field(2, screenWidth_ / 2 + 55, screenWidth_ - 2, 26);
    auto hint = boxLabel(text(kHintText), QSizeF(field.width(), 50), ui::TextAlignment::Center, kHelvetica, 13);
    hint->setAnchorPoint(QPointF(0, 0));
    hint->setPosition(QPointF(field.x(), screenHeight_ - field.y() - 35));
    addChild(hint, -1, kHintTag);
}

void FallerGameLayer::drawWaiting()
{
    removeAll(*this, kWaitingTag);
    auto waiting = boxLabel(text(kWaitingText), QSizeF(screenWidth_ - 25, screenHeight_ / 2), ui::TextAlignment::Center,
                            kHelvetica, 25);
    waiting->setPosition(QPointF(screenWidth_ / 2, screenHeight_ / 4));
    addChild(waiting, 0, kWaitingTag);
}

void FallerGameLayer::drawBareBackground()
{
    // Everything goes, pop-ups included, so the layer pointers are reset with it. touchableFields_
    // is emptied so that no detached key stays in the list, and the flag stops drawStrings, which
    // the hook set in drawPlayers would otherwise keep painting.
    removeAllChildrenWithCleanup(true);
    for (auto* layer : {&bgIntroLayer_, &bgHousesLayer_, &bgCloudLayer_, &bgCloudLayer2_, &bgLetterLayer_,
                        &playerLeftLayer_, &playerRightLayer_, &endLayerInfo_})
        layer->reset();
    bg_.reset();
    touchableFields_.clear();
    canDrawLineFromPLayerToBaloons_ = false;
    const qreal h = screenHeight_;
    addSky();
    bgHousesLayer_ = group(screenWidth_, h);
    auto land = sprite(QStringLiteral("baloons_land.png"));
    land->setAnchorPoint(QPointF(0, 0));
    land->setPosition(QPointF(0, 60));
    bgHousesLayer_->addChild(land);
    addChild(bgHousesLayer_, -1);
}

// The sky fills the layer from the bottom to the top, where the host's bar lies over it: a sky
// ending 60 points under the top left a black strip between itself and the bar.
void FallerGameLayer::addSky()
{
    auto background = sprite(isDay_ ? QStringLiteral("baloons_back_day.png") : QStringLiteral("baloons_back_night.png"));
    background->setAnchorPoint(QPointF(0, 0));
    background->setPosition(QPointF(0, 0));
    // The height alone is stretched: a picture 400 points high on a screen of 480 gets the factor
    // 1.2. A missing picture has height 0 and would lead to a division by zero.
    if (const qreal height = background->contentSize().height(); height > 0)
        background->setScaleY(screenHeight_ / height);
    addChild(background, -1, kBackgroundTag);
}

// ---- Guessing -------------------------------------------------------------------------------

void FallerGameLayer::addCloudBand(const QString& image, qreal y, double period, int firstTag)
{
    // Two copies drift right side by side and jump back when a round ends. With a picture 480 wide
    // the first goes from -1 to 480 and restarts at 0, the second from -479 to 0 and restarts at
    // -479. The second ends where the first restarts, so the jump does not show. One round takes
    // period seconds.
    auto band = group(screenWidth_, screenHeight_);
    auto first = sprite(image);
    auto second = sprite(image);
    const qreal width = first->contentSize().width();
    first->setAnchorPoint(QPointF(0, 0));
    first->setPosition(QPointF(-1, y));
    second->setAnchorPoint(QPointF(0, 0));
    second->setPosition(QPointF(1 - width, y));
    // The band uses firstTag and the tag after it, so the first tags of two bands must lie at
    // least two apart; firstTag also decides below which member keeps the band.
    band->addChild(first, 0, firstTag);
    band->addChild(second, 0, firstTag + 1);
    auto drift = [period](const QPointF& to, const QPointF& back) {
        return game::RepeatForever::actionWithAction(game::Sequence::actions(
            {game::MoveTo::actionWithDurationPosition(period, to),
             game::CallFunc::actionWithNodeHandler([back](game::Node* node) { node->setPosition(back); })}));
    };
    first->runAction(drift(QPointF(width, y), QPointF(0, y)));
    second->runAction(drift(QPointF(0, y), QPointF(1 - width, y)));
    addChild(band, -1);
    (firstTag == kCloudTags[0] ? bgCloudLayer_ : bgCloudLayer2_) = band;
}

void FallerGameLayer::drawGuessingBackground()
{
    const qreal w = screenWidth_;
    const qreal h = screenHeight_;
    removeAll(*this, kBackgroundTag);
    removeAll(*this, kBackLayerTag);
    if (bgHousesLayer_)
        bgHousesLayer_->removeFromParentAndCleanup(true);
    addSky();
    addCloudBand(isDay_ ? QStringLiteral("baloons_clud_day.png") : QStringLiteral("baloons_clud_night.png"),
                 h / 2 - 30, 45, kCloudTags[0]);
    addCloudBand(isDay_ ? QStringLiteral("baloons_clud2_day.png") : QStringLiteral("baloons_clud2_night.png"),
                 h / 2 + 70, 15, kCloudTags[2]);
    bgHousesLayer_ = group(w, h);
    auto land = sprite(QStringLiteral("baloons_land.png"));
    land->setAnchorPoint(QPointF(0, 0));
    land->setPosition(QPointF(0, 0));
    bgHousesLayer_->addChild(land);
    // In the setup views the land is at z -1; here it is at 1 and stands in front of the clouds.
    addChild(bgHousesLayer_, 1);
}

void FallerGameLayer::drawPlayers()
{
    const int w = screenWidth_;
    const int h = screenHeight_;
    playersHeightConst_ = h / 2 + 20;
    playerLeftLayer_ = group(w, h);
    auto man = sprite(QStringLiteral("baloons_man.png"));
    man->setAnchorPoint(QPointF(0, 0));
    man->setPosition(QPointF(w / 4, playersHeightConst_));
    // playEndOfGame finds the figure by this tag within the player's own layer, where it does not
    // clash with the sky's use of the same tag.
    playerLeftLayer_->addChild(man, -1, kBackgroundTag);
    leftPlayerX_ = w / 4;
    // Needed before drawBalloons: the balloons on the right are placed by it, and the strings
    // spread over it.
    playerWidth_ = int(man->contentSize().width());
    addChild(playerLeftLayer_);
    drawBalloons(true);
    playerLeftLayer_->runAction(bobbing(QPointF(0, -20), QPointF(0, 20), 3));

    playerRightLayer_ = group(w, h);
    auto man2 = sprite(QStringLiteral("baloons_man_2.png"));
    man2->setAnchorPoint(QPointF(0, 0));
    // The figure uses its own width, while rightPlayerX_ uses the width of the left figure's
    // picture, just as drawBalloons does for its right base. With w 320 and a width of 40 that is
    // 240 - 40 = 200, so strings and balloons on the right share one base.
    man2->setPosition(QPointF(3 * w / 4 - man2->contentSize().width(), playersHeightConst_));
    playerRightLayer_->addChild(man2, -1, kBackgroundTag);
    rightPlayerX_ = 3 * w / 4 - int(playerSprite_->contentSize().width());
    addChild(playerRightLayer_);
    drawBalloons(false);
    // Starts upwards while the left player starts downwards, so the two bob in opposite
    // directions.
    playerRightLayer_->runAction(bobbing(QPointF(0, 20), QPointF(0, -20), 3));

    const qreal nickY = h - 3 * 40 + 10;
    const game::Color3B colour = isDay_ ? game::kBlack : game::kWhite;
    auto mine = boxLabel(myFallerPlayer_.nick(), QSizeF(100, 40), ui::TextAlignment::Left, kHelvetica, 14,
                         ui::LineBreakMode::TailTruncation);
    mine->setAnchorPoint(QPointF(0, 0));
    mine->setPosition(QPointF(15, nickY));
    mine->setColor(colour);
    addChild(mine, 1);
    auto theirs = boxLabel(oppFallerPlayer_.nick(), QSizeF(100, 40), ui::TextAlignment::Right, kHelvetica, 14,
                           ui::LineBreakMode::TailTruncation);
    theirs->setAnchorPoint(QPointF(0, 0));
    theirs->setPosition(QPointF(w - 115, nickY));
    theirs->setColor(colour);
    addChild(theirs, 1);

    // The strings are lines, not nodes, and are worked out anew at each painting, so they follow
    // the bobbing layers.
    setDrawHook([this](QPainter& painter, game::Node&) { drawStrings(painter); });
}

void FallerGameLayer::drawBalloons(bool local)
{
    const int side = local ? 0 : 1;
    const FallerGamePlayer& player = local ? myFallerPlayer_ : oppFallerPlayer_;
    game::ColorLayer* owner = local ? playerLeftLayer_.get() : playerRightLayer_.get();
    // One batch for each of the four balloon pictures. A balloon goes into the batch at its code
    // less one, so a code other than kBurst has to lie from 1 to 4.
    for (int code = 1; code <= 4; ++code) {
        auto batch = game::SpriteBatchNode::batchNodeWithFile(path(QStringLiteral("baloons_baloon_%1.png").arg(code)));
        balloonBatches_[side][code - 1] = batch;
        owner->addChild(batch, -1, (local ? 0 : kOpponentBatchTag) + code);
    }
    const int baseX = local ? screenWidth_ / 4 : 3 * screenWidth_ / 4 - playerWidth_;
    for (int i = 0; i < player.getBalloonsListCount(); ++i) {
        const QString code = player.getBalloonValueAtIndex(i);
        // A burst balloon is left out but still uses up its index, so the offsets and tags of the
        // others stay in step.
        if (code == FallerGamePlayer::kBurst)
            continue;
        auto balloon = sprite(QStringLiteral("baloons_baloon_%1.png").arg(code));
        balloon->setAnchorPoint(QPointF(0, 0));
        balloon->setPosition(QPointF(baseX + xDiff_[side][i].toInt(),
                                     playersHeightConst_ + distanceBetweenPlayerAndBaloons_ + 40 + yDiff_[side][i].toInt()));
        balloonBatches_[side][code.toInt() - 1]->addChild(balloon, 0, local ? i : kOpponentBalloonTag + i);
    }
    canDrawLineFromPLayerToBaloons_ = true;
}

// Gives a line from the figure to each balloon. The list is empty while the players are not drawn;
// a side without a layer or without its full set of offsets is passed over.
std::vector<FallerGameLayer::StringLine> FallerGameLayer::balloonStrings() const
{
    std::vector<StringLine> lines;
    if (!canDrawLineFromPLayerToBaloons_)
        return lines;
    const qreal hc = playersHeightConst_;
    const qreal pw = playerWidth_;
    for (int side = 0; side < 2; ++side) {
        const game::ColorLayer* owner = side == 0 ? playerLeftLayer_.get() : playerRightLayer_.get();
        if (!owner || xDiff_[side].size() != FallerGamePlayer::kBalloonCount)
            continue;
        const qreal px = side == 0 ? leftPlayerX_ : rightPlayerX_;
        const qreal k = side == 0 ? 70 : 60;
        // The bobbing changes the layer's y alone, so adding it keeps the lines on the moving
        // figure.
        const qreal ly = owner->position().y();
        for (int i = 0; i < FallerGamePlayer::kBalloonCount; ++i) {
            const qreal dx = xDiff_[side][i].toInt();
            const qreal dy = yDiff_[side][i].toInt();
            // Spreads the lower ends over the figure in proportion to the balloon's offset. With
            // px 80, pw 40, k 70 and dx 35 the hand is at 80 + 20 + 0.5 * 40 / 2 = 110, while the
            // balloon end is at 80 + 20 + 35 = 135.
            const qreal hand = px + pw / 2 + dx / k * pw / 2;
            // kBurstDy as the vertical offset marks a burst balloon. Its string keeps the hand's x
            // at both ends and so runs straight up and down.
            if (dy == kBurstDy)
                lines.push_back({{hand, ly + hc + 5}, {hand, ly + hc + 40 + 60 + kBurstDy}});
            else
                lines.push_back({{hand, ly + hc + 5}, {px + pw / 2 + dx, ly + hc + 40 + 60 + dy}});
        }
    }
    return lines;
}

void FallerGameLayer::drawStrings(QPainter& painter)
{
    const auto lines = balloonStrings();
    if (lines.empty())
        return;
    // Pen and composition mode are set for these lines alone; restore gives the painter back as it
    // came.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(Qt::black, 1));
    for (const StringLine& line : lines)
        painter.drawLine(line.from, line.to);
    painter.restore();
}

void FallerGameLayer::playBurst(bool local, int, const QPointF& at)
{
    // The burst is a child of the player's layer, so its position is in that layer's coordinates
    // and the picture bobs along. Once drawBareBackground has dropped the layers there is nothing
    // to draw on.
    game::ColorLayer* owner = local ? playerLeftLayer_.get() : playerRightLayer_.get();
    if (!owner)
        return;
    auto burst = sprite(QStringLiteral("baloons_baloon_hit.png"));
    burst->setAnchorPoint(QPointF(0, 0));
    burst->setPosition(at);
    owner->addChild(burst, 1, kBackLayerTag);
    const auto frames = game::Animation::animationWithFilesDelay(
        {path(QStringLiteral("baloons_baloon_hit2.png")), path(QStringLiteral("baloons_baloon_hit3.png"))}, 0.5);
    // After two frames of 0.5 seconds the node removes itself, so no member has to track it.
    burst->runAction(game::Sequence::actions(
        {game::Animate::actionWithAnimationRestoreOriginalFrame(frames, false),
         game::CallFunc::actionWithNodeHandler([](game::Node* node) { node->removeFromParentAndCleanup(true); })}));
}

void FallerGameLayer::drawAlphabet()
{
    const qreal w = screenWidth_;
    // Has to come before the loop, which asks the board for these labels. New ones are made for
    // each letter layer, as the old ones belong to the removed one.
    fallerBoard_.putWithfontName(kCourier);
    bgLetterLayer_ = group(w, screenHeight_);
    addChild(bgLetterLayer_, 1);

    // The word above the keys is the opponent's, which the local player guesses; the local word
    // further down is marked with the opponent's hits.
    auto word = boxLabel(oppFallerPlayer_.playerWord(), QSizeF(5 * w / 6, 95), ui::TextAlignment::Center,
                         QXGamesGraphicsController::imagePathForNameInGames(QStringLiteral("GameCenter/monof55.ttf")), 26);
    word->setAnchorPoint(QPointF(0, 0));
    word->setPosition(QPointF(w / 12 - 5, 130));
    bgLetterLayer_->addChild(word, 2, kWordToGuessTag);

    // The old keys went with the old layer, so the list is rebuilt with the free keys of the new
    // one. A used key gets no entry.
    touchableFields_.clear();
    activeLetter_ = game::SpriteBatchNode::batchNodeWithFile(path(QStringLiteral("baloons_button_up.png")));
    inActiveLetter_ = game::SpriteBatchNode::batchNodeWithFile(path(QStringLiteral("baloons_button_down.png")));
    bgLetterLayer_->addChild(activeLetter_, 2);
    bgLetterLayer_->addChild(inActiveLetter_, 2);
    // A key of 22 by 22 stands in when the picture has no texture. keyPosition and the margin both
    // use this size, so the turn text below starts level with the first key.
    const QSizeF key = activeLetter_->texture() ? activeLetter_->texture()->contentSize() : QSizeF(22, 22);
    const qreal margin = (w - 12 * (key.width() + 3)) / 2;
    for (int i = 0; i < fallerBoard_.getLetterCount(); ++i) {
        const bool free = fallerBoard_.getValueAtPosition(i) == FallerGameBoard::kFree;
        // The local variable hides the method of the same name, so this-> is needed.
        auto sprite = this->sprite(free ? QStringLiteral("baloons_button_up.png") : QStringLiteral("baloons_button_down.png"));
        sprite->setAnchorPoint(QPointF(0, 0));
        const QPointF at = keyPosition(i, w, key);
        sprite->setPosition(at);
        (free ? activeLetter_ : inActiveLetter_)->addChild(sprite, 2, kKeyTag + i);
        if (free)
            touchableFields_.push_back(sprite);
        if (auto label = fallerBoard_.getLabelObjAtIndex(i)) {
            label->setColor(free ? game::kBlack : kUsedGrey);
            label->setAnchorPoint(QPointF(0, 0));
            label->setPosition(QPointF(at.x(), at.y() - key.height() / 4));
            bgLetterLayer_->addChild(label, 2, kLetterTextTag + i);
        }
    }

    const bool mine = myFallerPlayer_.isMyTurn();
    auto turn = boxLabel(text(mine ? kMyTurnText : kOpponentTurnText), QSizeF(150, 40), ui::TextAlignment::Left,
                         kHelvetica, 10);
    turn->setColor(mine ? kTurnGreen : kRed);
    turn->setAnchorPoint(QPointF(0, 0));
    turn->setPosition(QPointF(margin, 115));
    bgLetterLayer_->addChild(turn, 2);

    const auto [plain, found] = wordWithProgress(myFallerPlayer_.playerWord(), oppFallerPlayer_.hitLet());
    // Both texts go into the same box in a fixed-width font, so letters the opponent has found
    // show in red at their own places in the white word.
    for (const auto& [shown, colour] : {std::pair{plain, game::kWhite}, std::pair{found, kRed}}) {
        auto label = boxLabel(shown, QSizeF(w / 2 + 50, 40), ui::TextAlignment::Right, kCourier, 12);
        label->setColor(colour);
        label->setAnchorPoint(QPointF(0, 0));
        label->setPosition(QPointF(w / 2 - 58, 115));
        bgLetterLayer_->addChild(label, 2);
    }
}

void FallerGameLayer::blinkKey(game::Sprite* key)
{
    // A round takes 1.1 seconds and ends at opacity 125, not at full strength. Nothing here stops
    // it; it goes with the key when the letter layer is thrown away.
    key->runAction(game::RepeatForever::actionWithAction(game::Sequence::actions(
        {game::FadeTo::actionWithDurationOpacity(0.5, 50), game::FadeTo::actionWithDurationOpacity(0.5, 125),
         game::DelayTime::actionWithDuration(0.1)})));
}

// ---- The end --------------------------------------------------------------------------------

void FallerGameLayer::playEndOfGame()
{
    const bool localWon = myFallerPlayer_.isWinner();
    struct Side {
        game::ColorLayer* layer;
        const char* win;
        const char* lose;
    };
    const Side local{playerLeftLayer_.get(), "baloons_man_win.png", "baloons_man_lose.png"};
    const Side opponent{playerRightLayer_.get(), "baloons_man_2_win.png", "baloons_man_2_lose.png"};
    QPointF loserFigure;
    for (const bool isLocal : {true, false}) {
        const Side& side = isLocal ? local : opponent;
        if (!side.layer)
            continue;
        // Exactly one side wins. If the local player lost, true == false makes the left side the
        // loser and false == false makes the right one the winner.
        const bool winner = isLocal == localWon;
        // The new figure takes over the old one's position and tag, so it stands in the same spot
        // and can be found again.
        game::Node* old = side.layer->getChildByTag(kBackgroundTag);
        const QPointF at = old ? old->position() : QPointF();
        if (old)
            old->removeFromParentAndCleanup(true);
        auto figure = sprite(QString::fromLatin1(winner ? side.win : side.lose));
        figure->setAnchorPoint(QPointF(0, 0));
        figure->setPosition(at);
        side.layer->addChild(figure, -1, kBackgroundTag);
        if (!winner) {
            loserFigure = at;
            // The endless bobbing sets absolute positions and would fight the fall, so it is
            // stopped first. After 2 seconds the layer drops 1000 points in 2 seconds, balloons
            // included.
            side.layer->stopAllActions();
            side.layer->runAction(game::Sequence::actions(
                {game::DelayTime::actionWithDuration(2), game::MoveBy::actionWithDurationPosition(2, QPointF(0, -1000))}));
        }
    }
    // A one-pixel picture holds the place for 3 seconds, then ten frames of 0.1 seconds play in 1
    // second. The animation so ends at second 4, when the loser's fall ends and the pop-up is due.
    auto fall = sprite(QStringLiteral("1pixel.png"));
    fall->setAnchorPoint(QPointF(0, 0));
    fall->setPosition(QPointF(localWon ? loserFigure.x() : 55, loserFigure.y() - 35));
    addChild(fall, 0, kFallTag);
    QStringList frames;
    for (int i = 1; i <= 10; ++i)
        frames << path(QStringLiteral("baloons_fall%1.png").arg(i));
    fall->runAction(game::Sequence::actions(
        {game::DelayTime::actionWithDuration(3),
         game::Animate::actionWithAnimationRestoreOriginalFrame(game::Animation::animationWithFilesDelay(frames, 0.1), false),
         game::CallFunc::actionWithNodeHandler([](game::Node* node) { node->removeFromParentAndCleanup(true); }),
         game::DelayTime::actionWithDuration(1)}));
    // A weak reference lets the layer be freed before the 4 seconds are over; the timer then does
    // nothing.
    std::weak_ptr<FallerGameLayer> weak = self();
    scheduleOnce(QStringLiteral("showEndOfGame"), [weak](double) {
        if (const auto layer = weak.lock())
            layer->showPopUpWithType(kEndOfGame);
    }, 4);
}

// ---- Pop-ups --------------------------------------------------------------------------------

void FallerGameLayer::floatPopUp(const std::vector<int>& tags)
{
    // The pop-up may be gone when the timer fires, so absent tags are skipped. MoveBy is relative:
    // each node sinks 15 points and comes back to its own resting place, 6 seconds a round.
    for (int tag : tags)
        if (game::Node* node = getChildByTag(tag))
            node->runAction(game::RepeatForever::actionWithAction(game::Sequence::actions(
                {game::MoveBy::actionWithDurationPosition(3, QPointF(0, -15)),
                 game::MoveBy::actionWithDurationPosition(3, QPointF(0, 15))})));
}

void FallerGameLayer::showErrorWithText(const QString& message)
{
    fieldLeavesView();
    const qreal w = screenWidth_;
    const qreal h = screenHeight_;
    // Clears an earlier error message. The loop relies on the error tags being consecutive from
    // kErrorDimTag to kErrorButtonTag.
    for (int tag = kErrorDimTag; tag <= kErrorButtonTag; ++tag)
        removeAll(*this, tag);
    auto dim = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, w, h);
    addChild(dim, 2, kErrorDimTag);
    dim->runAction(game::FadeTo::actionWithDurationOpacity(0.6, 125));
    auto window = sprite(QStringLiteral("baloons_window.png"));
    // Window and text start at twice the screen height, above the visible area, and slide down in
    // 2 seconds, while the button comes up from below.
    window->setPosition(QPointF(w / 2, 2 * h));
    addChild(window, 2, kErrorWindowTag);
    window->runAction(game::MoveTo::actionWithDurationPosition(2, QPointF(w / 2, h / 2 + 25)));
    auto label = boxLabel(message, QSizeF(window->contentSize().width() - 60, 80), ui::TextAlignment::Center, kCourier, 16);
    label->setColor(game::kBlack);
    label->setPosition(QPointF(w / 2, 2 * h));
    addChild(label, 2, kErrorTextTag);
    label->runAction(game::MoveTo::actionWithDurationPosition(2, QPointF(w / 2, h / 2 - 60)));
    // The layer holds the menu and the menu holds this handler, so a strong reference would close
    // a circle and keep the layer from being freed.
    std::weak_ptr<FallerGameLayer> weak = self();
    auto ok = game::MenuItemImage::itemFromNormalImageSelectedImageTargetSelector(
        path(QStringLiteral("baloons_button_ok.png")), path(QStringLiteral("baloons_button_ok_s.png")), target(),
        [weak](game::MenuItemImage*) {
            if (const auto layer = weak.lock())
                layer->buttonOKPressed();
        });
    auto menu = game::Menu::menuWithItems({ok});
    menu->setPosition(QPointF(w / 2, -h / 2));
    addChild(menu, 2, kErrorButtonTag);
    menu->runAction(game::MoveTo::actionWithDurationPosition(2, QPointF(w / 2, h / 2 - 165)));
}

void FallerGameLayer::showPopUpWithType(const QString& type)
{
    fieldLeavesView();
    const qreal w = screenWidth_;
    const qreal h = screenHeight_;
    // One pop-up at a time. This runs before the type is checked, so an unknown type still takes
    // the old pop-up away.
    removePopUp();
    QString picture;
    QString message;
    qreal messageSize = 16;
    qreal messageY = h / 2 - 100;
    using Press = void (FallerGameLayer::*)();
    // Each entry pairs a picture name without its ending with the method to call. The name gets
    // ".png" for the normal and "_s.png" for the selected picture.
    std::vector<std::pair<QString, Press>> buttons;
    const std::vector<std::pair<QString, Press>> endButtons{
        {QStringLiteral("baloons_button_more"), &FallerGameLayer::buttonOnceAgainPressed},
        {QStringLiteral("baloons_button_other"), &FallerGameLayer::buttonShowOtherGamesPressed},
        {QStringLiteral("baloons_button_close"), &FallerGameLayer::buttonClosePressed}};
    const QString result = myFallerPlayer_.isWinner() ? QStringLiteral("baloons_win.png") : QStringLiteral("baloons_lose.png");
    if (type == kEndOfGame) {
        picture = result;
        buttons = endButtons;
    } else if (type == kEndOfGameSurrender) {
        picture = result;
        message = text(myFallerPlayer_.isWinner() ? kOpponentSurrenderedText : kSurrenderedText);
        messageY = h / 2 - 110;
        buttons = endButtons;
    } else if (type == kEndOfGameDraw) {
        picture = QStringLiteral("baloons_tie.png");
        buttons = endButtons;
    } else if (type == kEndOfGameDrawCancel) {
        picture = QStringLiteral("baloons_tie.png");
        message = text(kDrawOfferedText);
        messageSize = 12;
        buttons = {{QStringLiteral("baloons_button_cancel"), &FallerGameLayer::buttonDrawPressedCancel}};
    } else if (type == kEndOfGameDrawYesNo) {
        picture = QStringLiteral("baloons_tie.png");
        message = text(kDrawQuestionText);
        buttons = {{QStringLiteral("baloons_button_yes"), &FallerGameLayer::buttonDrawPressedYES},
                   {QStringLiteral("baloons_button_no"), &FallerGameLayer::buttonDrawPressedNO}};
    } else {
        return;
    }

    auto dim = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, w, h);
    addChild(dim, 3, kPopUpDimTag);
    dim->runAction(game::FadeTo::actionWithDurationOpacity(0.6, 125));
    auto window = sprite(QStringLiteral("baloons_window.png"));
    window->setPosition(QPointF(w / 2, 2 * h));
    addChild(window, 3, kPopUpWindowTag);
    window->runAction(game::MoveTo::actionWithDurationPosition(2, QPointF(w / 2, h / 2 + 25)));
    auto image = sprite(picture);
    image->setPosition(QPointF(w / 2, 2 * h));
    addChild(image, 3, kPopUpPictureTag);
    // With a message the picture rests 20 points higher to leave room for the text. At h 480 that
    // is 200 instead of 180.
    image->runAction(game::MoveTo::actionWithDurationPosition(2, QPointF(w / 2, message.isEmpty() ? h / 2 - 60 : h / 2 - 40)));
    std::vector<std::shared_ptr<game::MenuItemImage>> items;
    std::weak_ptr<FallerGameLayer> weak = self();
    // A structured binding reaches the lambda through an init-capture: clang 14 refuses to capture it.
    for (const auto& [name, press] : buttons)
        items.push_back(game::MenuItemImage::itemFromNormalImageSelectedImageTargetSelector(
            path(name + QStringLiteral(".png")), path(name + QStringLiteral("_s.png")), target(),
            [weak, press = press](game::MenuItemImage*) {
                if (const auto layer = weak.lock())
                    ((*layer).*press)();
            }));
    auto menu = game::Menu::menuWithItems(items);
    menu->alignItemsVerticallyWithPadding(5);
    menu->setPosition(QPointF(w / 2, -h / 2));
    addChild(menu, 3, kPopUpMenuTag);
    menu->runAction(game::MoveTo::actionWithDurationPosition(2, QPointF(w / 2, h / 2 - 165)));
    // The menu is not in this list, so the buttons stay still while the window, picture and text
    // float.
    std::vector<int> floating{kPopUpWindowTag, kPopUpPictureTag};
    if (!message.isEmpty()) {
        auto label = boxLabel(message, QSizeF(window->contentSize().width() - 70, 80), ui::TextAlignment::Center, kCourier,
                              messageSize);
        label->setColor(game::kBlack);
        label->setPosition(QPointF(w / 2, 2 * h));
        addChild(label, 3, kPopUpTextTag);
        label->runAction(game::MoveTo::actionWithDurationPosition(2, QPointF(w / 2, messageY)));
        floating.push_back(kPopUpTextTag);
    }
    // The nodes slide for 2 seconds and the floating starts at 3; a MoveBy during the slide would
    // pull against its MoveTo. The tags are copied into the handler since the local list is gone
    // by then.
    scheduleOnce(QStringLiteral("floatPopUp"), [weak, floating](double) {
        if (const auto layer = weak.lock())
            layer->floatPopUp(floating);
    }, 3);
}
