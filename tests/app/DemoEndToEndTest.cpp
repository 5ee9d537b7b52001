#include "tests/app/DemoTestSupport.h"

#include "accounts/QXStatusCodes.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscPreviewViewController.h"
#include "modules/edisc/QXEdiscSentFile.h"
#include "modules/archive/QXArchiveAPI.h"
#include "modules/recent/QXConversationsAPI.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "shell/QXModuleController.h"
#include "shell/QXRootViewController.h"
#include "protocol/QXClient.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/DemoEdisc.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/LastConversationsService.h"
#include "tests/peer/ListenPorts.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/ClockedWait.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"

#include <QDateTime>
#include <QScopeGuard>

#include <algorithm>

namespace app_test {
namespace {

// What a newcomer's first run does: the demo server in this process, the desktop client's
// own start-up wiring, the demo account typed into the login screen.
using DemoEndToEndTest = DemoTest;

TEST_F(DemoEndToEndTest, TheDemoAccountSignsInImportsItsContactsAndSeesStatusesChange)
{
    // The desktop start-up's modules: the contact list, the chats and the web mail.
    for (const char* scheme : {"qx-contacts", "qx-chats", "qx-mail"})
        EXPECT_TRUE(QXModuleController::isURLSchemeHandled(QString::fromLatin1(scheme))) << scheme;

    ASSERT_NO_FATAL_FAILURE(signIn());

    const auto contacts = delegate->currentContext()->contactsManager();
    ASSERT_TRUE(contacts);
    ASSERT_TRUE(qxtest::runUntil([&] { return contacts->contacts().size() == std::size_t(peer::DemoServer::kContactCount); }));

    // A picture sent to a contact goes to the demo account's e-disc, signed in with the access token.
    const auto edisc = delegate->currentContext()->ediscManager();
    ASSERT_TRUE(edisc);
    const QByteArray picture(4096, 'j');
    edisc->sendFileFileNameToRecipient(picture, QStringLiteral("Obrazek_demo.jpg"), peer::DemoServer::kEchoNumber);
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->edisc().tickets().size() == 1 && !demo->edisc().tickets().front().file.isEmpty(); }));
    EXPECT_EQ(demo->edisc().tickets().front().file, picture);
    EXPECT_EQ(demo->edisc().tickets().front().fields.value(QStringLiteral("recipient")).toString(),
              QString::number(peer::DemoServer::kEchoNumber));

    // Statuses come after the list is told to the server, and keep changing.
    const auto statusOf = [&](std::int32_t number) {
        const auto found = contacts->contactWithUin(number);
        return found.empty() ? -1 : found.front()->statusCode();
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return statusOf(peer::DemoServer::kEchoNumber) == 2; }));
    QList<qint32> before;
    for (const auto& person : demo->people())
        before << statusOf(person.number);
    for (int i = 0; i < 6; ++i)
        clock->advance(fnd::seconds(demo->nextStatusInterval()));
    ASSERT_TRUE(qxtest::runUntil([&] {
        QList<qint32> now;
        for (const auto& person : demo->people())
            now << statusOf(person.number);
        return now != before;
    }));
    EXPECT_GE(demo->statusChanges(), 6);

    // At a pace a person can follow: after a change, nothing for 20 s, and the next one within
    // a minute.
    const int passed = demo->statusChanges();
    for (int half = 0; half < 122 && demo->statusChanges() == passed; ++half)
        clock->advance(fnd::seconds(0.5));
    ASSERT_EQ(demo->statusChanges(), passed + 1);
    clock->advance(fnd::seconds(19.4));
    EXPECT_EQ(demo->statusChanges(), passed + 1);
    clock->advance(fnd::seconds(41));
    EXPECT_EQ(demo->statusChanges(), passed + 2);
}

// Told when an answer came.
class Answers : public QXArchiveAPIDelegate, public QXConversationsAPIDelegate {
public:
    QStringList calls;
    QVariantList conversations;
    void AOLDataReceived() override { calls << QStringLiteral("archive"); }
    void AOLDataNotReceived() override { calls << QStringLiteral("no archive"); }
    void conversationsDataReceived(const QVariantList& list) override
    {
        conversations = list;
        calls << QStringLiteral("conversations");
    }
    void conversationsDataNotReceived() override { calls << QStringLiteral("no conversations"); }
};

TEST_F(DemoEndToEndTest, TheDemoAccountKeepsAnArchiveOfWeeksAndWhatItWritesToEcho)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto context = delegate->currentContext();
    // The chat pages fetch older messages only with the account's archive setting on.
    ASSERT_TRUE(qxtest::runUntil([&] { return QXPreferences::sharedPreferences()->archiveMessages(); }));

    const auto answers = std::make_shared<Answers>();
    const auto archive = QXArchiveAPI::initWithContextAndDelegate(context, answers);
    const std::int32_t ania = peer::DemoServer::kFirstContactNumber + 1;
    archive->lastMessagesRequestWithInterlocutorIDAndInterlocutorTypeAndNumberOfMessagesAndReferenceQxMessageIdAndReferenceConversationID(
        QString::number(ania), 1, 20, QString(), QString());
    ASSERT_TRUE(qxtest::runUntil([&] { return answers->calls.size() == 1; }));
    ASSERT_EQ(answers->calls.last(), QStringLiteral("archive"));
    const QVariantList older = archive->lastMessages().value(0).toList();
    ASSERT_EQ(older.size(), 20);
    const qint64 now = clock->now().toSecsSinceEpoch();
    const qint64 oldest = older.last().toMap().value(QStringLiteral("sentTime")).toLongLong();
    EXPECT_LT(oldest, now - 24 * 3600) << "history from days before";

    archive->interlocutorsRequest();
    ASSERT_TRUE(qxtest::runUntil([&] { return answers->calls.size() == 2; }));
    const QVariantList interlocutors = archive->interlocutors();
    EXPECT_GE(interlocutors.size(), peer::DemoServer::kContactCount - 3);
    EXPECT_TRUE(std::any_of(interlocutors.begin(), interlocutors.end(), [](const QVariant& v) {
        return v.toMap().value(QStringLiteral("interlocutorID")).toString() == peer::DemoHistory::kConferenceId;
    })) << "and one conference";

    // A text to Echo and its answer are kept, and Echo comes to the top of the last conversations.
    const QString echo = QString::number(peer::DemoServer::kEchoNumber);
    const qsizetype kept = demo->archive().history(echo).size();
    context->client()->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("test archiwum"), QString(),
                                                                   peer::DemoServer::kEchoNumber);
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->archive().history(echo).size() == kept + 1; }));
    clock->advance(fnd::seconds(1.0));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->archive().history(echo).size() == kept + 2; }));
    const auto echoHistory = demo->archive().history(echo);
    EXPECT_EQ(echoHistory.at(echoHistory.size() - 2).content, QStringLiteral("test archiwum"));
    EXPECT_EQ(echoHistory.last().content, QStringLiteral("Echo: test archiwum"));
    EXPECT_EQ(echoHistory.last().id, demo->relay().lastMessageId()) << "kept under the IM server's id";

    const auto recent = QXConversationsAPI::initWithContextAndDelegate(context, answers);
    recent->lastConversationsRequest();
    ASSERT_TRUE(qxtest::runUntil([&] { return answers->calls.size() == 3; }));
    ASSERT_EQ(answers->calls.last(), QStringLiteral("conversations"));
    EXPECT_EQ(answers->conversations.value(0).toMap().value(QStringLiteral("interlocutorID")).toString(),
              QString::number(peer::DemoServer::kEchoNumber));
}

// "Ostatnie" of the demo account: the demo's last conversations with its contacts (none of them
// stored on this fresh client) and its conference, then Echo's answer brings Echo's chat to the top, marked for
// 2.0 s of the clock.
TEST_F(DemoEndToEndTest, TheRecentListShowsTheDemosConversationsAndEchosAnswerOnTop)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The day's login ad comes over the root screen first; the user closes it.
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    root->showModuleByIdx(root->barIndexForURL(QXRootViewController::kRecentURL));
    ui::TestDriver::layout();
    const auto module = std::dynamic_pointer_cast<QXModuleController>(root->activeModuleViewController());
    ASSERT_TRUE(module);
    const auto list = std::dynamic_pointer_cast<QXRecentViewControllerIndex>(module->topQXViewController());
    ASSERT_TRUE(list);
    // Every conversation of the list: the people's as placeholders, the conference's (which the
    // server names at sign-in) as its chat.
    const qsizetype listed = demo->lastConversations().conversations().size();
    ASSERT_GE(listed, 4);
    ASSERT_TRUE(qxtest::runUntil([&] {
        return list->isVisible() && !list->isLoadingDataSource() && qsizetype(list->latestChats().size()) == listed;
    }));
    EXPECT_TRUE(list->latestChats().front()->isPlaceholder());
    EXPECT_EQ(list->latestChats().front()->anyQXNumber(),
              demo->lastConversations().conversations().front().interlocutorId.toLongLong());

    const qint64 echo = peer::DemoServer::kEchoNumber;
    const qsizetype kept = demo->archive().history(QString::number(echo)).size();
    delegate->currentContext()->client()->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("hej"), QString(), qint32(echo));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->archive().history(QString::number(echo)).size() == kept + 1; }));
    clock->advance(fnd::seconds(1.0));
    const auto echoOnTop = [&](bool marked) {
        ui::TestDriver::layout();
        const auto* cell = dynamic_cast<QXChatsListTableViewCell*>(
            list->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 1)));
        return !list->latestChats().empty() && !list->latestChats().front()->isPlaceholder()
            && list->latestChats().front()->anyQXNumber() == echo && cell && cell->newMessagesMarkON() == marked;
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return echoOnTop(true); }));
    clock->advance(fnd::seconds(1.9));
    qxtest::drainEvents();
    EXPECT_TRUE(echoOnTop(true));
    clock->advance(fnd::seconds(0.2));
    EXPECT_TRUE(qxtest::runUntil([&] { return echoOnTop(false); }));
    EXPECT_EQ(qsizetype(list->latestChats().size()), listed) << "Echo's chat took its placeholder's place";
}

// Closing the client and running the demo again, as `scripts/qx run` twice does: the demo takes
// the ports of its last run, and the client, with its kept configuration, signs itself in
// with the status it had, nothing typed.
TEST_F(DemoEndToEndTest, ARestartOfTheDemoAndTheClientSignsInAgainByItself)
{
    demo.reset();
    peer::ListenPorts::planBelowEphemeralPorts();
    const auto clearPlan = qScopeGuard([] { peer::ListenPorts::clear(); });
    demo = std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), peer::DemoServer::Settings{});
    const std::vector<quint16> ports = peer::ListenPorts::recorded();
    const QUrl firstBase = demo->configurationBase();

    const auto start = [&] {
        QXConfiguratorManager::setConfigurationServiceBases(demo->configurationBase(), {});
        auto configuration = std::make_shared<QXConfiguratorManager>();
        configuration->setAcceptedServerDomain(demo->configurationBase().host());
        configuration->setRequestTimeoutInterval(30);
        delegate = qxMakeDesktopAppDelegate();
        delegate->setConfiguratorManager(configuration);
        window = std::make_unique<ui::Window>();
        delegate->setWindow(window.get());
        ui::Application::sharedApplication().setDelegate(delegate);
        // The start-up asks the service while the main loop serves the demo.
        accounts_test::offMainThread([&] { return configuration->currentConfigurator(); });
        delegate->applicationDidFinishLaunchingWithOptions(&ui::Application::sharedApplication(), {});
        ui::Application::sharedApplication().resignActive();
        ui::Application::sharedApplication().becomeActive();
        ui::TestDriver::layout();
    };
    const auto profile = [&] { return delegate->currentContext()->profile(); };
    start();
    ASSERT_TRUE(qxtest::runUntil([&] {
        return delegate->loginViewController()
               && dynamic_cast<QXAddProfileViewController*>(delegate->loginViewController()->modalViewController().get());
    }));
    auto* form = dynamic_cast<QXAddProfileViewController*>(delegate->loginViewController()->modalViewController().get());
    ASSERT_TRUE(ui::TestDriver::typeText(form->uinTextField(), demo->settings().number));
    ASSERT_TRUE(ui::TestDriver::typeText(form->passwordTextField(), demo->settings().password));
    ui::TestDriver::tap(form->loginButton());
    ASSERT_TRUE(qxtest::runUntil([&] { return profile()->isLogged(); }));
    const qint32 status = profile()->statusCode();
    ASSERT_TRUE(QXStatusCodeIsAvailable(status));

    // The window closes, the demo stops.
    ASSERT_NO_FATAL_FAILURE(closeClient());
    demo.reset();
    qxtest::drainEvents();

    peer::ListenPorts::plan(ports);
    demo = std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), peer::DemoServer::Settings{});
    EXPECT_EQ(peer::ListenPorts::recorded(), ports) << "the free ports of the last run are taken again";
    EXPECT_EQ(demo->configurationBase(), firstBase);
    start();
    ASSERT_TRUE(qxtest::runUntil([&] { return profile()->isLogged(); })) << "signed in again by itself";
    EXPECT_EQ(profile()->statusCode(), status) << "with the status it had";
    EXPECT_FALSE(delegate->loginViewController());
}

// Told of the e-disc's lists and quota.
class EdiscReports : public QXEdiscManagerClient {
public:
    int lists = 0;
    int quotas = 0;
    void fileListChanged(const std::optional<fnd::Error>& error) override { lists += error ? 0 : 1; }
    void quotaChanged() override { ++quotas; }
};

TEST_F(DemoEndToEndTest, TheDemoAccountsEdiscListsItsTreeFriendsFoldersQuotaAndAShare)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto edisc = delegate->currentContext()->ediscManager();
    ASSERT_TRUE(edisc);
    const auto reports = std::make_shared<EdiscReports>();
    edisc->setClient(reports);
    const auto names = [&] {
        QStringList shown;
        for (const QVariantMap& entry : edisc->fileList())
            shown << QXEDiscFile::displayName(entry);
        return shown;
    };
    const auto entryNamed = [&](const QString& name) {
        for (const QVariantMap& entry : edisc->fileList())
            if (QXEDiscFile::displayName(entry) == name)
                return entry;
        return QVariantMap();
    };

    edisc->requestFileList(entryNamed(QStringLiteral("Moje pliki")));
    ASSERT_TRUE(qxtest::runUntil([&] { return names().contains(QStringLiteral("Dokumenty")); }));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Publiczne"), QStringLiteral("Dokumenty"), QStringLiteral("Zdjęcia")}));
    edisc->requestFileList(entryNamed(QStringLiteral("Zdjęcia")));
    ASSERT_TRUE(qxtest::runUntil([&] { return names().size() == 4 && names().contains(QStringLiteral("morze.png")); }));

    edisc->requestQuota();
    ASSERT_TRUE(qxtest::runUntil([&] { return reports->quotas == 1; }));
    // 300 MB besides the few kilobytes of the demo's own files, which count too.
    EXPECT_GT(edisc->quotaValue(), 300ull * 1024 * 1024);
    EXPECT_LT(edisc->quotaValue(), 301ull * 1024 * 1024);
    EXPECT_EQ(edisc->quotaLimit(), 2ull * 1024 * 1024 * 1024);

    // Three contacts share a folder with their friends.
    edisc->requestRootFileList();
    edisc->requestFileList(entryNamed(QStringLiteral("Pliki znajomych")));
    ASSERT_TRUE(qxtest::runUntil([&] { return names().size() == 3; }));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Ania"), QStringLiteral("Bartek"), QStringLiteral("Celina")}));
    edisc->requestFileList(entryNamed(QStringLiteral("Ania")));
    ASSERT_TRUE(qxtest::runUntil([&] { return names().contains(QStringLiteral("wakacje.png")); }));

    // A minute after the sign-in, once the login ad is closed, a folder is offered; accepted,
    // it is linked among the own files.
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5),
                                          [] { return ui::TestDriver::visibleActionSheet() != nullptr; }));
    EXPECT_EQ(ui::TestDriver::visibleActionSheet()->title(), QStringLiteral("Ania udostępnia Wspólne zdjęcia"));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Akceptuj")));
    // The acceptance and the listing below travel on connections of their own: list once the
    // server has taken the acceptance.
    ASSERT_TRUE(qxtest::runUntil([&] {
        const QStringList& log = demo->edisc().requestLog();
        return std::any_of(log.cbegin(), log.cend(),
                           [](const QString& line) { return line.startsWith(QStringLiteral("PUT /share/invitation/")); });
    }));
    edisc->requestRootFileList();
    edisc->requestFileList(entryNamed(QStringLiteral("Moje pliki")));
    ASSERT_TRUE(qxtest::runUntil([&] { return names().contains(QStringLiteral("Wspólne zdjęcia")); }));
    edisc->requestFileList(entryNamed(QStringLiteral("Wspólne zdjęcia")));
    ASSERT_TRUE(qxtest::runUntil([&] { return names().contains(QStringLiteral("razem.png")); }));
    edisc->setClient({});
}

TEST_F(DemoEndToEndTest, TheDemoContactsPhotoIsAcceptedDownloadedAndAFileSentToEchoComesBack)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The day's login ad comes over the root screen now that the own directory data arrives;
    // the user closes it.
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto edisc = delegate->currentContext()->ediscManager();
    ASSERT_TRUE(edisc);
    // A minute after the sign-in a friend sends a photo: the ticket reaches the client as an
    // IM event, and the record awaits the user's decision.
    clock->advance(fnd::seconds(peer::DemoEdisc::kPhotoDelaySeconds));
    if (auto* sheet = ui::TestDriver::visibleActionSheet())
        sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
    ASSERT_TRUE(qxtest::runUntil([&] { return !demo->edisc().tickets().isEmpty(); }));
    const QString id = demo->edisc().tickets().back().id;
    ASSERT_TRUE(qxtest::runUntil([&] { return edisc->sentFileStateForTicketId(id) == QXEdiscSentFileStateAwaitingDecision; }));
    const QString link = QStringLiteral("qx-edisc:///index?index_mode=received&index_ticketId=%1&index_fileName=wakacje.jpg").arg(id);
    edisc->processURLInViewController(link, nullptr);
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto record = edisc->existingSentFileForKey(id);
        return record && record->state() == QXEdiscSentFileStateReadyToDownload && record->hasFile();
    }));
    // The e-disc screen was left inside a folder; the photo opened from the chat still names
    // the chat as the screen its back button returns to.
    edisc->requestRootFileList();
    for (const QVariantMap& entry : edisc->fileList())
        if (QXEDiscFile::displayName(entry) == QStringLiteral("Moje pliki"))
            edisc->requestFileList(entry);
    ASSERT_TRUE(qxtest::runUntil([&] { return edisc->folder().has_value() && !edisc->isRootFolder(); }));
    edisc->processURLInViewController(link, nullptr);
    ASSERT_TRUE(qxtest::runUntil([&] { return edisc->sentFileStateForTicketId(id) == QXEdiscSentFileStateCached; }));
    ASSERT_TRUE(edisc->previewController());
    EXPECT_EQ(edisc->previewController()->previewURL().fileName(), QStringLiteral("wakacje.jpg"));
    ASSERT_TRUE(edisc->previewController()->navigationBar()->backItem());
    EXPECT_EQ(edisc->previewController()->navigationBar()->backItem()->title(), QStringLiteral("Rozmowa"));
    edisc->dismissPreview();

    // A file sent to Echo comes back through a ticket of Echo's.
    const qsizetype before = demo->edisc().tickets().size();
    edisc->sendFileFileNameToRecipient(QByteArray(2048, 'e'), QStringLiteral("echo.txt"), peer::DemoServer::kEchoNumber);
    ASSERT_TRUE(qxtest::runUntil([&] {
        return demo->edisc().tickets().size() == before + 1 && !demo->edisc().tickets().back().file.isEmpty();
    }));
    clock->advance(fnd::seconds(2));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->edisc().tickets().size() == before + 2; }));
    const peer::EdiscService::Ticket back = demo->edisc().tickets().back();
    EXPECT_EQ(back.sender, QString::number(peer::DemoServer::kEchoNumber));
    EXPECT_EQ(back.file, QByteArray(2048, 'e'));
    ASSERT_TRUE(qxtest::runUntil([&] {
        return edisc->sentFileStateForTicketId(back.id) == QXEdiscSentFileStateAwaitingDecision;
    }));

    // Echo is a mutual acquaintance, so its chat's attachment button is on. That needs the
    // demo's whole list imported and its statuses heard, which a loaded machine can stretch
    // well past the loopback's usual wait.
    const auto contacts = delegate->currentContext()->contactsManager();
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto found = contacts->contactWithUin(peer::DemoServer::kEchoNumber);
        return !found.empty() && found.front()->bilateralAcquaintance();
    }, std::chrono::seconds(60)));
    // Accepted, Echo's file lies in "Odebrane" and the one sent to it in "Wysłane", both dated now.
    edisc->processURLInViewController(
        QStringLiteral("qx-edisc:///index?index_mode=received&index_ticketId=%1&index_fileName=echo.txt").arg(back.id), nullptr);
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->edisc().tickets().back().ackStatus == QStringLiteral("allow"); }));
    const auto datedIn = [&](const QString& folder) {
        edisc->requestRootFileList();
        for (const QVariantMap& entry : edisc->fileList())
            if (QXEDiscFile::displayName(entry) == folder)
                edisc->requestFileList(entry);
        qint64 seconds = -1;
        (void)qxtest::runUntil([&] {
            for (const QVariantMap& entry : edisc->fileList())
                if (QXEDiscFile::displayName(entry) == QStringLiteral("echo.txt"))
                    seconds = entry.value(QStringLiteral("mod_time")).toLongLong();
            return seconds >= 0;
        });
        return seconds;
    };
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    EXPECT_GT(datedIn(QStringLiteral("Wysłane")), now - 600);
    EXPECT_GT(datedIn(QStringLiteral("Odebrane")), now - 600);
}

} // namespace
} // namespace app_test
