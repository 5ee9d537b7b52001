// Input: the data object of a reply of the five-in-a-row game server (JSON). Every mark read
// from it lies on the board, whatever the codes and move texts say.
#include "games/tictactoe/TTTFieldCode.h"
#include "games/tictactoe/TTTGameBoard.h"
#include "games/tictactoe/TTTGameNetwork.h"
#include "games/tictactoe/TTTGameNetworkDelegate.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

void check(const TTTFieldCode& mark)
{
    if (!TTTGameBoard::contains(mark.x, mark.y) || (mark.sign != QStringLiteral("X") && mark.sign != QStringLiteral("O")))
        __builtin_trap();
}

// Reads what the layer reads and puts it on a board.
class ReadingLayer : public TTTGameNetworkDelegate {
public:
    void setupFullBoardStateOPlayerXPlayerTurnPlayerLastMove(const QString& codes, const QString&, const QString&,
                                                              const QString&, const QString& lastMove) override
    {
        readCodes(codes);
        readMove(lastMove);
    }
    void updateBoardStateTurnPlayer(const QString& move, const QString&) override { readMove(move); }
    void parseResultWithLineDataWinnerCause(const QString& line, const QString& data, const QString&,
                                            const QString&) override
    {
        readCodes(line);
        readMove(data);
    }

private:
    void readCodes(const QString& codes)
    {
        const auto marks = TTTFieldCode::readCodes(codes);
        if (qsizetype(marks.size()) > codes.size() / TTTFieldCode::kDigits)
            __builtin_trap();
        for (const TTTFieldCode& mark : marks) {
            check(mark);
            board_.replaceObjectAtXAndYVal(mark.x, mark.y, mark.sign);
        }
    }
    void readMove(const QString& move)
    {
        if (const auto mark = TTTFieldCode::readMove(move)) {
            check(*mark);
            board_.replaceObjectAtXAndYVal(mark->x, mark->y, mark->sign);
        }
    }

    TTTGameBoard board_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ReadingLayer layer;
    TTTGameNetwork::readReply(QJsonDocument::fromJson(bytes).object(), layer);
    // The raw text as a line and as a move too.
    const QString text = QString::fromUtf8(bytes);
    layer.parseResultWithLineDataWinnerCause(text, text, QString(), QString());
    return 0;
}
