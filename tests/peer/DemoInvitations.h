#pragma once

#include "platform/foundation/Clock.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace peer {

class ConfigurationService;
class DemoAnswers;
class IMServer;
class InvitationsService;
class NotificationServices;
class TestCertificateAuthority;
class WebServiceFixture;

// The demo account's invitations: the invitations service and the notification services that
// answer it, and the demo contacts who answer and send invitations through server events.
// - A game invitation to a demo contact, the echo contact too, is accepted at once (an
//   "invitations/p2p-games/accept" notification from that contact, then the game in progress in
//   a "p2p-games/list" event); each plays from its bot seat (DemoGames). Every later sign-in
//   names again, in one such event, each game accepted whose play has no result yet.
// - Contact invitations to directory people are recorded by the service.
// - A minute after each sign-in of the account, `gameInviter` invites it to a game and
//   directory person `contactInviter` to contacts, each with answer buttons from the service,
//   until the user answers that invitation (DemoAnswers): the same invitation under the same
//   notification at each sign-in; nobody asks to be a contact who is one already.
// Timers run on fnd::Clock.
class DemoInvitations {
public:
    struct People {
        std::int32_t own;
        std::int32_t gameInviter;
        QString gameInviterName;
        std::int32_t contactInviter;
        QString contactInviterName;
        // The name of a person the account invites, as notifications about them name them.
        std::function<QString(std::int32_t)> nameOf;
        // Whether the person is on the account's contact list.
        std::function<bool(std::int32_t)> isContact;
        // Whether the account's last game (by its id) with the person has its result.
        std::function<bool(std::int32_t, int)> gameHasResult;
    };
    static constexpr double kInvitationDelaySeconds = 60.0;
    // The game the demo contact proposes ("Warcaby").
    static inline const QString kProposedGame = QStringLiteral("13");

    DemoInvitations(const TestCertificateAuthority& authority, WebServiceFixture& web, IMServer& im,
                    ConfigurationService& configuration, const QString& token, DemoAnswers& answers, People people);
    ~DemoInvitations();
    DemoInvitations(const DemoInvitations&) = delete;
    DemoInvitations& operator=(const DemoInvitations&) = delete;

    InvitationsService& service() { return *service_; }
    // The demo's notifications services (web apps' notifications are recorded there too).
    NotificationServices& notifications() { return *notifications_; }
    // The invitation ids the demo's people sent to the account, once sent.
    QString gameInvitationId() const { return gameInvitationId_; }
    QString contactInvitationId() const { return contactInvitationId_; }

private:
    // A notification `id` from `sender`: its text is the sender's name followed by `action`.
    QJsonObject notificationItem(const QString& id, std::int32_t sender, const QString& senderName, const QString& subtype,
                                 const QJsonObject& args, const QString& action);
    // A "notifications/new" event with the item to the account's open sessions.
    void send(const QJsonObject& item);
    void inviteTheAccount();
    // A "p2p-games/list" event to the account's open sessions: its games accepted and without
    // a result are in progress, each the account's move (the bots answer at once).
    void announceGamesInProgress();

    IMServer& im_;
    DemoAnswers& answers_;
    People people_;
    std::unique_ptr<InvitationsService> service_;
    std::unique_ptr<NotificationServices> notifications_;
    QString gameInvitationId_;
    QString contactInvitationId_;
    // The game accepted last by each opponent, by its id.
    std::map<std::int32_t, QString> gamesAccepted_;
    int nextReceived_ = 9001;
    fnd::Clock::TaskId inviteTask_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace peer
