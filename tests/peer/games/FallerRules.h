#pragma once

#include "platform/foundation/Clock.h"
#include "tests/peer/games/GameRules.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <set>

namespace peer {

// The balloon word game (14) on the loopback game server. Each seat first sends its secret
// word ("mv" SETUP): 1 to 26 characters of the 35 capitals, the marks and single spaces, else
// "mvKO" 1040. Until both words are in, a seat's "SETUP" turns hold its own entry only, and
// the other seat sees that entry with the word masked. Then the seats take turns guessing one
// untried capital of the other's word ("mv" GUESS); every "MOVE" turn holds both entries, the
// opponent's word with each letter not yet found as "_". Uncovering the whole word wins, ten
// misses lose; the result ("rs") shows both words. The bot plays its word and guesses from
// fixed lists (or the test's), each a moment after its turn comes, on the shared clock.
class FallerRules : public GameRules {
public:
    static constexpr int kMaxMisses = 10;
    static constexpr int kMaxWordLength = 26;

    ~FallerRules() override;

    void playerAnnounced(GameRoom& room, int seat) override;
    void commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body) override;
    bool isOver(int roomId) const override;

    // -- What tests script
    void setBotWord(const QString& word) { botWord_ = word; }
    // The letters the bot tries in order (untried ones of the fixed list follow).
    void setBotGuesses(const QStringList& letters) { botGuesses_ = letters; }
    // How long the bot thinks before its word and each guess (1 s unless set).
    void setBotDelay(double seconds) { botDelay_ = seconds; }
    // Every word sent is refused as if it held illegal characters.
    void setRefusesWords(bool refuses) { refusesWords_ = refuses; }

    // Whether a word passes the server's check.
    static bool isValidWord(const QString& word);
    // A word as its guesser sees it: letters not yet found as "_".
    static QString masked(const QString& word, const QString& found);

private:
    struct Game {
        std::array<QString, 2> words;  // empty until sent
        std::array<QString, 2> hits;   // letters the other seat found in this seat's word
        std::array<QString, 2> misses; // letters the other seat tried in vain on this word
        int turn = 0;
        bool over = false;
        QJsonObject lastMove; // {"data", "p"} or empty
        fnd::Clock::TaskId botTask = 0;
    };

    Game& gameOf(const GameRoom& room);
    QJsonObject entry(const GameRoom& room, const Game& game, int seat, bool reveal) const;
    void sendSetupView(GameRoom& room, int seat);
    void sendMoveTurns(GameRoom& room);
    void wordReceived(GameRoom& room, int seat, const QString& word);
    void guessReceived(GameRoom& room, int seat, const QString& letter);
    void finish(GameRoom& room, int winner, const QString& cause);
    void scheduleBot(GameRoom& room);
    void botPlays(GameRoom& room);
    QString nextBotGuess(const Game& game, int botSeat) const;
    bool started(const GameRoom& room) const;

    std::map<int, Game> games_;
    QString botWord_ = QStringLiteral("BALON");
    QStringList botGuesses_;
    double botDelay_ = 1.0;
    bool refusesWords_ = false;
};

} // namespace peer
