#pragma once

#include "games/core/GameNetworkManager.h"

#include <QPointer>

class PokerGameNetworkDelegate;

// The poker game's link: the base's session, room and shared messages, plus the five poker
// moves and the reading of the poker server's replies for the table screen.
class PokerGameNetwork : public GameNetworkManager {
public:
    enum Move { Check = 0, Raise = 1, Fold = 2, ShowCards = 3, NotShowCards = 4 };

    // A code above 4 sends nothing; the value counts only for a raise (an amount of chips,
    // written out whole).
    void makeMoveToServerWithValues(int code, qint64 value);

    void handleExtensionResponse(const QJsonObject& data) override;
    void handleLogout(bool success) override;
    bool adoptsGameProtocol(GameNetworkDelegate& delegate) const override;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;


private:
    std::shared_ptr<PokerGameNetworkDelegate> pokerDelegate() const;

};
