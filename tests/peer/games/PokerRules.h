#pragma once

#include "tests/peer/games/GameRules.h"

#include <QJsonArray>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <vector>

namespace peer {

// Heads-up no-limit hold'em for the loopback game server: two hole cards, flop, turn and river,
// four betting rounds. "blind" is the small blind (doubling every five hands), the dealer named
// in "fp" posts the big blind, stacks start at 1,500. After each result the server asks for
// "lg" ("gst") and deals the next hand once both seats sent it. Cards are the client's codes
// (rank × 4 + suit). The bot seat checks or calls unless a test scripts its decisions.
class PokerRules : public GameRules {
public:
    static constexpr int kStartingChips = 1500;
    static constexpr int kFirstSmallBlind = 10;
    static constexpr int kHandsPerBlind = 5;

    struct Hand {
        std::map<std::int32_t, std::array<int, 2>> hole; // by player
        std::array<int, 5> board{};
    };
    enum class Decision { CheckOrCall, Raise, Fold, AllIn };
    struct BotMove {
        Decision decision = Decision::CheckOrCall;
        int chips = 0; // for Raise
    };

    // A random deck from this seed.
    explicit PokerRules(std::uint32_t seed = std::random_device{}()) : random_(seed) {}
    // The next hands are dealt from these (then from the random deck again).
    void scriptHands(std::vector<Hand> hands) { scripted_.insert(scripted_.end(), hands.begin(), hands.end()); }
    void scriptBot(std::vector<BotMove> moves) { botMoves_.insert(botMoves_.end(), moves.begin(), moves.end()); }
    void setStartingChips(std::int32_t player, int chips) { startingChips_[player] = chips; }
    void setBotDrawAnswer(const QString& answer) { botDrawAnswer_ = answer; }

    void playerAnnounced(GameRoom& room, int seat) override;
    void commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body) override;
    std::optional<bool> roomIdQuoted(const QString& command) const override;
    QString botDrawAnswer() const override { return botDrawAnswer_; }
    // An accepted draw ends the series in a draw.
    void drawAnswered(GameRoom& room, const QString& response) override;
    bool isOver(int roomId) const override;

    // What a hand of seven (or five) cards is worth: its type name, the five cards that make it
    // and a key that orders hands.
    struct Value {
        QString type;
        std::vector<int> cards;
        std::vector<int> key;
    };
    static Value bestHand(const std::vector<int>& cards);

private:
    struct Table {
        std::array<int, 2> chips{};
        std::array<int, 2> bet{};       // this betting round
        std::array<int, 2> committed{}; // this hand, bets included
        std::array<bool, 2> acted{};
        std::array<bool, 2> announced{};
        std::array<std::array<int, 2>, 2> hole{};
        std::array<int, 5> board{};
        int shown = 0; // community cards dealt
        int dealer = 1;
        int toAct = 0;
        int hands = 0;
        int lastRaise = 0;
        bool running = false;
        bool awaitingShow = false; // the fold's winner is asked whether to show
        int foldWinner = -1;
        bool ended = false;
        QJsonObject lastMove;
        bool started = false;
    };

    Table& table(GameRoom& room);
    int smallBlind(const Table& t) const;
    void startHand(GameRoom& room, Table& t);
    void sendTurns(GameRoom& room, Table& t, bool askShow = false);
    QJsonObject turnFor(GameRoom& room, const Table& t, int viewer, bool askShow) const;
    QJsonArray playerStates(GameRoom& room, const Table& t, int viewer, bool showAll, int alsoShow) const;
    int toCall(const Table& t, int seat) const;
    int minimalRaise(const Table& t, int seat) const;
    void decide(GameRoom& room, Table& t, int seat, const QString& move, int chips);
    void roundDone(GameRoom& room, Table& t);
    void showdown(GameRoom& room, Table& t);
    void finishHand(GameRoom& room, Table& t, QJsonObject result, int shownBy);
    void botPlays(GameRoom& room, Table& t);
    static QString id(GameRoom& room, int seat);

    std::mt19937 random_;
    std::deque<Hand> scripted_;
    std::deque<BotMove> botMoves_;
    std::map<std::int32_t, int> startingChips_;
    std::map<int, Table> tables_; // by room id
    QString botDrawAnswer_ = QStringLiteral("NO");
};

} // namespace peer
