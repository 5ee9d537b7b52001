#include "tests/peer/DemoInvitations.h"

#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/ConfigurationService.h"
#include "tests/peer/DemoAnswers.h"
#include "tests/peer/DemoNotificationIcons.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/InvitationsService.h"
#include "tests/peer/web/NotificationServices.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace peer {

namespace {

const QString kGameSubtype = QStringLiteral("invitations/p2p-games");
const QString kAcceptSubtype = QStringLiteral("invitations/p2p-games/accept");
const QString kContactSubtype = QStringLiteral("invitations/contacts");
// The template the demo's game notifications name: it repeats the body as sent and gives the
// notification the games' icon, as the service does for its games, so that a game invitation
// and its answer show a game pad in a chat and in the notifications list rather than the bell
// of any other note.
const QString kGameTemplate = QStringLiteral("demo/p2p-games");
const QString kGameIconId = QStringLiteral("p2p-games");

} // namespace

DemoInvitations::DemoInvitations(const TestCertificateAuthority& authority, WebServiceFixture& web, IMServer& im,
                                 ConfigurationService& configuration, const QString& token, DemoAnswers& answers,
                                 People people)
    : im_(im), answers_(answers), people_(std::move(people))
{
    service_ = std::make_unique<InvitationsService>(QString::number(people_.own), token, authority);
    notifications_ = std::make_unique<NotificationServices>(web);
    // The client's reports of what it did with a notification answer the demo's questions.
    notifications_->onState = [this](const QString& id, const QString& state) { answers_.noteState(id, state); };
    notifications_->iconPicture = &DemoNotificationIcons::picture;
    notifications_->templates.insert(
        kGameTemplate,
        NotificationServices::templateWith(
            QStringLiteral("%text.0%"),
            QJsonObject{{QStringLiteral("text"), QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                             {QStringLiteral("textField"), QStringLiteral("body")}}}},
            kGameIconId));
    // A client keeps the table it was given and takes only a newer one: a data root that signed
    // in before the demo had this template holds version 1, empty.
    notifications_->templatesVersion = 2;
    configuration.setAPIURL(QStringLiteral("invitations"), service_->baseURL().toString());
    configuration.setAPIEntry(QStringLiteral("notifications"),
                              QJsonObject{{QStringLiteral("url"), notifications_->notificationsBase()},
                                          {QStringLiteral("templates"), notifications_->templatesBase()},
                                          {QStringLiteral("icons"), notifications_->iconsBase()}});

    std::weak_ptr<int> alive = lifetime_;
    service_->setInvitationObserver([this, alive](const InvitationsService::Sent& sent) {
        if (sent.contextType != QStringLiteral("game"))
            return; // contact invitations are only recorded
        bool numeric = false;
        const std::int32_t invited = sent.recipient.toInt(&numeric);
        if (!numeric)
            return;
        // The answer comes a moment after the invitation's own answer, as a person's would.
        const InvitationsService::Sent answered = sent;
        fnd::Clock::shared()->schedule(fnd::seconds(1.0), [this, alive, answered, invited] {
            if (!alive.lock())
                return;
            service_->closeSent(answered.id);
            // The answer names no invitation: a notification that does is one still to be
            // answered, and the client would ask the service for the buttons of this closed one.
            const QString name = people_.nameOf ? people_.nameOf(invited) : QString();
            send(notificationItem(answers_.newId(), invited, name, kAcceptSubtype,
                                  QJsonObject{{QStringLiteral("gameId"), answered.contextId}},
                                  QStringLiteral("przyjmuje zaproszenie do gry")));
            gamesAccepted_[invited] = answered.contextId;
            announceGamesInProgress();
        });
    });

    im_.addLoginObserver([this, alive](IMSession& session) {
        if (!alive.lock() || !session.account() || session.account()->number != people_.own)
            return;
        // The client forgets its games at a sign-in: the server names those still going on.
        announceGamesInProgress();
        if (inviteTask_)
            fnd::Clock::shared()->cancel(inviteTask_);
        inviteTask_ = fnd::Clock::shared()->schedule(fnd::seconds(kInvitationDelaySeconds), [this, alive] {
            if (!alive.lock())
                return;
            inviteTask_ = 0;
            inviteTheAccount();
        });
    });
}

DemoInvitations::~DemoInvitations()
{
    if (inviteTask_)
        fnd::Clock::shared()->cancel(inviteTask_);
}

void DemoInvitations::inviteTheAccount()
{
    const QList<InvitationsService::Button> buttons = {
        {QStringLiteral("Akceptuj"), QStringLiteral("accepted"), std::nullopt},
        {QStringLiteral("Odrzuć"), QStringLiteral("rejected"), std::nullopt},
    };
    // Each sign-in brings the invitations again, the same ones, until the user answers them.
    if (!answers_.wasAnswered(kGameSubtype))
        send(answers_.itemAsking(kGameSubtype, [&](const QString& id) {
            gameInvitationId_ = QString::number(nextReceived_++);
            service_->addReceived({gameInvitationId_, QString::number(people_.gameInviter), people_.gameInviterName, kProposedGame,
                                   QStringLiteral("zaprasza Cię do gry w warcaby."), buttons});
            return notificationItem(id, people_.gameInviter, people_.gameInviterName, kGameSubtype,
                                    QJsonObject{{QStringLiteral("invitationId"), gameInvitationId_},
                                                {QStringLiteral("gameId"), kProposedGame.toInt()}},
                                    QStringLiteral("zaprasza Cię do gry w warcaby."));
        }));

    const bool contactAlready = people_.isContact && people_.isContact(people_.contactInviter);
    if (!answers_.wasAnswered(kContactSubtype) && !contactAlready)
        send(answers_.itemAsking(kContactSubtype, [&](const QString& id) {
            contactInvitationId_ = QString::number(nextReceived_++);
            service_->addReceived({contactInvitationId_, QString::number(people_.contactInviter), people_.contactInviterName, QString(),
                                   QStringLiteral("chce dodać Cię do kontaktów."), buttons});
            return notificationItem(id, people_.contactInviter, people_.contactInviterName, kContactSubtype,
                                    QJsonObject{{QStringLiteral("invitationId"), contactInvitationId_}},
                                    QStringLiteral("chce dodać Cię do kontaktów."));
        }));
}

void DemoInvitations::announceGamesInProgress()
{
    std::erase_if(gamesAccepted_, [&](const auto& game) {
        return people_.gameHasResult && people_.gameHasResult(game.first, game.second.toInt());
    });
    if (gamesAccepted_.empty())
        return;
    QJsonArray items;
    for (const auto& [opponent, gameId] : gamesAccepted_)
        items.append(QJsonObject{{QStringLiteral("appId"), gameId},
                                 {QStringLiteral("inProgress"), true},
                                 {QStringLiteral("opponents"), QJsonArray{opponent}},
                                 {QStringLiteral("activePlayer"), people_.own}});
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson(QJsonDocument::Compact);
    for (IMSession* session : im_.openSessionsOf(people_.own))
        im_.serverNotices().sendEvent(*session, 0, data, QStringLiteral("p2p-games/list"));
}

QJsonObject DemoInvitations::notificationItem(const QString& id, std::int32_t sender, const QString& senderName,
                                              const QString& subtype, const QJsonObject& args, const QString& action)
{
    // The text names its sender, as the service's completed texts do: the row in the recent
    // list shows this text alone.
    const QString body = senderName.isEmpty() ? action : senderName + QLatin1Char(' ') + action;
    QJsonObject from{{QStringLiteral("id"), sender}};
    if (!senderName.isEmpty())
        from.insert(QStringLiteral("label"), senderName);
    QJsonObject item{{QStringLiteral("id"), id},
                     {QStringLiteral("subtype"), subtype},
                     {QStringLiteral("releaseAt"), QDateTime::currentSecsSinceEpoch()},
                     {QStringLiteral("sender"), from},
                     {QStringLiteral("args"), args},
                     {QStringLiteral("body"), body}};
    if (subtype.startsWith(kGameSubtype))
        item.insert(QStringLiteral("template"), kGameTemplate);
    return item;
}

void DemoInvitations::send(const QJsonObject& item)
{
    const QByteArray data =
        QJsonDocument(QJsonObject{{QStringLiteral("items"), QJsonArray{item}}}).toJson(QJsonDocument::Compact);
    for (IMSession* session : im_.openSessionsOf(people_.own))
        im_.serverNotices().sendEvent(*session, 0, data, QStringLiteral("notifications/new"));
}

} // namespace peer
