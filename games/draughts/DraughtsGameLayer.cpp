/*
 * Shows a game of draughts and turns touches into moves for the game server. The link hands over
 * either a full state or a single move; both paths clear the layer, update the two player objects
 * and the legal moves, and then draw everything afresh. Pieces and the last move are kept in the
 * server's orientation, whereas legal moves are turned to the screen's when stored and turned back
 * when sent. One touch selects a piece and a later one its target, while flags for pop-up, help
 * and selection decide which touches count.
 */
#include "games/draughts/DraughtsGameLayer.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "games/core/GameManager.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/draughts/DraughtsGameNetwork.h"
#include "games/draughts/DraughtsNotation.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "platform/foundation/StringTable.h"
#include "platform/game/Animate.h"
#include "platform/game/Animation.h"
#include "platform/game/CallFunc.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/DelayTime.h"
#include "platform/game/Director.h"
#include "platform/game/FadeIn.h"
#include "platform/game/FadeOut.h"
#include "platform/game/FadeTo.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/RepeatForever.h"
#include "platform/game/Sequence.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/game/TouchDispatcher.h"

#include <QJsonArray>
#include <QRectF>

#include <algorithm>

namespace N = DraughtsNotation;

namespace {

const QString kFont = QStringLiteral("Helvetica");
const QString kBoldFont = QStringLiteral("Helvetica-Bold");
const QString kWhite = QStringLiteral("WHITE");
const QString kMove = QStringLiteral("MOVE");
constexpr int kSpinnerFrames = 7;
constexpr std::uint8_t kDimmed = 125;
// The gap the pop-up's message keeps to the title and the buttons, and its smallest font.
constexpr qreal kPopUpMargin = 4;
constexpr qreal kPopUpSmallestFont = 12;

QStringList texts(const QJsonArray& array)
{
    // Values that are not text are skipped rather than turned into empty strings.
    QStringList out;
    for (const QJsonValue& value : array)
        if (value.isString())
            out << value.toString();
    return out;
}

// The pieces of a player state that fit the notation; the rest is never drawn or counted.
QStringList pieceEntries(const QJsonValue& data)
{
    // Data that is no array counts as an empty one, which leaves the player without pieces.
    QStringList out;
    for (const QString& entry : texts(data.toArray()))
        if (N::readPiece(entry))
            out << entry;
    return out;
}

std::shared_ptr<game::Action> repeated(std::vector<std::shared_ptr<game::Action>> steps)
{
    return game::RepeatForever::actionWithAction(game::Sequence::actions(std::move(steps)));
}

} // namespace

std::shared_ptr<DraughtsGameLayer> DraughtsGameLayer::initWithContextAppIDOppNameOppID(
    const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName,
    const QString& oppID)
{
    // Made in two steps because setUp calls self(), and shared_from_this works only once a
    // shared_ptr owns the object; the constructor would be too early.
    auto layer = std::make_shared<DraughtsGameLayer>();
    layer->setUp(context, appID, oppName, oppID);
    return layer;
}

DraughtsGameLayer::DraughtsGameLayer() = default;

DraughtsGameLayer::~DraughtsGameLayer()
{
    // Detached first, so that an invitation still under way does not report to a layer that is
    // being destroyed.
    if (invitationsAPI_)
        invitationsAPI_->setDelegate({});
    if (network_)
        network_->disconnectFromGame();
}

std::shared_ptr<DraughtsGameLayer> DraughtsGameLayer::self()
{
    return std::static_pointer_cast<DraughtsGameLayer>(shared_from_this());
}

void DraughtsGameLayer::setUp(const std::shared_ptr<QXContextMutable>& context, const QString& appID,
                              const QString& oppName, const QString& oppID)
{
    context_ = context;
    appID_ = appID;
    opponentId_ = oppID;
    oppName_ = oppName;
    // The app id text is also the game's number. It selects the image folder, so it has to be set
    // before the first sprite is loaded below, and it later serves as the scene to run for another
    // game.
    draughtsType_ = GameManager::leadingIntValue(appID);
    if (context && context->profile())
        me_.setNick(context->profile()->name());
    const QSizeF win = game::Director::sharedDirector().winSize();
    // Leaves 80 points above the playing area. positionY_ is the board's upper edge, from which
    // fieldCorner counts down: a window 460 points high gives 380 and 377.
    screenHeight_ = int(win.height()) - 80;
    positionY_ = screenHeight_ - 3;
    // The layout of the whole board follows from the size of this one picture; if it cannot be
    // loaded, fieldSize_ keeps its initial value.
    if (const auto field = sprite(QStringLiteral("field0.png")))
        fieldSize_ = field->contentSize();
    setIsTouchEnabled(true);
    showWaitingPicture();
    // The link comes last, so that whatever it reports finds the ids, the sizes and the waiting
    // picture in place.
    network_ = std::make_shared<DraughtsGameNetwork>();
    const std::shared_ptr<DraughtsGameNetworkDelegate> delegate = self();
    network_->initWithContextAndDelegateAppIDOppID(context, delegate, appID, oppID);
}

QString DraughtsGameLayer::imagePath(const QString& name) const
{
    return QXGamesGraphicsController::getPathForResourceFileName(draughtsType_, name);
}

std::shared_ptr<game::Sprite> DraughtsGameLayer::sprite(const QString& name) const
{
    auto s = game::Sprite::spriteWithFile(imagePath(name));
    // Anchored at the lower left corner, so that a position is a corner, as fieldCorner computes
    // it. Pictures placed by their centre, such as the spinner, are made with spriteWithFile
    // directly. A picture that fails to load comes back as null, and callers test for it.
    if (s)
        s->setAnchorPoint(QPointF(0, 0));
    return s;
}

void DraughtsGameLayer::showWaitingPicture()
{
    const QSizeF win = game::Director::sharedDirector().winSize();
    // All parts hang on one node, which the first removeEverything takes away together with the
    // layer's other children.
    auto waiting = game::Node::node();
    if (auto intro = sprite(QStringLiteral("intro_d.png")))
        waiting->addChild(intro);
    auto label = game::Label::labelWithStringDimensionsAlignmentFontNameFontSize(
        fnd::localizedString(kWaitingText), QSizeF(win.width() * 3 / 4, 50), ui::TextAlignment::Left, kFont, 18);
    label->setPosition(QPointF(win.width() / 2, win.height() / 2));
    waiting->addChild(label);
    QStringList frames;
    for (int i = 1; i <= kSpinnerFrames; ++i)
        frames << imagePath(QStringLiteral("spinner_draughts_%1.png").arg(i));
    if (auto spinner = game::Sprite::spriteWithFile(frames.first())) {
        spinner->setPosition(QPointF(win.width() / 2, win.height() / 2 - label->contentSize().height()));
        // 0.7 seconds over seven pictures is 0.1 second for each.
        auto animation = game::Animation::animationWithFilesDelay(frames, 0.7 / kSpinnerFrames);
        spinner->runAction(game::RepeatForever::actionWithAction(
            game::Animate::actionWithAnimationRestoreOriginalFrame(animation, true)));
        waiting->addChild(spinner);
    }
    addChild(waiting, 0, kWaitingTag);
}

// ---- Called by the scene ---------------------------------------------------------------------

void DraughtsGameLayer::quitGame()
{
    if (network_)
        network_->disconnectFromGame();
}

void DraughtsGameLayer::makeSurrend()
{
    if (network_)
        network_->makeSurrender();
}

void DraughtsGameLayer::makeDraw()
{
    if (network_)
        network_->makeMoveWithActionWithData(QStringLiteral("DRAW"), QStringLiteral("INIT"), QString());
}

// ---- The link's hand-overs -------------------------------------------------------------------

void DraughtsGameLayer::goBackToIM()
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

void DraughtsGameLayer::loginSucceded(const QString& userName)
{
    // The id stored here is what turns, movers and winners are compared with, and what picks the
    // local player's half of a full state.
    me_.setQx_id(userName);
}

QString DraughtsGameLayer::toScreen(const QString& text) const
{
    // White's view is the server's own. For Black the text is turned, and touchEndedAt applies the
    // same turn to get the server's text back, so the turn must be its own inverse.
    return me_.amIWhite() ? text : N::turned(text);
}

void DraughtsGameLayer::setTurn(const QString& turn)
{
    // Two null strings compare equal, so without the null test a missing turn could match an own
    // id that is not set yet. Whenever the turn is not ours the opponent is marked as having it,
    // also when the game is over.
    const bool mine = !turn.isNull() && turn == me_.qx_id();
    me_.setIsMyTurn(mine);
    opponent_.setIsMyTurn(!mine);
    GameManager::sharedGameManager()->setTurnInfoToIM(mine);
}

void DraughtsGameLayer::countPieces()
{
    // Despite its name the value is the number of pieces lost: the starting number less those
    // still listed. drawPlayersStrip shows it as captured pieces.
    me_.setDraughtsLeft(DraughtsPlayer::kPiecesAtStart - qint32(me_.pieces().size()));
    opponent_.setDraughtsLeft(DraughtsPlayer::kPiecesAtStart - qint32(opponent_.pieces().size()));
}

void DraughtsGameLayer::storeLegalMoves(const QJsonArray& legalMoves)
{
    // A reference to the board's own list, so clearing and appending here change what
    // selectAtPoint later reads.
    QStringList& stored = board_.getLegalMove();
    stored.clear();
    // Depends on setTurn having run: on the opponent's turn the list stays empty. The player's
    // colour has to be known as well, since toScreen turns the text by it.
    if (!me_.isMyTurn())
        return;
    // Only moves that fit the notation are offered: anything else could not be shown, and
    // what is sent back must be the server's own text.
    for (const QString& move : texts(legalMoves))
        if (N::readMove(move))
            stored << toScreen(move);
}

void DraughtsGameLayer::setupFullBoardStateResultPlayer2AndPlayerAndLegalMovesData(const QJsonObject& first,
                                                                                  const QJsonObject& second,
                                                                                  const QString& turn,
                                                                                  const QJsonArray& legalMoves,
                                                                                  const QJsonValue& lastMove)
{
    removeEverything();
    // If the first state does not carry our id, the second is taken as ours, and its id is then
    // adopted. setTurn has to come after that, as it compares the turn with this id.
    const bool firstIsMine = first.value(QStringLiteral("p")).toString() == me_.qx_id();
    const QJsonObject& mine = firstIsMine ? first : second;
    const QJsonObject& theirs = firstIsMine ? second : first;
    me_.setQx_id(mine.value(QStringLiteral("p")).toString());
    opponent_.setQx_id(theirs.value(QStringLiteral("p")).toString());
    // Set before legal moves are stored and the board is drawn, because both turn coordinates by
    // colour. A text other than "WHITE" counts as black.
    me_.setAmIWhite(mine.value(QStringLiteral("pc")).toString() == kWhite);
    opponent_.setAmIWhite(!me_.amIWhite());
    me_.initBoard(pieceEntries(mine.value(QStringLiteral("data"))));
    opponent_.initBoard(pieceEntries(theirs.value(QStringLiteral("data"))));
    setTurn(turn);
    countPieces();
    board_.getLegalMove().clear();
    // The last action may be missing or of another kind; only a readable "MOVE" supplies the
    // target that the blinking marker shows.
    if (lastMove.isObject() && lastMove.toObject().value(QStringLiteral("m")).toString() == kMove) {
        if (const auto move = N::readMove(lastMove.toObject().value(QStringLiteral("data")).toString())) {
            lastMoveX_ = move->to.row;
            lastMoveY_ = move->to.column;
        }
    }
    storeLegalMoves(legalMoves);
    drawBoard();
    // From now on showHelp works; before the first board it does nothing.
    didLoad_ = true;
}

void DraughtsGameLayer::applyMove(const QString& text, const QString& mover)
{
    const auto move = N::readMove(text);
    if (!move)
        return; // a move that does not fit the notation changes nothing on the board
    // A mover that is not the local player is taken to be the opponent.
    DraughtsPlayer& moving = mover == me_.qx_id() ? me_ : opponent_;
    DraughtsPlayer& other = &moving == &me_ ? opponent_ : me_;
    // An entry begins with the two characters of its field and may have a "K" after them, so
    // comparing two characters finds both plain pieces and kings.
    const QString start = N::fieldText(move->from);
    QStringList& pieces = moving.getMapObject();
    for (QString& entry : pieces)
        if (entry.left(2) == start) {
            // The entry becomes the rest of the move from its target on. What follows the target
            // field there, such as the mark of a king, is thereby taken over without a promotion
            // rule of its own.
            entry = text.mid(move->targetAt);
            break;
        }
    if (move->capture) {
        // Walks diagonally from the start towards the target and clears the opposing pieces in
        // between. From row 2, column 1 to row 4, column 3 both steps are 1, so row 3, column 2 is
        // cleared and the walk stops at the target.
        const int dr = move->to.row > move->from.row ? 1 : -1;
        const int dc = move->to.column > move->from.column ? 1 : -1;
        // A move of one row has nothing in between. The test also keeps out a target in the same
        // row, for which the row step of -1 would lead away from it.
        if (std::abs(move->to.row - move->from.row) >= 2)
            for (int r = move->from.row + dr, c = move->from.column + dc; r != move->to.row && c != move->to.column;
                 r += dr, c += dc) {
                const QString field = N::fieldText({r, c});
                // A plain piece and a king on the same field are different texts, so both forms
                // are removed.
                other.getMapObject().removeAll(field);
                other.getMapObject().removeAll(field + u'K');
            }
    }
    lastMoveX_ = move->to.row;
    lastMoveY_ = move->to.column;
}

void DraughtsGameLayer::updateBoardAndPlayerAndTurnAndLegalMoves(const QString& move, const QString& mover,
                                                                 const QString& turn, const QJsonArray& legalMoves)
{
    removeEverything();
    // The order matters: storeLegalMoves reads the turn, while countPieces and drawBoard read the
    // pieces that applyMove has just changed.
    setTurn(turn);
    applyMove(move, mover);
    storeLegalMoves(legalMoves);
    countPieces();
    drawBoard();
}

void DraughtsGameLayer::updateBoardAndPlayerAndTurnAndLegalMovesIsEndOfGameCause(const QString& move,
                                                                                 const QString& mover,
                                                                                 const QString& turn,
                                                                                 const QJsonArray& legalMoves,
                                                                                 const QString& winner,
                                                                                 const QString& cause)
{
    removeMarkers();
    // The game may end without a move. The pieces then stay as they are and are drawn again with
    // no turn and no legal moves, and row 0 tells drawBoard to leave out the last-move marker.
    if (move.isEmpty()) {
        removeEverything();
        lastMoveX_ = 0;
        lastMoveY_ = 0;
        setTurn(QString());
        board_.getLegalMove().clear();
        countPieces();
        drawBoard();
    } else {
        updateBoardAndPlayerAndTurnAndLegalMoves(move, mover, turn, legalMoves);
    }
    GameManager::sharedGameManager()->resultChanded(true);
    const bool won = !winner.isEmpty() && winner == me_.qx_id();
    // A cause not listed here leaves the message empty, so no pop-up appears; the result is still
    // passed on and the link is closed all the same.
    QString message;
    if (cause == QStringLiteral("NORMAL"))
        message = won ? QStringLiteral("Zwycięstwo :) Wszystkie pionki przeciwnika są zbite!")
                      : QStringLiteral("Przegrana :( Wszystkie pionki stracone...");
    else if (cause == QStringLiteral("DRAW"))
        message = QStringLiteral("Remis!");
    else if (cause == QStringLiteral("SURRENDER"))
        message = won ? QStringLiteral("Twój przeciwnik się poddał!") : QStringLiteral("Poddałeś się!");
    if (!message.isEmpty())
        showPopUp(fnd::localizedString(kResultTitle), fnd::localizedString(message), 3);
    if (network_)
        network_->disconnectFromGame();
}

void DraughtsGameLayer::showDialogPopUp(const QSet<QString>& buttons)
{
    // A single button gives the form that can be cancelled, two give the yes and no form. A set of
    // another size shows nothing.
    if (buttons.size() == 1)
        showPopUp(kDrawTitle, fnd::localizedString(kDrawOffered), 1);
    else if (buttons.size() == 2)
        showPopUp(kDrawTitle, fnd::localizedString(kDrawAsked), 2);
}

void DraughtsGameLayer::reactOnPopUp(const QString& response)
{
    // Just these three answers take the pop-up away, but the lock on touches is lifted for every
    // response. A pop-up left standing goes with the next redraw, as removeEverything keeps one
    // only while popUpScreen_ is set.
    if (response == QStringLiteral("CANCEL") || response == QStringLiteral("YES") || response == QStringLiteral("NO")) {
        if (popUp_)
            popUp_->removeFromParentAndCleanup(true);
        popUp_.reset();
    }
    popUpScreen_ = false;
}

// ---- Drawing -----------------------------------------------------------------------------------

QPointF DraughtsGameLayer::fieldCorner(int a, int b) const
{
    // The lower left corner of a field in screen terms: a counts rows upwards from 0 at the
    // bottom, b columns from the left. With an upper edge at 377 and fields 40 high, row 0 starts
    // at 377 - 320 = 57 and row 7 at 337.
    return QPointF(positionX_ + fieldSize_.width() * b, positionY_ - fieldSize_.height() * (8 - a));
}

QPointF DraughtsGameLayer::centreOfServerField(int row, int column) const
{
    // For Black the board is turned by half a circle: the server's row 2, column 1 is drawn at row
    // 5, column 6.
    const int a = me_.amIWhite() ? row : 7 - row;
    const int b = me_.amIWhite() ? column : 7 - column;
    return fieldCorner(a, b) + QPointF(fieldSize_.width() / 2, fieldSize_.height() / 2);
}

void DraughtsGameLayer::removeEverything()
{
    // A pop-up still waiting for its answer stays over the new board: without it the screen
    // would ignore every touch with nothing to answer.
    const auto popUp = popUp_;
    // Taken out without cleanup, so its running fade and its menu survive and it can be added
    // again below. The general removal that follows would clean it up with the rest.
    if (popUp)
        popUp->removeFromParentAndCleanup(false);
    removeAllChildrenWithCleanup(true);
    // These still refer to sprites that have just left the layer. If they were kept, a touch could
    // match a piece that is no longer shown.
    markers_.reset();
    availableSprites_.clear();
    movableSprites_.clear();
    helpScreen_ = false;
    // A pop-up already answered has popUpScreen_ cleared and is dropped here instead of returning.
    if (popUp && popUpScreen_)
        addChild(popUp, 4, kPopUpTag);
    else
        popUp_.reset();
}

void DraughtsGameLayer::drawBoard()
{
    // Adds to whatever the layer holds, so callers run removeEverything first. The drawing order
    // is fixed by the numbers given to addChild: background -1, fields 0, names and banner 1,
    // pieces 2, markers 3, and pop-up or help 4.
    const QSizeF win = game::Director::sharedDirector().winSize();
    const bool white = me_.amIWhite();
    if (auto background = sprite(QStringLiteral("bg_draughts.png")))
        addChild(background, -1);
    // The letters stand on the top row and the numbers beside the rows wherever the board lies
    // (at (16, 376) and (8, 88) on a 460-point window, where the top row ends at 377).
    if (auto letters = sprite(white ? QStringLiteral("bg_letters.png") : QStringLiteral("bg_letters_rev.png"))) {
        letters->setPosition(QPointF(positionX_, positionY_ - 1));
        addChild(letters, -1);
    }
    if (auto numbers = sprite(white ? QStringLiteral("bg_numbers.png") : QStringLiteral("bg_numbers_rev.png"))) {
        numbers->setPosition(QPointF(positionX_ - numbers->contentSize().width(), positionY_ - 1 - 8 * fieldSize_.height()));
        addChild(numbers, -1);
    }

    // The fields, one batch a colour.
    std::shared_ptr<game::SpriteBatchNode> batches[2] = {
        game::SpriteBatchNode::batchNodeWithFile(imagePath(QStringLiteral("field0.png"))),
        game::SpriteBatchNode::batchNodeWithFile(imagePath(QStringLiteral("field1.png")))};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            // i runs over the columns and j down from the top row. The colour depends on whether i
            // + j is odd, and half a turn does not change that, since (7 - i) + (7 - j) = 14 - (i
            // + j); one loop therefore serves both sides.
            const int colour = board_.valueForPointAndY(i, j) == QStringLiteral("1") ? 1 : 0;
            auto field = sprite(colour ? QStringLiteral("field1.png") : QStringLiteral("field0.png"));
            if (!field || !batches[colour])
                continue;
            field->setPosition(QPointF(positionX_ + fieldSize_.width() * i, positionY_ - fieldSize_.height() * (j + 1)));
            batches[colour]->addChild(field, 0, i * 8 + j);
        }
    for (const auto& batch : batches)
        if (batch)
            addChild(batch, 0);

    // The server writes row 0 for "no move": a target there gets no marker.
    if (lastMoveX_ >= 1) {
        if (auto marker = sprite(QStringLiteral("draughts_last_move.png"))) {
            // The last move is stored in the server's orientation, so it is turned here, unlike
            // legal moves, which are turned when stored.
            const int a = white ? lastMoveX_ : 7 - lastMoveX_;
            const int b = white ? lastMoveY_ : 7 - lastMoveY_;
            marker->setPosition(fieldCorner(a, b) - QPointF(7, 7));
            marker->runAction(repeated({game::FadeIn::actionWithDuration(0.7), game::FadeOut::actionWithDuration(0.7)}));
            addChild(marker, 3, kLastMoveTag);
        }
    }

    movableSprites_.clear();
    for (DraughtsPlayer* player : {&me_, &opponent_}) {
        const QString colour = player->amIWhite() ? QStringLiteral("W") : QStringLiteral("B");
        for (const QString& entry : player->pieces()) {
            // Read again although the full state was filtered: applyMove writes entries cut from a
            // move's text, and those have not been through pieceEntries.
            const auto piece = N::readPiece(entry);
            if (!piece)
                continue;
            auto s = sprite((piece->king ? QStringLiteral("king") : QStringLiteral("checker")) + colour
                            + QStringLiteral(".png"));
            if (!s)
                continue;
            const int a = white ? piece->field.row : 7 - piece->field.row;
            const int b = white ? piece->field.column : 7 - piece->field.column;
            // selectAtPoint recognises a piece by exactly this position, one point below the
            // field's corner. The two offsets have to change together, or no piece can be
            // selected.
            s->setPosition(fieldCorner(a, b) - QPointF(0, 1));
            addChild(s, 2, kPiecesTag);
            // Only the local player's pieces are collected, so a touch cannot select one of the
            // opponent's.
            if (player == &me_)
                movableSprites_.push_back(s);
        }
    }

    drawPlayersStrip(win.width());

    if (auto banner = sprite(me_.isMyTurn() ? QStringLiteral("bg_my_turn.png") : QStringLiteral("bg_opp_turn.png"))) {
        banner->setPosition(QPointF(0, screenHeight_ - banner->contentSize().height() + 33));
        addChild(banner, 1);
    }
}

void DraughtsGameLayer::drawPlayersStrip(qreal width)
{
    const bool white = me_.amIWhite();
    // White's name stands on the left and Black's on the right, whichever side the local player
    // has.
    const QString whiteName = white ? me_.nick() : oppName_;
    const QString blackName = white ? oppName_ : me_.nick();
    const QSizeF box(width / 2 - 30, 20);
    const auto name = [&](const QString& text, qreal x) {
        auto label = game::Label::labelWithStringDimensionsAlignmentLineBreakModeFontNameFontSize(
            text, box, ui::TextAlignment::Center, ui::LineBreakMode::TailTruncation, kFont, 16);
        label->setColor(game::kWhite);
        label->setPosition(QPointF(x, 30));
        addChild(label, 1);
    };
    name(whiteName, width / 4 - 15);
    name(blackName, 3 * width / 4 + 15);

    const auto mini = sprite(QStringLiteral("checkerB_mini.png"));
    const qreal s = mini ? mini->contentSize().width() : 0;
    const int whiteLost = white ? me_.draughtsLeft() : opponent_.draughtsLeft();
    const int blackLost = white ? opponent_.draughtsLeft() : me_.draughtsLeft();
    // Slots run outwards from the middle in steps of s - 2, White's losses to the right and
    // Black's to the left, so captured pieces stand on the capturer's side. With a width of 320
    // and s = 12, White's slots start at 180, 190, 200 and Black's at 130, 120, 110. Slots beyond
    // the number lost show the empty picture.
    for (int k = 1; k <= DraughtsPlayer::kPiecesAtStart; ++k) {
        if (auto slot = sprite(k <= whiteLost ? QStringLiteral("checkerW_mini.png") : QStringLiteral("checkerEmpty_mini.png"))) {
            slot->setPosition(QPointF(width / 2 + 20 + (s - 2) * (k - 1), 5));
            addChild(slot, 1);
        }
        if (auto slot = sprite(k <= blackLost ? QStringLiteral("checkerB_mini.png") : QStringLiteral("checkerEmpty_mini.png"))) {
            slot->setPosition(QPointF(width / 2 - 20 - (s - 2) * k, 5));
            addChild(slot, 1);
        }
    }
}

// ---- Pop-ups and help -----------------------------------------------------------------------------

void DraughtsGameLayer::showPopUp(const QString& title, const QString& message, int buttons)
{
    // One pop-up at a time: a newer one replaces the one still standing.
    if (popUp_)
        popUp_->removeFromParentAndCleanup(true);
    const QSizeF win = game::Director::sharedDirector().winSize();
    const qreal centreX = win.width() / 2;
    const qreal centreY = screenHeight_ / 2.0;
    auto layer = game::ColorLayer::layerWithColor({0, 0, 0, 0});
    layer->runAction(game::FadeTo::actionWithDurationOpacity(0.6, kDimmed));
    // Start values for the case that the picture cannot be loaded; otherwise both are taken from
    // its box.
    qreal pictureBottom = centreY;
    qreal titleY = centreY + 110;
    if (auto image = game::Sprite::spriteWithFile(imagePath(QStringLiteral("draughts_pop_up.png")))) {
        image->setPosition(QPointF(centreX, centreY + 70));
        layer->addChild(image);
        pictureBottom = image->boundingBox().y();
        // The title heads the picture, leaving the message the room down to the buttons.
        titleY = image->boundingBox().y() + image->boundingBox().height() - 50;
    }
    auto titleLabel = game::Label::labelWithStringDimensionsAlignmentFontNameFontSize(
        title, QSizeF(180, 50), ui::TextAlignment::Center, kBoldFont, 22);
    titleLabel->setColor(game::kBlack);
    titleLabel->setPosition(QPointF(centreX, titleY));
    layer->addChild(titleLabel);
    auto messageLabel = game::Label::labelWithStringDimensionsAlignmentFontNameFontSize(
        message, QSizeF(140, 100), ui::TextAlignment::Center, kFont, 18);
    messageLabel->setColor(game::kBlack);
    messageLabel->setPosition(QPointF(centreX, centreY + 40));

    const std::weak_ptr<const void> target = self();
    const auto item = [&](const QString& normal, const QString& pressed, void (DraughtsGameLayer::*handler)()) {
        // The handler holds the layer weakly. The menu sits below this layer, so a strong pointer
        // would form a cycle that keeps the layer alive.
        const std::weak_ptr<DraughtsGameLayer> weak = self();
        return game::MenuItemImage::itemFromNormalImageSelectedImageTargetSelector(
            imagePath(normal), imagePath(pressed), target, [weak, handler](game::MenuItemImage*) {
                if (const auto layer = weak.lock())
                    ((*layer).*handler)();
            });
    };
    std::shared_ptr<game::Menu> menu;
    // The title chooses the set of buttons. The number is looked at for the draw title alone;
    // every other title gets the three end-of-game buttons.
    if (title == kDrawTitle) {
        if (buttons == 2) {
            menu = game::Menu::menuWithItems(
                {item(QStringLiteral("draughts_button_yes.png"), QStringLiteral("draughts_button_yes.png"),
                      &DraughtsGameLayer::buttonDrawPressedYES),
                 item(QStringLiteral("draughts_button_no.png"), QStringLiteral("draughts_button_no.png"),
                      &DraughtsGameLayer::buttonDrawPressedNO)});
            menu->alignItemsHorizontallyWithPadding(5);
        } else if (buttons == 1) {
            menu = game::Menu::menuWithItems({item(QStringLiteral("draughts_button_cancel.png"),
                                                   QStringLiteral("draughts_button_cancel.png"),
                                                   &DraughtsGameLayer::buttonDrawPressedCancel)});
        }
        // A draw pop-up with a number other than 1 or 2 has no menu, and the message may then
        // reach down to the picture's edge.
        if (menu)
            menu->setPosition(QPointF(centreX, centreY - 30));
    } else {
        menu = game::Menu::menuWithItems(
            {item(QStringLiteral("draughts_button_pop_up_new.png"), QStringLiteral("draughts_button_pop_up_new_s.png"),
                  &DraughtsGameLayer::buttonPopUp),
             item(QStringLiteral("draughts_button_pokazinnegry.png"), QStringLiteral("draughts_button_pokazinnegry.png"),
                  &DraughtsGameLayer::buttonShowOtherGamesPressed),
             item(QStringLiteral("draughts_button_zamknij.png"), QStringLiteral("draughts_button_zamknij.png"),
                  &DraughtsGameLayer::buttonClosePressed)});
        menu->alignItemsVerticallyWithPadding(2);
        menu->setPosition(QPointF(centreX, centreY - 25));
    }
    // The message takes the room between the title's lines and the buttons (or the picture's
    // lower edge): a long one would otherwise run into the buttons.
    qreal roomBottom = pictureBottom + kPopUpMargin;
    if (menu) {
        layer->addChild(menu);
        for (const auto& child : menu->children()) {
            // A button's box is in the menu's coordinates and has to be mapped to the pop-up's,
            // where the message lies. The highest upper edge wins: a button at 150 with height 40
            // raises the limit to 150 + 40 + 4 = 194.
            const QRectF button = menu->nodeToParentTransform().mapRect(child->boundingBox());
            roomBottom = std::max(roomBottom, button.y() + button.height() + kPopUpMargin);
        }
    }
    // Has to follow the menu's layout, because the button edges are known only then. The room ends
    // a margin below the title's text, and the font may shrink to the smallest size allowed.
    messageLabel->fitBetween(titleLabel->textBoundingBox().y() - kPopUpMargin, roomBottom, kPopUpSmallestFont);
    layer->addChild(messageLabel);
    // popUp_ and popUpScreen_ are set together: the flag makes the touch methods ignore the board,
    // and the pointer lets removeEverything carry the pop-up over a redraw.
    popUp_ = layer;
    addChild(layer, 4, kPopUpTag);
    popUpScreen_ = true;
}

void DraughtsGameLayer::showHelp()
{
    if (!didLoad_)
        return;
    // The method is a toggle, so a second call closes the help again; touchBeganAt uses it for
    // both.
    if (helpScreen_) {
        removeChildByTagCleanup(kHelpTag, true);
        helpScreen_ = false;
        return;
    }
    const QSizeF win = game::Director::sharedDirector().winSize();
    auto layer = game::ColorLayer::layerWithColor({0, 0, 0, 0});
    layer->runAction(game::FadeTo::actionWithDurationOpacity(0.6, kDimmed));
    if (win.height() == 480)
        layer->setPosition(QPointF(0, -10));
    if (auto info = game::Sprite::spriteWithFile(imagePath(QStringLiteral("draughts_info.png")))) {
        info->setPosition(QPointF(win.width() / 2, win.height() / 2));
        layer->addChild(info);
    }
    addChild(layer, 4, kHelpTag);
    helpScreen_ = true;
}

// ---- The pop-up's buttons ----------------------------------------------------------------------

void DraughtsGameLayer::buttonDrawPressedYES()
{
    // Unlike the other two answers this one leaves popUpScreen_ set, so the board takes no touches
    // until reactOnPopUp clears it.
    if (network_)
        network_->makeFinalMoveForDrawYES();
}

void DraughtsGameLayer::buttonDrawPressedNO()
{
    if (network_)
        network_->makeFinalMoveForDrawNO();
    // The board takes touches again at once; the pop-up itself is taken away by reactOnPopUp or by
    // the next redraw.
    popUpScreen_ = false;
}

void DraughtsGameLayer::buttonDrawPressedCancel()
{
    if (network_)
        network_->makeFinalMoveForDrawCANCEL();
    popUpScreen_ = false;
}

void DraughtsGameLayer::buttonPopUp()
{
    // The flag stays set after the first press, so repeated taps do not send further invitations.
    if (onceAgainWasPressed_)
        return;
    onceAgainWasPressed_ = true;
    // Held in a member so that the request outlives this call and the destructor can detach from
    // it. An opponent id that is no number is passed on as 0.
    invitationsAPI_ = QXInvitationsAPI::initWithContextAndDelegate(context_.lock(), self());
    invitationsAPI_->inviteToGameRequestWithUserAndGame(opponentId_.toLongLong(), appID_);
}

void DraughtsGameLayer::buttonShowOtherGamesPressed()
{
    GameManager::sharedGameManager()->runSceneWithID(2);
}

void DraughtsGameLayer::buttonClosePressed()
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

void DraughtsGameLayer::inviteToGameFinishedSuccessfully()
{
    // An accepted invitation and one that had already been sent lead to the same place, a new
    // scene of this game; an error goes to scene 1 instead.
    GameManager::sharedGameManager()->runSceneWithID(draughtsType_);
}

void DraughtsGameLayer::inviteToGameAlreadySend()
{
    GameManager::sharedGameManager()->runSceneWithID(draughtsType_);
}

void DraughtsGameLayer::inviteToGameFinishedWithError(const QString&)
{
    GameManager::sharedGameManager()->runSceneWithID(1);
}

// ---- Touches -----------------------------------------------------------------------------------

void DraughtsGameLayer::registerWithTouchDispatcher()
{
    // The last argument makes the layer swallow what it claims: a touch for which touchBeganAt
    // answers true is not offered to delegates after it, while false lets it pass on.
    game::Director::sharedDirector().touchDispatcher().addTargetedDelegate(targetedDelegate(), 0, true);
}

bool DraughtsGameLayer::touchBeganWithEvent(ui::Touch* touch, ui::Event*)
{
    return touchBeganAt(convertTouchToNodeSpace(touch));
}

void DraughtsGameLayer::touchEndedWithEvent(ui::Touch* touch, ui::Event*)
{
    touchEndedAt(convertTouchToNodeSpace(touch));
}

bool DraughtsGameLayer::touchBeganAt(const QPointF& point)
{
    // The tests run from the most to the least blocking. An open pop-up claims every touch, so
    // nothing beneath it reacts.
    if (popUpScreen_)
        return true;
    const QSizeF win = game::Director::sharedDirector().winSize();
    // The help spot is 60 points wide around the middle and lies between 10 and 60 in height; in a
    // window 320 wide that is x between 130 and 190. It is tested before the turn, so help also
    // opens while the opponent moves.
    if (std::abs(point.x() - win.width() / 2) < 30 && point.y() > 10 && point.y() < 60) {
        if (!helpScreen_)
            showHelp();
        return true;
    }
    if (helpScreen_ && QRectF(QPointF(0, 0), win).contains(point)) {
        showHelp();
        return true;
    }
    if (helpScreen_ || popUpScreen_)
        return true;
    if (!me_.isMyTurn())
        return false;
    // With a piece already selected, the touch can only name a target or drop the selection, and
    // touchEndedAt settles that on release.
    if (pressedChecker_)
        return true;
    selectAtPoint(point);
    return true;
}

void DraughtsGameLayer::removeMarkers()
{
    // The marker sprites are children of this batch and leave the screen with it; what remains is
    // to empty the list that refers to them.
    if (markers_)
        markers_->removeFromParentAndCleanup(true);
    markers_.reset();
    availableSprites_.clear();
}

void DraughtsGameLayer::selectAtPoint(const QPointF& point)
{
    // Starts each selection from nothing, then looks for an own piece under the point, gathers its
    // legal moves and marks their targets. The piece counts as selected only if at least one move
    // was found.
    availableMoves_.clear();
    removeMarkers();
    const QStringList& legal = board_.legalMoves();
    for (const auto& piece : movableSprites_) {
        if (!piece->boundingBox().contains(point))
            continue;
        for (const QString& text : legal) {
            const auto move = N::readMove(text);
            // A move is matched to the piece by place: its start field's corner, lowered by one
            // point, is where drawBoard put the sprite. Legal moves are already in the screen's
            // orientation, so nothing is turned here. A repeated text is taken once.
            if (move && fieldCorner(move->from.row, move->from.column) - QPointF(0, 1) == piece->position()
                && !availableMoves_.contains(text))
                availableMoves_ << text;
        }
        // The first piece under the point decides, even if it has no legal move.
        break;
    }
    markers_ = game::SpriteBatchNode::batchNodeWithFile(imagePath(QStringLiteral("frame.png")));
    if (markers_) {
        int tag = 0;
        for (const QString& text : std::as_const(availableMoves_)) {
            // Used below without a test, because a text enters availableMoves_ only after readMove
            // has accepted it.
            const auto move = N::readMove(text);
            auto marker = sprite(QStringLiteral("frame.png"));
            if (!marker)
                continue;
            marker->setPosition(fieldCorner(move->to.row, move->to.column));
            markers_->addChild(marker, 0, tag++);
            availableSprites_.push_back(marker);
        }
        addChild(markers_, 3, kMarkersTag);
    }
    pressedChecker_ = !availableMoves_.isEmpty();
    // An "x" in a move's text stands for a capture. Hints are due only if the touch selected
    // nothing and some legal move is a capture.
    if (pressedChecker_ || !std::any_of(legal.begin(), legal.end(), [](const QString& m) { return m.contains(u'x'); }))
        return;
    // A capture is due elsewhere: every piece that must move blinks once.
    for (const QString& text : legal) {
        const auto move = N::readMove(text);
        auto hint = move ? sprite(QStringLiteral("draughts_obligatory_move.png")) : nullptr;
        if (!hint)
            continue;
        hint->setPosition(fieldCorner(move->from.row, move->from.column));
        // The hint needs no bookkeeping: after 0.7 + 0.7 + 1.0 + 0.2 = 2.6 seconds its last step
        // removes it from the layer.
        hint->runAction(game::Sequence::actions(
            {game::FadeOut::actionWithDuration(0.7), game::FadeIn::actionWithDuration(0.7),
             game::DelayTime::actionWithDuration(1.0), game::FadeOut::actionWithDuration(0.2),
             game::CallFunc::actionWithNodeHandler([](game::Node* node) { node->removeFromParentAndCleanup(true); })}));
        addChild(hint, 3, kCaptureHintTag);
    }
}

void DraughtsGameLayer::touchEndedAt(const QPointF& point)
{
    if (popUpScreen_)
        return;
    // The touch found no piece with a move, so there is no target to look for and what it marked
    // is cleared.
    if (!pressedChecker_) {
        removeMarkers();
        return;
    }
    // The touch that selects a piece is released here too. Starting from false, the flag becomes
    // true on that release and the selection stays; a second release away from any target turns it
    // back to false and drops the selection.
    justChecked_ = !justChecked_;
    QString choice;
    for (const QString& text : std::as_const(availableMoves_)) {
        const auto move = N::readMove(text);
        // The whole target field counts as a hit, whatever the size of the marker drawn on it.
        if (move && QRectF(fieldCorner(move->to.row, move->to.column), fieldSize_).contains(point)) {
            choice = text;
            break;
        }
    }
    if (choice.isEmpty()) {
        if (justChecked_)
            return;
        pressedChecker_ = false;
        removeMarkers();
        availableMoves_.clear();
        return;
    }
    // Stored moves are in the screen's orientation; for Black the text is turned back, so that the
    // server receives its own notation.
    const QString serverText = me_.amIWhite() ? choice : N::turned(choice);
    // The chosen marker pulses without end, which shows that the move was taken until the next
    // redraw clears the layer.
    for (const auto& marker : availableSprites_)
        if (marker->boundingBox().contains(point))
            marker->runAction(repeated({game::FadeTo::actionWithDurationOpacity(0.5, 50),
                                       game::FadeTo::actionWithDurationOpacity(0.5, 255),
                                       game::DelayTime::actionWithDuration(0.1)}));
    pressedChecker_ = false;
    if (network_)
        network_->makeMove(serverText);
    // Empties the list alone. The sprites stay visible as children of markers_ until removeMarkers
    // or removeEverything takes the batch away.
    availableSprites_.clear();
}
