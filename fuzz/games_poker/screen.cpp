// Input: replies of the poker game server, as JSON texts separated by NUL bytes, handed one
// after another through the link to the poker table's screen (on from the state earlier inputs
// left). Whatever they say, every amount the screen keeps stays within the chips a game can
// hold, and the screen stays in one of its states.
#include "fuzz/driver/OffscreenApplication.h"
#include "games/poker/PokerGameLayer.h"
#include "games/poker/PokerGameModule.h"
#include "games/poker/PokerGameNetwork.h"
#include "games/poker/PokerPlayer.h"
#include "games/poker/PokerTable.h"
#include "games/poker/PokerValues.h"
#include "platform/ui/AlertView.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The big blind is twice the blind, so it may reach twice the bound.
void requireAmount(const QString& text, qint64 limit = PokerValues::kMaxAmount)
{
    if (text.isEmpty())
        return;
    bool number = false;
    const qint64 value = text.toLongLong(&number);
    require(number && value >= 0 && value <= limit);
}

void check()
{
    const PokerGameModule& module = PokerGameModule::shared();
    require(module.gameState >= 0 && module.gameState <= 4);
    for (const auto& player : {module.myPlayer, module.oppPlayer}) {
        if (!player)
            continue;
        requireAmount(player->chips);
        requireAmount(player->bid);
        requireAmount(player->smallBlind);
        requireAmount(player->bigBlind, 2 * PokerValues::kMaxAmount);
    }
    if (module.pokerTable)
        requireAmount(module.pokerTable->tableChips);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    // One screen for the whole run; no context: the session request fails without leaving
    // this process, and the replies are handed to the screen's link directly.
    static const auto layer = [] {
        auto made = PokerGameLayer::initWithContextAppIDOppNameOppID(nullptr, QStringLiteral("10"), QStringLiteral("Ala"),
                                                                     QStringLiteral("54321"));
        made->loginSucceded(QStringLiteral("12345"));
        return made;
    }();
    const auto link = PokerGameModule::shared().pokerNetwork;
    if (!link)
        return 0;
    for (const QByteArray& piece : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0')) {
        const QJsonDocument document = QJsonDocument::fromJson(piece);
        if (!document.isObject())
            continue;
        link->handleExtensionResponse(document.object());
        check();
    }
    // Nobody presses the alerts an input raises: left up, they would pile up over the runs.
    for (auto* alert : ui::AlertView::visibleAlertViews()) {
        alert->setDelegate({});
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }
    return 0;
}
