/*
 * Runs a word-guessing game for two seats: each sets a word for the other, then they guess letters
 * in turn until one word is uncovered or too many guesses on it have missed. Moves come in through
 * commandReceived and go to wordReceived or guessReceived, which answer the sender, update the
 * room's Game and send both seats their own view. A bot seat acts through a delayed task:
 * scheduleBot sets it, botPlays runs it, and botTask keeps it to one per room. words, hits and
 * misses are indexed by the seat that set the word, so a guess is recorded under the other seat.
 * Every end goes through finish.
 */
#include "tests/peer/games/FallerRules.h"

#include "tests/peer/games/GameRoom.h"

#include <QJsonArray>

namespace peer {

namespace {

// These are the letters that are masked and may be guessed; spaces and the characters of kMarks
// are shown from the start.
const QString kCapitals = QString::fromUtf8("AĄBCĆDEĘFGHIJKLŁMNŃOQÓPRSŚTUVWXYZŹŻ");
const QString kMarks = QStringLiteral(".,;:[]{}()\"-!?");
// The order the bot tries letters in when no test scripts it.
const QString kBotLetters = QString::fromUtf8("AEIOUYZNRWSCTKMLDPJBGHŁĄĘÓŚĆŃŹŻFQVX");

QString number(const GameRoom& room, int seat)
{
    return QString::number(room.seat(seat).player);
}

// The letters of the word the guesser still has to find.
bool uncovered(const QString& word, const QString& found)
{
    // One missing capital is enough for false: "KOT" with "OT" found still lacks K. Spaces and
    // marks need no guess.
    for (const QChar c : word)
        if (kCapitals.contains(c) && !found.contains(c))
            return false;
    return true;
}

} // namespace

// Creates an empty Game for a room seen for the first time; started and isOver use find instead,
// so that asking adds nothing.
FallerRules::Game& FallerRules::gameOf(const GameRoom& room)
{
    return games_[room.id()];
}

FallerRules::~FallerRules()
{
    // A waiting bot task holds a pointer to this object, so it has to be cancelled before the
    // object goes.
    if (const auto clock = fnd::Clock::shared())
        for (const auto& [id, game] : games_)
            if (game.botTask)
                clock->cancel(game.botTask);
}

bool FallerRules::isValidWord(const QString& word)
{
    if (word.isEmpty() || word.size() > kMaxWordLength || word.startsWith(u' ') || word.endsWith(u' '))
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word.at(i);
        if (c == u' ') {
            // Looking one back stays inside the word, as a space in first place was refused above.
            // "ALA MA" passes, while two spaces in a row or a small letter do not.
            if (word.at(i - 1) == u' ')
                return false;
        } else if (!kCapitals.contains(c) && !kMarks.contains(c)) {
            return false;
        }
    }
    return true;
}

// "ALA MA KOTA" with "A" found becomes "A_A _A ___A", so the guesser sees the length and the gaps
// between words.
QString FallerRules::masked(const QString& word, const QString& found)
{
    QString shown;
    for (const QChar c : word)
        shown += kCapitals.contains(c) && !found.contains(c) ? QChar(u'_') : c;
    return shown;
}

// Guessing begins when both words are set. It stays true after the end, which is why callers check
// over as well.
bool FallerRules::started(const GameRoom& room) const
{
    const auto it = games_.find(room.id());
    return it != games_.end() && !it->second.words[0].isEmpty() && !it->second.words[1].isEmpty();
}

// The entry belongs to the seat that set the word; its hits and misses are the other seat's
// guesses. Pass reveal just to the word's owner, or to both once the game is over, or the word is
// given away.
QJsonObject FallerRules::entry(const GameRoom& room, const Game& game, int seat, bool reveal) const
{
    return {{QStringLiteral("pn"), number(room, seat)},
            {QStringLiteral("w"), reveal ? game.words[seat] : masked(game.words[seat], game.hits[seat])},
            {QStringLiteral("h"), game.hits[seat]},
            {QStringLiteral("m"), game.misses[seat]}};
}

void FallerRules::sendSetupView(GameRoom& room, int seat)
{
    Game& game = gameOf(room);
    QJsonArray entries;
    for (int s = 0; s < 2; ++s)
        if (!game.words[s].isEmpty())
            entries.append(entry(room, game, s, s == seat));
    // A word already set is shown open to its owner and masked to the other seat; with none set,
    // "bs" is left out.
    QJsonObject fields{{QStringLiteral("p"), number(room, seat)}, {QStringLiteral("state"), QStringLiteral("SETUP")},
                       {QStringLiteral("m"), QJsonValue::Null}};
    if (!entries.isEmpty())
        fields.insert(QStringLiteral("bs"), entries);
    room.sendReply(seat, QStringLiteral("t"), fields);
}

void FallerRules::sendMoveTurns(GameRoom& room)
{
    Game& game = gameOf(room);
    for (int seat = 0; seat < 2; ++seat) {
        // Both seats get the same turn and last move, but each sees its own word open and the
        // other's masked.
        const QJsonArray entries{entry(room, game, 0, seat == 0), entry(room, game, 1, seat == 1)};
        room.sendReply(seat, QStringLiteral("t"),
                       {{QStringLiteral("p"), number(room, game.turn)},
                        {QStringLiteral("state"), QStringLiteral("MOVE")},
                        {QStringLiteral("bs"), entries},
                        {QStringLiteral("m"), game.lastMove.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(game.lastMove)}});
    }
}

void FallerRules::playerAnnounced(GameRoom& room, int seat)
{
    Game& game = gameOf(room);
    const int other = GameRoom::other(seat);
    if (game.over)
        return;
    // A player announced in a running game causes the current turn to be sent again, to both
    // seats.
    if (started(room)) {
        sendMoveTurns(room);
        return;
    }
    sendSetupView(room, seat);
    // The bot's word is set going by the announcement of its opponent; botTask keeps a repeated
    // announcement from setting a second task.
    if (room.seat(other).bot && game.words[other].isEmpty() && !game.botTask)
        scheduleBot(room);
}

void FallerRules::commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body)
{
    Game& game = gameOf(room);
    if (command == QStringLiteral("sur")) {
        if (!game.over)
            finish(room, GameRoom::other(seat), QStringLiteral("SURRENDER"));
        return;
    }
    if (command != QStringLiteral("mv"))
        return;
    // Missing fields turn into empty strings, which end in a refusal: an empty move is unknown, an
    // empty word is not valid and an empty guess is not one letter.
    const QJsonObject parameters = body.value(QStringLiteral("p")).toObject();
    const QString move = parameters.value(QStringLiteral("m")).toString();
    const QString data = parameters.value(QStringLiteral("data")).toString();
    if (move == QStringLiteral("SETUP"))
        wordReceived(room, seat, data);
    else if (move == QStringLiteral("GUESS"))
        guessReceived(room, seat, data);
    else
        room.sendReply(seat, QStringLiteral("mvKO"), {{QStringLiteral("err_c"), QStringLiteral("1001")},
                                                      {QStringLiteral("e"), QStringLiteral("Unknown move.")}});
}

void FallerRules::wordReceived(GameRoom& room, int seat, const QString& word)
{
    Game& game = gameOf(room);
    // A word can't be changed once accepted, as the other seat may already have seen its masked
    // form.
    if (game.over || !game.words[seat].isEmpty()) {
        room.sendReply(seat, QStringLiteral("mvKO"), {{QStringLiteral("err_c"), QStringLiteral("1041")},
                                                      {QStringLiteral("e"), QStringLiteral("The word is already set.")}});
        return;
    }
    if (refusesWords_ || !isValidWord(word)) {
        room.sendReply(seat, QStringLiteral("mvKO"),
                       {{QStringLiteral("err_c"), QStringLiteral("1040")},
                        {QStringLiteral("e"), QStringLiteral("Text contains illegal characters.")}});
        return;
    }
    game.words[seat] = word;
    room.sendReply(seat, QStringLiteral("mvOK"));
    // The second word starts the guessing, with seat 0 first; the bot is scheduled here in case it
    // is that seat.
    if (started(room)) {
        game.turn = 0;
        sendMoveTurns(room);
        scheduleBot(room);
        return;
    }
    for (int s = 0; s < 2; ++s)
        sendSetupView(room, s);
}

void FallerRules::guessReceived(GameRoom& room, int seat, const QString& letter)
{
    Game& game = gameOf(room);
    const int other = GameRoom::other(seat);
    // A repeated letter is refused rather than counted as another miss, and the turn stays where
    // it is.
    const bool tried = game.hits[other].contains(letter) || game.misses[other].contains(letter);
    if (game.over || !started(room) || game.turn != seat || letter.size() != 1 || !kCapitals.contains(letter) || tried) {
        room.sendReply(seat, QStringLiteral("mvKO"), {{QStringLiteral("err_c"), QStringLiteral("1042")},
                                                      {QStringLiteral("e"), QStringLiteral("Move not allowed.")}});
        return;
    }
    room.sendReply(seat, QStringLiteral("mvOK"));
    if (game.words[other].contains(letter))
        game.hits[other] += letter;
    else
        game.misses[other] += letter;
    game.lastMove = {{QStringLiteral("data"), letter}, {QStringLiteral("p"), number(room, seat)}};
    // The winner differs between the two ends: the guesser when the word is uncovered, the word's
    // owner when misses reaches kMaxMisses. Each miss adds one character, so its size is the
    // count.
    if (uncovered(game.words[other], game.hits[other])) {
        finish(room, seat, QStringLiteral("NORMAL"));
        return;
    }
    if (game.misses[other].size() >= kMaxMisses) {
        finish(room, other, QStringLiteral("NORMAL"));
        return;
    }
    // The turn passes after a hit as well as after a miss.
    game.turn = other;
    sendMoveTurns(room);
    scheduleBot(room);
}

void FallerRules::finish(GameRoom& room, int winner, const QString& cause)
{
    Game& game = gameOf(room);
    game.over = true;
    // A surrender can come while the bot's task is waiting; cancelled here, it can't play into a
    // finished game.
    if (game.botTask) {
        if (const auto clock = fnd::Clock::shared())
            clock->cancel(game.botTask);
        game.botTask = 0;
    }
    // Both words are revealed to both seats now.
    const QJsonArray entries{entry(room, game, 0, true), entry(room, game, 1, true)};
    for (int seat = 0; seat < 2; ++seat)
        room.sendReply(seat, QStringLiteral("rs"),
                       {{QStringLiteral("bs"), entries},
                        {QStringLiteral("winner"), number(room, winner)},
                        {QStringLiteral("cause"), cause}});
}

void FallerRules::scheduleBot(GameRoom& room)
{
    Game& game = gameOf(room);
    int bot = -1;
    for (int s = 0; s < 2; ++s)
        if (room.seat(s).bot)
            bot = s;
    if (bot < 0 || game.over || game.botTask)
        return;
    // The bot has something to do when its word is missing or it is its turn to guess; otherwise
    // no task is set, so callers may call this after any change.
    const bool wordDue = game.words[bot].isEmpty();
    const bool guessDue = started(room) && game.turn == bot;
    if (!wordDue && !guessDue)
        return;
    const auto clock = fnd::Clock::shared();
    // The task keeps plain pointers to the rules and the room, so both must last until it runs or
    // is cancelled.
    GameRoom* target = &room;
    game.botTask = clock->schedule(fnd::seconds(botDelay_), [this, target] {
        // Cleared before the bot plays: its move may call scheduleBot again, which refuses while a
        // task is noted, and finish must not cancel the task that is running.
        gameOf(*target).botTask = 0;
        botPlays(*target);
    });
}

QString FallerRules::nextBotGuess(const Game& game, int botSeat) const
{
    const int other = GameRoom::other(botSeat);
    const QString tried = game.hits[other] + game.misses[other];
    // Scripted letters are skipped once tried but not removed, so every room's game starts from
    // the first. They should be single letters of kCapitals, as guessReceived accepts nothing
    // else.
    for (const QString& letter : botGuesses_)
        if (!tried.contains(letter))
            return letter;
    // kBotLetters holds every letter of kCapitals, so an empty result means that all have been
    // tried.
    for (const QChar c : kBotLetters)
        if (!tried.contains(c))
            return QString(c);
    return {};
}

void FallerRules::botPlays(GameRoom& room)
{
    Game& game = gameOf(room);
    int bot = -1;
    for (int s = 0; s < 2; ++s)
        if (room.seat(s).bot)
            bot = s;
    if (bot < 0 || game.over)
        return;
    if (game.words[bot].isEmpty()) {
        // The word is set directly, not through wordReceived, so refusesWords_ does not touch it
        // and no "mvOK" is sent.
        game.words[bot] = botWord_;
        if (started(room)) {
            game.turn = 0;
            sendMoveTurns(room);
            scheduleBot(room);
        } else {
            sendSetupView(room, GameRoom::other(bot));
        }
        return;
    }
    if (started(room) && game.turn == bot) {
        const QString letter = nextBotGuess(game, bot);
        // A guess takes the same way as a player's, so the checks, the ends and the passing of the
        // turn are shared.
        if (!letter.isEmpty())
            guessReceived(room, bot, letter);
    }
}

bool FallerRules::isOver(int roomId) const
{
    const auto it = games_.find(roomId);
    return it != games_.end() && it->second.over;
}

} // namespace peer
