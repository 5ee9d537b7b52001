#pragma once

#include "games/poker/Card.h"

#include <QString>

#include <memory>

// The community cards and the pot of the poker table.
class PokerTable {
public:
    static constexpr int kGameId = 10;

    static std::shared_ptr<PokerTable> init() { return std::make_shared<PokerTable>(); }

    // Empties the cards and the pot; the winning hand's name stays.
    void cleanAllData();
    // The full path of the card's image in the poker graphics ("card_h_10.png").
    static QString parseCardPic(const Card& card);
    // The image's file name alone.
    static QString cardPicName(const Card& card);

    std::shared_ptr<Card>& card(int slot); // 1 to 5
    std::shared_ptr<Card> cardAt(int slot) const;

    QString tableChips;
    QString typeOfWin;
    std::shared_ptr<Card> cards_1;
    std::shared_ptr<Card> cards_2;
    std::shared_ptr<Card> cards_3;
    std::shared_ptr<Card> cards_4;
    std::shared_ptr<Card> cards_5;
};
