#pragma once

#include "accounts/QXPublicDirectoryPerson.h"

#include <functional>
#include <memory>
#include <optional>

class QXAPIDataEngine;
class QXAPIDataRequest;
class QXChatsInterlocutorContactManager;
class QXClientDelegate;
class QXContactsManager;
class QXContextMutable;
class QXEdiscManager;
class QXHistoryStatusManager;
class QXInvitationsList;
class QXMessagesController;
class QXNotificationCenter;
class QXStatusDescriptionHistory;

// A context member that also observes the profile's client.
template <class Member>
struct QXContextClientObserver {
    std::shared_ptr<Member> member;
    std::shared_ptr<QXClientDelegate> observer; // the same object, as the client's delegate

    // In the maker, where Member is complete: QXContextClientObserver<T>::of(std::make_shared<T>(…)).
    static QXContextClientObserver of(std::shared_ptr<Member> made) { return {made, made}; }
};

// How a profile context makes the members that belong to the subsystems above the accounts
// (chat model, contacts, statuses, e-disc, invitations). Each subsystem registers its maker at
// start-up (QXContextMutable::setMemberMakers); a member without a maker stays empty. A maker
// runs under the context's lock and may read other members of the context.
struct QXContextMemberMakers {
    std::function<QXContextClientObserver<QXMessagesController>(const std::shared_ptr<QXContextMutable>&)> messagesController;
    std::function<QXContextClientObserver<QXNotificationCenter>(const std::shared_ptr<QXContextMutable>&)> notificationCenter;
    std::function<QXContextClientObserver<QXContactsManager>(const std::shared_ptr<QXContextMutable>&)> contactsManager;
    std::function<std::shared_ptr<QXChatsInterlocutorContactManager>(const std::shared_ptr<QXContextMutable>&)>
        interlocutorsManager;
    std::function<std::shared_ptr<QXHistoryStatusManager>(const std::shared_ptr<QXContextMutable>&)> historyStatusManager;
    // The history manager as the profile records into it (its type is the status subsystem's).
    std::function<std::shared_ptr<QXStatusDescriptionHistory>(const std::shared_ptr<QXHistoryStatusManager>&)>
        statusDescriptionHistory;
    std::function<std::shared_ptr<QXInvitationsList>(const std::shared_ptr<QXContextMutable>&)> invitationsList;
    // The e-disc request types are registered in the context's engine before the manager is made.
    std::function<void(QXAPIDataEngine&)> registerEdiscRequestsInAPIDataEngine;
    std::function<std::shared_ptr<QXEdiscManager>(const std::shared_ptr<QXContextMutable>&)> ediscManager;
    // The public directory, for the profile's own data: its request types registered in the
    // context's engine, and the first person of a finished request of the type
    // "kQXPubDirAPIGetUserData" whose answer has status 0 (none otherwise).
    std::function<void(QXAPIDataEngine&)> registerPubDirRequestsInAPIDataEngine;
    std::function<std::optional<QXPublicDirectoryPerson>(const QXAPIDataRequest&)> publicDirectoryPersonOfRequest;
    // The request ended with an answer the directory meant (one that carries a status), not a
    // failure on the way or a page of something else.
    std::function<bool(const QXAPIDataRequest&)> publicDirectoryAnswered;
};
