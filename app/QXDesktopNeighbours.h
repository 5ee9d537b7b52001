#pragma once

#include "shell/QXAppDelegateNeighbours.h"

// The neighbours the desktop client has so far: chat URLs from the chats module's caller, the
// contact list of the profile's contacts manager, the add-contact screens of the contacts
// module, the avatars of a deleted profile's contacts and the shared image controller's list of
// failed pictures, the web-apps list refreshed through the delegate, the e-disc session's end.
// The game in play through the game manager and the engine's director, and the games' graphics.
// The rest do nothing until their subsystems are built.
class QXDesktopNeighbours : public QXAppDelegateNeighbours {
public:
    QUrl chatURLWithInterlocutorAndMessage(qint64 number, const QString& message) override;
    bool contactExistsWithNumber(const std::shared_ptr<QXContextMutable>& context, qint64 number) override;
    std::optional<QString> contactNumberTextWithCid(const std::shared_ptr<QXContextMutable>& context, qint64 cid) override;
    void bufferContactStatusChanges(const std::shared_ptr<QXContextMutable>& context) override;
    std::shared_ptr<ui::ViewController> addContactScreen(const std::shared_ptr<QXContextMutable>& context, qint64 number,
                                                         bool details, const QString& phone, const QString& nick) override;
    void uncacheAvatarsOfProfile(const std::shared_ptr<QXContextMutable>& context) override;
    void saveImageBlacklist() override;
    void resetAds() override;
    void reloadExternalAppsList(const std::shared_ptr<QXContextMutable>& context) override;
    // Ends the profile's e-disc session (signed out, unavailable, or the link closed at the end
    // of the background time) and forgets the requests waiting for it.
    void ediscLogout(const std::shared_ptr<QXContextMutable>& context) override;

    int currentGameScene() override;
    void quitGame() override;
    void runGameScene(int scene) override;
    void pauseGameDirector() override;
    void resumeGameDirector() override;
    void stopGameAnimation() override;
    void startGameAnimation() override;
    // Asks for the "GameCenter" archive (after asking on a mobile link).
    void loadGameGraphics() override;
};
