// "Ostatnie" as the user sees it against the demo: one row per conversation whatever opened it,
// the same rows in the same order with the same times before and after a restart, and a text
// the server refused standing as not delivered without moving its conference up.
#include "tests/app/DemoChatScreenSupport.h"

#include "accounts/QXProfile.h"
#include "games/core/GameManager.h"
#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/games/QXGamesMainViewController.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "protocol/QXClient.h"
#include "platform/game/Director.h"
#include "platform/store/Context.h"
#include "tests/peer/ConferenceService.h"
#include "tests/peer/DemoApps.h"
#include "tests/peer/DemoConferences.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/IMServer.h"

#include <QSet>

namespace app_test {
namespace {

class DemoRecentRowsTest : public DemoChatScreenTest {
protected:
    // Each row of the conversations as the user reads it: which conversation, and its time.
    static QStringList shownRows(const std::shared_ptr<QXRecentViewControllerIndex>& list)
    {
        QStringList rows;
        for (const auto& chat : list->latestChats())
            rows << chat->conversationKey() + QLatin1Char('@') + QString::number(list->shownTimeOf(*chat).toSecsSinceEpoch());
        return rows;
    }
    static qsizetype rowsOf(const std::shared_ptr<QXRecentViewControllerIndex>& list, const QString& conversation)
    {
        return std::count_if(list->latestChats().cbegin(), list->latestChats().cend(),
                             [&](const auto& chat) { return chat->conversationKey() == conversation; });
    }
    // The list on screen with the server's answer merged in.
    std::shared_ptr<QXRecentViewControllerIndex> loadedRecentList()
    {
        const auto list = recentList();
        EXPECT_TRUE(list && qxtest::runUntil([&] { return !list->isLoadingDataSource() && !list->shouldReloadConversations(); }));
        return list;
    }
    QString historysConference() const
    {
        return QStringLiteral("c") + QString::number(peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16));
    }
};

TEST_F(DemoRecentRowsTest, AConferenceOpenedFromTheListWrittenInAndAnsweredStandsOnce)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const QString conference = historysConference();
    const auto id = peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto list = loadedRecentList();
        ASSERT_TRUE(list);
        ASSERT_TRUE(qxtest::runUntil([&] { return rowsOf(list, conference) == 1; }));
        // A tap on its row, as the table hands it over.
        qsizetype row = 0;
        while (list->latestChats()[std::size_t(row)]->conversationKey() != conference)
            ++row;
        const auto path = ui::IndexPath::indexPathForRowInSection(row, 1);
        ASSERT_TRUE(list->tableViewWillSelectRowAtIndexPath(list->tableView(), path));
        list->tableViewDidSelectRowAtIndexPath(list->tableView(), path);
        const auto chat = openedChat(conference);
        ASSERT_TRUE(chat);
        const auto answers = [&] {
            const auto& texts = demo->imServer().conferences().texts();
            return std::count_if(texts.cbegin(), texts.cend(), [&](const auto& t) {
                return t.conference == id && t.sender != demo->settings().number.toUInt();
            });
        };
        const auto answered = answers();
        ASSERT_NO_FATAL_FAILURE(sendInOpenChat(chat, QStringLiteral("Kto na kręgle?")));
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto& texts = demo->imServer().conferences().texts();
            return !texts.empty() && texts.back().text == QStringLiteral("Kto na kręgle?");
        }));
        clock->advance(fnd::seconds(peer::DemoConferences::kAnswerSeconds));
        ASSERT_TRUE(qxtest::runUntil([&] { return answers() == answered + 1; }));
        ASSERT_NO_FATAL_FAILURE(leaveChat());

        list = recentList();
        ASSERT_TRUE(list);
        EXPECT_EQ(rowsOf(list, conference), 1) << shownRows(list).join(u' ').toStdString();
        const QStringList rows = shownRows(list);
        QSet<QString> conversations;
        for (const auto& chat : list->latestChats())
            conversations.insert(chat->conversationKey());
        EXPECT_EQ(conversations.size(), list->latestChats().size()) << rows.join(u' ').toStdString();
        EXPECT_EQ(list->latestChats().front()->conversationKey(), conference) << "written in: on top";
        EXPECT_TRUE(list->latestChats().front()->conferenceActive()) << "the conference the server knows shows as active";
    }
}

// Chats only opened from the contact list (with a person the server has a history with, and with
// one it has none with) and left open; then the client and the demo start again on the same
// stores: "Ostatnie" shows the same rows, in the same order, with the same times.
TEST_F(DemoRecentRowsTest, ChatsOnlyOpenedKeepTheirRowsOrderAndTimesThroughARestart)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto list = loadedRecentList();
    ASSERT_TRUE(list);
    // Bartek's link comes a minute after the sign-in; it is his chat's latest text before the
    // chats are opened, or a restart would list a text the first run had not shown yet.
    const qint64 bartek = demo->people()[2].number;
    clock->advance(fnd::seconds(peer::DemoApps::kLinkDelaySeconds));
    const QString linkRow = QStringLiteral("p%1@%2").arg(bartek).arg(clock->now().toSecsSinceEpoch());
    ASSERT_TRUE(qxtest::runUntil([&] { return shownRows(recentList()).contains(linkRow); }))
        << shownRows(recentList()).join(u' ').toStdString();
    const QStringList before = shownRows(recentList());
    const qint64 gosia = demo->people()[7].number;
    const qint64 kasia = demo->people()[11].number;
    clock->advance(fnd::seconds(3600));
    for (const qint64 person : {gosia, kasia}) {
        QXChatsCaller::caller()->activeChatWithInterlocutor(person);
        ASSERT_TRUE(openedChat(QStringLiteral("p%1").arg(person)));
        ASSERT_NO_FATAL_FAILURE(leaveChat());
    }
    // Kasia's chat, new, stands on top with the time it was opened; Gosia's conversation keeps
    // its place and time: opening it is no activity in it.
    const QStringList opened = shownRows(recentList());
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.first(), QStringLiteral("p%1@%2").arg(kasia).arg(clock->now().toSecsSinceEpoch()));
    EXPECT_EQ(opened.mid(1), before);

    ASSERT_NO_FATAL_FAILURE(restartBoth());
    const auto again = loadedRecentList();
    ASSERT_TRUE(again);
    EXPECT_EQ(shownRows(again), opened);
}

// Ania's acceptance of a game the user proposed in her chat comes as a line of the chat; tapped,
// it opens the game and goes with its answered notification: "Ostatnie" keeps Ania on top at the
// line's time, also after the client and the demo start again on the same stores.
TEST_F(DemoRecentRowsTest, AnAnsweredGameAcceptanceKeepsItsTimeInTheListThroughARestart)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const qint64 ania = demo->people()[1].number;
    ASSERT_NO_FATAL_FAILURE(waitForGamesWith(ania));
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_TRUE(loadedRecentList());
    const QString conversation = QStringLiteral("p%1").arg(ania);

    QXChatsCaller::caller()->activeChatWithInterlocutor(ania);
    ASSERT_TRUE(openedChat(conversation));
    const auto screen = std::dynamic_pointer_cast<QXChatsViewControllerChat>(chatsModule()->topViewController());
    ASSERT_TRUE(screen);
    ASSERT_NO_FATAL_FAILURE(proposeGame(*screen, QStringLiteral("Kółko i krzyżyk")));
    clock->advance(fnd::seconds(1.0));
    QString acceptance;
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto item = gameAcceptanceFrom(ania);
        acceptance = item ? item->idText() : QString();
        return !acceptance.isEmpty() && QXChatsChat::serverNotificationLineInContext(acceptance, *context());
    }));
    const QDateTime lineTime = QXChatsChat::serverNotificationLineInContext(acceptance, *context())->timestamp();
    ASSERT_NO_FATAL_FAILURE(tapLinkOfNotification(screen->view(), acceptance));
    ASSERT_TRUE(qxtest::runUntil([&] { return presentedOverRoot<QXGamesMainViewController>() != nullptr; }));
    ASSERT_TRUE(qxtest::runUntil([&] { return !QXChatsChat::serverNotificationLineInContext(acceptance, *context()); }))
        << "the answered notification takes its line";
    GameManager::sharedGameManager()->quitGame();
    game::Director::sharedDirector().end();
    if (const auto host = presentedOverRoot<QXGamesMainViewController>(); host && host->presentingViewController())
        host->presentingViewController()->dismissModalViewControllerAnimated(false);
    ASSERT_NO_FATAL_FAILURE(leaveChat());

    const auto list = recentList();
    ASSERT_TRUE(list);
    list->sortChats();
    const QStringList played = shownRows(list);
    ASSERT_FALSE(played.isEmpty());
    EXPECT_EQ(played.first(), conversation + QLatin1Char('@') + QString::number(lineTime.toSecsSinceEpoch()));

    ASSERT_NO_FATAL_FAILURE(restartBoth());
    EXPECT_EQ(shownRows(loadedRecentList()), played);
}

// A conference the account made in an earlier run, which the server no longer knows: its chat is
// called after the members the client keeps, a text written there is refused and stands as not
// delivered (also after a restart), and the refused text does not move the conference up.
TEST_F(DemoRecentRowsTest, ATextToAConferenceTheServerForgotStandsAsNotDeliveredAndMovesNothing)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    // The conference's chat as an earlier run left it: the account and Celina in it, a month old.
    const QString id = QStringLiteral("987654321");
    const QString conference = QStringLiteral("c") + id;
    const qint64 celina = demo->people()[3].number;
    {
        const auto made = QXChatsChat::activeChatWithConferenceInContext(id, *context());
        ASSERT_TRUE(made);
        for (const qint64 number : {own().toLongLong(), celina})
            made->addInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context()));
        made->activeOrLatest()->setTimestamp(clock->now().addDays(-30));
        ASSERT_FALSE(profile()->managedObjectContext()->save());
    }
    ASSERT_NO_FATAL_FAILURE(closeClient());
    ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch());

    auto list = loadedRecentList();
    ASSERT_TRUE(list);
    const QStringList order = shownRows(list);
    ASSERT_TRUE(order.contains(conference + QLatin1Char('@') + QString::number(clock->now().addDays(-30).toSecsSinceEpoch())))
        << order.join(u' ').toStdString();
    QXChatsCaller::caller()->activeChatWithConferenceId(id);
    const auto chat = openedChat(conference);
    ASSERT_TRUE(chat);
    const auto module = chatsModule();
    const auto screen = std::dynamic_pointer_cast<QXChatsViewControllerChat>(module->topViewController());
    EXPECT_EQ(screen->actionBarTitle(), QStringLiteral("Celina")) << "called after the members the client keeps";

    ASSERT_NO_FATAL_FAILURE(sendInOpenChat(chat, QStringLiteral("Jest tu kto?")));
    const auto sent = chat->lastMessage();
    ASSERT_TRUE(sent);
    ASSERT_TRUE(qxtest::runUntil([&] { return !sent->waiting(); })) << "the refusal ends the wait";
    EXPECT_TRUE(sent->isUndelivered());
    EXPECT_TRUE(module->waitingMessages().isEmpty());
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    EXPECT_EQ(shownRows(recentList()), order) << "a refused text is no activity";

    ASSERT_NO_FATAL_FAILURE(restartBoth());
    list = loadedRecentList();
    EXPECT_EQ(shownRows(list), order);
    const auto stored = QXChatsChat::chatWithConferenceActiveOrLatestInContext(id, true, *context());
    ASSERT_TRUE(stored && stored->lastMessage());
    EXPECT_EQ(stored->lastMessage()->body(), QStringLiteral("Jest tu kto?"));
    EXPECT_TRUE(stored->lastMessage()->isUndelivered()) << "never waiting again";
}

} // namespace
} // namespace app_test
