#include "tests/app/DemoTestSupport.h"

#include "modules/ads/QXBigAdBannerViewController.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/recent/QXChatsListTableViewCell.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXNotificationRecords.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "protocol/QXClient.h"
#include "shell/QXModuleController.h"
#include "shell/QXRootViewController.h"
#include "tests/peer/DemoLife.h"
#include "tests/peer/DemoNotifications.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/LifeService.h"
#include "tests/support/ClockedWait.h"

#include <QImage>
#include <QSet>

namespace app_test {
namespace {

// The server notifications a user finds in the recent list under `scripts/qx run`.
class DemoNotificationsTest : public DemoSignedInTest {
protected:
    // The recent list on screen, the day's login ad closed first.
    std::shared_ptr<QXRecentViewControllerIndex> showRecent()
    {
        closeLoginAd();
        return recentList();
    }
};

TEST_F(DemoNotificationsTest, AMinuteAfterSignInEachCommonKindStandsUnderTheHeaderAndATapDoesItsPart)
{
    const auto list = showRecent();
    ASSERT_TRUE(list);
    clock->advance(fnd::seconds(peer::DemoNotifications::kDelaySeconds));
    const QStringList kinds = {QStringLiteral("invitations/p2p-games"), QStringLiteral("invitations/contacts"),
                               QStringLiteral("life/like"), QStringLiteral("extapps/message"),
                               QStringLiteral("edisc/new_shared_folder"), QStringLiteral("gifts/gift/new")};
    ASSERT_TRUE(qxtest::runUntil([&] {
        return std::all_of(kinds.cbegin(), kinds.cend(), [&](const QString& kind) { return indexOf(kind) >= 0; });
    }));
    ui::TestDriver::layout();
    EXPECT_EQ(list->tableViewNumberOfRowsInSection(list->tableView(), 0), notifications().count());
    EXPECT_EQ(list->tableViewTitleForHeaderInSection(list->tableView(), 0), QStringLiteral("Powiadomienia"));
    // Every row names who it is from, as the invitation's own sheet does.
    const auto rowName = [&](const QString& kind) {
        const auto* cell = dynamic_cast<QXChatsListTableViewCell*>(
            list->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(indexOf(kind), 0)));
        return cell ? cell->name() : QString();
    };
    EXPECT_EQ(rowName(QStringLiteral("invitations/p2p-games")), demo->people()[1].name + QStringLiteral(" zaprasza Cię do gry w warcaby."));
    EXPECT_EQ(rowName(QStringLiteral("invitations/contacts")), QStringLiteral("Zofia Wiśniewska chce dodać Cię do kontaktów."));
    // Their icons are drawn pictures, never a plain square of one colour.
    for (const QString& kind : kinds) {
        const QImage icon = notifications().notification(indexOf(kind))->icon().qImage();
        QSet<QRgb> colours;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                colours.insert(icon.pixel(x, y));
        EXPECT_GE(colours.size(), 8) << kind.toStdString();
    }
    const QXServerNotificationPtr like = notifications().notification(indexOf(QStringLiteral("life/like")));
    EXPECT_EQ(like->argForKey(QStringLiteral("eventId")).toString(), peer::DemoNotifications::kOwnPostId);
    EXPECT_FALSE(demo->life().service().likes(peer::DemoNotifications::kOwnPostId).isEmpty());

    // The gift shows its text and goes.
    const qsizetype gift = indexOf(QStringLiteral("gifts/gift/new"));
    const QString giftText = notifications().notification(gift)->message();
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), ui::IndexPath::indexPathForRowInSection(gift, 0));
    ASSERT_TRUE(ui::TestDriver::visibleAlertView());
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), giftText);
    ui::TestDriver::pressAlertButtonAtIndex(0);
    EXPECT_LT(indexOf(QStringLiteral("gifts/gift/new")), 0);

    // The shared folder is offered with the e-disc's own question (the demo's other offer,
    // pushed at the same minute as an e-disc event and listed beside it, is put aside first).
    while (ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet())
        sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
    const auto recipes = [&] {
        for (qsizetype i = 0; i < notifications().count(); ++i)
            if (notifications().notification(i)->args().value(QStringLiteral("folder")).toString() == QStringLiteral("Przepisy"))
                return i;
        return qsizetype(-1);
    };
    ASSERT_GE(recipes(), 0);
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), ui::IndexPath::indexPathForRowInSection(recipes(), 0));
    ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleActionSheet() != nullptr; }));
    EXPECT_TRUE(ui::TestDriver::visibleActionSheet()->title().contains(QStringLiteral("Przepisy")));
    EXPECT_LT(recipes(), 0);
}

// The demo sends what the user has not answered again a minute after each sign-in, and the
// client signs itself in again after each outage: the badge counts each notification once and
// the list shows each once, however many returns there were.
TEST_F(DemoNotificationsTest, ANotificationSentAgainAtEachReturnIsListedAndCountedOnce)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    // The badge's records of the list (the recent list, off screen, leaves them).
    const auto records = [&] {
        qsizetype listed = 0;
        for (const auto& record : context()->notificationRecords()->notifications())
            listed += record->url.toString().startsWith(QXServerNotificationsController::kSystemNotificationURLPrefix) ? 1 : 0;
        return listed;
    };
    // The six the demo sends, and the folder it offers by itself about the same minute (listed
    // until it is answered; its sheet is put away unanswered).
    constexpr qsizetype kListed = 7;
    clock->advance(fnd::seconds(peer::DemoNotifications::kDelaySeconds));
    ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [] { return ui::TestDriver::visibleActionSheet() != nullptr; }));
    while (ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet())
        sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
    ASSERT_TRUE(everythingSentArrived());
    ASSERT_EQ(notifications().count(), kListed);
    EXPECT_EQ(records(), kListed);
    QStringList ids;
    for (qsizetype i = 0; i < notifications().count(); ++i)
        ids << notifications().notification(i)->idText();
    const auto client = context()->client();
    const std::int32_t own = demo->settings().number.toInt();
    for (int outage = 1; outage <= 3; ++outage) {
        SCOPED_TRACE(outage);
        for (peer::IMSession* session : demo->imServer().openSessionsOf(own))
            session->close();
        ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
        clock->advance(fnd::seconds(client->reconnectAttemptTimeinterval()));
        ASSERT_TRUE(qxtest::runUntil([&] { return client->isLoggedIn() && !demo->imServer().openSessionsOf(own).empty(); }));
        clock->advance(fnd::seconds(peer::DemoNotifications::kDelaySeconds));
        ASSERT_TRUE(everythingSentArrived());
        QStringList listed;
        for (qsizetype i = 0; i < notifications().count(); ++i)
            listed << notifications().notification(i)->idText();
        EXPECT_EQ(listed, ids);
        EXPECT_EQ(records(), kListed);
    }
    const auto list = recentList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->tableViewNumberOfRowsInSection(list->tableView(), 0), kListed);
}

} // namespace
} // namespace app_test
