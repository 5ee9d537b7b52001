/*
 * Runs a five-in-a-row game for two seats per room, where X moves first and the first unbroken
 * line of five or more wins. Play begins once both seats have announced themselves, and then each
 * move goes through mark, whether it came from commandReceived or from botMoves. mark checks the
 * move, writes it to the board, passes the turn and sends either the new turn or the result. After
 * a human's move commandReceived lets a bot opponent answer, so mark never calls the bot itself.
 * Results by line, full board, surrender or agreed draw all pass through endGame.
 */
#include "tests/peer/games/TTTGameRules.h"

#include "tests/peer/games/GameRoom.h"

#include <QJsonArray>

namespace peer {

namespace {

const QString kTTTCommand = QStringLiteral("_cmd");

// Fields are numbered row by row, so x is the remainder and y the quotient when dividing by
// kColumns.
int tttFieldNumber(int x, int y)
{
    return y * TTTGameRules::kColumns + x;
}

bool tttOnBoard(int x, int y)
{
    return x >= 0 && x < TTTGameRules::kColumns && y >= 0 && y < TTTGameRules::kRows;
}

// Three upper-case hex digits per mark, with 2048 (hex 800) added for O: field 26 is "01A" for X
// and "81A" for O. The fixed width matters because the codes are joined without separators.
QString tttCode(int field, char sign)
{
    return QStringLiteral("%1").arg(sign == 'O' ? field + 2048 : field, 3, 16, QLatin1Char('0')).toUpper();
}

QString tttMoveText(int x, int y, char sign)
{
    return QStringLiteral("%1,%2,%3").arg(x).arg(y).arg(QLatin1Char(sign));
}

// Four directions are enough, since lineThrough first walks backwards along each one and so covers
// the opposite direction too.
constexpr int kTTTDirections[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};

} // namespace

// Creates the room's game on first use. Seat 0 plays X unless the chosen X player sits in this
// room, and that choice is read only now, so it must be made before the first access.
TTTGameRules::Game& TTTGameRules::gameOf(GameRoom& room)
{
    auto [it, made] = games_.try_emplace(room.id());
    if (made) {
        Game& game = it->second;
        game.xSeat = 0;
        if (xPlayer_ && room.seatOf(*xPlayer_) >= 0)
            game.xSeat = room.seatOf(*xPlayer_);
        game.toMove = game.xSeat;
    }
    return it->second;
}

QString TTTGameRules::nameOf(const GameRoom& room, int seat) const
{
    return QString::number(room.seat(seat).player);
}

QJsonObject TTTGameRules::fullState(const GameRoom& room, const Game& game) const
{
    QString codes;
    for (int field = 0; field < kColumns * kRows; ++field)
        if (game.board[std::size_t(field)])
            codes += tttCode(field, game.board[std::size_t(field)]);
    // Before the first move there is no last move, and the client gets an explicit null.
    const QJsonValue last = game.lastMove.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(game.lastMove);
    const QJsonObject state{{QStringLiteral("data"), codes},
                            {QStringLiteral("O"), nameOf(room, GameRoom::other(game.xSeat))},
                            {QStringLiteral("X"), nameOf(room, game.xSeat)},
                            {QStringLiteral("lm"), QJsonObject{{QStringLiteral("data"), last}}}};
    return {{QStringLiteral("bs"), state}, {QStringLiteral("p"), nameOf(room, game.toMove)}};
}

void TTTGameRules::playerAnnounced(GameRoom& room, int seat)
{
    Game& game = gameOf(room);
    game.announced[std::size_t(seat)] = true;
    // Bot seats count as announced, so a game against a bot starts as soon as the human seat
    // reports.
    for (int s = 0; s < 2; ++s)
        if (room.seat(s).bot)
            game.announced[std::size_t(s)] = true;
    if (game.started) {
        // Taken up again: the whole board with the last move.
        room.sendReply(seat, QStringLiteral("t"), fullState(room, game));
        return;
    }
    if (!game.announced[0] || !game.announced[1])
        return;
    // The flag is set before the bot may move, and from then on another announcement only resends
    // the board to that seat.
    game.started = true;
    for (int s = 0; s < 2; ++s)
        room.sendReply(s, QStringLiteral("t"), fullState(room, game));
    if (room.seat(game.toMove).bot)
        botMoves(room, game);
}

void TTTGameRules::commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body)
{
    Game& game = gameOf(room);
    const int other = GameRoom::other(seat);
    if (command == QStringLiteral("sur")) {
        if (game.over)
            return;
        endGame(room, game,
                {{QStringLiteral("line"), QString()}, {QStringLiteral("winner"), nameOf(room, other)},
                 {QStringLiteral("cause"), QStringLiteral("SURRENDER")}});
        return;
    }
    if (command != QStringLiteral("mv"))
        return;
    const QJsonObject parameters = body.value(QStringLiteral("p")).toObject();
    const QStringList parts = parameters.value(QStringLiteral("data")).toString().split(u',');
    bool okX = false;
    bool okY = false;
    // Anything but three parts leaves okX and okY false, so the move is refused below. A valid
    // text for X looks like "7,7,X".
    const int x = parts.size() == 3 ? parts[0].toInt(&okX) : -1;
    const int y = parts.size() == 3 ? parts[1].toInt(&okY) : -1;
    const QString sign = parts.size() == 3 ? parts[2] : QString();
    const char own = seat == game.xSeat ? 'X' : 'O';
    // mark stands last because it changes the board. The && chain reaches it only when the
    // command, the numbers, the seat's own sign and the started flag are all in order.
    const bool legal = parameters.value(QStringLiteral("m")).toString() == QStringLiteral("MARK") && okX && okY
                       && sign == QString(QLatin1Char(own)) && game.started
                       && mark(room, game, seat, x, y, own);
    if (!legal) {
        room.sendReply(seat, QStringLiteral("mvKO"),
                       {{QStringLiteral("err_c"), 1}, {QStringLiteral("e"), QStringLiteral("illegal move")}});
        return;
    }
    if (!game.over && room.seat(other).bot && game.toMove == other)
        botMoves(room, game);
}

// Makes one move for either kind of seat and returns false, with nothing changed or sent, when the
// game is over, it is not the seat's turn, or the field is off the board or taken.
bool TTTGameRules::mark(GameRoom& room, Game& game, int seat, int x, int y, char sign)
{
    if (game.over || game.toMove != seat || !tttOnBoard(x, y) || game.board[std::size_t(tttFieldNumber(x, y))])
        return false;
    game.board[std::size_t(tttFieldNumber(x, y))] = sign;
    game.lastMove = tttMoveText(x, y, sign);
    // The turn passes before any message is built, so the turn message names the next player.
    game.toMove = GameRoom::other(seat);
    // The human's confirmation goes out before the turn or result that follows from the move.
    if (!room.seat(seat).bot)
        room.sendReply(seat, QStringLiteral("mvOK"));
    // The line is checked before the full board, so a last move that completes five is a win and
    // not a draw.
    const QString line = lineThrough(game, x, y);
    if (!line.isEmpty()) {
        endGame(room, game,
                {{QStringLiteral("line"), line}, {QStringLiteral("bu"), QJsonObject{{QStringLiteral("data"), game.lastMove}}},
                 {QStringLiteral("winner"), nameOf(room, seat)}, {QStringLiteral("cause"), QStringLiteral("NORMAL")}});
        return true;
    }
    const QJsonObject turn{{QStringLiteral("bu"), QJsonObject{{QStringLiteral("data"), game.lastMove}}},
                           {QStringLiteral("p"), nameOf(room, game.toMove)}};
    for (int s = 0; s < 2; ++s)
        room.sendReply(s, QStringLiteral("t"), turn);
    // A move that fills the board is first sent as a normal turn, then followed by the draw
    // result.
    if (std::find(game.board.begin(), game.board.end(), 0) == game.board.end())
        endGame(room, game,
                {{QStringLiteral("line"), QString()}, {QStringLiteral("winner"), QStringLiteral("draw")},
                 {QStringLiteral("cause"), QStringLiteral("DRAW")}});
    return true;
}

// Does not check whether the game is already over; the callers do, which keeps a second result
// from being sent.
void TTTGameRules::endGame(GameRoom& room, Game& game, const QJsonObject& result)
{
    game.over = true;
    for (int s = 0; s < 2; ++s)
        room.sendReply(s, QStringLiteral("rs"), result);
}

// Returns the codes of five fields in a line through (x, y), or an empty text. The field must hold
// a mark: for an empty one, a run of empty fields would count as a line.
QString TTTGameRules::lineThrough(const Game& game, int x, int y)
{
    const char sign = game.board[std::size_t(tttFieldNumber(x, y))];
    for (const auto& d : kTTTDirections) {
        int sx = x;
        int sy = y;
        // Steps back to the start of the run, so a move that fills a gap in the middle counts the
        // marks on both sides.
        while (tttOnBoard(sx - d[0], sy - d[1]) && game.board[std::size_t(tttFieldNumber(sx - d[0], sy - d[1]))] == sign) {
            sx -= d[0];
            sy -= d[1];
        }
        int length = 0;
        for (int cx = sx, cy = sy; tttOnBoard(cx, cy) && game.board[std::size_t(tttFieldNumber(cx, cy))] == sign;
             cx += d[0], cy += d[1])
            ++length;
        // Longer runs win as well, but only the first five fields from the start of the run are
        // reported.
        if (length < 5)
            continue;
        QList<int> fields;
        for (int i = 0; i < 5; ++i)
            fields << tttFieldNumber(sx + i * d[0], sy + i * d[1]);
        std::sort(fields.begin(), fields.end());
        QString line;
        for (const int field : fields)
            line += tttCode(field, sign);
        return line;
    }
    return {};
}

// Tries the sign on each free field of a copy and returns the lowest-numbered one that completes a
// line. Each trial mark is removed again, so the next field is judged on the real position.
std::optional<QPoint> TTTGameRules::winningField(const Game& game, char sign)
{
    Game trial = game;
    for (int field = 0; field < kColumns * kRows; ++field) {
        if (trial.board[std::size_t(field)])
            continue;
        trial.board[std::size_t(field)] = sign;
        const bool wins = !lineThrough(trial, field % kColumns, field / kColumns).isEmpty();
        trial.board[std::size_t(field)] = 0;
        if (wins)
            return QPoint(field % kColumns, field / kColumns);
    }
    return std::nullopt;
}

// Picks the bot's move in a fixed order: scripted marks, a win of its own, blocking the opponent's
// win, a neighbour of its last mark, then the first free field. It makes one move per call.
void TTTGameRules::botMoves(GameRoom& room, Game& game)
{
    const int seat = game.toMove;
    const char own = seat == game.xSeat ? 'X' : 'O';
    const char theirs = own == 'X' ? 'O' : 'X';
    // The board test comes first because scripted marks and neighbours can lie outside the board.
    auto free = [&](const QPoint& p) {
        return tttOnBoard(p.x(), p.y()) && !game.board[std::size_t(tttFieldNumber(p.x(), p.y()))];
    };
    std::optional<QPoint> choice;
    // Scripted marks that are off the board or taken are used up and skipped.
    while (!botMarks_.isEmpty() && !choice) {
        const QPoint scripted = botMarks_.takeFirst();
        if (free(scripted))
            choice = scripted;
    }
    if (!choice)
        choice = winningField(game, own);
    if (!choice)
        choice = winningField(game, theirs);
    if (!choice && game.botLast) {
        for (const QPoint step : {QPoint(1, 0), QPoint(0, 1), QPoint(-1, 0), QPoint(0, -1), QPoint(1, 1), QPoint(-1, -1),
                                  QPoint(1, -1), QPoint(-1, 1)})
            if (free(*game.botLast + step)) {
                choice = *game.botLast + step;
                break;
            }
    }
    // Searches from the middle field to the end; the next loop starts again at field 0, so
    // together they find a free field whenever one exists.
    for (int field = tttFieldNumber(kColumns / 2, kRows / 2); !choice && field < kColumns * kRows; ++field)
        if (!game.board[std::size_t(field)])
            choice = QPoint(field % kColumns, field / kColumns);
    for (int field = 0; !choice && field < kColumns * kRows; ++field)
        if (!game.board[std::size_t(field)])
            choice = QPoint(field % kColumns, field / kColumns);
    if (!choice)
        return;
    game.botLast = choice;
    mark(room, game, seat, choice->x(), choice->y(), own);
}

QString TTTGameRules::botDrawAnswer() const
{
    // Each call uses up one prepared answer, so asking twice about the same offer would take two
    // of them.
    return drawAnswers_.isEmpty() ? QStringLiteral("NO") : drawAnswers_.takeFirst();
}

void TTTGameRules::drawAnswered(GameRoom& room, const QString& response)
{
    Game& game = gameOf(room);
    if (response != QStringLiteral("YES") || game.over)
        return;
    endGame(room, game,
            {{QStringLiteral("line"), QString()}, {QStringLiteral("winner"), QStringLiteral("draw")},
             {QStringLiteral("cause"), QStringLiteral("DRAW")}});
}

// Sends the draw dialog to human seats only and changes nothing in the game.
void TTTGameRules::offerDraw(GameRoom& room)
{
    for (int s = 0; s < 2; ++s) {
        if (room.seat(s).bot)
            continue;
        room.send(s, {{QStringLiteral("o"),
                       QJsonObject{{kTTTCommand, QStringLiteral("dial")}, {QStringLiteral("tp"), QStringLiteral("DRAW")},
                                   {QStringLiteral("action"), QStringLiteral("INIT")},
                                   {QStringLiteral("data"), QJsonObject{{QStringLiteral("buttons"),
                                                                         QJsonArray{QStringLiteral("YES"), QStringLiteral("NO")}}}}}}});
    }
}

// Writes marks straight to the board, over existing ones if need be. No turn passes, no message
// goes out and no line is checked; a line placed here is noticed only when a later move runs
// through it. Any sign other than "O" becomes X.
void TTTGameRules::placeMarks(GameRoom& room, const QList<QPoint>& marks, const QString& sign)
{
    Game& game = gameOf(room);
    for (const QPoint& p : marks)
        if (tttOnBoard(p.x(), p.y()))
            game.board[std::size_t(tttFieldNumber(p.x(), p.y()))] = sign == QStringLiteral("O") ? 'O' : 'X';
}

// Returns 0 for a free field, and also for an unknown room or a position off the board.
char TTTGameRules::fieldOf(int roomId, int x, int y) const
{
    const auto it = games_.find(roomId);
    return it == games_.end() || !tttOnBoard(x, y) ? 0 : it->second.board[std::size_t(tttFieldNumber(x, y))];
}

bool TTTGameRules::isOver(int roomId) const
{
    const auto it = games_.find(roomId);
    return it != games_.end() && it->second.over;
}

} // namespace peer
