#pragma once

#include "games/core/GameNetworkManager.h"
#include "games/ships/ShipsGameObjects.h"
#include "platform/ui/AlertView.h"

#include <QJsonArray>
#include <QPointer>

#include <vector>

class ShipsGameNetworkDelegate;

// The battleships link: the fleet at the end of the setup, shots and markers, and the reading
// of the server's turns, results and refusals for the screen.
class ShipsGameNetwork : public GameNetworkManager {
public:
    inline static const QString kSetup = QStringLiteral("SETUP");
    inline static const QString kMove = QStringLiteral("MOVE");
    inline static const QString kShoot = QStringLiteral("SHOOT");
    inline static const QString kMark = QStringLiteral("MARK");
    inline static const QString kUnmark = QStringLiteral("UNMARK");
    inline static const QString kNone = QStringLiteral("none");
    inline static const QString kRefusalCode = QStringLiteral("1040");
    inline static const QString kFieldOccupied = QStringLiteral("Field is occupied!");
    inline static const QString kMissShot = QStringLiteral("Can not shoot a miss");
    inline static const QString kCollisions = QStringLiteral("Board setup has collisions");
    inline static const QString kFieldError = QStringLiteral("field");

    ~ShipsGameNetwork() override;

    void sendBattleFieldToServer(const std::vector<ShipsGameObjects>& ships);
    void makeMoveWithData(const QString& move, const QString& cell);

    void handleExtensionResponse(const QJsonObject& data) override;
    void handleLogout(bool success) override;
    bool adoptsGameProtocol(GameNetworkDelegate& delegate) const override;


    // A sea of "bs" as the screen gets it: the six members, each array holding only the texts
    // that pass their checks.
    static QJsonObject seaDictionary(const QJsonValue& sea);

    // The battleships replies ("t", "rs", "mvKO") of a reply body, told to the screen.
    static void readShipsReply(const QJsonObject& data, ShipsGameNetworkDelegate& delegate);

private:
    static void handleTurn(const QJsonObject& reply, ShipsGameNetworkDelegate& delegate);
    static void handleResult(const QJsonObject& reply, ShipsGameNetworkDelegate& delegate);
    static void handleRefusal(const QJsonObject& reply, ShipsGameNetworkDelegate& delegate);

};
