/*
 * Checks and splits the server's field, piece and move texts, giving nullopt for a text that does
 * not fit. readField is the base: readPiece and readMove cut two characters at a time and pass
 * them to it, after checking that the text is long enough to cut.
 */
#include "games/draughts/DraughtsNotation.h"

namespace DraughtsNotation {

namespace {

bool isBoardDigit(QChar c)
{
    return c >= u'0' && c <= u'7';
}

} // namespace

std::optional<Field> readField(QStringView text)
{
    if (text.size() != 2 || !isBoardDigit(text[0]) || !isBoardDigit(text[1]))
        return std::nullopt;
    return Field{text[0].unicode() - u'0', text[1].unicode() - u'0'};
}

std::optional<Piece> readPiece(QStringView text)
{
    if (text.size() == 3 && text[2] != u'K')
        return std::nullopt;
    if (text.size() != 2 && text.size() != 3)
        return std::nullopt;
    const auto field = readField(text.first(2));
    if (!field)
        return std::nullopt;
    return Piece{*field, text.size() == 3};
}

std::optional<Move> readMove(QStringView text)
{
    if (text.size() < 5)
        return std::nullopt;
    const auto from = readField(text.first(2));
    if (!from)
        return std::nullopt;
    Move move;
    move.from = *from;
    move.king = text[2] == u'K';
    // In "34-45" the separator is at 2 and the target at 3; in "34K-45" they move to 3 and 4, so a
    // king's move needs at least six characters.
    const qsizetype separator = move.king ? 3 : 2;
    if (text.size() < separator + 3 || (text[separator] != u'-' && text[separator] != u'x'))
        return std::nullopt;
    move.targetAt = separator + 1;
    const auto to = readField(text.mid(move.targetAt, 2));
    if (!to)
        return std::nullopt;
    move.to = *to;
    // The rest is the server's, but it is turned for the black player and sent back: only
    // what the notation is made of may stand there, and a "K" only right behind a field.
    for (qsizetype i = move.targetAt + 2; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'K') {
            if (!isBoardDigit(text[i - 1]))
                return std::nullopt;
        } else if (!isBoardDigit(c) && c != u'-' && c != u'x') {
            return std::nullopt;
        }
    }
    move.capture = text.contains(u'x');
    return move;
}

QString turned(const QString& text)
{
    QString out = text;
    // "34K-45" becomes "43K-32": letters and separators stay. Turning twice gives the first text
    // back, so the same call serves both directions.
    for (QChar& c : out)
        if (isBoardDigit(c))
            c = QChar(u'0' + (7 - (c.unicode() - u'0')));
    return out;
}

QString fieldText(const Field& field)
{
    return QString::number(field.row) + QString::number(field.column);
}

} // namespace DraughtsNotation
