// The recent list on screen against the loopback IM server and services: the fetch and its
// merge, the highlight of an incoming message on the manual clock, taps, the deletion from
// both services, the empty view and headers, and the module's clean-up of notification records.
#include "tests/modules/recent/RecentTestSupport.h"

#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/notifications/QXNotification.h"

#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "platform/store/Context.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using namespace recent_test;
using namespace std::chrono_literals;

class RecentScreenTest : public RecentTest {
protected:
    QStringList alertButtons() const
    {
        QStringList titles;
        if (ui::AlertView* alert = ui::TestDriver::visibleAlertView())
            for (qsizetype i = 0; i < alert->numberOfButtons(); ++i)
                titles << alert->buttonTitleAtIndex(i);
        return titles;
    }
    void tapRow(qsizetype row, qsizetype section = 1)
    {
        QXChatsListTableViewCell* cell = cellAt(row, section);
        ASSERT_TRUE(cell);
        ui::TestDriver::tap(cell, QPointF(100, 20));
        qxtest::drainEvents();
    }
    void appearAgain()
    {
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
    }
    void disappear()
    {
        screen->viewWillDisappear(false);
        screen->viewDidDisappear(false);
    }
    // Signed in, the list on screen with Ala's chat above Bob's, listed by the server or not.
    void showAlaAndBob(bool listedByServer)
    {
        ASSERT_NO_FATAL_FAILURE(signInWithToken());
        message(chatWith(kAla), kAla, -10);
        message(chatWith(kBob), kBob, -20);
        store()->save();
        if (listedByServer)
            recent.setConversations({{1, QString::number(kAla), secondsFromNow(-10)}, {1, QString::number(kBob), secondsFromNow(-20)}});
        ASSERT_NO_FATAL_FAILURE(show());
        ASSERT_EQ(rows(screen), (QStringList{QString::number(kAla), QString::number(kBob)}));
    }
    QList<peer::WebRequest> archiveDeletes()
    {
        QList<peer::WebRequest> out;
        for (const auto& request : archive.fixture().requests())
            if (request.method == QStringLiteral("DELETE"))
                out << request;
        return out;
    }
};

TEST_F(RecentScreenTest, FetchMergesTheServersListAndAMessageMovesItsChatToTheTopForTwoSeconds)
{
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    const auto alaChat = chatWith(kAla);
    message(alaChat, kAla, -100);
    const auto bob = chatWith(kBob);
    message(bob, kBob, -10);
    store()->save();
    recent.setConversations({{1, QStringLiteral("88888"), secondsFromNow(-50)}});
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_EQ(recent.listRequests().size(), 1);
    EXPECT_EQ(rows(screen), (QStringList{QString::number(kBob), QStringLiteral("88888+"), QString::number(kAla)}));

    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("hej"), QString(), kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return rows(screen).value(0) == QString::number(kAla); }));
    EXPECT_TRUE(alaChat->hasNewMessages());
    EXPECT_TRUE(cellAt(0)->newMessagesMarkON());
    advance(1.9);
    EXPECT_TRUE(alaChat->hasNewMessages());
    advance(0.15);
    EXPECT_FALSE(alaChat->hasNewMessages());
    EXPECT_FALSE(cellAt(0)->newMessagesMarkON());

    // Off screen nothing moves and nothing ends until the list is seen again.
    disappear();
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("jeszcze"), QString(), kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return alaChat->messagesCount() == 3; }));
    ASSERT_TRUE(qxtest::runUntil([&] { return alaChat->hasNewMessages(); }));
    const QStringList before = rows(screen);
    advance(3);
    EXPECT_TRUE(alaChat->hasNewMessages());
    EXPECT_EQ(rows(screen), before);
    appearAgain();
    advance(1.9);
    EXPECT_TRUE(alaChat->hasNewMessages());
    advance(0.15);
    EXPECT_FALSE(alaChat->hasNewMessages());
}

TEST_F(RecentScreenTest, TheTimerChangesNothingWhileTheListIsNotWhatTheUserSees)
{
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    const auto ala = chatWith(kAla);
    message(ala, kAla, -100);
    store()->save();
    recent.setConversations({{1, QStringLiteral("88888"), secondsFromNow(-500)}});
    ASSERT_NO_FATAL_FAILURE(show());

    struct Case {
        const char* name;
        std::function<void()> hide;
        std::function<void()> restore;
    };
    const Case cases[] = {
        {"another module", [&] { root->active = nullptr; }, [&] { root->active = module.get(); }},
        {"inactive application", [&] { ui::Application::sharedApplication().resignActive(); },
         [&] { ui::Application::sharedApplication().becomeActive(); }},
        {"fetch running",
         [&] {
             recent.setFault(peer::LastConversationsService::Step::List, peer::ServiceFault::Stalled);
             screen->loadLastConversations();
         },
         [&] {
             ASSERT_TRUE(qxtest::runUntil([&] { return recent.fixture().stalledAnswers() == 1; }));
             recent.fixture().releaseStalled();
             ASSERT_TRUE(qxtest::runUntil([&] { return !screen->isLoadingDataSource(); }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ala->setHasNewMessages(true);
        screen->resetHasNewMessagesTimerForChat(ala);
        c.hide();
        advance(2.1);
        EXPECT_TRUE(ala->hasNewMessages());
        c.restore();
        appearAgain();
        advance(1.9);
        EXPECT_TRUE(ala->hasNewMessages());
        advance(0.15);
        EXPECT_FALSE(ala->hasNewMessages());
    }
}

TEST_F(RecentScreenTest, TapsOpenChatsOnceUntilTheListIsBackAndRefuseWhatCannotOpen)
{
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    recent.setConversations({{1, QString::number(kOwn), secondsFromNow(-1)},
                             {1, QStringLiteral("88888"), secondsFromNow(-2)},
                             {2, QStringLiteral("1092"), secondsFromNow(-100)}});
    // A conference that ended: its chat is only a latest one, and the server does not know it.
    const auto ended = QXChatsChat::anyChatWithConferenceInContext(QStringLiteral("4242"), *context);
    for (const qint64 number : {qint64(kOwn), qint64(kAla), qint64(kBob)})
        ended->addInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context));
    message(ended, kAla, -100);
    store()->save();
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_EQ(rows(screen), (QStringList{QString::number(kOwn) + QStringLiteral("+"), QStringLiteral("88888+"), QStringLiteral("c4242")}));

    tapRow(0);
    ASSERT_TRUE(ui::TestDriver::visibleAlertView());
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Nie możesz rozmawiać ze sobą ;-)"));
    EXPECT_FALSE(screen->ignoreDidSelectRow());
    ui::TestDriver::pressAlertButtonAtIndex(0);

    const qsizetype opened = appDelegate->opened.size();
    tapRow(1);
    tapRow(1); // before the list is back: ignored
    ASSERT_EQ(appDelegate->opened.size(), opened + 1);
    EXPECT_EQ(appDelegate->opened.last(), QXChatsCaller::caller()->activeChatURLWithInterlocutors({qint64(88888)}).toString());
    appearAgain();
    tapRow(1);
    EXPECT_EQ(appDelegate->opened.size(), opened + 2);

    // An ended conference with people who are no contacts cannot be made again.
    appearAgain();
    tapRow(2);
    ASSERT_TRUE(ui::TestDriver::visibleAlertView());
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->title(), QStringLiteral("Błąd"));
    EXPECT_TRUE(ui::TestDriver::visibleAlertView()->message().startsWith(QStringLiteral("Nie można utworzyć konferencji. Nie masz w kontaktach")));
    EXPECT_FALSE(screen->ignoreDidSelectRow());
    ui::TestDriver::pressAlertButtonAtIndex(0);
    EXPECT_EQ(appDelegate->opened.size(), opened + 2);
}

TEST_F(RecentScreenTest, DeletionAsksByThePreferenceAndRemovesFromBothServices)
{
    ASSERT_NO_FATAL_FAILURE(showAlaAndBob(true));

    // Archive off: only "Usuń"; the chat keeps its spinner while asked, also after a reload.
    preferences->setArchiveMessages(false);
    screen->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, cellAt(1));
    EXPECT_EQ(alertButtons(), (QStringList{QStringLiteral("Anuluj"), QStringLiteral("Usuń")}));
    screen->tableView()->reloadData();
    EXPECT_TRUE(cellAt(1)->displayActivityIndicator());
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Anuluj"));
    EXPECT_FALSE(screen->chatBeingDeleted());

    screen->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, cellAt(1));
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Usuń"));
    ASSERT_TRUE(qxtest::runUntil([&] { return rows(screen).size() == 1; }));
    EXPECT_EQ(recent.deleteRequests().size(), 1);
    EXPECT_TRUE(archiveDeletes().isEmpty());
    EXPECT_EQ(recent.conversations().size(), 1);
    EXPECT_FALSE(activeChatWith(kBob));

    // Archive on: two ways; the second also asks the archive. A failed removal still removes.
    preferences->setArchiveMessages(true);
    recent.setFault(peer::LastConversationsService::Step::Delete, peer::ServiceFault::ServerError);
    screen->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, cellAt(0));
    EXPECT_EQ(alertButtons(), (QStringList{QStringLiteral("Anuluj"), QStringLiteral("Usuń tylko z ostatnich"),
                                           QStringLiteral("Usuń również z Archiwum")}));
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Usuń również z Archiwum"));
    ASSERT_TRUE(qxtest::runUntil([&] { return rows(screen).isEmpty() && archiveDeletes().size() == 1; }));
    EXPECT_EQ(QUrlQuery(archiveDeletes().front().url).queryItemValue(QStringLiteral("interlocutorID")), QString::number(kAla));
    EXPECT_FALSE(activeChatWith(kAla));
}

// One deletion at a time, each with its own chat: while Ala's removals run, Bob's row can be
// neither swiped nor asked about, a fetch asked for meanwhile waits behind the removal instead
// of cancelling it, and Bob can be deleted once both of Ala's removals have been answered.
TEST_F(RecentScreenTest, ADeletionKeepsItsChatUntilBothRemovalsAreAnsweredAndDropsNone)
{
    ASSERT_NO_FATAL_FAILURE(showAlaAndBob(true));

    recent.setFault(peer::LastConversationsService::Step::Delete, peer::ServiceFault::Stalled);
    archive.setFault(peer::ArchiveService::Step::DeleteInterlocutor, peer::ServiceFault::Stalled);
    screen->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, cellAt(0));
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Usuń również z Archiwum"));
    ASSERT_TRUE(qxtest::runUntil([&] {
        return recent.fixture().stalledAnswers() == 1 && archive.fixture().stalledAnswers() == 1;
    }));

    const auto bobRefused = [&] {
        screen->swipedOnCell(cellAt(1));
        EXPECT_FALSE(cellAt(1)->isCellEditing());
        screen->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, cellAt(1));
        EXPECT_FALSE(ui::TestDriver::visibleAlertView());
    };
    bobRefused();
    screen->reloadActiveChat(); // a new token while the removal runs
    recent.fixture().releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->isLoadingDataSource() && rows(screen).size() == 1; }));
    EXPECT_EQ(rows(screen), QStringList{QString::number(kBob)});
    EXPECT_FALSE(activeChatWith(kAla));
    EXPECT_TRUE(activeChatWith(kBob));
    ASSERT_EQ(recent.deleteRequests().size(), 1);
    EXPECT_EQ(recent.deleteRequests().front().query().queryItemValue(QStringLiteral("interlocutorID")), QString::number(kAla));
    EXPECT_EQ(recent.listRequests().size(), 2);

    // The archive still removes Ala: Bob still waits, as Bob's archive request would cancel it.
    EXPECT_TRUE(screen->isDeletionRunning());
    screen->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, cellAt(0));
    EXPECT_FALSE(ui::TestDriver::visibleAlertView());
    archive.fixture().releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->isDeletionRunning(); }));
    ASSERT_EQ(archiveDeletes().size(), 1);
    EXPECT_EQ(QUrlQuery(archiveDeletes().front().url).queryItemValue(QStringLiteral("interlocutorID")), QString::number(kAla));

    screen->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, cellAt(0));
    ASSERT_TRUE(ui::TestDriver::visibleAlertView());
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Usuń tylko z ostatnich"));
    ASSERT_TRUE(qxtest::runUntil([&] { return rows(screen).isEmpty(); }));
    EXPECT_EQ(recent.deleteRequests().last().query().queryItemValue(QStringLiteral("interlocutorID")), QString::number(kBob));
    EXPECT_TRUE(recent.conversations().isEmpty());

    // A question answered after its chat left the list leaves no deletion behind.
    const auto again = chatWith(kAla);
    message(again, kAla, -1);
    store()->save();
    ASSERT_EQ(rows(screen), QStringList{QString::number(kAla)});
    screen->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, cellAt(0));
    again->deleteProfileManagedObject();
    store()->save();
    screen->handleApplicationSignificantTimeChangeNotification();
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Usuń tylko z ostatnich"));
    EXPECT_FALSE(screen->isDeletionRunning());
}

// A deletion while the list is being fetched: the removal does not wait behind a fetch that
// hangs, both answers come, the list stops loading and the highlight of a new message ends
// after its 2.0 s.
TEST_F(RecentScreenTest, ADeletionDuringAFetchLetsTheFetchEnd)
{
    ASSERT_NO_FATAL_FAILURE(showAlaAndBob(false));
    const auto alaChat = activeChatWith(kAla);

    recent.setFault(peer::LastConversationsService::Step::List, peer::ServiceFault::Stalled);
    screen->loadLastConversations();
    ASSERT_TRUE(qxtest::runUntil([&] { return recent.fixture().stalledAnswers() == 1; }));
    alaChat->setHasNewMessages(true);
    screen->resetHasNewMessagesTimerForChat(alaChat);
    screen->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, cellAt(1));
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Usuń tylko z ostatnich"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->isDeletionRunning(); }));
    EXPECT_EQ(recent.deleteRequests().size(), 1);
    recent.fixture().releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->isLoadingDataSource() && !screen->isDeletionRunning(); }));
    EXPECT_EQ(rows(screen), QStringList{QString::number(kAla)});
    EXPECT_EQ(recent.deleteRequests().size(), 1);
    advance(2.1);
    EXPECT_FALSE(alaChat->hasNewMessages());
    EXPECT_FALSE(cellAt(0)->newMessagesMarkON());
}

// A text the messages controller does not keep makes no chat: the list shows no empty one. (An
// image body is dropped the same way, but never comes over the wire with its HTML.)
TEST_F(RecentScreenTest, ARefusedTextFromANewSenderMakesNoChat)
{
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    ASSERT_NO_FATAL_FAILURE(show());
    struct Case {
        const char* what;
        QString text;
        QString html;
    };
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"a lone no-break space", QString(QChar(0x00A0)), QString()},
    };
    // Told after the messages controller and the module: once it has heard a text, both have.
    const auto heard = std::make_shared<client_test::RecordingClientDelegate>();
    context->client()->addDelegate(heard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = heard->events.size();
        ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(c.text, c.html, kOwn);
        ASSERT_TRUE(qxtest::runUntil([&] {
            return heard->events.mid(before).contains(QStringLiteral("message %1 from %2").arg(c.text).arg(kAla));
        }));
        EXPECT_FALSE(activeChatWith(kAla));
        EXPECT_TRUE(rows(screen).isEmpty());
    }
    // A text that is kept still moves its new chat to the top.
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("hej"), QString(), kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return rows(screen) == QStringList{QString::number(kAla)}; }));
    EXPECT_EQ(activeChatWith(kAla)->messagesCount(), 1);
}

TEST_F(RecentScreenTest, AnActiveConferenceIsLeftBeforeItsChatGoes)
{
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    const auto conference = conferenceChat(QStringLiteral("4242"), {kOwn, kAla, kBob});
    message(conference, kAla, -10);
    store()->save();
    ASSERT_NO_FATAL_FAILURE(show());
    conference->setConferenceActive(true);
    screen->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, cellAt(0));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Czy chcesz usunąć rozmowę z tej konferencji?"));
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Usuń tylko z ostatnich"));
    ASSERT_TRUE(qxtest::runUntil([&] { return rows(screen).isEmpty(); }));
    EXPECT_EQ(recent.deleteRequests().front().query().queryItemValue(QStringLiteral("interlocutorID")), QStringLiteral("1092"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !ownSession->receivedOfType(82).empty(); }));
    EXPECT_FALSE(QXChatsChat::chatWithConferenceInContext(QStringLiteral("4242"), *context));
}

TEST_F(RecentScreenTest, AChatPageClosedElsewhereLeavesAPlaceholderWithItsTime)
{
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    const auto ala = chatWith(kAla);
    message(ala, kAla, -30);
    store()->save();
    ASSERT_NO_FATAL_FAILURE(show());
    const QDateTime last = ala->timestamp();
    ala->deleteProfileManagedObject();
    store()->save();
    ASSERT_EQ(rows(screen), QStringList{QString::number(kAla) + QStringLiteral("+")});
    EXPECT_EQ(screen->latestChats().front()->activeOrLatestReading()->timestamp(), last);

    // Active again: the chat takes its place back, never twice.
    const auto again = chatWith(kAla);
    store()->save();
    EXPECT_EQ(rows(screen), QStringList{QString::number(kAla)});
    EXPECT_EQ(screen->latestChats().front().get(), static_cast<QXArchiveChatReading*>(again.get()));
}

// Conversations only the server lists, opened as a tap or the contact list opens them: the
// conference's stored chat becomes its page and its row stays one; a person's chat takes the
// row of its placeholder with the server's time, as the next merge (also after a restart)
// gives it, since opening a chat is no activity in it.
TEST_F(RecentScreenTest, OpeningAListedConversationKeepsItsOneRowAndItsTime)
{
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    messages().setConferenceForIdString(QXConference::conferenceWithUsersAndProperties({{kOwn, 30}, {kBob, 30}}, {}),
                                        QStringLiteral("4660"));
    const qint64 alasTime = secondsFromNow(-3600);
    recent.setConversations({{1, QString::number(kAla), alasTime}, {2, QStringLiteral("1234"), secondsFromNow(-7200)}});
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_EQ(rows(screen), (QStringList{QString::number(kAla) + QStringLiteral("+"), QStringLiteral("c4660")}));
    clock->advance(fnd::seconds(600));

    const auto conference = QXChatsChat::activeChatWithConferenceInContext(QStringLiteral("4660"), *context);
    store()->save();
    advance(0.2);
    EXPECT_EQ(rows(screen), (QStringList{QString::number(kAla) + QStringLiteral("+"), QStringLiteral("c4660")}));
    EXPECT_EQ(QXChatsChat::chatsCountInContext(*context), 1) << "the listed chat became the page";
    EXPECT_TRUE(conference->isActive());
    EXPECT_TRUE(screen->latestChats().back()->conferenceActive());

    const QString listedTime = cellAt(0)->timestamp();
    chatWith(kAla);
    store()->save();
    appearAgain();
    EXPECT_EQ(rows(screen), (QStringList{QString::number(kAla), QStringLiteral("c4660")}));
    EXPECT_EQ(screen->shownTimeOf(*screen->latestChats().front()).toSecsSinceEpoch(), alasTime)
        << "the server's time, not the opening's";
    EXPECT_EQ(cellAt(0)->timestamp(), listedTime);

    // The list merged again on the same stores, as after a restart, shows the same.
    const auto times = [&] {
        QStringList out;
        for (const auto& chat : screen->latestChats())
            out << chat->conversationKey() + QLatin1Char('@') + QString::number(screen->shownTimeOf(*chat).toSecsSinceEpoch());
        return out;
    };
    const QStringList shown = times();
    screen->reloadChats();
    EXPECT_EQ(times(), shown);
}

// A chat page closed that had no message: its conversation stays only where the server lists
// it (with the server's time), as the next merge, a restart's too, shows it.
TEST_F(RecentScreenTest, AChatClosedWithoutMessagesStaysOnlyWhereTheServerListsIt)
{
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    const qint64 alasTime = secondsFromNow(-3600);
    recent.setConversations({{1, QString::number(kAla), alasTime}});
    ASSERT_NO_FATAL_FAILURE(show());
    const auto ala = chatWith(kAla);
    const auto stranger = chatWith(500);
    store()->save();
    appearAgain();
    ASSERT_EQ(rows(screen), (QStringList{QStringLiteral("500"), QString::number(kAla)}));

    for (const auto& closed : {ala, stranger})
        closed->deleteProfileManagedObject();
    store()->save();
    EXPECT_EQ(rows(screen), QStringList{QString::number(kAla) + QStringLiteral("+")});
    EXPECT_EQ(screen->shownTimeOf(*screen->latestChats().front()).toSecsSinceEpoch(), alasTime);
    screen->reloadChats();
    EXPECT_EQ(rows(screen), QStringList{QString::number(kAla) + QStringLiteral("+")}) << "as the next merge shows it";
}

TEST_F(RecentScreenTest, EmptyListFadesInOnceAndTheLoadingTextStaysDuringAFetch)
{
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    recent.setFault(peer::LastConversationsService::Step::List, peer::ServiceFault::Stalled);
    module = QXModuleController::initWithContext<QXRecentModuleController>(context);
    module->setRootViewController(std::weak_ptr<QXModuleHost>(root));
    root->active = module.get();
    window->setRootViewController(module);
    module->setURL(QUrl(QStringLiteral("qx-recent:/index")));
    ui::TestDriver::layout();
    screen = std::dynamic_pointer_cast<QXRecentViewControllerIndex>(module->topQXViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->isLoadingDataSource());
    const auto loadingLabel = [&]() -> ui::Label* {
        return screen->noChatsView() && !screen->noChatsView()->subviews().empty()
                   ? dynamic_cast<ui::Label*>(screen->noChatsView()->subviews().front())
                   : nullptr;
    };
    ASSERT_TRUE(loadingLabel());
    EXPECT_EQ(loadingLabel()->text(), QStringLiteral("Trwa ładowanie rozmów..."));
    screen->tableView()->reloadData();
    ASSERT_TRUE(loadingLabel());
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(screen->tableView(), 0), 0);
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(screen->tableView(), 1), 0);
    EXPECT_TRUE(screen->tableViewTitleForHeaderInSection(screen->tableView(), 1).isEmpty());

    ASSERT_TRUE(qxtest::runUntil([&] { return recent.fixture().stalledAnswers() == 1; }));
    recent.fixture().releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->isLoadingDataSource(); }));
    screen->tableView()->reloadData();
    ui::View* empty = screen->noChatsView();
    ASSERT_TRUE(empty);
    EXPECT_FALSE(loadingLabel());
    EXPECT_FALSE(screen->tableView()->isScrollEnabled());
    screen->tableView()->reloadData();
    EXPECT_EQ(screen->noChatsView(), empty); // no second fade

    // A conversation: the view goes, the section gets its header.
    chatWith(kAla);
    store()->save();
    screen->tableView()->reloadData();
    EXPECT_FALSE(screen->noChatsView());
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(screen->tableView(), 1), 20);
    EXPECT_EQ(screen->tableViewTitleForHeaderInSection(screen->tableView(), 1), QStringLiteral("Rozmowy"));
}

TEST_F(RecentScreenTest, ActivationDropsRecordsNoActiveChatCanAnswer)
{
    const auto pair = QXChatsChat::activeChatWithInterlocutorsInContext(
        {QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kAla, *context),
         QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kBob, *context)},
        *context);
    message(pair, kAla, -5, true);
    conferenceChat(QStringLiteral("4242"), {kOwn, kAla});
    store()->save();
    const QUrl people(QStringLiteral("qx-recent:/index?chat_interlocutors=%1+%2").arg(kAla).arg(kBob));
    const QUrl conference(QStringLiteral("qx-recent:/index?chat_conferenceId=4242"));
    center().addNotification(QXNotification(QStringLiteral("qx-recent"), people, QStringLiteral("para")));
    center().addNotification(QXNotification(QStringLiteral("qx-recent"), conference, QStringLiteral("konferencja")));
    ASSERT_EQ(center().notificationsWithScheme(QStringLiteral("qx-recent")).size(), 2);

    module = QXModuleController::initWithContext<QXRecentModuleController>(context);
    module->moduleActivated();
    EXPECT_FALSE(center().notificationWithUrl(people.toString()));     // read: nothing to answer
    EXPECT_TRUE(center().notificationWithUrl(conference.toString())); // any active chat of it will do
}

// A partner's row shows the name the chat pages show for that partner, bound to it.
TEST_F(RecentScreenTest, APartnersRowShowsThePartnersName)
{
    auto makers = QXContextMutable::memberMakers();
    QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    QXContextMutable::setMemberMakers(makers);
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    const auto bob = chatWith(kBob);
    message(bob, kBob, -10);
    store()->save();
    ASSERT_NO_FATAL_FAILURE(show());
    const auto interlocutors = context->interlocutorsManager();
    ASSERT_TRUE(interlocutors);
    const auto shown = interlocutors->contactWithUin(kBob);
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->showName().isEmpty());
    ASSERT_TRUE(cellAt(0));
    EXPECT_EQ(cellAt(0)->name(), shown->showName());
}

// The open red button belongs to its conversation, whatever row and cell show it: a message
// moving another chat above it, or the server's list fetched again (its conversations made
// anew), leaves it open on that conversation's row, still reading "Usuń".
TEST_F(RecentScreenTest, AnOpenRedButtonStaysWithItsConversationAndReadsUsun)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;  // what the list shows besides the earlier cases' chats
        QString swiped;                // rows() name of the chat swiped
        std::function<void()> change;  // what moves the rows or makes them anew
    };
    const Case cases[] = {
        // Every row shows another chat then: Bob's takes the cell of the middle row, whichever
        // way the table hands its cells out again.
        {"a message moves another chat above",
         [&] {
             message(chatWith(kBob), kBob, -10);
             message(chatWith(66666), 66666, -15);
             message(chatWith(kAla), kAla, -20);
             store()->save();
         },
         QString::number(kBob),
         [&] {
             ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("hej"), QString(), kOwn);
             ASSERT_TRUE(qxtest::runUntil([&] { return rows(screen).value(0) == QString::number(kAla); }));
         }},
        {"the server's list fetched again",
         [&] { recent.setConversations({{1, QStringLiteral("88888"), secondsFromNow(-15)}}); },
         QStringLiteral("88888+"),
         [&] {
             const auto fetched = recent.listRequests().size();
             screen->loadLastConversations();
             ASSERT_TRUE(qxtest::runUntil([&] { return recent.listRequests().size() > fetched && !screen->isLoadingDataSource(); }));
         }},
    };
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        ASSERT_NO_FATAL_FAILURE(show());
        const auto editedRows = [&] {
            QStringList edited;
            for (qsizetype row = 0; row < qsizetype(screen->latestChats().size()); ++row)
                if (QXChatsListTableViewCell* cell = cellAt(row); cell && cell->isCellEditing())
                    edited << rows(screen).value(row) + QLatin1Char(':')
                                  + cell->redCloseButton()->titleForState(ui::ControlStateFlag::Normal);
            return edited;
        };
        const qsizetype row = rows(screen).indexOf(c.swiped);
        ASSERT_GE(row, 0);
        cellAt(row)->swipe();
        ASSERT_EQ(editedRows(), QStringList{c.swiped + QStringLiteral(":Usuń")});
        ASSERT_NO_FATAL_FAILURE(c.change());
        EXPECT_NE(rows(screen).indexOf(c.swiped), -1);
        EXPECT_EQ(editedRows(), QStringList{c.swiped + QStringLiteral(":Usuń")});
        window->setRootViewController(nullptr);
        screen.reset();
        module.reset();
    }
}

} // namespace
