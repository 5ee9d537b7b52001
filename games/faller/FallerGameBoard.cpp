/*
 * Holds the alphabet for picking letters as parallel lists: capitals, small letters, used flags
 * and, after putWithfontName, labels. One index means the same letter in each of them. Flags start
 * free and are set through setUsed or parseHitsAndMissesAndOpp; the getters answer an index out of
 * range with an empty text or null.
 */
#include "games/faller/FallerGameBoard.h"

#include "games/core/QXGamesGraphicsController.h"
#include "games/faller/FallerGamePlayer.h"
#include "platform/game/Label.h"
#include "platform/game/Texture2D.h"
#include "platform/game/TextureCache.h"


namespace {

bool validIndex(int index, const QStringList& list)
{
    return index >= 0 && index < list.size();
}

} // namespace

const QStringList& FallerGameBoard::letters()
{
    // The order fixes the index of each letter and so its key on the screen; the small letters
    // below must follow the same order. A is 0, Ą is 1, B is 2.
    static const QStringList kLetters = QString::fromUtf8("A Ą B C Ć D E Ę F G H I J K L Ł M N Ń O Q Ó P R S Ś T U V W X Y Z Ź Ż")
                                            .split(u' ');
    return kLetters;
}

const QStringList& FallerGameBoard::lettersSmall()
{
    static const QStringList kLetters = QString::fromUtf8("a ą b c ć d e ę f g h i j k l ł m n ń o q ó p r s ś t u v w x y z ź ż")
                                            .split(u' ');
    return kLetters;
}

int FallerGameBoard::indexOfLetter(const QString& letter)
{
    return int(letters().indexOf(letter));
}

FallerGameBoard::FallerGameBoard() : letters_(letters()), lettersSmall_(lettersSmall())
{
    for (int i = 0; i < letters_.size(); ++i)
        activeLetters_ << kFree;
}

QString FallerGameBoard::getLetterAtPosition(int index) const
{
    return validIndex(index, letters_) ? letters_.at(index) : QString();
}

QString FallerGameBoard::getLetterSmallAtPosition(int index) const
{
    return validIndex(index, lettersSmall_) ? lettersSmall_.at(index) : QString();
}

QString FallerGameBoard::getValueAtPosition(int index) const
{
    return validIndex(index, activeLetters_) ? activeLetters_.at(index) : QString();
}

void FallerGameBoard::setUsed(int index)
{
    if (validIndex(index, activeLetters_))
        activeLetters_[index] = kUsed;
}

std::shared_ptr<game::Label> FallerGameBoard::getLabelObjAtIndex(int index) const
{
    return index >= 0 && std::size_t(index) < lettersText_.size() ? lettersText_[std::size_t(index)] : nullptr;
}

void FallerGameBoard::parseHitsAndMissesAndOpp(const FallerGamePlayer& player, const FallerGamePlayer&)
{
    // Hits and misses are treated alike, since both use up the letter. With hits "AB" the flags 0
    // and 2 are set; a character outside the capitals matches nothing.
    for (const QString& letters : {player.hitLet(), player.misLet()})
        for (const QChar c : letters)
            for (int i = 0; i < letters_.size(); ++i)
                if (letters_.at(i) == QString(c))
                    activeLetters_[i] = kUsed;
}

void FallerGameBoard::putWithfontName(const QString& fontName)
{
    // Emptied first so that a second call keeps label i at letter i instead of adding 35 more
    // behind.
    lettersText_.clear();
    const auto key = game::TextureCache::sharedTextureCache().addImage(
        QXGamesGraphicsController::getPathForResourceFileName(14, QStringLiteral("baloons_button_up.png")));
    // If the key image cannot be loaded, the labels get an empty size.
    const QSizeF points = key ? key->contentSize() : QSizeF();
    for (const QString& letter : letters_)
        lettersText_.push_back(game::Label::labelWithStringDimensionsAlignmentFontNameFontSize(
            letter, points, ui::TextAlignment::Center, fontName, 14));
}
