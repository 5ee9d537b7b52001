/*
 * Runs battleships for two seats per room, answering each client command with JSON replies and
 * keeping the state in a map keyed by room id. A command enters through commandReceived, which
 * rejects what the game's phase forbids and passes the rest to placeFleet, shoot or mark. The
 * phase is held in two fields: a negative turn means fleets are still being placed, and over stops
 * further play. The second accepted fleet starts the battle, and a bot whose turn comes up plays
 * inside the same call until it misses or wins. Every board sent out is built by seaFor, which
 * decides what the viewer may see.
 */
#include "tests/peer/games/ShipsRules.h"

#include "tests/peer/games/GameRoom.h"

#include <QJsonObject>

#include <random>

namespace peer {

namespace {

constexpr int kSea = 10;
// Ship sizes by slot. They add up to 4×1 + 3×2 + 2×3 + 1×4 = 20 cells, which must equal
// kFleetCells, because shoot ends the game at that number of hits.
constexpr int kSizes[10] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 4};
constexpr int kFleetCells = 20;
// Sent for a fleet that fails validation and for a cell that has already been shot at; the other
// refusals here use kOther.
const QString kRefused = QStringLiteral("1040");
const QString kOther = QStringLiteral("1041");

QString cellText(int x, int y)
{
    return QStringLiteral("%1%2").arg(x).arg(y);
}

// Two ships touch when a cell of one lies in the ring of one cell around the other.
bool touch(const ShipsRules::Ship& a, const ShipsRules::Ship& b)
{
    // The offsets include (0, 0), so overlapping ships count as touching too, and so do diagonal
    // neighbours: single cells at (0, 0) and (1, 1) touch, while (0, 0) and (2, 0) do not.
    for (int k = 0; k < a.size; ++k) {
        const QPoint c = a.cell(k);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (b.covers(c.x() + dx, c.y() + dy))
                    return true;
    }
    return false;
}

bool inside(const ShipsRules::Ship& ship)
{
    // A ship is straight, so checking its two ends covers the cells between. A vertical ship of
    // size 3 at y = 8 ends in row 10 and is rejected.
    const QPoint last = ship.cell(ship.size - 1);
    return ship.x >= 0 && ship.y >= 0 && last.x() < kSea && last.y() < kSea;
}

// Reads direction, column, row and size from one digit each: "1353" is a vertical ship of three
// cells from column 3, row 5. It is the inverse of Ship::text(), and a parsed ship starts unsunk.
std::optional<ShipsRules::Ship> shipFromText(const QString& text)
{
    if (text.size() != 4 || (text[0] != u'0' && text[0] != u'1'))
        return std::nullopt;
    for (int i = 1; i < 4; ++i)
        if (!text[i].isDigit())
            return std::nullopt;
    ShipsRules::Ship ship{text[0] == u'1', text[1].digitValue(), text[2].digitValue(), text[3].digitValue(), false};
    // validFleet uses the size as an index into its counts, so sizes outside 1 to 4 must be
    // stopped here.
    if (ship.size < 1 || ship.size > 4 || !inside(ship))
        return std::nullopt;
    return ship;
}

QJsonObject refusal(const QString& code, const QString& text)
{
    return {{QStringLiteral("err_c"), code}, {QStringLiteral("e"), text}};
}

} // namespace

QString ShipsRules::Ship::text() const
{
    return QStringLiteral("%1%2%3%4").arg(vertical ? 1 : 0).arg(x).arg(y).arg(size);
}

QString ShipsRules::id(const GameRoom& room, int seat)
{
    return QString::number(room.seat(seat).player);
}

std::optional<std::vector<ShipsRules::Ship>> ShipsRules::validFleet(const QJsonArray& texts)
{
    // Exactly ten ships are required here, and the size counts below then fix the mix at four,
    // three, two and one ships of sizes 1 to 4.
    if (texts.size() != 10)
        return std::nullopt;
    std::vector<Ship> fleet;
    int counts[5] = {};
    for (const QJsonValue& value : texts) {
        // A JSON value that is not a string converts to an empty text, which shipFromText refuses
        // because of its length.
        const auto ship = shipFromText(value.toString());
        if (!ship)
            return std::nullopt;
        // Comparing each new ship with those already accepted covers every pair once.
        for (const Ship& placed : fleet)
            if (touch(*ship, placed))
                return std::nullopt;
        ++counts[ship->size];
        fleet.push_back(*ship);
    }
    if (counts[1] != 4 || counts[2] != 3 || counts[3] != 2 || counts[4] != 1)
        return std::nullopt;
    return fleet;
}

// The same seed gives the same fleet, which lets a test know the bot's ships in advance. Random
// positions are tried until one fits, and a fleet that gets stuck is thrown away whole.
std::vector<ShipsRules::Ship> ShipsRules::fleetFromSeed(unsigned seed)
{
    std::mt19937 random(seed);
    for (;;) {
        std::vector<Ship> fleet;
        // The big ships first: they are the hard ones to fit.
        for (int slot = 9; slot >= 0; --slot) {
            bool placed = false;
            for (int attempt = 0; attempt < 200 && !placed; ++attempt) {
                // Braced initialisers are evaluated left to right, so direction, column and row
                // take their random numbers in a fixed order. Changing that order would change the
                // fleet of every seed.
                Ship ship{random() % 2 == 1, int(random() % kSea), int(random() % kSea), kSizes[slot], false};
                if (!inside(ship))
                    continue;
                bool clear = true;
                for (const Ship& other : fleet)
                    clear = clear && !touch(ship, other);
                if (clear) {
                    fleet.push_back(ship);
                    placed = true;
                }
            }
            // After 200 failed attempts for one ship the outer loop starts again with an empty
            // fleet. The generator carries on from where it is, so the next try differs.
            if (!placed)
                break;
        }
        // Ships were added from slot 9 down to slot 0, so reading them backwards restores the slot
        // order, smallest first.
        if (fleet.size() == 10)
            return std::vector<Ship>(fleet.rbegin(), fleet.rend());
    }
}

// Creates the room's game on first use and gives bot seats their fleet at that moment. A bot seed
// set later has no effect on a room whose game already exists. Map references stay valid when
// other rooms are added, so callers can hold on to the result.
ShipsRules::Game& ShipsRules::gameOf(GameRoom& room)
{
    auto [it, made] = games_.try_emplace(room.id());
    if (made)
        for (int seat = 0; seat < 2; ++seat)
            if (room.seat(seat).bot) {
                it->second.seas[std::size_t(seat)].ships = fleetFromSeed(botSeed_);
                it->second.seas[std::size_t(seat)].placed = true;
            }
    return it->second;
}

// Looks the room up without creating a game, unlike gameOf, so reading from a test leaves the
// state as it was.
std::vector<ShipsRules::Ship> ShipsRules::fleetOf(int roomId, int seat) const
{
    const auto it = games_.find(roomId);
    return it == games_.end() ? std::vector<Ship>() : it->second.seas[std::size_t(seat)].ships;
}

bool ShipsRules::isOver(int roomId) const
{
    const auto it = games_.find(roomId);
    return it != games_.end() && it->second.over;
}

// Builds the owner's sea as the viewer may see it. Intact ships go only to their owner, markers
// only to the opponent who set them, and hits, misses and sunk ships to both.
QJsonObject ShipsRules::seaFor(const GameRoom& room, const Game& game, int owner, int viewer) const
{
    const Sea& sea = game.seas[std::size_t(owner)];
    QJsonArray hits, misses, marks, ships, sunk;
    for (int x = 0; x < kSea; ++x)
        for (int y = 0; y < kSea; ++y) {
            if (sea.shots[x][y] == Hit)
                hits.append(cellText(x, y));
            else if (sea.shots[x][y] == Miss)
                misses.append(cellText(x, y));
            if (owner != viewer && sea.marks[x][y])
                marks.append(cellText(x, y));
        }
    for (const Ship& ship : sea.ships) {
        if (owner == viewer)
            ships.append(ship.text());
        if (ship.sunk)
            sunk.append(ship.text());
    }
    return {{QStringLiteral("p"), id(room, owner)}, {QStringLiteral("hits"), hits}, {QStringLiteral("marks"), marks},
            {QStringLiteral("misses"), misses}, {QStringLiteral("ships"), ships}, {QStringLiteral("sunkShips"), sunk}};
}

void ShipsRules::playerAnnounced(GameRoom& room, int seat)
{
    Game& game = gameOf(room);
    const Sea& own = game.seas[std::size_t(seat)];
    // The turn leaves -1 only when both fleets are placed, so it also tells whether there is a
    // battle to restore. The viewer's own sea comes first in "bs", the opponent's second.
    if (game.turn >= 0) {
        // A seat coming back to a battle gets the whole game.
        QJsonObject fields{{QStringLiteral("state"), QStringLiteral("MOVE")},
                           {QStringLiteral("p"), id(room, game.turn)},
                           {QStringLiteral("bs"), QJsonArray{seaFor(room, game, seat, seat),
                                                            seaFor(room, game, GameRoom::other(seat), seat)}}};
        if (!game.lastMove.isEmpty())
            fields.insert(QStringLiteral("m"), game.lastMove);
        room.sendReply(seat, QStringLiteral("t"), fields);
        return;
    }
    // Before the battle nobody has the turn, hence "none". A seat that has already placed its
    // fleet gets it back and need not place it again.
    QJsonObject fields{{QStringLiteral("state"), QStringLiteral("SETUP")}, {QStringLiteral("p"), QStringLiteral("none")}};
    if (own.placed)
        fields.insert(QStringLiteral("bs"), QJsonArray{seaFor(room, game, seat, seat)});
    room.sendReply(seat, QStringLiteral("t"), fields);
}

void ShipsRules::commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body)
{
    Game& game = gameOf(room);
    const int other = GameRoom::other(seat);
    // Surrender is accepted in any phase, even before the fleets are placed, and a second one
    // after the end is ignored without a reply.
    if (command == QStringLiteral("sur")) {
        if (game.over)
            return;
        game.over = true;
        for (int s = 0; s < 2; ++s)
            room.sendReply(s, QStringLiteral("rs"),
                           {{QStringLiteral("bu"), QJsonValue::Null}, {QStringLiteral("winner"), id(room, other)},
                            {QStringLiteral("p"), id(room, other)}, {QStringLiteral("cause"), QStringLiteral("SURRENDER")}});
        return;
    }
    if (command != QStringLiteral("mv"))
        return;
    const QJsonObject parameters = body.value(QStringLiteral("p")).toObject();
    const QString move = parameters.value(QStringLiteral("m")).toString();
    // The order of these checks matters: an ended game refuses every move, SETUP must be handled
    // while the turn is still negative, and the remaining moves need a running battle.
    if (game.over)
        return room.sendReply(seat, QStringLiteral("mvKO"), refusal(kOther, QStringLiteral("Game over")));
    if (move == QStringLiteral("SETUP"))
        return placeFleet(room, game, seat, parameters);
    const QString cell = parameters.value(QStringLiteral("data")).toString();
    if (game.turn < 0)
        return room.sendReply(seat, QStringLiteral("mvKO"), refusal(kOther, QStringLiteral("Battle not started")));
    if (move == QStringLiteral("SHOOT")) {
        if (game.turn != seat)
            return room.sendReply(seat, QStringLiteral("mvKO"), refusal(kOther, QStringLiteral("Not your turn")));
        // shoot may have changed the turn, so it is read again here. A refused shot returns false
        // and a hit keeps the turn with the shooter; the bot replies only after a miss.
        if (shoot(room, game, seat, cell) && !game.over && room.seat(game.turn).bot)
            botPlays(room, game);
        return;
    }
    // No turn check is made for markers, so a seat can set or clear them while the opponent is to
    // shoot.
    if (move == QStringLiteral("MARK") || move == QStringLiteral("UNMARK"))
        return mark(room, game, seat, cell, move == QStringLiteral("MARK"));
    room.sendReply(seat, QStringLiteral("mvKO"), refusal(kOther, QStringLiteral("Unknown move")));
}

void ShipsRules::drawAnswered(GameRoom& room, const QString& response)
{
    if (response != QStringLiteral("YES"))
        return;
    Game& game = gameOf(room);
    if (game.over)
        return;
    game.over = true;
    for (int s = 0; s < 2; ++s)
        room.sendReply(s, QStringLiteral("rs"),
                       {{QStringLiteral("bu"), QJsonValue::Null}, {QStringLiteral("winner"), QString()},
                        {QStringLiteral("p"), id(room, game.turn >= 0 ? game.turn : 0)},
                        {QStringLiteral("cause"), QStringLiteral("DRAW")}});
}

void ShipsRules::placeFleet(GameRoom& room, Game& game, int seat, const QJsonObject& parameters)
{
    Sea& sea = game.seas[std::size_t(seat)];
    // A placed fleet is final. Replacing it during the battle would leave the recorded shots and
    // hits describing ships that are gone.
    if (sea.placed)
        return room.sendReply(seat, QStringLiteral("mvKO"), refusal(kOther, QStringLiteral("Board already set")));
    const auto fleet = validFleet(parameters.value(QStringLiteral("data")).toArray());
    // The forced refusal is spent only on a fleet that would otherwise pass. An invalid fleet sent
    // in between leaves it waiting.
    if (fleet && refuseNextFleet_) {
        refuseNextFleet_ = false;
        return room.sendReply(seat, QStringLiteral("mvKO"), refusal(kRefused, QStringLiteral("Board setup has collisions")));
    }
    if (!fleet)
        return room.sendReply(seat, QStringLiteral("mvKO"), refusal(kRefused, QStringLiteral("Board setup has collisions")));
    sea.ships = *fleet;
    sea.placed = true;
    // Only the placing seat gets this reply, because the board in it shows all of its ships.
    room.sendReply(seat, QStringLiteral("t"),
                   {{QStringLiteral("state"), QStringLiteral("SETUP")}, {QStringLiteral("p"), QStringLiteral("none")},
                    {QStringLiteral("bs"), QJsonArray{seaFor(room, game, seat, seat)}}});
    startBattleIfReady(room, game);
}

void ShipsRules::startBattleIfReady(GameRoom& room, Game& game)
{
    // Called after each accepted fleet, so the first of two human seats returns here. With a bot
    // opponent, whose fleet is placed when the game is created, the human's fleet starts the
    // battle at once.
    if (!game.seas[0].placed || !game.seas[1].placed || game.turn >= 0)
        return;
    game.turn = firstShooter_;
    for (int s = 0; s < 2; ++s)
        room.sendReply(s, QStringLiteral("t"),
                       {{QStringLiteral("state"), QStringLiteral("MOVE")}, {QStringLiteral("bu"), QJsonValue::Null},
                        {QStringLiteral("p"), id(room, game.turn)}});
    // Both seats have been told that the battle began before the bot's first shot is sent.
    if (room.seat(game.turn).bot)
        botPlays(room, game);
}

// Fires at the opponent's sea, records the result, passes the turn on a miss and tells both seats.
// The caller must have checked that the seat has the turn and that the game is running.
bool ShipsRules::shoot(GameRoom& room, Game& game, int seat, const QString& cell)
{
    const int owner = GameRoom::other(seat);
    Sea& sea = game.seas[std::size_t(owner)];
    // Two digits give 0 to 9 each, which is exactly the index range of the sea.
    const bool valid = cell.size() == 2 && cell[0].isDigit() && cell[1].isDigit();
    if (!valid) {
        room.sendReply(seat, QStringLiteral("mvKO"), refusal(kOther, QStringLiteral("Bad field")));
        return false;
    }
    const int x = cell[0].digitValue();
    const int y = cell[1].digitValue();
    // Refusing a repeated shot also keeps the hit count right, since each ship cell can then add
    // to it only once.
    if (sea.shots[x][y] != Water) {
        room.sendReply(seat, QStringLiteral("mvKO"), refusal(kRefused, QStringLiteral("Field is occupied! ") + cell));
        return false;
    }
    Ship* hitShip = nullptr;
    for (Ship& ship : sea.ships)
        if (ship.covers(x, y))
            hitShip = &ship;
    // A shot cell must not stay marked: seaFor would list it as a marker as well as a hit or miss,
    // and UNMARK refuses cells that were shot at.
    sea.marks[x][y] = false;
    // The text is H or M with the cell, and a sinking hit adds S and the ship. The last hit at
    // "37" on a vertical ship of three from column 3, row 5 gives "H37S1353".
    QString result = (hitShip ? QStringLiteral("H") : QStringLiteral("M")) + cell;
    if (hitShip) {
        // The hit is stored before the check for a sunk ship, otherwise the cell just hit would
        // still read as water and no ship would ever sink.
        sea.shots[x][y] = Hit;
        ++sea.hits;
        bool whole = true;
        for (int k = 0; k < hitShip->size; ++k)
            whole = whole && sea.shots[hitShip->vertical ? x : hitShip->x + k][hitShip->vertical ? hitShip->y + k : y] == Hit;
        if (whole) {
            hitShip->sunk = true;
            result += u'S' + hitShip->text();
        }
    } else {
        sea.shots[x][y] = Miss;
        game.turn = owner;
    }
    // The two "p" values differ: the update names the owner of the sea that was hit, while the
    // last move names the shooter.
    const QJsonObject update{{QStringLiteral("data"), result}, {QStringLiteral("p"), id(room, owner)}};
    game.lastMove = {{QStringLiteral("data"), cell}, {QStringLiteral("m"), QStringLiteral("SHOOT")}, {QStringLiteral("p"), id(room, seat)}};
    // The winning shot is reported inside the "rs" result, and no separate "t" turn message
    // follows it.
    if (sea.hits == kFleetCells) {
        game.over = true;
        for (int s = 0; s < 2; ++s)
            room.sendReply(s, QStringLiteral("rs"),
                           {{QStringLiteral("bu"), update}, {QStringLiteral("winner"), id(room, seat)},
                            {QStringLiteral("p"), id(room, seat)}, {QStringLiteral("cause"), QStringLiteral("NORMAL")}});
        return true;
    }
    for (int s = 0; s < 2; ++s)
        room.sendReply(s, QStringLiteral("t"),
                       {{QStringLiteral("state"), QStringLiteral("MOVE")}, {QStringLiteral("bu"), update},
                        {QStringLiteral("p"), id(room, game.turn)}, {QStringLiteral("m"), game.lastMove}});
    return true;
}

// Sets or clears a marker on the opponent's sea. It leaves the turn and the last move alone, so a
// returning seat still receives the last shot, and the reply goes to the marking seat only.
void ShipsRules::mark(GameRoom& room, Game& game, int seat, const QString& cell, bool set)
{
    const int owner = GameRoom::other(seat);
    Sea& sea = game.seas[std::size_t(owner)];
    if (cell.size() != 2 || !cell[0].isDigit() || !cell[1].isDigit())
        return room.sendReply(seat, QStringLiteral("mvKO"), refusal(kOther, QStringLiteral("Bad field")));
    const int x = cell[0].digitValue();
    const int y = cell[1].digitValue();
    if (sea.shots[x][y] != Water)
        return room.sendReply(seat, QStringLiteral("mvKO"), refusal(kRefused, QStringLiteral("Field is occupied! ") + cell));
    // Setting a marker twice, or clearing one that is not there, is refused and leaves the sea
    // unchanged.
    if (sea.marks[x][y] == set)
        return room.sendReply(seat, QStringLiteral("mvKO"), refusal(kOther, set ? QStringLiteral("Already marked") : QStringLiteral("Not marked")));
    sea.marks[x][y] = set;
    const QString move = set ? QStringLiteral("MARK") : QStringLiteral("UNMARK");
    room.sendReply(seat, QStringLiteral("t"),
                   {{QStringLiteral("state"), QStringLiteral("MOVE")},
                    {QStringLiteral("bu"), QJsonObject{{QStringLiteral("data"), (set ? QStringLiteral("B") : QStringLiteral("U")) + cell},
                                                       {QStringLiteral("p"), id(room, owner)}}},
                    {QStringLiteral("p"), id(room, game.turn)},
                    {QStringLiteral("m"), QJsonObject{{QStringLiteral("data"), cell}, {QStringLiteral("m"), move},
                                                      {QStringLiteral("p"), id(room, seat)}}}});
}

// Shoots for the bot until it misses, wins or has no cell left. The target is a reference to the
// live sea, so each round sees the shots of the rounds before.
void ShipsRules::botPlays(GameRoom& room, Game& game)
{
    const int bot = game.turn;
    const Sea& target = game.seas[std::size_t(GameRoom::other(bot))];
    while (!game.over && game.turn == bot) {
        QString cell;
        // Scripted shots that are malformed or aim at a cell already shot are dropped, and the
        // next one is tried. The list belongs to the rules object, so all rooms draw from it.
        while (!botShots_.isEmpty() && cell.isEmpty()) {
            const QString next = botShots_.takeFirst();
            if (next.size() == 2 && next[0].isDigit() && next[1].isDigit()
                && target.shots[next[0].digitValue()][next[1].digitValue()] == Water)
                cell = next;
        }
        for (int x = 0; x < kSea && cell.isEmpty(); ++x)
            for (int y = 0; y < kSea && cell.isEmpty(); ++y)
                if (target.shots[x][y] == Water)
                    cell = cellText(x, y);
        // Leaving on a refused shot matters because the turn would not have changed and the loop
        // would never end.
        if (cell.isEmpty() || !shoot(room, game, bot, cell))
            return;
    }
}

} // namespace peer
