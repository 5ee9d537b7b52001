/*
 * Holds the cards and the pot lying on the table and turns a card's suit and rank into the name
 * and path of its picture.
 */
#include "games/poker/PokerTable.h"

#include "games/core/QXGamesGraphicsController.h"

void PokerTable::cleanAllData()
{
    cards_1.reset();
    cards_2.reset();
    cards_3.reset();
    cards_4.reset();
    cards_5.reset();
    tableChips.clear();
}

QString PokerTable::cardPicName(const Card& card)
{
    const QString suitLetter = card.suit().left(1).toLower();
    const QString& rank = card.rank();
    QString rankPart;
    // An underscore at index 1 or later marks a named rank: "F_LADY" becomes "q". Other ranks lose
    // their first character and keep the rest. A named rank not listed here leaves the part empty,
    // so a suit starting with H would give "card_h_.png".
    if (rank.indexOf(u'_', 1) > 0) {
        if (rank == QLatin1String("F_KNAVE"))
            rankPart = QStringLiteral("j");
        else if (rank == QLatin1String("F_LADY"))
            rankPart = QStringLiteral("q");
        else if (rank == QLatin1String("F_KNIG"))
            rankPart = QStringLiteral("k");
        else if (rank == QLatin1String("F_ACE"))
            rankPart = QStringLiteral("a");
    } else {
        rankPart = rank.mid(1);
    }
    return QStringLiteral("card_%1_%2.png").arg(suitLetter, rankPart);
}

QString PokerTable::parseCardPic(const Card& card)
{
    return QXGamesGraphicsController::getPathForResourceFileName(kGameId, cardPicName(card));
}

std::shared_ptr<Card>& PokerTable::card(int slot)
{
    switch (slot) {
    case 1: return cards_1;
    case 2: return cards_2;
    case 3: return cards_3;
    case 4: return cards_4;
    // A reference must name some card, so a slot outside 1 to 4 lands on the fifth; cardAt gives
    // null instead.
    default: return cards_5;
    }
}

std::shared_ptr<Card> PokerTable::cardAt(int slot) const
{
    switch (slot) {
    case 1: return cards_1;
    case 2: return cards_2;
    case 3: return cards_3;
    case 4: return cards_4;
    case 5: return cards_5;
    default: return nullptr;
    }
}
