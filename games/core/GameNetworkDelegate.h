#pragma once

#include <QSet>
#include <QString>

// What a game network needs of its game layer. Each game's own delegate protocol derives from
// it and adds the game's operations; the shared replies reach a layer only when it adopts its
// game's protocol (GameNetworkManager::adoptsGameProtocol). Every operation is optional.
class GameNetworkDelegate {
public:
    virtual ~GameNetworkDelegate() = default;
    // Leave the game (the layers ask the game manager for id 1).
    virtual void goBackToIM() {}
    // The server accepted "lg"; the player's user name on the game server.
    virtual void loginSucceded(const QString& /*userName*/) {}
    // A dialog asks the player: the buttons it offers.
    virtual void showDialogPopUp(const QSet<QString>& /*buttons*/) {}
    // The answer to a dialog: "YES", "NO" or "CANCEL".
    virtual void reactOnPopUp(const QString& /*response*/) {}
};
