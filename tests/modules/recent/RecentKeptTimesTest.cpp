// Times in "Ostatnie" that only a line of this device gave: the line goes (with its answered
// notification, or with its chat's closed page) and its conversation keeps the line's time and
// place, the same after a restart on the same stores.
#include "tests/modules/recent/RecentTestSupport.h"

#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "platform/store/Context.h"

namespace {

using namespace recent_test;

constexpr int kFourDays = 4 * 24 * 3600;
constexpr qint64 kStranger = 500; // nobody the server has a conversation with

class RecentKeptTimesTest : public RecentTest {
protected:
    void appearAgain()
    {
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
    }
    // Each row as the user reads it: its conversation ("+" for a placeholder) and its time.
    QStringList shown() const
    {
        QStringList out;
        const QStringList names = rows(screen);
        for (std::size_t i = 0; i < screen->latestChats().size(); ++i)
            out << names.at(qsizetype(i)) + QLatin1Char('@')
                       + QString::number(screen->shownTimeOf(*screen->latestChats()[i]).toSecsSinceEpoch());
        return out;
    }
    QString row(qint64 number, qint64 at, bool placeholder) const
    {
        return QString::number(number) + (placeholder ? QStringLiteral("+@") : QStringLiteral("@")) + QString::number(at);
    }
    // Ala's chat with her text of four days ago, Bob listed an hour ago; the server lists both.
    void showAlaBelowBob()
    {
        ASSERT_NO_FATAL_FAILURE(signInWithToken());
        message(chatWith(kAla), kAla, -kFourDays);
        store()->save();
        bobsTime = secondsFromNow(-3600);
        alasTime = secondsFromNow(-kFourDays);
        recent.setConversations({{1, QString::number(kBob), bobsTime}, {1, QString::number(kAla), alasTime}});
        ASSERT_NO_FATAL_FAILURE(show());
        ASSERT_EQ(shown(), (QStringList{row(kBob, bobsTime, true), row(kAla, alasTime, false)}));
    }
    // The client and its stores closed and opened again, signed in, the list shown anew.
    void restartAndShow()
    {
        window->setRootViewController(nullptr);
        screen.reset();
        module.reset();
        ASSERT_NO_FATAL_FAILURE(signInAgain(true));
        profile->setAccessToken(kRecentToken);
        ASSERT_NO_FATAL_FAILURE(show());
    }
    QXServerNotificationsController& notifications() { return *messages().serverNotifications(); }

    qint64 bobsTime = 0;
    qint64 alasTime = 0;
};

TEST_F(RecentKeptTimesTest, AnAnsweredNotificationsLineLeavesItsTimeWithItsConversation)
{
    ASSERT_NO_FATAL_FAILURE(showAlaBelowBob());
    clock->advance(fnd::seconds(60));
    const qint64 now = clock->now().toSecsSinceEpoch();
    notifications().enableNotification(QXServerNotification::make(
        {{QStringLiteral("id"), QStringLiteral("n1")},
         {QXServerNotification::kSubtype, QStringLiteral("gifts/gift/new")},
         {QXServerNotification::kBody, QStringLiteral("Ala przysyła prezent")},
         {QXServerNotification::kSender, QVariantMap{{QStringLiteral("id"), QString::number(kAla)}}}}));
    // The line, as Ala's open page writes it.
    const auto ala = chatWith(kAla);
    ala->serverNotificationsCountChangedInContext(*context);
    ASSERT_TRUE(QXChatsChat::serverNotificationLineInContext(QStringLiteral("n1"), *context));
    appearAgain();
    const QStringList withLine{row(kAla, now, false), row(kBob, bobsTime, true)};
    ASSERT_EQ(shown(), withLine);

    notifications().dismissNotification(notifications().indexOfNotificationWithId(QStringLiteral("n1")));
    ASSERT_FALSE(QXChatsChat::serverNotificationLineInContext(QStringLiteral("n1"), *context)) << "the line went";
    appearAgain();
    EXPECT_EQ(shown(), withLine);

    ASSERT_NO_FATAL_FAILURE(restartAndShow());
    EXPECT_EQ(shown(), withLine);
}

// Pages closed whose newest activity was a line only this device had (a game's): the
// conversation the server lists keeps that time; one it does not list leaves no row, as no
// restart would show one. "Usuń" forgets the time: a conversation the server lists again (its
// removal failed) comes back with the server's time.
TEST_F(RecentKeptTimesTest, AClosedPagesLocalLineKeepsItsTimeWhereTheServerListsItsConversation)
{
    ASSERT_NO_FATAL_FAILURE(showAlaBelowBob());
    clock->advance(fnd::seconds(60));
    const qint64 now = clock->now().toSecsSinceEpoch();
    for (const qint64 person : {qint64(kAla), kStranger})
        messages().addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberSendOnTime(QStringLiteral("Zagrajmy w warcaby"), {},
                                                                                       qint32(person), clock->now());
    appearAgain();
    ASSERT_EQ(rows(screen).size(), 3);
    for (const qint64 person : {qint64(kAla), kStranger})
        chatWith(person)->moveActiveToLatestOrDeleteInContext(*context);
    const QStringList closed{row(kAla, now, true), row(kBob, bobsTime, true)};
    EXPECT_EQ(shown(), closed);
    appearAgain();
    EXPECT_EQ(shown(), closed);

    ASSERT_NO_FATAL_FAILURE(restartAndShow());
    EXPECT_EQ(shown(), closed);

    recent.setFault(peer::LastConversationsService::Step::Delete, peer::ServiceFault::ServerError);
    screen->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, cellAt(0));
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Usuń tylko z ostatnich"));
    ASSERT_TRUE(qxtest::runUntil([&] { return rows(screen).size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(restartAndShow());
    EXPECT_EQ(shown(), (QStringList{row(kBob, bobsTime, true), row(kAla, alasTime, true)}));
}

} // namespace
