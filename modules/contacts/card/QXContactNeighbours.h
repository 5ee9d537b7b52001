#pragma once

#include "modules/contacts/card/QXInvitationsAPIDelegate.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QXContextMutable;
namespace ui {
class ViewController;
}

// The profile's invitations client and list as the contact screens use them; the invitations
// module registers the maker (qxInstallInvitations), without which game invitations do nothing.
class QXContactInvitations {
public:
    static inline const QString cancelStatus = QStringLiteral("cancelled");
    static inline const QString kPreGameType = QStringLiteral("preGame");
    static QString inviteToGameFinishedSuccessfullyMessage();
    static QString inviteToGameAlreadySendMessage();

    virtual ~QXContactInvitations() = default;
    // The list: the id of the first entry of that user and type; its entry {"invitationId",
    // "objectId", "userId", "type"}; removal by id.
    virtual std::optional<QString> invitationWithUserIdAndType(const QString& userId, const QString& type) = 0;
    virtual QVariantMap getDataForInvitation(const QString& invitationId) = 0;
    virtual void removeInvitation(const QString& invitationId) = 0;
    // The client (one action at a time; the answer goes to the delegate it was made with).
    virtual void changeInviteStatusToWithAdditionalStatusSenderMe(const QString& invitationId, const QString& status,
                                                                 const std::optional<QString>& additional,
                                                                 bool senderMe) = 0;
    virtual void inviteToGameRequestWithUserAndGame(qint64 number, const QString& gameId) = 0;

    using Maker = std::function<std::shared_ptr<QXContactInvitations>(const std::shared_ptr<QXContextMutable>&,
                                                                      std::weak_ptr<QXInvitationsAPIDelegate>)>;
    static void setMaker(Maker maker);
    // Null while no invitations subsystem registered a maker.
    static std::shared_ptr<QXContactInvitations> make(const std::shared_ptr<QXContextMutable>& context,
                                                      std::weak_ptr<QXInvitationsAPIDelegate> delegate);
};

// The game manager's games as the contact screens offer them, and whether their graphics are
// on the device; tests may decide the latter.
class QXContactGames {
public:
    // Game id text → localised name.
    static std::map<QString, QString> getGamesList();
    // "Keys" and "Values" in the order of the game choice.
    static QStringList orderedKeys();
    static QStringList orderedValues();
    static bool isGameGraphicsLoaded();
    static void setGraphicsLoadedCheck(std::function<bool()> check);
};

// The other subsystems' screens and services the contact screens open, registered by them.
class QXContactNeighbours {
public:
    // The online archive screen showing one interlocutor's archive (presented modally by the
    // caller); null while the archive subsystem registered none.
    using ArchiveMaker = std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<QXContextMutable>&,
                                                                           qint64 interlocutor)>;
    static void setArchiveMaker(ArchiveMaker maker);
    static std::shared_ptr<ui::ViewController> makeArchive(const std::shared_ptr<QXContextMutable>& context,
                                                           qint64 interlocutor);
    // Opens the chat with the number (through the chats module's URL), optionally on a game.
    static bool openChat(qint64 number, const QString& gameId = QString());
};
