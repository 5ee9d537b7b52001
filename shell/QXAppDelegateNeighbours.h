#pragma once

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QXContextMutable;

namespace ui {
class ViewController;
} // namespace ui

// What the application delegate asks of the subsystems above the shell (chats, contacts,
// games, e-disc, avatars, images, previews, ads, the add-contact screens). The
// application supplies one at start-up (QXAppDelegate::setNeighbours); every operation is
// optional and does nothing (or answers nothing) until its subsystem implements it.
class QXAppDelegateNeighbours {
public:
    virtual ~QXAppDelegateNeighbours() = default;

    // ---- Chats ----
    // The chat screen's URL with one interlocutor and, when not empty, a message put into the
    // input field, never sent. An empty URL when no chats module is there.
    virtual QUrl chatURLWithInterlocutorAndMessage(qint64 /*number*/, const QString& /*message*/) { return {}; }
    // The stored chats are exported to the online archive (without forcing).
    virtual void exportToOnlineArchive(const std::shared_ptr<QXContextMutable>&) {}

    // ---- Contacts ----
    // Status changes of the contacts are held back until the list is next sent to the server
    // (the connection is being closed in the background).
    virtual void bufferContactStatusChanges(const std::shared_ptr<QXContextMutable>&) {}
    virtual bool contactExistsWithNumber(const std::shared_ptr<QXContextMutable>&, qint64 /*number*/) { return false; }
    // The number of the contact with this server id as text (empty when it has none); none when
    // no contact on the list has that id.
    virtual std::optional<QString> contactNumberTextWithCid(const std::shared_ptr<QXContextMutable>&, qint64 /*cid*/)
    {
        return std::nullopt;
    }
    // The add-contact search screen for the number, or the details form with a phone and a
    // nickname when `details` is set; null while those screens are not built.
    virtual std::shared_ptr<ui::ViewController> addContactScreen(const std::shared_ptr<QXContextMutable>&, qint64 /*number*/,
                                                                 bool /*details*/, const QString& /*phone*/,
                                                                 const QString& /*nick*/)
    {
        return nullptr;
    }
    // Avatars of the deleted profile's contacts and of its own number leave the caches.
    virtual void uncacheAvatarsOfProfile(const std::shared_ptr<QXContextMutable>&) {}

    // ---- Games ----
    // The running game's scene (0 when none; games are 10 and above).
    virtual int currentGameScene() { return 0; }
    virtual void quitGame() {}
    virtual void runGameScene(int /*scene*/) {}
    virtual void pauseGameDirector() {}
    virtual void resumeGameDirector() {}
    virtual void stopGameAnimation() {}
    virtual void startGameAnimation() {}
    virtual void loadGameGraphics() {}

    // ---- Media, images, previews, web apps, ads ----
    virtual void ediscLogout(const std::shared_ptr<QXContextMutable>&) {}
    virtual void saveImageBlacklist() {}
    virtual void clearPreviewMemoryCache() {}
    // The server asked for a fresh web-apps list (the application passes it to the delegate's
    // web-apps client, QXAppDelegate::reloadExternalAppsList).
    virtual void reloadExternalAppsList(const std::shared_ptr<QXContextMutable>&) {}
    virtual void resetAds() {}
};
