/*
 * Turns the server's card numbers into suit and rank names and compares cards by those names. The
 * two lists are the common scale: a name's index is its value both when a code is decoded and when
 * cards are compared, so reordering either list changes both at once.
 */
#include "games/poker/Card.h"

#include <cstdint>

const QStringList& Card::suits()
{
    static const QStringList list{QStringLiteral("CLUB"), QStringLiteral("HEART"), QStringLiteral("SPADE"),
                                  QStringLiteral("DIAMOND")};
    return list;
}

const QStringList& Card::ranks()
{
    static const QStringList list{QStringLiteral("F2"),      QStringLiteral("F3"),     QStringLiteral("F4"),
                                  QStringLiteral("F5"),      QStringLiteral("F6"),     QStringLiteral("F7"),
                                  QStringLiteral("F8"),      QStringLiteral("F9"),     QStringLiteral("F10"),
                                  QStringLiteral("F_KNAVE"), QStringLiteral("F_LADY"), QStringLiteral("F_KNIG"),
                                  QStringLiteral("F_ACE")};
    return list;
}

std::shared_ptr<Card> Card::initWithCardSuitAndCardRank(const QString& suit, const QString& rank)
{
    return std::make_shared<Card>(suit, rank);
}

Card::Card(QString suit, QString rank)
    : suit_(std::move(suit))
    , rank_(std::move(rank))
{
}

std::shared_ptr<Card> Card::fromCode(qint64 code)
{
    // Code 37 gives rank 37 / 4 = 9, the knave, and suit 37 % 4 = 1, hearts. The suit needs no
    // range check, since a remainder of 4 stays within the four names.
    const auto unsignedCode = static_cast<std::uint64_t>(code);
    const std::uint64_t rank = unsignedCode / 4;
    const std::uint64_t suit = unsignedCode % 4;
    if (rank >= std::uint64_t(ranks().size()))
        return nullptr;
    return std::make_shared<Card>(suits()[qsizetype(suit)], ranks()[qsizetype(rank)]);
}

int Card::rankCompareTo(const Card& other) const
{
    // A name missing from the list has index -1 and so ranks below F2.
    return int(ranks().indexOf(rank_) - ranks().indexOf(other.rank_));
}

int Card::compareTo(const Card& other) const
{
    if (rank_ == other.rank_)
        return int(suits().indexOf(suit_) - suits().indexOf(other.suit_));
    return rankCompareTo(other);
}
