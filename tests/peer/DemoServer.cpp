#include "tests/peer/DemoServer.h"

#include "tests/peer/AccountEvents.h"
#include "tests/peer/AccountPagesService.h"
#include "tests/peer/AccountSettingsService.h"
#include "tests/peer/AdService.h"
#include "tests/peer/AppsService.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/ConferenceService.h"
#include "tests/peer/ConfigurationService.h"
#include "tests/peer/ContactListService.h"
#include "tests/peer/DemoAccountPage.h"
#include "tests/peer/DemoAds.h"
#include "tests/peer/DemoAnswers.h"
#include "tests/peer/DemoApps.h"
#include "tests/peer/DemoConferences.h"
#include "tests/peer/DemoAvatars.h"
#include "tests/peer/DemoEdisc.h"
#include "tests/peer/DemoOffers.h"
#include "tests/peer/DemoKeptArchive.h"
#include "tests/peer/DemoKeptConferences.h"
#include "tests/peer/DemoKeptEdiscFiles.h"
#include "tests/peer/DemoKeptEdiscNumbers.h"
#include "tests/peer/DemoKeptLists.h"
#include "tests/peer/DemoKeptRelay.h"
#include "tests/peer/DemoKeptShares.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/DemoLife.h"
#include "tests/peer/DemoInvitations.h"
#include "tests/peer/DemoNotifications.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/ExtendedStatuses.h"
#include "tests/peer/web/ImageService.h"
#include "tests/peer/web/WebRequest.h"
#include "tests/peer/DemoMail.h"
#include "tests/peer/MailService.h"
#include "tests/peer/PublicDirectoryService.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/InvitationsService.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/LastConversationsService.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/MessagesRelay.h"

#include "tests/peer/TestCertificateAuthority.h"

#include <algorithm>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

namespace peer {

namespace {

const QStringList kNames = {
    QStringLiteral("Echo"),    QStringLiteral("Ania"),   QStringLiteral("Bartek"), QStringLiteral("Celina"),
    QStringLiteral("Darek"),   QStringLiteral("Ewa"),    QStringLiteral("Franek"), QStringLiteral("Gosia"),
    QStringLiteral("Henryk"),  QStringLiteral("Iza"),    QStringLiteral("Janek"),  QStringLiteral("Kasia"),
};

const QStringList kDescriptions = {
    QStringLiteral("na spacerze"), QStringLiteral("w pracy"),   QStringLiteral("zaraz wracam"),
    QStringLiteral("kawa!"),       QStringLiteral("w podróży"), QStringLiteral("czytam"),
};

// Available, busy and not available, with and without a description.
const std::uint32_t kStatuses[] = {2, 4, 3, 5, 1, 21};

} // namespace

DemoServer::DemoServer(const TestCertificateAuthority& authority, Settings settings) : settings_(std::move(settings))
{
    state_ = std::make_unique<DemoState>(settings_.folder);
    answers_ = std::make_unique<DemoAnswers>(*state_);
    im_ = std::make_unique<IMServer>(authority);
    balancer_ = std::make_unique<LoadBalancer>(authority);
    configuration_ = std::make_unique<ConfigurationService>(authority);
    contacts_ = std::make_unique<ContactListService>(authority);
    // A fresh token each run: nothing here is a secret worth keeping.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    accountSettings_ = std::make_unique<AccountSettingsService>(settings_.number, token, authority);
    pages_ = std::make_unique<AccountPagesService>(authority);
    relay_ = std::make_unique<MessagesRelay>(*im_);
    directory_ = std::make_unique<PublicDirectoryService>(authority, token);
    web_ = WebServiceFixture::https(authority);
    apps_ = std::make_unique<AppsService>(*web_, settings_.number, token);
    mail_ = std::make_unique<MailService>(*web_, settings_.number, settings_.password);
    mail_->setInboxPage([mail = mail_.get()](const QString& theme) { return DemoMail::inboxPage(theme, mail->readLetters()); });
    // The web applications' sign-in is the portal's, on the mail's host too: the client holds
    // it from every sign-in on and opens the mail with it instead of the mail's form.
    mail_->acceptSignInCookie(AppsService::kCookieName, apps_->authorizationCookieValue());
    extendedStatuses_ = std::make_unique<ExtendedStatuses>(*im_);
    images_ = std::make_unique<ImageService>(*web_);
    edisc_ = std::make_unique<EdiscService>(token, settings_.number, authority);
    archive_ = std::make_unique<ArchiveService>(settings_.number, token, authority);
    lastConversations_ = std::make_unique<LastConversationsService>(settings_.number, token, authority);
    history_ = std::make_unique<DemoHistory>(*archive_, *lastConversations_, settings_.number);
    keptLists_ = std::make_unique<DemoKeptLists>(*state_, *contacts_, *lastConversations_, settings_.number);
    keptArchive_ = std::make_unique<DemoKeptArchive>(*state_, *archive_, *history_,
                                                     edisc_->fixture().url(QStringLiteral("/p/")).toString());
    // A text to the account, in a conference too, waits until a session of it acknowledges it, as
    // on a real server.
    relay_->setKeepsTextsUntilAcknowledged(true);
    im_->conferences().setKeepsTextsUntilAcknowledged(true);
    keptRelay_ = std::make_unique<DemoKeptRelay>(*state_, *relay_, im_->conferences());
    keptRelay_->takeKeptRelay();

    const std::int32_t own = settings_.number.toInt();
    const QString ownName = QStringLiteral("Jan Demo");
    im_->addAccount({own, QString(), settings_.password});
    balancer_->pointTo(QStringLiteral("127.0.0.1"), im_->port());
    contacts_->addAccount(settings_.number, token);
    contacts_->attachIMServer(*im_);
    pages_->addAccount(settings_.number, token, QUuid::createUuid().toString(QUuid::WithoutBraces));

    configuration_->setAPIURL(QStringLiteral("appmsg"), balancer_->baseURL());
    configuration_->setAPIURL(QStringLiteral("unicontacter"), contacts_->baseURL().toString());
    configuration_->setAPIURL(QStringLiteral("account-settings"), accountSettings_->baseURL().toString());
    configuration_->setAPIURL(QStringLiteral("pubdir"), directory_->baseURL().toString());
    configuration_->setAPIURL(QStringLiteral("extapps"), apps_->serviceURL());
    configuration_->setAPIURL(QStringLiteral("edisc"), edisc_->baseURL().toString());
    // The token goes out at login before anything the demo's parts offer then, as on a real server.
    im_->addLoginObserver([token](IMSession& session) { sendAccessToken(session, token); });
    demoEdisc_ = std::make_unique<DemoEdisc>(*edisc_, *im_, *extendedStatuses_, own,
                                             std::vector<DemoEdisc::Friend>{{kFirstContactNumber + 1, kNames.value(1)},
                                                                            {kFirstContactNumber + 2, kNames.value(2)},
                                                                            {kFirstContactNumber + 3, kNames.value(3)}});
    // The own files first: the shares' links come back into the folders they lie in.
    keptEdiscFiles_ = std::make_unique<DemoKeptEdiscFiles>(
        settings_.folder.isEmpty() ? QString() : settings_.folder + QStringLiteral("/edisc"), *edisc_);
    keptEdiscFiles_->takeKeptFiles();
    demoEdisc_->sendOwedCopies();
    keptShares_ = std::make_unique<DemoKeptShares>(*state_, *edisc_);
    keptShares_->takeKeptShares();
    keptEdiscNumbers_ = std::make_unique<DemoKeptEdiscNumbers>(*state_, *edisc_);
    keptEdiscNumbers_->takeKeptNumbers();
    configuration_->setAPIURL(QStringLiteral("archive"), archive_->baseURL().toString());
    configuration_->setAPIURL(QStringLiteral("conversations"), lastConversations_->baseURL().toString());
    // The chat pages fetch older messages only while the account keeps an archive.
    accountSettings_->setSetting(QStringLiteral("aol_enabled"), QStringLiteral("ON"));
    configuration_->setAPIEntry(QStringLiteral("avatars"), QJsonObject{{QStringLiteral("url"), web_->baseURL().toString()},
                                                                       {QStringLiteral("res"), web_->url(QStringLiteral("/avatars")).toString()}});
    configuration_->setOutletEntry(QStringLiteral("auth"), QJsonObject{{QStringLiteral("embedded"), apps_->outletTemplate()}});
    configuration_->setInternalAppEntry(QStringLiteral("mail"), QJsonObject{{QStringLiteral("url"), web_->url(MailService::kPath).toString()}});
    // People to find and add: one with every detail, one hiding its city, and a bot.
    const Person stranger{3000001, QStringLiteral("Zofia Wiśniewska")};
    const Person privateCity{3000002, QStringLiteral("Marek")};
    const Person bot{3000003, QStringLiteral("Pogodynka")};
    directory_->addPerson(QString::number(stranger.number),
                          {{QStringLiteral("label"), stranger.name}, {QStringLiteral("city"), QStringLiteral("Łódź")},
                           {QStringLiteral("age"), 29}, {QStringLiteral("gender"), 1},
                           {QStringLiteral("cellphone"), QStringLiteral("600 100 200")},
                           {QStringLiteral("phone"), QStringLiteral("42 123 45 67")},
                           {QStringLiteral("email"), QStringLiteral("zofia@example.pl")},
                           {QStringLiteral("wwwUrl"), QStringLiteral("http://zofia.example.pl")}});
    directory_->addPerson(QString::number(privateCity.number),
                          {{QStringLiteral("label"), privateCity.name}, {QStringLiteral("age"), 41}, {QStringLiteral("gender"), 2},
                           {QStringLiteral("city"), QJsonObject{{QStringLiteral("_content"), QStringLiteral("Gdańsk")},
                                                                {QStringLiteral("_priv"), 5}}}});
    directory_->addPerson(QString::number(bot.number),
                          {{QStringLiteral("label"), bot.name},
                           {QStringLiteral("properties"), QJsonObject{{QStringLiteral("_content"), QJsonObject{{QStringLiteral("bot"), true}}}}}});
    // The own account publishes itself too: the profile takes its name, age, gender and city,
    // which its own page ("Mój profil" of the menu) shows with its number and mail address.
    const DemoAccountPage::Account ownAccount{settings_.number, ownName, 34, 2, QStringLiteral("Warszawa"),
                                              settings_.number + QStringLiteral("@qx.pl"),
                                              web_->url(QStringLiteral("/avatars/%1/s,104x104").arg(settings_.number)).toString()};
    directory_->addPerson(settings_.number, {{QStringLiteral("label"), ownAccount.name}, {QStringLiteral("age"), ownAccount.age},
                                             {QStringLiteral("gender"), ownAccount.gender}, {QStringLiteral("city"), ownAccount.city}});
    pages_->setPageMaker([ownAccount](const WebRequest& request) {
        return DemoAccountPage::page(ownAccount, request.query().queryItemValue(QStringLiteral("theme")));
    });
    extendedStatuses_->setPublicDirectory(std::uint32_t(own), QByteArrayLiteral("1700000000"));
    configuration_->setAPIEntry(QStringLiteral("authcenter"), QJsonObject{{QStringLiteral("tokenUrl"), pages_->tokenURLTemplate()}});
    configuration_->setInternalAppEntry(QStringLiteral("authcenter"),
                                        QJsonObject{{QStringLiteral("migrationUrl"), pages_->migrationURLTemplate()},
                                                    {QStringLiteral("editProfileUrl"), pages_->editProfileURLTemplate()}});

    const int contactCount = std::max(settings_.contacts, kContactCount);
    for (int i = 0; i < contactCount; ++i) {
        const Person person{kFirstContactNumber + i, i < kNames.size() ? kNames.value(i) : QStringLiteral("Kontakt %1").arg(i + 1)};
        people_.push_back(person);
        contacts_->addContact(settings_.number, {{QStringLiteral("QXNumber"), QString::number(person.number)},
                                                 {QStringLiteral("ShowName"), person.name}});
        directory_->addPerson(QString::number(person.number), {{QStringLiteral("label"), person.name}});
        MessagesRelay::Presence presence;
        presence.status = i % 3 == 0 ? 2 : (i % 3 == 1 ? 3 : 1);
        presence.capabilities = demoEdisc_->capabilitiesOf(person.number);
        if (i >= kContactCount && MessagesRelay::statusCarriesDescription(presence.status))
            presence.description = kDescriptions.value(i % kDescriptions.size()).toUtf8();
        relay_->setStandInPresence(person.number, presence);
        // Most contacts have an avatar; every fourth has none.
        if (i % 4 != 3)
            extendedStatuses_->setAvatar(std::uint32_t(person.number), 1, QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC));
    }
    // Each person's name by number, for their avatars, invitations and feed.
    directoryNames_ = {{stranger.number, stranger.name}, {privateCity.number, privateCity.name}, {bot.number, bot.name},
                       {own, ownName}};
    const auto nameOf = [this](qint64 number) { return personName(number); };
    // Each person's avatar shows their initials on a colour of their own.
    images_->avatarPainter = [nameOf](qint64 number, int width, int height) { return demoAvatar(nameOf(number), number, width, height); };
    // The own avatar is set with the session's token; the server then announces its new version,
    // as the avatar servers do.
    images_->uploadToken = token.toUtf8();
    ExtendedStatuses* statuses = extendedStatuses_.get();
    images_->avatarUploaded = [statuses, own, uploads = std::uint32_t(0)](qint64 number) mutable {
        if (number != own)
            return;
        statuses->setAvatar(std::uint32_t(own), ++uploads, fnd::Clock::shared()->now());
        statuses->announce(std::uint32_t(own));
    };

    ContactListService* contacts = contacts_.get();
    const auto isContact = [contacts, number = settings_.number](std::int32_t person) {
        return contacts->contactWithQXNumber(number, QString::number(person)).has_value();
    };
    invitations_ = std::make_unique<DemoInvitations>(
        authority, *web_, *im_, *configuration_, token, *answers_,
        DemoInvitations::People{own, people_[1].number, people_[1].name, stranger.number, stranger.name, nameOf, isContact,
                                [this, own](std::int32_t person, int gameId) {
                                    return games_ && games_->server().hasResult(own, person, gameId);
                                }});

    // The feed, the games and the history of the demo are the named people's.
    const std::vector<Person> named(people_.begin(), people_.begin() + std::min<std::size_t>(people_.size(), kContactCount));
    std::vector<DemoLife::Person> lifePeople;
    for (const Person& person : named)
        if (person.number != kEchoNumber)
            lifePeople.push_back({person.number, person.name, 0});
    ads_ = std::make_unique<DemoAds>(authority, *configuration_);
    AdService* adService = &ads_->service();
    offers_ = std::make_unique<DemoOffers>(*state_, [adService] { return adService->loginAdMayBeOnScreen(); });
    demoEdisc_->setOffers(offers_.get(), answers_.get());
    life_ = std::make_unique<DemoLife>(*web_, *im_, *configuration_, *state_, token, DemoLife::Person{own, ownName, ownAccount.gender},
                                       std::move(lifePeople), DemoLife::Person{stranger.number, stranger.name, 0});
    notifications_ = std::make_unique<DemoNotifications>(
        *im_, life_->service(), *edisc_, *answers_, DemoNotifications::People{own, ownName, ownAccount.gender, people_[2].number, people_[2].name});
    // Everybody but the last few contacts has a history.
    QList<std::int32_t> withHistory;
    if (settings_.history > 0) {
        for (std::size_t i = 0; i < std::min<std::size_t>(people_.size(), kHistoryChats); ++i)
            withHistory << people_[i].number;
        history_->seedAtScale(withHistory, settings_.history, keptLists_->historyTime(fnd::Clock::shared()->now().toSecsSinceEpoch()));
    } else {
        for (int i = 0; i < kContactCount - 3; ++i)
            withHistory << people_[std::size_t(i)].number;
        history_->seed(withHistory, keptLists_->historyTime(fnd::Clock::shared()->now().toSecsSinceEpoch()));
    }
    keptArchive_->takeKeptArchive();
    // Whatever the record lost, no id goes out again that the archive or the e-disc's files show.
    keptRelay_->raiseNextIds(keptArchive_->highestTextId() + 1, keptArchive_->highestConferenceTextId() + 1);
    keptEdiscNumbers_->raisePastPublicLink(keptArchive_->highestPublicLink());
    keptLists_->takeKeptLists();

    MessagesRelay* relay = relay_.get();
    DemoKeptArchive* history = keptArchive_.get();
    relay_->setTextObserver([this, relay](std::int32_t sender, std::int32_t receiver, const std::string& text) {
        if (receiver == kEchoNumber)
            answerEchoLater([relay, sender, text] { return relay->sendTextFromTo(kEchoNumber, sender, "Echo: " + text); });
    });
    // Every text between the account and anybody goes to the archive and the last
    // conversations before it is handed on, whoever sent it (the account, Echo, a demo
    // contact's link): a real server archives what it delivers, and one it cannot keep is
    // refused. Texts with no words (the pieces of an embedded picture) are not archived.
    relay_->keepText = [history, own](const MessagesRelay::RelayedText& text) {
        if ((text.sender != own && text.receiver != own) || !text.text || text.text->empty())
            return true;
        QStringList links;
        for (const std::string& link : text.links)
            links << QString::fromStdString(link);
        return history->addText(text.sender == own ? text.receiver : text.sender, QString::number(text.sender),
                                QString::fromStdString(*text.text), text.time, text.mid,
                                MessagesRelay::conversationIdOf(text.sender, text.receiver), links);
    };
    // Those who have the account among their own contacts (their chats offer "Zagraj") play,
    // each from its bot seat; the others' chats offer no game, so they sit nowhere.
    std::vector<std::int32_t> players;
    std::vector<std::int32_t> namedNumbers;
    for (const Person& person : named) {
        namedNumbers.push_back(person.number);
        if (demoEdisc_->capabilitiesOf(person.number) & DemoEdisc::kMutualAcquaintance)
            players.push_back(person.number);
    }
    games_ = std::make_unique<DemoGames>(authority, *web_, *configuration_, token, own, players);
    conferences_ = std::make_unique<DemoConferences>(*im_, own, namedNumbers);
    // The account's conferences reach each client that signs in, as the server keeps them: the
    // client shows a conference of the last conversations only when it knows it.
    im_->conferences().setSendsFullInfoDumpAfterLogin(true);
    // What is said in them goes to the archive and the last conversations first, as a contact's
    // texts do.
    im_->conferences().keepText = [history, own](const ConferenceService::Conference& conference, std::uint32_t sender,
                                                 const QString& text, std::uint64_t messageId, std::uint32_t time) {
        if (!conference.members.count(std::uint32_t(own)))
            return true;
        QStringList participants;
        for (const auto& [member, privileges] : conference.members)
            participants << QString::number(member);
        return history->addConferenceText(QString::number(conference.id, 16), participants.join(QLatin1Char(',')),
                                          QString::number(sender), text, time, messageId, conference.conversationId);
    };
    im_->conferences().onNoticeIdGiven = [history](std::uint64_t messageId) { history->addConferenceNotice(messageId); };
    if (settings_.history == 0 && withHistory.size() >= 3)
        conferences_->open(DemoHistory::kConferenceId.toULongLong(nullptr, 16), {withHistory.at(1), withHistory.at(2)});
    keptConferences_ = std::make_unique<DemoKeptConferences>(*state_, im_->conferences(), std::uint32_t(own));
    keptConferences_->takeKeptConferences();
    keptConferences_->raiseNextIds(keptArchive_->highestConferenceId() + 1, keptArchive_->highestConferenceConversationId() + 1);
    conferences_->joinTheInvited();
    demoApps_ = std::make_unique<DemoApps>(*apps_, *im_, *relay_, *offers_, own, people_[2].number);
    scheduleStatusChange();
    for (WebServiceFixture* fixture :
         {&configuration_->fixture(), &contacts_->fixture(), &accountSettings_->fixture(), &pages_->fixture(),
          &directory_->fixture(), web_.get(), &edisc_->fixture(), &archive_->fixture(), &lastConversations_->fixture(),
          &ads_->service().fixture(), &invitations_->service().fixture()})
        fixture->recordRequests(settings_.recordRequests);
    // What the start changed is on disk before anybody signs in.
    state_->flush();
}

DemoServer::~DemoServer()
{
    stop();
}

void DemoServer::stop()
{
    if (std::exchange(stopped_, true))
        return;
    if (statusTask_)
        fnd::Clock::shared()->cancel(std::exchange(statusTask_, 0));
    im_->setReachable(false);
    for (IMSession* session : im_->sessions())
        session->close();
    // Echo has the texts it was sent: what it would answer goes now, to wait for the account in
    // the kept record, rather than being lost with the run.
    for (auto& [task, answer] : std::exchange(echoAnswers_, {})) {
        fnd::Clock::shared()->cancel(task);
        answer();
    }
    conferences_->doWhatIsDue();
}

void DemoServer::answerEchoLater(std::function<bool()> answer, double seconds)
{
    std::weak_ptr<int> alive = lifetime_;
    const auto shared = std::make_shared<fnd::Clock::TaskId>(0);
    *shared = fnd::Clock::shared()->schedule(fnd::seconds(seconds), [this, alive, shared] {
        if (!alive.lock())
            return;
        const auto due = std::find_if(echoAnswers_.begin(), echoAnswers_.end(), [&](const auto& e) { return e.first == *shared; });
        if (due == echoAnswers_.end())
            return;
        std::function<bool()> answer = std::move(due->second);
        echoAnswers_.erase(due);
        // The text it answers was kept: its answer is not dropped for a disk full a moment.
        if (!answer())
            answerEchoLater(std::move(answer), kEchoRetrySeconds);
    });
    echoAnswers_.emplace_back(*shared, std::move(answer));
}

QUrl DemoServer::configurationBase() const
{
    return configuration_->baseURL();
}

double DemoServer::nextStatusInterval() const
{
    // Spread over the whole span without a random source, so that a test's clock meets the
    // same pauses as a user does.
    const int span = std::max(0, settings_.statusIntervalMax - settings_.statusIntervalMin) + 1;
    return settings_.statusIntervalMin + int((step_ * 17u + 7u) % std::uint32_t(span));
}

void DemoServer::scheduleStatusChange()
{
    std::weak_ptr<int> alive = lifetime_;
    statusTask_ = fnd::Clock::shared()->schedule(fnd::seconds(nextStatusInterval()), [this, alive] {
        if (!alive.lock())
            return;
        statusTask_ = 0;
        changeOneStatus();
        scheduleStatusChange();
    });
}

void DemoServer::changeOneStatus()
{
    // Everybody but the echo takes turns; each turn moves one person to the next status.
    ++step_;
    const Person& person = people_[1 + step_ % (people_.size() - 1)];
    MessagesRelay::Presence presence;
    presence.status = kStatuses[(step_ / 3) % std::size(kStatuses)];
    presence.capabilities = demoEdisc_->capabilitiesOf(person.number);
    if (MessagesRelay::statusCarriesDescription(presence.status))
        presence.description = kDescriptions.value(int(step_ % kDescriptions.size())).toUtf8();
    relay_->setStandInPresence(person.number, presence);
    ++statusChanges_;
}

QString DemoServer::personName(qint64 number) const
{
    // The contacts lie in one run of numbers.
    const qint64 index = number - kFirstContactNumber;
    if (index >= 0 && index < qint64(people_.size()))
        return people_[std::size_t(index)].name;
    return directoryNames_.value(number, QString::number(number));
}

} // namespace peer
