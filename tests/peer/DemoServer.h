#pragma once

#include "platform/foundation/Clock.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace peer {

class AccountPagesService;
class AppsService;
class AccountSettingsService;
class ArchiveService;
class ConfigurationService;
class ContactListService;
class DemoAds;
class DemoAnswers;
class DemoApps;
class DemoConferences;
class DemoLife;
class DemoInvitations;
class DemoKeptArchive;
class DemoKeptConferences;
class DemoKeptEdiscFiles;
class DemoKeptEdiscNumbers;
class DemoKeptLists;
class DemoKeptRelay;
class DemoKeptShares;
class DemoNotifications;
class DemoOffers;
class DemoState;
class DemoGames;
class DemoEdisc;
class EdiscService;
class DemoHistory;
class ExtendedStatuses;
class ImageService;
class IMServer;
class LastConversationsService;
class LoadBalancer;
class MailService;
class MessagesRelay;
class PublicDirectoryService;
class TestCertificateAuthority;
class WebServiceFixture;

// Everything a client needs to sign in and chat, on 127.0.0.1, for trying the client out: the
// configuration service (the client's only setting), the load balancer and IM server, the
// contact-list, account-settings and account-page services, a small public directory (the
// contacts and a few people not on the list, from 3000001 on), three web applications, the
// web mail, the e-disc, the online archive and the list of last conversations. One demo account
// has a dozen contacts whose statuses and descriptions change one contact at a time, every 20 to 60
// seconds as people's do (slow enough to read the list between two changes); one of them answers
// texts.
// The archive holds a few weeks of history with most contacts and one conference, and keeps
// what the account and the contacts write to each other from then on. Timers run on fnd::Clock.
class DemoServer {
public:
    struct Settings {
        QString number = QStringLiteral("1000001");
        QString password = QStringLiteral("demo1234");
        // The pause before each status change lies between these two, in whole seconds.
        int statusIntervalMin = 20;
        int statusIntervalMax = 60;
        // The account's contacts, at least twelve (the demo's named people; the others have
        // statuses and descriptions too) and, when not 0, texts of the archive spread
        // over the first 500 contacts in place of the few weeks of history.
        int contacts = 12;
        int history = 0;
        // Where the demo keeps, from run to run on one data root, what the user did (the
        // contact list, the recent chats, the feed, the notifications answered, the offers
        // raised, the shares accepted, what the archive took and lost) and the relay's message
        // ids and waiting texts; empty: nothing is kept past this run.
        QString folder;
        // Whether its web services record the requests they get, for a test to read back. A
        // demo run for a user reads none: every head and body would stay for the whole run.
        bool recordRequests = true;
    };
    struct Person {
        std::int32_t number;
        QString name;
    };
    static constexpr std::int32_t kFirstContactNumber = 2000001;
    // The contact that answers every text with its echo.
    static constexpr std::int32_t kEchoNumber = kFirstContactNumber;
    // Echo answers a second after a text; an answer the demo cannot keep yet (its disk full) is
    // tried again this often until it can.
    static constexpr double kEchoRetrySeconds = 5;
    static constexpr int kContactCount = 12;
    // The chats a history at scale is spread over.
    static constexpr std::size_t kHistoryChats = 500;

    DemoServer(const TestCertificateAuthority& authority, Settings settings);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Stops in order, once (the destructor stops a demo not stopped yet): the sessions are closed
    // first, since a client stopped together with the demo may look connected still, and what
    // is handed to such a session would never be read; then what is due is done: Echo's answers
    // go to the waiting list of the kept record, the demo contacts invited to a conference join
    // it and each conference's answer is said (to the archive and the last conversations).
    void stop();

    // The base the client's "--configuration-base" names.
    QUrl configurationBase() const;
    const Settings& settings() const { return settings_; }
    const std::vector<Person>& people() const { return people_; }
    // A person's name by number: the account, its contacts and the people only found in the
    // directory (their avatars show the initials of it); the number itself for anybody else.
    QString personName(qint64 number) const;
    // How many status changes the contacts have made so far.
    int statusChanges() const { return statusChanges_; }
    // The pause before the next status change (the same series on every run).
    double nextStatusInterval() const;

    IMServer& imServer() { return *im_; }
    ContactListService& contactList() { return *contacts_; }
    AccountPagesService& accountPages() { return *pages_; }
    MessagesRelay& relay() { return *relay_; }
    PublicDirectoryService& directory() { return *directory_; }
    DemoLife& life() { return *life_; }
    DemoInvitations& invitations() { return *invitations_; }
    DemoGames& games() { return *games_; }
    DemoAds& ads() { return *ads_; }
    AppsService& apps() { return *apps_; }
    EdiscService& edisc() { return *edisc_; }
    ImageService& images() { return *images_; }
    ArchiveService& archive() { return *archive_; }
    LastConversationsService& lastConversations() { return *lastConversations_; }

private:
    void changeOneStatus();
    void scheduleStatusChange();
    // Echo's answer `seconds` from now, or as the demo stops, whichever comes first; one that
    // does not go out (false) is tried again later.
    void answerEchoLater(std::function<bool()> answer, double seconds = 1.0);

    Settings settings_;
    // Before every part that keeps its record there, which ends before it.
    std::unique_ptr<DemoState> state_;
    std::unique_ptr<DemoAnswers> answers_;
    std::vector<Person> people_;
    QHash<qint64, QString> directoryNames_;
    std::unique_ptr<IMServer> im_;
    std::unique_ptr<LoadBalancer> balancer_;
    std::unique_ptr<ConfigurationService> configuration_;
    std::unique_ptr<ContactListService> contacts_;
    std::unique_ptr<AccountSettingsService> accountSettings_;
    std::unique_ptr<AccountPagesService> pages_;
    std::unique_ptr<MessagesRelay> relay_;
    std::unique_ptr<PublicDirectoryService> directory_;
    // The web applications (a list, the demo application's page, the cookie outlet) and the
    // web mail, which signs in with the demo account.
    std::unique_ptr<WebServiceFixture> web_;
    std::unique_ptr<AppsService> apps_;
    std::unique_ptr<MailService> mail_;
    // The contacts' avatars: their "avatar" statuses after each login and the pictures.
    std::unique_ptr<ExtendedStatuses> extendedStatuses_;
    std::unique_ptr<ImageService> images_;
    std::unique_ptr<DemoLife> life_;
    std::unique_ptr<DemoInvitations> invitations_;
    std::unique_ptr<DemoNotifications> notifications_;
    std::unique_ptr<DemoGames> games_;
    std::unique_ptr<DemoConferences> conferences_;
    std::unique_ptr<DemoAds> ads_;
    std::unique_ptr<DemoApps> demoApps_;
    // The demo account's e-disc: a few folders and files, and the outbox the chats send into.
    std::unique_ptr<EdiscService> edisc_;
    std::unique_ptr<ArchiveService> archive_;
    std::unique_ptr<LastConversationsService> lastConversations_;
    std::unique_ptr<DemoHistory> history_;
    std::unique_ptr<DemoKeptLists> keptLists_;
    std::unique_ptr<DemoKeptArchive> keptArchive_;
    std::unique_ptr<DemoKeptRelay> keptRelay_;
    std::unique_ptr<DemoKeptShares> keptShares_;
    std::unique_ptr<DemoKeptEdiscNumbers> keptEdiscNumbers_;
    // The user's own files, tickets and public links, beside the record.
    std::unique_ptr<DemoKeptEdiscFiles> keptEdiscFiles_;
    std::unique_ptr<DemoKeptConferences> keptConferences_;
    std::unique_ptr<DemoOffers> offers_;
    std::unique_ptr<DemoEdisc> demoEdisc_;
    fnd::Clock::TaskId statusTask_ = 0;
    std::vector<std::pair<fnd::Clock::TaskId, std::function<bool()>>> echoAnswers_;
    int statusChanges_ = 0;
    bool stopped_ = false;
    std::uint32_t step_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace peer
