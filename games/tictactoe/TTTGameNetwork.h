#pragma once

#include "games/core/GameNetworkManager.h"

#include <QPointer>

class TTTGameNetworkDelegate;

namespace ui {
class AlertView;
}

// The link of a five-in-a-row game: the "MARK" move, the game's replies (turns, the result, a
// refused mark) for a layer of TTTGameNetworkDelegate, and the end of the login by the server.
class TTTGameNetwork : public GameNetworkManager {
public:
    inline static const QString kMoveRefusedText = QStringLiteral("Ten ruch jest niedozwolony.");
    inline static const QString kMark = QStringLiteral("MARK");

    // The move name and the move text (trimmed here).
    void makeMoveWithData(const QString& move, const QString& data);

    void handleExtensionResponse(const QJsonObject& data) override;
    // The game's own replies ("t", "rs", "mvKO") of the data object, told to the layer.
    static void readReply(const QJsonObject& data, TTTGameNetworkDelegate& delegate);
    void handleLogout(bool success) override;
    bool adoptsGameProtocol(GameNetworkDelegate& delegate) const override;


private:
};
