// Input: "o" objects of replies of the game server, as JSON texts separated by NUL bytes, handed
// one after another to the balloon game's screen as its link hands them over (on from the
// state earlier inputs left). Whatever they say, the screen keeps ten balloons a side, bursts
// only balloons it has, and stays in one of its states.
#include "fuzz/driver/OffscreenApplication.h"
#include "games/faller/FallerGameLayer.h"
#include "games/faller/FallerGameNetwork.h"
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

void check(const FallerGameLayer& layer)
{
    require(layer.gameState() >= FallerGameLayer::Guessing && layer.gameState() <= FallerGameLayer::Surrendered);
    for (const FallerGamePlayer* player : {&layer.myPlayer(), &layer.oppPlayer()}) {
        require(player->getBalloonsListCount() == FallerGamePlayer::kBalloonCount);
        for (int index = 0; index < FallerGamePlayer::kBalloonCount; ++index) {
            const QString balloon = player->getBalloonValueAtIndex(index);
            require(balloon == FallerGamePlayer::kBurst || (balloon.toInt() >= 1 && balloon.toInt() <= 4));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    // One screen for the whole run (making one draws its start screen, most of an input's time):
    // each input plays on from whatever state the ones before left. No context: the session
    // request fails without leaving this process.
    static const auto layer = [] {
        auto made = FallerGameLayer::initWithContextAppIDOppNameOppID(nullptr, QStringLiteral("14"),
                                                                      QStringLiteral("Ala"), QStringLiteral("54321"));
        made->loginSucceded(QStringLiteral("12345"));
        return made;
    }();
    for (const QByteArray& piece : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0')) {
        const QJsonDocument document = QJsonDocument::fromJson(piece);
        if (!document.isObject())
            continue;
        FallerGameNetwork::handOverReply(document.object(), *layer);
        check(*layer);
    }
    // Nobody presses the alerts an input raises: left up, they would pile up over the runs.
    for (auto* alert : ui::AlertView::visibleAlertViews()) {
        alert->setDelegate({});
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }
    return 0;
}
