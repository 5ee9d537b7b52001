#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace game {
class Label;
}

class FallerGamePlayer;

// The alphabet the guesses are picked from: 35 capitals (Q between O and Ó), a used flag each
// that never goes back to free (a new game makes a new board), and a text label each.
class FallerGameBoard {
public:
    static constexpr int kLetterCount = 35;
    inline static const QString kFree = QStringLiteral("0");
    inline static const QString kUsed = QStringLiteral("1");

    FallerGameBoard();

    int getLetterCount() const { return int(letters_.size()); }
    // Empty for an index outside the alphabet.
    QString getLetterAtPosition(int index) const;
    QString getLetterSmallAtPosition(int index) const;
    QString getValueAtPosition(int index) const;
    void setUsed(int index);
    // Null until putWithfontName.
    std::shared_ptr<game::Label> getLabelObjAtIndex(int index) const;
    // Marks every letter of the player's hits and misses; the other player is not read.
    void parseHitsAndMissesAndOpp(const FallerGamePlayer& player, const FallerGamePlayer& other);
    // One label per letter, as large as the key image, in the font at size 14.
    void putWithfontName(const QString& fontName);

    static const QStringList& letters();
    static const QStringList& lettersSmall();
    // The index of a capital of the alphabet, -1 for anything else.
    static int indexOfLetter(const QString& letter);

private:
    QStringList letters_;
    QStringList lettersSmall_;
    QStringList activeLetters_;
    std::vector<std::shared_ptr<game::Label>> lettersText_;
};
