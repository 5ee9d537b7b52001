/*
 * Deals and referees two-seat poker, keeping one Table for each room id. Once both seats have
 * announced themselves, startHand deals and sendTurns tells each seat the position; moves from
 * clients and from bots both go through decide. decide passes the turn, or lets roundDone open
 * more board cards until showdown pays the pot. finishHand then reports the result, and the next
 * hand waits for new announcements. In a Table, bet covers the current betting round and committed
 * the whole hand, while chips holds what is not yet put in.
 */
#include "tests/peer/games/PokerRules.h"

#include "tests/peer/games/GameRoom.h"

#include <QJsonValue>

#include <algorithm>
#include <numeric>

namespace peer {

namespace {

const QString kMove = QStringLiteral("mv");
// Indexed by the category that keyOfFive puts first in its key, so the order here must match those
// numbers.
const char* const kTypes[] = {"HIGH_CARD", "ONE_PAIR", "TWO_PAIRS", "THREE_OF_A_KIND", "STRAIGHT",
                              "FLUSH",     "FULL_HOUSE", "FOUR_OF_KIND", "STRAIGHT_FLUSH"};

// Card codes run from 0 to 51, four to a rank; rank 12 is the ace. Code 51 is rank 12, suit 3.
int rankOf(int code)
{
    return code / 4;
}

int suitOf(int code)
{
    return code % 4;
}

// Builds a key that ranks hands by plain vector comparison: the category first, then the ranks
// that break ties. Needs exactly five cards.
std::vector<int> keyOfFive(const std::vector<int>& cards)
{
    std::array<int, 13> counts{};
    for (const int card : cards)
        ++counts[std::size_t(rankOf(card))];
    const bool flush = std::all_of(cards.begin(), cards.end(), [&](int c) { return suitOf(c) == suitOf(cards[0]); });
    std::vector<int> ranks;
    for (const int card : cards)
        ranks.push_back(rankOf(card));
    std::sort(ranks.begin(), ranks.end());
    int straightHigh = -1;
    // With no rank repeated, a span of 4 between lowest and highest can only be five ranks in a
    // row.
    if (std::adjacent_find(ranks.begin(), ranks.end()) == ranks.end()) {
        if (ranks[4] - ranks[0] == 4)
            straightHigh = ranks[4];
        else if (ranks == std::vector<int>{0, 1, 2, 3, 12})
            straightHigh = 3; // the wheel: the ace counts low
    }
    // Ranks by how often they appear, then by rank.
    std::vector<std::pair<int, int>> groups;
    for (int rank = 12; rank >= 0; --rank)
        if (counts[std::size_t(rank)])
            groups.emplace_back(counts[std::size_t(rank)], rank);
    // The sort must be stable to keep higher ranks first among equal counts. Ranks 11, 11, 3, 3,
    // 12 give the groups 11, 3, 12 and the key {2, 11, 3, 12}.
    std::stable_sort(groups.begin(), groups.end(), [](auto a, auto b) { return a.first > b.first; });
    int category = 0;
    if (straightHigh >= 0 && flush)
        category = 8;
    else if (groups[0].first == 4)
        category = 7;
    else if (groups[0].first == 3 && groups[1].first == 2)
        category = 6;
    else if (flush)
        category = 5;
    else if (straightHigh >= 0)
        category = 4;
    else if (groups[0].first == 3)
        category = 3;
    else if (groups[0].first == 2 && groups[1].first == 2)
        category = 2;
    else if (groups[0].first == 2)
        category = 1;
    std::vector<int> key{category};
    // The top rank alone settles a straight. The wheel's 3 places it below the next straight,
    // whose top rank is 4.
    if (category == 8 || category == 4)
        key.push_back(straightHigh);
    else
        for (const auto& group : groups)
            key.push_back(group.second);
    return key;
}

QJsonArray codes(const std::vector<int>& cards)
{
    QJsonArray out;
    for (const int card : cards)
        out.append(card);
    return out;
}

} // namespace

// Tries each choice of five cards, 21 of them for seven cards, and keeps the first one with the
// highest key. Fewer than five cards give an empty Value.
PokerRules::Value PokerRules::bestHand(const std::vector<int>& cards)
{
    Value best;
    const int n = int(cards.size());
    std::vector<int> pick(std::size_t(std::max(n, 5)), 0);
    // The ones start at the end because next_permutation visits every arrangement only when it
    // begins from the sorted one.
    std::fill(pick.end() - 5, pick.end(), 1);
    do {
        std::vector<int> five;
        for (int i = 0; i < n; ++i)
            if (pick[std::size_t(i)])
                five.push_back(cards[std::size_t(i)]);
        if (five.size() != 5)
            continue;
        std::vector<int> key = keyOfFive(five);
        if (best.key.empty() || key > best.key) {
            best.key = key;
            best.cards = five;
        }
    } while (std::next_permutation(pick.begin(), pick.end()));
    if (!best.key.empty())
        best.type = QString::fromLatin1(kTypes[best.key[0]]);
    return best;
}

std::optional<bool> PokerRules::roomIdQuoted(const QString& command) const
{
    if (command == kMove)
        return false;
    return std::nullopt;
}

QString PokerRules::id(GameRoom& room, int seat)
{
    return QString::number(room.seat(seat).player);
}

// Makes the room's table on first use; isOver looks up with find instead, so asking about a room
// creates nothing.
PokerRules::Table& PokerRules::table(GameRoom& room)
{
    return tables_[room.id()];
}

// The blind doubles after every kHandsPerBlind hands. hands is already 1 in the first hand, hence
// the minus one; the cap of 20 bounds the shift.
int PokerRules::smallBlind(const Table& t) const
{
    return kFirstSmallBlind << std::min(20, (t.hands - 1) / kHandsPerBlind);
}

void PokerRules::playerAnnounced(GameRoom& room, int seat)
{
    // An announcement that comes while a hand runs is kept and counts for the next one, since only
    // startHand clears the flags.
    Table& t = table(room);
    t.announced[std::size_t(seat)] = true;
    // Bot seats count as announced, so against a bot one announcement starts the hand.
    for (int s = 0; s < 2; ++s)
        if (room.seat(s).bot)
            t.announced[std::size_t(s)] = true;
    if (!t.running && !t.ended && t.announced[0] && t.announced[1])
        startHand(room, t);
}

void PokerRules::startHand(GameRoom& room, Table& t)
{
    // Stacks are set for the first hand only; later hands go on with what the players have left.
    if (!t.started) {
        for (int s = 0; s < 2; ++s) {
            const auto it = startingChips_.find(room.seat(s).player);
            t.chips[std::size_t(s)] = it != startingChips_.end() ? it->second : kStartingChips;
        }
        t.started = true;
    }
    ++t.hands;
    t.running = true;
    t.announced = {false, false};
    t.awaitingShow = false;
    t.foldWinner = -1;
    // The deal alternates: seat 0 in the first hand, seat 1 in the second.
    t.dealer = (t.hands - 1) % 2;
    if (!scripted_.empty()) {
        const Hand hand = scripted_.front();
        scripted_.pop_front();
        // Scripted hole cards are looked up by player number, so a script need not know who sits
        // where.
        for (int s = 0; s < 2; ++s)
            t.hole[std::size_t(s)] = hand.hole.at(room.seat(s).player);
        t.board = hand.board;
    } else {
        std::vector<int> deck(52);
        std::iota(deck.begin(), deck.end(), 0);
        std::shuffle(deck.begin(), deck.end(), random_);
        t.hole = {{{deck[0], deck[1]}, {deck[2], deck[3]}}};
        std::copy(deck.begin() + 4, deck.begin() + 9, t.board.begin());
    }
    t.shown = 0;
    t.bet = {0, 0};
    t.committed = {0, 0};
    t.acted = {false, false};
    t.lastMove = {};
    const int sb = smallBlind(t);
    const std::size_t dealer = std::size_t(t.dealer);
    const std::size_t other = 1 - dealer;
    // The dealer posts the big blind.
    const int big = std::min(2 * sb, t.chips[dealer]);
    // Each blind is cut to the player's stack, so a short stack is all in from the start.
    const int small = std::min(sb, t.chips[other]);
    t.chips[dealer] -= big;
    t.bet[dealer] = t.committed[dealer] = big;
    t.chips[other] -= small;
    t.bet[other] = t.committed[other] = small;
    // The big blind counts as the first raise, even when the dealer could not post it in full.
    t.lastRaise = 2 * sb;
    t.toAct = int(other);
    for (int s = 0; s < 2; ++s)
        room.sendReply(s, QStringLiteral("gs"), {{QStringLiteral("fp"), id(room, t.dealer)}});
    // When a blind takes a player's last chips there is no betting: the whole board opens and
    // showdown returns the unmatched part.
    if (t.chips[0] == 0 || t.chips[1] == 0) {
        t.shown = 5;
        showdown(room, t);
        return;
    }
    sendTurns(room, t);
}

// What the seat must add to stay in, never more than it has. Facing 100 with 40 bet and 30 left,
// it owes 60 but calls with 30.
int PokerRules::toCall(const Table& t, int seat) const
{
    const std::size_t s = std::size_t(seat);
    return std::min(std::max(0, t.bet[1 - s] - t.bet[s]), t.chips[s]);
}

// Counts the chips to put in now, the call included. With blinds of 10 and 20, the small blind
// owes 10 and must add at least 30, which brings its bet to 40.
int PokerRules::minimalRaise(const Table& t, int seat) const
{
    const std::size_t s = std::size_t(seat);
    const int owed = std::max(0, t.bet[1 - s] - t.bet[s]);
    return std::min(owed + std::max(t.lastRaise, 2 * smallBlind(t)), t.chips[s]);
}

// The viewer sees its own cards; the other hand goes out as an empty array unless showAll is set
// or alsoShow names its seat. An alsoShow of -1 names neither.
QJsonArray PokerRules::playerStates(GameRoom& room, const Table& t, int viewer, bool showAll, int alsoShow) const
{
    QJsonArray states;
    for (int s = 0; s < 2; ++s) {
        const std::size_t i = std::size_t(s);
        const bool shown = s == viewer || showAll || s == alsoShow;
        states.append(QJsonObject{
            {QStringLiteral("u_n"), id(room, s)},
            {QStringLiteral("chips"), t.chips[i]},
            {QStringLiteral("cards"), shown ? codes({t.hole[i][0], t.hole[i][1]}) : QJsonArray{}},
            {QStringLiteral("bid"), t.bet[i]},
            {QStringLiteral("allIn"), t.chips[i] == 0 && t.committed[i] > 0 ? 1 : 0},
        });
    }
    return states;
}

// The call and smallest raise are worked out for the viewer, even when the other seat is to act.
// Only the first t.shown board cards are sent, so the undealt ones stay hidden.
QJsonObject PokerRules::turnFor(GameRoom& room, const Table& t, int viewer, bool askShow) const
{
    QJsonObject turn{
        {QStringLiteral("p"), id(room, t.toAct)},
        {QStringLiteral("ps"), playerStates(room, t, viewer, false, -1)},
        {QStringLiteral("ts"),
         QJsonObject{{QStringLiteral("chips"), t.committed[0] + t.committed[1]},
                     {QStringLiteral("cards"), codes(std::vector<int>(t.board.begin(), t.board.begin() + t.shown))}}},
        {QStringLiteral("askShowCards"), askShow && viewer == t.toAct ? 1 : 0},
        {QStringLiteral("cv"), toCall(t, viewer)},
        {QStringLiteral("mb"), minimalRaise(t, viewer)},
        {QStringLiteral("blind"), smallBlind(t)},
    };
    if (!t.lastMove.isEmpty())
        turn.insert(QStringLiteral("m"), t.lastMove);
    return turn;
}

void PokerRules::sendTurns(GameRoom& room, Table& t, bool askShow)
{
    for (int s = 0; s < 2; ++s)
        room.sendReply(s, QStringLiteral("t"), turnFor(room, t, s, askShow));
    // Both seats get their turn message before the bot moves. The bot's move goes through decide,
    // which calls back here, so this recursion ends when a seat without a bot is to act or the
    // hand finishes.
    if (room.seat(t.toAct).bot)
        botPlays(room, t);
}

void PokerRules::botPlays(GameRoom& room, Table& t)
{
    const int seat = t.toAct;
    // A bot that won by a fold keeps its cards hidden and uses up no queued move for that answer.
    if (t.awaitingShow) {
        decide(room, t, seat, QStringLiteral("NOT_SHOW_CARDS"), 0);
        return;
    }
    BotMove move;
    if (!botMoves_.empty()) {
        move = botMoves_.front();
        botMoves_.pop_front();
    }
    const int chips = t.chips[std::size_t(seat)];
    switch (move.decision) {
    case Decision::CheckOrCall: decide(room, t, seat, QStringLiteral("CHECK"), 0); break;
    case Decision::Fold: decide(room, t, seat, QStringLiteral("FOLD"), 0); break;
    case Decision::AllIn: decide(room, t, seat, QStringLiteral("RAISE"), chips); break;
    case Decision::Raise:
        // minimalRaise is capped at the stack, so the lower bound cannot pass the upper one. With
        // a minimum of 30, a queued raise of 10 becomes 30.
        decide(room, t, seat, QStringLiteral("RAISE"), std::clamp(move.chips, minimalRaise(t, seat), chips));
        break;
    }
}

void PokerRules::commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body)
{
    Table& t = table(room);
    if (command == kMove) {
        const QJsonObject p = body.value(QStringLiteral("p")).toObject();
        const QJsonValue chips = p.value(QStringLiteral("chips"));
        // Missing or non-numeric chips become -1, which a raise refuses; the other moves do not
        // look at the amount.
        decide(room, t, seat, p.value(QStringLiteral("m")).toString(), chips.isDouble() ? chips.toInt() : -1);
    } else if (command == QStringLiteral("sur") && !t.ended) {
        // Surrender needs no turn and no running hand. It ends the whole game at once, without
        // paying out the pot.
        t.ended = true;
        t.running = false;
        for (int s = 0; s < 2; ++s)
            room.sendReply(s, QStringLiteral("rs"),
                           {{QStringLiteral("cause"), QStringLiteral("SURRENDER")},
                            {QStringLiteral("winner"), id(room, GameRoom::other(seat))},
                            {QStringLiteral("se"), 1}});
    }
}

// Only "YES" ends the game, and only once; the hand in progress is dropped with its pot unpaid.
void PokerRules::drawAnswered(GameRoom& room, const QString& response)
{
    Table& t = table(room);
    if (response != QLatin1String("YES") || t.ended)
        return;
    t.ended = true;
    t.running = false;
    for (int s = 0; s < 2; ++s)
        room.sendReply(s, QStringLiteral("rs"),
                       {{QStringLiteral("cause"), QStringLiteral("DRAW")}, {QStringLiteral("winner"), QString()},
                        {QStringLiteral("se"), 1}});
}

// Checks one move, books it and decides who acts next. A refused move gets "mvKO" and changes
// nothing, so the same seat is still to act.
void PokerRules::decide(GameRoom& room, Table& t, int seat, const QString& move, int chips)
{
    const std::size_t s = std::size_t(seat);
    const std::size_t o = 1 - s;
    const auto refuse = [&] {
        room.sendReply(seat, QStringLiteral("mvKO"), {{QStringLiteral("err_c"), 1}});
    };
    if (!t.running || seat != t.toAct)
        return refuse();
    // After a fold the only question left is whether the winner shows the cards. The pot is paid
    // here, once that is answered, and not at the fold.
    if (t.awaitingShow) {
        if (move != QLatin1String("SHOW_CARDS") && move != QLatin1String("NOT_SHOW_CARDS"))
            return refuse();
        room.sendReply(seat, QStringLiteral("mvOK"),
                       {{QStringLiteral("m"), QJsonObject{{QStringLiteral("m"), move}, {QStringLiteral("p"), id(room, seat)}}}});
        const int winner = t.foldWinner;
        t.chips[std::size_t(winner)] += t.committed[0] + t.committed[1];
        finishHand(room, t,
                   {{QStringLiteral("cause"), QStringLiteral("NORMAL")},
                    {QStringLiteral("winner"), id(room, winner)},
                    {QStringLiteral("variation"),
                     QJsonObject{{QStringLiteral("chosenCards"), QJsonArray{}}, {QStringLiteral("type"), QStringLiteral("FOLD")}}}},
                   move == QLatin1String("SHOW_CARDS") ? winner : -1);
        return;
    }
    int put = 0;
    if (move == QLatin1String("CHECK")) {
        // "CHECK" also serves as the call: it puts in whatever is owed, which is 0 when the bets
        // are level.
        put = toCall(t, seat);
    } else if (move == QLatin1String("RAISE")) {
        // At least the smallest raise, unless it is all the player has.
        if (chips <= 0 || chips > t.chips[s] || (chips < minimalRaise(t, seat) && chips != t.chips[s]))
            return refuse();
        put = chips;
    } else if (move != QLatin1String("FOLD")) {
        return refuse();
    }
    QJsonObject moved{{QStringLiteral("m"), move}, {QStringLiteral("p"), id(room, seat)}};
    if (move != QLatin1String("FOLD"))
        moved.insert(QStringLiteral("chips"), put);
    room.sendReply(seat, QStringLiteral("mvOK"), {{QStringLiteral("m"), moved}});
    t.lastMove = moved;
    if (move == QLatin1String("FOLD")) {
        // The hand stays running and the turn goes to the winner, or decide would refuse the
        // answer about showing cards.
        t.awaitingShow = true;
        t.foldWinner = int(o);
        t.toAct = int(o);
        sendTurns(room, t, true);
        return;
    }
    t.chips[s] -= put;
    t.bet[s] += put;
    t.committed[s] += put;
    t.acted[s] = true;
    // A bet above the other's reopens the round, so the other seat must act again. Going from 10
    // to 80 against 20 makes lastRaise 60; a smaller all-in raise does not lower it.
    if (t.bet[s] > t.bet[o]) {
        t.lastRaise = std::max(t.lastRaise, t.bet[s] - t.bet[o]);
        t.acted[o] = false;
    }
    // Unequal bets are settled only when the lower one belongs to a player with no chips left.
    const bool settled = t.bet[0] == t.bet[1] || (t.bet[s] < t.bet[o] && t.chips[s] == 0)
                         || (t.bet[o] < t.bet[s] && t.chips[o] == 0);
    // Level bets are not enough. When the small blind just calls, the bets are 20 and 20, but the
    // dealer has not acted and still gets a turn.
    if (settled && (t.acted[o] || t.chips[o] == 0) && (t.acted[s] || t.chips[s] == 0))
        return roundDone(room, t);
    t.toAct = int(o);
    sendTurns(room, t);
}

void PokerRules::roundDone(GameRoom& room, Table& t)
{
    // Only the round's bets are cleared; committed keeps the pot until the hand is finished.
    t.bet = {0, 0};
    t.acted = {false, false};
    t.lastRaise = 0;
    // With one stack empty no further betting is possible, so the remaining board cards open
    // together.
    if (t.chips[0] == 0 || t.chips[1] == 0 || t.shown == 5) {
        t.shown = 5;
        return showdown(room, t);
    }
    // The open cards go from 0 to 3, then 4, then 5.
    t.shown = t.shown == 0 ? 3 : t.shown + 1;
    t.toAct = 1 - t.dealer;
    sendTurns(room, t);
}

void PokerRules::showdown(GameRoom& room, Table& t)
{
    // What one player put in beyond what the other could match goes back.
    const int matched = std::min(t.committed[0], t.committed[1]);
    for (std::size_t s = 0; s < 2; ++s) {
        // With 300 against 120 put in, 180 goes back to the first player and the pot is 240.
        t.chips[s] += t.committed[s] - matched;
        t.committed[s] = matched;
    }
    const int pot = 2 * matched;
    std::array<Value, 2> values;
    for (std::size_t s = 0; s < 2; ++s) {
        std::vector<int> seven(t.board.begin(), t.board.end());
        seven.push_back(t.hole[s][0]);
        seven.push_back(t.hole[s][1]);
        values[s] = bestHand(seven);
    }
    QJsonObject result;
    if (values[0].key == values[1].key) {
        const int odd = pot % 2;
        t.chips[0] += pot / 2;
        t.chips[1] += pot / 2;
        t.chips[std::size_t(1 - t.dealer)] += odd;
        result = {{QStringLiteral("cause"), QStringLiteral("DRAW")}, {QStringLiteral("winner"), QString()},
                  {QStringLiteral("variation"), QJsonObject{{QStringLiteral("chosenCards"), codes(values[0].cards)},
                                                            {QStringLiteral("type"), values[0].type}}}};
    } else {
        const int winner = values[0].key > values[1].key ? 0 : 1;
        t.chips[std::size_t(winner)] += pot;
        result = {{QStringLiteral("cause"), QStringLiteral("NORMAL")}, {QStringLiteral("winner"), id(room, winner)},
                  {QStringLiteral("variation"),
                   QJsonObject{{QStringLiteral("chosenCards"), codes(values[std::size_t(winner)].cards)},
                               {QStringLiteral("type"), values[std::size_t(winner)].type}}}};
    }
    // The 2 is no seat: it tells finishHand to show both hands.
    finishHand(room, t, result, 2);
}

// Expects the pot to be paid into chips already, since an empty stack is what ends the game here.
// shownBy is the seat whose cards the other player may see, 2 for both hands or -1 for neither.
void PokerRules::finishHand(GameRoom& room, Table& t, QJsonObject result, int shownBy)
{
    t.running = false;
    t.awaitingShow = false;
    const bool ended = t.chips[0] == 0 || t.chips[1] == 0;
    t.ended = ended;
    const int pot = t.committed[0] + t.committed[1];
    t.bet = {0, 0};
    for (int s = 0; s < 2; ++s) {
        QJsonObject forSeat = result;
        forSeat.insert(QStringLiteral("ts"),
                       QJsonObject{{QStringLiteral("chips"), pot},
                                   {QStringLiteral("cards"), codes(std::vector<int>(t.board.begin(), t.board.begin() + t.shown))}});
        forSeat.insert(QStringLiteral("ps"), playerStates(room, t, s, shownBy == 2, shownBy));
        forSeat.insert(QStringLiteral("se"), ended ? 1 : 0);
        room.sendReply(s, QStringLiteral("rs"), forSeat);
    }
    // Cleared only after the replies, because playerStates needs committed to mark a player who
    // lost everything as all in.
    t.committed = {0, 0};
    if (ended)
        return;
    // "gst" goes out only when the game continues; the next hand still waits for playerAnnounced.
    for (int s = 0; s < 2; ++s)
        room.sendReply(s, QStringLiteral("gst"));
}

bool PokerRules::isOver(int roomId) const
{
    const auto it = tables_.find(roomId);
    return it != tables_.end() && it->second.ended;
}

} // namespace peer
