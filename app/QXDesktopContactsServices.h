#pragma once

#include "modules/contacts/QXContactsManagerServices.h"

#include <memory>

class QXContextMutable;

// The contacts manager's services in the desktop client, one per profile context: numbers
// leaving or joining the list reach the messages controller's listening for unknown chat
// partners (and a text this account sent is recorded by it); the chat partners' manager stops
// following removals while a whole list is deleted; a game finished with someone drops their
// game invitations from the invitations list. The context is held weakly: it owns the
// contacts manager that owns this.
class QXDesktopContactsServices : public QXContactsManagerServices {
public:
    explicit QXDesktopContactsServices(std::weak_ptr<QXContextMutable> context) : context_(std::move(context)) {}

    void resetListeningForUnknownInterlocutor(qint64 uin) override;
    void listenForUnknownInterlocutor(qint64 uin) override;
    std::shared_ptr<QXClientDelegate> messagesControllerClientDelegate() override;
    void disableContactRemovalObserving() override;
    void enableContactRemovalObserving() override;
    void removeInvitationWithUserIdAndType(const QString& userId, const QString& type) override;

private:
    std::weak_ptr<QXContextMutable> context_;
};
