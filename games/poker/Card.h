#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// A playing card of the poker game. The server names a card by its code: rank index × 4 + suit
// index, so the suit advances fastest (0 the two of clubs, 51 the ace of diamonds).
class Card {
public:
    static const QStringList& suits();
    static const QStringList& ranks();

    // The names are kept as given.
    static std::shared_ptr<Card> initWithCardSuitAndCardRank(const QString& suit, const QString& rank);
    Card(QString suit, QString rank);

    // None for any code outside 0..51 (a negative code taken as unsigned is far above 51).
    static std::shared_ptr<Card> fromCode(qint64 code);

    // The rank index of this card less that of the other.
    int rankCompareTo(const Card& other) const;
    // By rank, then by suit (clubs, hearts, spades, diamonds).
    int compareTo(const Card& other) const;
    bool isSameCard(const Card& other) const { return suit_ == other.suit_ && rank_ == other.rank_; }

    const QString& suit() const { return suit_; }
    void setSuit(const QString& suit) { suit_ = suit; }
    const QString& rank() const { return rank_; }
    void setRank(const QString& rank) { rank_ = rank; }
    bool needToBeHighlighted() const { return needToBeHighlighted_; }
    void setNeedToBeHighlighted(bool highlighted) { needToBeHighlighted_ = highlighted; }

private:
    QString suit_;
    QString rank_;
    bool needToBeHighlighted_ = false;
};
