#pragma once

// Stand-ins for the context members that the subsystems above the accounts make (the chat
// model, contacts, statuses, e-disc): each remembers the context it was made for and, when it
// observes the client, writes down the events it hears. The invitations list is the real one.

#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXContextMutable.h"
#include "modules/invitations/QXInvitationsList.h"

#include "protocol/QXClientDelegate.h"

#include <QStringList>

#include <atomic>

namespace accounts_test {

class RecordingMember : public QXClientDelegate {
public:
    RecordingMember(QString name, const std::shared_ptr<QXContextMutable>& context, QStringList* heard)
        : name(std::move(name)), context(context), heard(heard)
    {
    }
    void clientDidReceiveAccessToken(QXClient&, const QString&) override
    {
        if (heard)
            heard->append(name);
    }
    QString name;
    std::weak_ptr<QXContextMutable> context;
    QStringList* heard;
};

} // namespace accounts_test

class QXMessagesController : public accounts_test::RecordingMember {
    using RecordingMember::RecordingMember;
};
class QXNotificationCenter : public accounts_test::RecordingMember {
    using RecordingMember::RecordingMember;
};
class QXContactsManager : public accounts_test::RecordingMember {
    using RecordingMember::RecordingMember;
};
class QXChatsInterlocutorContactManager {};
class QXHistoryStatusManager {};
class QXEdiscManager {
public:
    bool engineHadEdiscRequests = false;
};

namespace accounts_test {

// Makers of the stand-ins; the observers write what they hear into `heard`. Each maker counts
// how often it ran.
struct MemberMakersForTest {
    QStringList heard;
    std::atomic<int> made{0};
    bool ediscRegistered = false;

    QXContextMemberMakers makers()
    {
        QXContextMemberMakers m;
        m.messagesController = [this](const std::shared_ptr<QXContextMutable>& context) {
            ++made;
            return QXContextClientObserver<QXMessagesController>::of(
                std::make_shared<QXMessagesController>(QStringLiteral("messages"), context, &heard));
        };
        m.notificationCenter = [this](const std::shared_ptr<QXContextMutable>& context) {
            ++made;
            return QXContextClientObserver<QXNotificationCenter>::of(
                std::make_shared<QXNotificationCenter>(QStringLiteral("notifications"), context, &heard));
        };
        m.contactsManager = [this](const std::shared_ptr<QXContextMutable>& context) {
            ++made;
            return QXContextClientObserver<QXContactsManager>::of(
                std::make_shared<QXContactsManager>(QStringLiteral("contacts"), context, &heard));
        };
        m.interlocutorsManager = [this](const std::shared_ptr<QXContextMutable>&) {
            ++made;
            return std::make_shared<QXChatsInterlocutorContactManager>();
        };
        m.historyStatusManager = [this](const std::shared_ptr<QXContextMutable>&) {
            ++made;
            return std::make_shared<QXHistoryStatusManager>();
        };
        m.invitationsList = [this](const std::shared_ptr<QXContextMutable>& context) {
            ++made;
            return std::make_shared<QXInvitationsList>(context);
        };
        m.registerEdiscRequestsInAPIDataEngine = [this](QXAPIDataEngine&) { ediscRegistered = true; };
        m.ediscManager = [this](const std::shared_ptr<QXContextMutable>&) {
            ++made;
            auto manager = std::make_shared<QXEdiscManager>();
            manager->engineHadEdiscRequests = ediscRegistered;
            return manager;
        };
        return m;
    }
};

} // namespace accounts_test
