// Input: one reply body of the poker game server (JSON). The link hands it to a recording
// screen: a turn arrives only while a hand runs, a result always ends the hand, and no reply
// makes more than a dialogue's hand-over and one more.
#include "fuzz/driver/OffscreenApplication.h"
#include "games/poker/PokerGameNetwork.h"
#include "games/poker/PokerGameNetworkDelegate.h"
#include "platform/ui/AlertView.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

class Recorder : public PokerGameNetworkDelegate {
public:
    int calls = 0;
    int turns = 0;
    void goBackToIM() override { ++calls; }
    void loginSucceded(const QString&) override { ++calls; }
    void showDialogPopUp(const QSet<QString>&) override { ++calls; }
    void reactOnPopUp(const QString&) override { ++calls; }
    void sendLGIfOK() override { ++calls; }
    void showStartGameButton(bool) override { ++calls; }
    void gameStarted(const QString&) override { ++calls; }
    void parseResults(const QJsonObject&) override { ++calls; }
    void parseFailMoveOfPlayer(const QJsonValue&) override { ++calls; }
    void parseMoveOfPlayerAndPlayerAndChips(const QString&, const QString&, const QJsonValue&) override { ++calls; }
    void parseTurnOfPlayer(const QJsonObject&) override
    {
        ++calls;
        ++turns;
    }
    void loginFailed() override { ++calls; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    static const auto recorder = std::make_shared<Recorder>();
    static const auto link = [] {
        auto made = std::make_shared<PokerGameNetwork>();
        // No context: the session request goes nowhere, the replies are handed in directly.
        made->initWithContextAndDelegateAppIDOppID(nullptr, recorder, QStringLiteral("10"), QStringLiteral("1"));
        return made;
    }();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    // Half the inputs find a hand running.
    link->setGameStarted(size % 2 == 0);
    const bool running = link->gameStarted();
    recorder->calls = 0;
    recorder->turns = 0;
    const QJsonObject body = document.object();
    link->handleExtensionResponse(body);
    const QString command = body.value(QStringLiteral("o")).toObject().value(QStringLiteral("_cmd")).toString();
    if (recorder->turns > 0 && !running)
        __builtin_trap();
    if (command == QStringLiteral("rs") && link->gameStarted())
        __builtin_trap();
    if (recorder->calls > 2)
        __builtin_trap();
    for (auto* alert : ui::AlertView::visibleAlertViews()) {
        alert->setDelegate({});
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }
    return 0;
}
