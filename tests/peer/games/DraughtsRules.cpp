/*
 * Runs draughts for game rooms: keeps one position per room id, works out the legal jumps and
 * moves, checks what a seat sends against them and plays for bot seats. The first playerAnnounced
 * of a room creates its game. commandReceived then looks up a move by its text among steps(), and
 * play() carries it out, tells both seats and passes the turn or ends the game. steps() takes
 * captures from jumpsFrom, measures them with longestFrom and has finishStep settle crowning and
 * text. A win, a surrender and an agreed draw all end in sendResult, which sets over, and after
 * that steps() offers nothing.
 */
#include "tests/peer/games/DraughtsRules.h"

#include "tests/peer/games/GameRoom.h"

#include <algorithm>
#include <cstdlib>

namespace peer {

namespace {

const QString kCommand = QStringLiteral("t");
const QString kResult = QStringLiteral("rs");

// The row step comes first: +1 is forward for white and -1 for black, and the checks on men
// compare against that sign. The order also helps decide which legal move is listed first, the one
// a bot without a usable script entry plays.
constexpr std::array<std::pair<int, int>, 4> kDirections{{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};

bool onBoard(int row, int column)
{
    return row >= 0 && row < 8 && column >= 0 && column < 8;
}

// A field is one int with the row in the tens, so row 5, column 3 is 53, and / 10 and % 10 take it
// apart again.
int fieldOf(int row, int column)
{
    return row * 10 + column;
}

// Empty counts as not white here, so code that looks for black pieces has to rule out Empty first.
bool isWhite(DraughtsRules::Piece piece)
{
    return piece == DraughtsRules::WhiteMan || piece == DraughtsRules::WhiteKing;
}

bool isKing(DraughtsRules::Piece piece)
{
    return piece == DraughtsRules::WhiteKing || piece == DraughtsRules::BlackKing;
}

// Both digits are written separately to keep a leading zero: field 2 becomes "02", which is row 0,
// column 2.
QString fieldText(int field)
{
    return QString::number(field / 10) + QString::number(field % 10);
}

// There is no range check: both digits of the field must be 0 to 7, so test computed rows and
// columns with onBoard before they are turned into a field.
DraughtsRules::Piece& at(DraughtsRules::Board& board, int field)
{
    return board[std::size_t(field / 10)][std::size_t(field % 10)];
}

DraughtsRules::Piece at(const DraughtsRules::Board& board, int field)
{
    return board[std::size_t(field / 10)][std::size_t(field % 10)];
}

bool contains(const std::vector<int>& fields, int field)
{
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

} // namespace

DraughtsRules::DraughtsRules(Variant variant) : variant_(variant) {}

// Pieces stand where row + column is even: row 0 has them on columns 0, 2, 4 and 6. Three rows of
// four give each side 12 men, white on rows 0 to 2 and black on rows 5 to 7.
DraughtsRules::Board DraughtsRules::initialBoard()
{
    Board board{};
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            if ((row + column) % 2 == 0 && (row <= 2 || row >= 5))
                board[std::size_t(row)][std::size_t(column)] = row <= 2 ? WhiteMan : BlackMan;
    return board;
}

// Replaces both the initial board and the variant's own starting side, for games that
// playerAnnounced creates later; a game already in games_ keeps its position.
void DraughtsRules::setStartPosition(const Board& board, bool whiteToMove)
{
    start_ = std::make_pair(board, whiteToMove);
}

// Null until a player has been announced in the room. The pointer is to the live game, so what it
// shows changes with each move.
const DraughtsRules::Game* DraughtsRules::game(int roomId) const
{
    const auto found = games_.find(roomId);
    return found == games_.end() ? nullptr : &found->second;
}

// ---- Moves ------------------------------------------------------------------------------------

void DraughtsRules::jumpsFrom(const Game& game, int field, std::vector<Step>& out) const
{
    const Piece piece = at(game.board, field);
    if (piece == Empty)
        return;
    const bool white = isWhite(piece);
    const bool king = isKing(piece);
    const int row = field / 10;
    const int column = field % 10;
    // A piece already taken in this capture is no enemy any more, so it can't be jumped twice; it
    // still fills its field and so blocks the way.
    const auto enemy = [&](int f) {
        const Piece p = at(game.board, f);
        return p != Empty && isWhite(p) != white && !contains(game.taken, f);
    };
    for (const auto& [dr, dc] : kDirections) {
        // Men capture in all four directions except in the English variant, where they are held to
        // forward.
        if (!king && variant_ == Variant::English && dr != (white ? 1 : -1))
            continue;
        if (king && variant_ == Variant::Brazilian) {
            int r = row + dr;
            int c = column + dc;
            // A flying king slides over empty fields to the first piece on the line. It must be an
            // enemy with room behind it; a king's own man or a taken piece closes this direction.
            while (onBoard(r, c) && at(game.board, fieldOf(r, c)) == Empty) {
                r += dr;
                c += dc;
            }
            if (!onBoard(r, c) || !enemy(fieldOf(r, c)))
                continue;
            const int captured = fieldOf(r, c);
            // Every empty field behind the captured piece is a landing of its own, up to the next
            // piece or the edge: a king on 00 with an enemy on 22 and the rest of the line free
            // may land on 33, 44, 55, 66 or 77.
            for (r += dr, c += dc; onBoard(r, c) && at(game.board, fieldOf(r, c)) == Empty; r += dr, c += dc)
                out.push_back({field, fieldOf(r, c), captured, false, true, {}});
            continue;
        }
        const int r = row + 2 * dr;
        const int c = column + 2 * dc;
        if (onBoard(r, c) && enemy(fieldOf(row + dr, column + dc)) && at(game.board, fieldOf(r, c)) == Empty)
            out.push_back({field, fieldOf(r, c), fieldOf(row + dr, column + dc), false, king, {}});
    }
}

// The most pieces the piece on `field` can still take (captured pieces stay on the board,
// blocking, until the whole capture ends).
int DraughtsRules::longestFrom(Board board, int field, std::vector<int> taken) const
{
    // Tries every jump and recurses from its landing field. A white man on 22 facing black men on
    // 33 and 55, with 44 and 66 free, gets 1 + 1 = 2. The recursion ends because each level adds a
    // piece to taken, and such a piece can't be captured again.
    Game probe;
    probe.board = board;
    probe.taken = std::move(taken);
    std::vector<Step> jumps;
    jumpsFrom(probe, field, jumps);
    int best = 0;
    for (const Step& jump : jumps) {
        Board after = board;
        at(after, jump.to) = at(after, jump.from);
        at(after, jump.from) = Empty;
        std::vector<int> takenAfter = probe.taken;
        takenAfter.push_back(jump.captured);
        best = std::max(best, 1 + longestFrom(after, jump.to, takenAfter));
    }
    return best;
}

void DraughtsRules::finishStep(const Game& game, Step& step) const
{
    const Piece piece = at(game.board, step.from);
    const int lastRow = isWhite(piece) ? 7 : 0;
    if (!step.king && step.to / 10 == lastRow) {
        // A plain move to the last row crowns at once, and so does an English capture, which also
        // ends the turn because play() looks for no further jump after crowning.
        if (step.captured < 0 || variant_ == Variant::English) {
            step.promotes = true;
        } else {
            // A man that can go on capturing from the last row passes it without crowning.
            Board after = game.board;
            // The piece is put down still as a man, so longestFrom counts what a man could go on
            // to take; 0 means the capture ends here and the man is crowned.
            at(after, step.to) = piece;
            at(after, step.from) = Empty;
            std::vector<int> taken = game.taken;
            taken.push_back(step.captured);
            step.promotes = longestFrom(after, step.to, taken) == 0;
        }
    }
    // This text is what the client is offered and must send back unchanged: "22-33" for a man's
    // move, "22x44" for its capture, "22K-33K" for a king, "62-73K" for a man that is crowned.
    step.text = fieldText(step.from) + (step.king ? QStringLiteral("K") : QString())
                + (step.captured >= 0 ? QStringLiteral("x") : QStringLiteral("-")) + fieldText(step.to)
                + (step.king || step.promotes ? QStringLiteral("K") : QString());
}

// Gives the legal steps of the side to move; an empty list means a finished game, no jump left in
// a multi-capture, or a side that has lost.
std::vector<DraughtsRules::Step> DraughtsRules::steps(const Game& game) const
{
    std::vector<Step> out;
    if (game.over)
        return out;
    // In the middle of a multi-capture just the piece that is capturing may go on, and no plain
    // move is offered further down.
    if (game.continuing >= 0) {
        jumpsFrom(game, game.continuing, out);
    } else {
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                const Piece piece = game.board[std::size_t(row)][std::size_t(column)];
                if (piece != Empty && isWhite(piece) == game.whiteToMove)
                    jumpsFrom(game, fieldOf(row, column), out);
            }
    }
    // Each jump is measured by the whole capture it begins, including pieces still to come: with
    // lengths 3, 1 and 3 the middle one is dropped. Jumps that tie all stay, so the player may
    // choose between them.
    if (!out.empty() && variant_ == Variant::Brazilian) {
        std::vector<int> lengths;
        for (const Step& jump : out) {
            Board after = game.board;
            at(after, jump.to) = at(after, jump.from);
            at(after, jump.from) = Empty;
            std::vector<int> taken = game.taken;
            taken.push_back(jump.captured);
            lengths.push_back(1 + longestFrom(after, jump.to, taken));
        }
        const int most = *std::max_element(lengths.begin(), lengths.end());
        std::vector<Step> longest;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (lengths[i] == most)
                longest.push_back(out[i]);
        out = std::move(longest);
    }
    // Capturing is compulsory in both variants: plain moves are looked for when no piece of the
    // side to move can jump.
    if (out.empty() && game.continuing < 0) {
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                const Piece piece = game.board[std::size_t(row)][std::size_t(column)];
                if (piece == Empty || isWhite(piece) != game.whiteToMove)
                    continue;
                const bool king = isKing(piece);
                for (const auto& [dr, dc] : kDirections) {
                    if (!king && dr != (isWhite(piece) ? 1 : -1))
                        continue;
                    for (int r = row + dr, c = column + dc; onBoard(r, c) && at(game.board, fieldOf(r, c)) == Empty;
                         r += dr, c += dc) {
                        out.push_back({fieldOf(row, column), fieldOf(r, c), -1, false, king, {}});
                        // Men and English kings stop after one field; a Brazilian king goes on to
                        // the next piece or the edge.
                        if (!king || variant_ == Variant::English)
                            break;
                    }
                }
            }
    }
    for (Step& step : out)
        finishStep(game, step);
    return out;
}

QStringList DraughtsRules::legalMoves(const Game& game) const
{
    QStringList texts;
    for (const Step& step : steps(game))
        texts << step.text;
    return texts;
}

// ---- Playing ----------------------------------------------------------------------------------

QString DraughtsRules::playerId(const GameRoom& room, int seat) const
{
    return QString::number(room.seat(seat).player);
}

int DraughtsRules::seatToMove(const Game& game) const
{
    return game.whiteToMove ? game.whiteSeat : GameRoom::other(game.whiteSeat);
}

// The full picture for a seat that has just been announced: white's pieces, then black's, kings
// marked as in "44K", with the turn, the legal moves and the last move. Pieces taken in an
// unfinished Brazilian capture are still listed, as they are still on the board.
QJsonObject DraughtsRules::wholeBoard(const GameRoom& room, const Game& game) const
{
    QJsonArray states;
    for (const bool white : {true, false}) {
        QJsonArray data;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                const Piece piece = game.board[std::size_t(row)][std::size_t(column)];
                if (piece != Empty && isWhite(piece) == white)
                    data.append(fieldText(fieldOf(row, column)) + (isKing(piece) ? QStringLiteral("K") : QString()));
            }
        const int seat = white ? game.whiteSeat : GameRoom::other(game.whiteSeat);
        states.append(QJsonObject{{QStringLiteral("p"), playerId(room, seat)},
                                  {QStringLiteral("pc"), white ? QStringLiteral("WHITE") : QStringLiteral("BLACK")},
                                  {QStringLiteral("data"), data}});
    }
    const QJsonValue last = game.lastMove.isEmpty()
                                ? QJsonValue(QJsonValue::Null)
                                : QJsonValue(QJsonObject{{QStringLiteral("m"), QStringLiteral("MOVE")},
                                                         {QStringLiteral("data"), game.lastMove}});
    return {{QStringLiteral("bs"), states},
            {QStringLiteral("p"), playerId(room, seatToMove(game))},
            {QStringLiteral("lmv"), QJsonArray::fromStringList(legalMoves(game))},
            {QStringLiteral("m"), last}};
}

void DraughtsRules::sendResult(GameRoom& room, Game& game, const QJsonValue& update, int winnerSeat,
                               const QString& cause)
{
    // Set before anything is sent, and checked by the callers that act on surrender or a draw, so
    // a room gets one result.
    game.over = true;
    const QJsonObject result{{QStringLiteral("bu"), update},
                             {QStringLiteral("p"), QJsonValue::Null},
                             {QStringLiteral("lmv"), QJsonArray()},
                             {QStringLiteral("winner"), winnerSeat < 0 ? QJsonValue(QJsonValue::Null)
                                                                       : QJsonValue(playerId(room, winnerSeat))},
                             {QStringLiteral("cause"), cause}};
    for (int seat = 0; seat < 2; ++seat)
        room.sendReply(seat, kResult, result);
}

// Carries out one step, which must come from steps() for this very position, as nothing is checked
// again here. Returns false when the step ended the game.
bool DraughtsRules::play(GameRoom& room, Game& game, const Step& step)
{
    // Taken before the turn passes below, as both the update and a win are reported under the seat
    // that moved.
    const int mover = seatToMove(game);
    Piece& target = at(game.board, step.to);
    target = at(game.board, step.from);
    at(game.board, step.from) = Empty;
    if (step.promotes)
        target = isWhite(target) ? WhiteKing : BlackKing;
    bool goesOn = false;
    if (step.captured >= 0) {
        // English pieces leave the board at once. Brazilian ones stay as obstacles and are
        // collected in taken until the capture is over.
        if (variant_ == Variant::English)
            at(game.board, step.captured) = Empty;
        else
            game.taken.push_back(step.captured);
        if (!step.promotes) {
            // The probe already has the piece moved and the capture noted; with continuing set,
            // steps() returns the jumps from the landing field and nothing else, so an empty list
            // means the turn is over.
            Game probe = game;
            probe.continuing = step.to;
            goesOn = !steps(probe).empty();
        }
    }
    game.lastMove = step.text;
    if (goesOn) {
        game.continuing = step.to;
    } else {
        for (const int field : game.taken)
            at(game.board, field) = Empty;
        game.taken.clear();
        game.continuing = -1;
        game.whiteToMove = !game.whiteToMove;
    }
    const QJsonObject update{{QStringLiteral("m"), step.text}, {QStringLiteral("p"), playerId(room, mover)}};
    // After a jump that goes on, this list holds at least the jump the probe found. It can be
    // empty once the turn has passed, when the other side has no pieces or none that can move, and
    // then the mover wins.
    const QStringList next = legalMoves(game);
    if (next.isEmpty()) {
        sendResult(room, game, update, mover, QStringLiteral("NORMAL"));
        return false;
    }
    const QJsonObject turn{{QStringLiteral("bu"), update},
                           {QStringLiteral("p"), playerId(room, seatToMove(game))},
                           {QStringLiteral("lmv"), QJsonArray::fromStringList(next)}};
    for (int seat = 0; seat < 2; ++seat)
        room.sendReply(seat, kCommand, turn);
    return true;
}

void DraughtsRules::playBot(GameRoom& room, Game& game)
{
    // Loops because a multi-capture leaves the turn with the bot, one play() for each jump.
    while (!game.over && room.seat(seatToMove(game)).bot) {
        const std::vector<Step> legal = steps(game);
        if (legal.empty())
            return;
        const Step* chosen = &legal.front();
        if (!botScript_.isEmpty()) {
            // A scripted move that is not legal yet stays at the front, holding back those after
            // it, while the bot plays its first legal move. The script is one list shared by all
            // rooms and is used up as it is played.
            const auto scripted = std::find_if(legal.begin(), legal.end(),
                                               [&](const Step& step) { return step.text == botScript_.front(); });
            if (scripted != legal.end()) {
                chosen = &*scripted;
                botScript_.removeFirst();
            }
        }
        const Step step = *chosen;
        play(room, game, step);
    }
}

void DraughtsRules::playerAnnounced(GameRoom& room, int seat)
{
    auto found = games_.find(room.id());
    // The first announcement fixes board, colours and starting side; a later one finds the same
    // game and is sent the position as it stands.
    if (found == games_.end()) {
        Game game;
        game.board = start_ ? start_->first : initialBoard();
        game.whiteToMove = start_ ? start_->second : variant_ == Variant::Brazilian;
        game.whiteSeat = firstSeatWhite_ ? 0 : 1;
        found = games_.emplace(room.id(), game).first;
    }
    // The board goes out before the bot moves, so the seat has a position to apply the bot's first
    // move to.
    room.sendReply(seat, kCommand, wholeBoard(room, found->second));
    playBot(room, found->second);
}

void DraughtsRules::commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body)
{
    const auto found = games_.find(room.id());
    if (found == games_.end())
        return;
    Game& game = found->second;
    // A seat may give up at any time, also out of turn; the other seat wins.
    if (command == QStringLiteral("sur")) {
        if (!game.over)
            sendResult(room, game, QJsonValue::Null, GameRoom::other(seat), QStringLiteral("SURRENDER"));
        return;
    }
    if (command != QStringLiteral("mv"))
        return;
    const QJsonValue text = body.value(QStringLiteral("p")).toObject().value(QStringLiteral("data"));
    // Out of turn or after the end the list stays empty, so the move is refused in the same way as
    // an illegal one.
    const std::vector<Step> legal = game.over || seat != seatToMove(game) ? std::vector<Step>() : steps(game);
    const auto step = std::find_if(legal.begin(), legal.end(),
                                   [&](const Step& s) { return text.isString() && s.text == text.toString(); });
    if (step == legal.end()) {
        room.sendReply(seat, QStringLiteral("mvKO"));
        return;
    }
    // The acceptance goes out before play() sends the new turn or the result.
    room.sendReply(seat, QStringLiteral("mvOK"));
    if (play(room, game, *step))
        playBot(room, game);
}

void DraughtsRules::drawAnswered(GameRoom& room, const QString& response)
{
    // An answer other than "YES", or one for a finished or unknown game, changes nothing; a draw
    // is sent with a null winner.
    const auto found = games_.find(room.id());
    if (found != games_.end() && !found->second.over && response == QStringLiteral("YES"))
        sendResult(room, found->second, QJsonValue::Null, -1, QStringLiteral("DRAW"));
}

bool DraughtsRules::isOver(int roomId) const
{
    const auto it = games_.find(roomId);
    return it != games_.end() && it->second.over;
}

} // namespace peer
