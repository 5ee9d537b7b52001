// Input: replies of the draughts game server (the data objects of extension responses),
// separated by NUL bytes, handed one after another to the link and on to a screen. Whatever
// they hold, the screen offers only moves that read as moves, counts what it holds, and keeps
// the last move on the board.
#include "fuzz/driver/OffscreenApplication.h"
#include "games/draughts/DraughtsGameLayer.h"
#include "games/draughts/DraughtsGameNetwork.h"
#include "games/draughts/DraughtsNotation.h"
#include "platform/ui/AlertView.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Game {
    std::shared_ptr<DraughtsGameLayer> layer = std::make_shared<DraughtsGameLayer>();
    std::shared_ptr<DraughtsGameNetwork> network = std::make_shared<DraughtsGameNetwork>();
    Game()
    {
        // No context: the session request fails without leaving this process.
        network->initWithContextAndDelegateAppIDOppID(nullptr, std::shared_ptr<DraughtsGameNetworkDelegate>(layer),
                                                      QStringLiteral("13"), QStringLiteral("54321"));
    }
};

void check(DraughtsGameLayer& layer)
{
    for (const QString& move : layer.board().legalMoves())
        if (!DraughtsNotation::readMove(move) || !DraughtsNotation::readMove(DraughtsNotation::turned(move)))
            std::abort();
    // A new player counts nothing lost until the first whole board.
    for (DraughtsPlayer* player : {&layer.myDPlayer(), &layer.oppDPlayer()})
        if (layer.didLoad() && player->draughtsLeft() != DraughtsPlayer::kPiecesAtStart - player->pieces().size())
            std::abort();
    if (layer.movableSprites().size() > std::size_t(layer.myDPlayer().pieces().size()))
        std::abort();
    if (layer.lastMoveX() < 0 || layer.lastMoveX() > 7 || layer.lastMoveY() < 0 || layer.lastMoveY() > 7)
        std::abort();
    if (!layer.myDPlayer().isMyTurn() && !layer.board().legalMoves().isEmpty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    Game game;
    for (const QByteArray& piece : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0')) {
        const QJsonDocument document = QJsonDocument::fromJson(piece);
        if (!document.isObject())
            continue;
        game.network->handleExtensionResponse(document.object());
        check(*game.layer);
    }
    // Nobody presses the alerts an input raises: left up, they would pile up over the runs and
    // make every later one slower.
    for (auto* alert : ui::AlertView::visibleAlertViews()) {
        alert->setDelegate({});
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }
    return 0;
}
