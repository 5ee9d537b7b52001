#pragma once

#include "accounts/QXAvatarManagerInterface.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QXClientDelegate;
class QXContactGift;

// What the contacts manager asks of the services built on top of it: the chat model, the
// invitations, the avatar manager and the profile's own gift. Whoever registers the contacts
// manager's maker supplies one per context (holding the context without keeping it alive);
// without one these requests go nowhere. Called on the main thread; every operation is
// optional.
class QXContactsManagerServices {
public:
    virtual ~QXContactsManagerServices() = default;

    // The number is on the contact list now: the chat model stops listening to it as an
    // unknown chat partner.
    virtual void resetListeningForUnknownInterlocutor(qint64 /*uin*/) {}
    // The number left the contact list: the chat model goes on receiving its status as that of
    // an unknown chat partner.
    virtual void listenForUnknownInterlocutor(qint64 /*uin*/) {}
    // The messages controller as a client observer: a text this account sent (a bot's welcome
    // message) is recorded through its forwarded-message operation.
    virtual std::shared_ptr<QXClientDelegate> messagesControllerClientDelegate() { return nullptr; }
    // The chat partners' manager ignores contacts leaving the list while a list is deleted.
    virtual void disableContactRemovalObserving() {}
    virtual void enableContactRemovalObserving() {}
    // The invitations list drops the user's invitations of the type ("game", "preGame").
    virtual void removeInvitationWithUserIdAndType(const QString& /*userId*/, const QString& /*type*/) {}
    // The avatar manager's version for a number text (0: no avatar); by default the
    // application's avatar manager's.
    virtual quint32 avatarVersionForUin(const QString& uin)
    {
        const auto avatars = QXAvatarManagerInterface::shared();
        return avatars ? avatars->avatarVersionForUin(uin) : 0;
    }
    virtual void setAvatarVersionTimestampForUin(quint32 version, const QDateTime& timestamp, const QString& uin)
    {
        if (const auto avatars = QXAvatarManagerInterface::shared())
            avatars->setAvatarVersionTimestampForUin(version, timestamp, uin);
    }
    // The gift of the profile's own number.
    virtual void setUserGift(const std::shared_ptr<QXContactGift>& /*gift*/) {}
};
