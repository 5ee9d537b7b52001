#pragma once

#include "games/poker/Card.h"

#include <QString>

#include <memory>

// One of the two players at the poker table, as the server's replies last described it.
class PokerPlayer {
public:
    static std::shared_ptr<PokerPlayer> init() { return std::make_shared<PokerPlayer>(); }

    // Whether the turn is this player's; tells the game manager (the host's turn badge).
    bool checkMyTurn(const QString& playerId);
    // The speech cloud's text for a move ("Pasuję", "Podbijam", "Sprawdzam", "Czekam"), also kept
    // as the cloud text; empty (and the cloud text cleared) for any other move.
    QString getTextForCloudValue(const QString& move, qint64 value);

    QString qx_id;
    std::shared_ptr<Card> cards_1;
    std::shared_ptr<Card> cards_2;
    QString chips; // as the reply wrote it
    QString bid;
    bool isMyTurn = false;
    bool showCards = false;
    bool askPlayerIfShowCards = false;
    bool winner = false;
    bool dealer = false;
    bool shouldDrawCloudForMe = false;
    QString cloudText;
    qint64 raise = 0;
    QString smallBlind;
    QString bigBlind;
    qint64 checkValue = 0;
    qint64 minimalValue = 0;
    qint64 allIn = 0;
};
