#pragma once

#include "games/core/GameNetworkManager.h"

#include <QJsonObject>
#include <QPointer>

class DraughtsGameNetworkDelegate;

namespace ui {
class AlertView;
}

// The game-server link of both draughts games: it reads the turns, whole boards and results
// and hands them to the screen; moves go out through the base's makeMove unchanged.
class DraughtsGameNetwork : public GameNetworkManager {
public:

    ~DraughtsGameNetwork() override;

    void handleExtensionResponse(const QJsonObject& data) override;
    void handleLogout(bool success) override;
    bool adoptsGameProtocol(GameNetworkDelegate& delegate) const override;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;


private:
    std::shared_ptr<DraughtsGameNetworkDelegate> draughtsDelegate() const;

};
