#include "tests/app/DemoTestSupport.h"
#include "app/QXOutsideLinks.h"
#include "tests/support/ClockedWait.h"

#include "accounts/catalog/QXModuleModel.h"
#include "modules/life/QXLifeCaller.h"
#include "shell/QXActionBarView.h"
#include "modules/life/QXLifeManager.h"
#include "modules/life/QXLifeCommentsButton.h"
#include "modules/life/QXLifeContactHeaderView.h"
#include "modules/life/QXLifeModuleController.h"
#include "modules/life/QXLifePreview.h"
#include "modules/life/QXLifeTableViewCell.h"
#include "modules/life/QXLifeViewControllerEvent.h"
#include "modules/life/QXLifeViewControllerIndex.h"
#include "platform/ui/TestDriver.h"
#include "shell/QXCaller.h"
#include "shell/QXModuleController.h"
#include "shell/QXRootViewController.h"
#include "tests/peer/DemoNotifications.h"
#include "tests/peer/DemoLife.h"
#include "tests/peer/LifeService.h"
#include "tests/modules/life/RecordingLifeDelegate.h"

#include <chrono>
#include <functional>

namespace app_test {
namespace {

using life_test::RecordingLifeDelegate;

using DemoLifeTest = DemoSignedInTest;

// Strefa opened, its first page shown.
std::shared_ptr<QXLifeViewControllerIndex> openFeed(QXAppDelegate& delegate)
{
    delegate.showModuleForURLAnimated(QUrl(QStringLiteral("qx-life:/index")), false);
    ui::TestDriver::layout();
    const auto module = std::dynamic_pointer_cast<QXLifeModuleController>(delegate.moduleController());
    const auto feed = module ? std::dynamic_pointer_cast<QXLifeViewControllerIndex>(module->viewControllers().front()) : nullptr;
    if (!feed || !qxtest::runUntil([&] { return feed->tableView() && feed->tableView()->numberOfRowsInSection(0) == 20; }))
        return nullptr;
    ui::TestDriver::layout();
    return feed;
}

TEST_F(DemoLifeTest, TheFeedLoadsAndTheDemosLikesAndCommentsArePushedToTheManager)
{
    EXPECT_TRUE(QXModuleController::isURLSchemeHandled(QStringLiteral("qx-life")));
    const auto module = std::dynamic_pointer_cast<QXLifeModuleController>(
        QXModuleController::moduleControllerForURLSchemeInContext(QStringLiteral("qx-life"), context()));
    ASSERT_TRUE(module);
    const auto manager = module->lifeManager();
    EXPECT_EQ(module->lifeManager(), manager);
    auto recorder = std::make_shared<RecordingLifeDelegate>();
    manager->addDelegate(recorder);

    manager->requestRankChannelEventsForUINWithLimit(profile()->qxId(), 20);
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 1; }));
    EXPECT_EQ(manager->events().size(), 20);
    manager->requestRankChannelEventsForUINWithLimitBeforeId(profile()->qxId(), 20, *manager->events().back()->event_id());
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 2; }));
    // Each page starts with the last event of the one before.
    EXPECT_EQ(manager->events().size(), 39);
    manager->requestRankChannelEventsForUINWithLimitBeforeId(profile()->qxId(), 20, *manager->events().back()->event_id());
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 3; }));
    // The demo's events and the account's own post (the one its notification's like is of).
    EXPECT_EQ(manager->events().size(), peer::DemoLife::kEventCount + 1);

    manager->postStatus(QStringLiteral("Cześć wszystkim!"));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 4; }));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("posted event {\"result\":{\"status\":0}}"));
    EXPECT_EQ(demo->life().service().feed().first().toObject().value(QStringLiteral("message")).toString(),
              QStringLiteral("Cześć wszystkim!"));

    // A demo contact likes, then comments, a minute apart; each arrives pushed and is asked for.
    // The same minutes bring the demo's shared folder and photo, whose e-disc requests go
    // through the one request queue ahead of the feed's: a loaded machine needs the time.
    constexpr std::chrono::seconds kQueued(40);
    clock->advance(fnd::seconds(peer::DemoLife::kActivitySeconds));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 5; }, kQueued));
    EXPECT_TRUE(recorder->heard.back().startsWith(QStringLiteral("likes "))) << recorder->heard.back().toStdString();
    // The comment's minute may start only once the like has gone all the way round: the clock
    // moves on while waiting, however late that is.
    ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(peer::DemoLife::kActivitySeconds),
                                          [&] { return recorder->heard.size() >= 6; }, kQueued));
    EXPECT_TRUE(recorder->heard[5].startsWith(QStringLiteral("comments "))) << recorder->heard[5].toStdString();
}

TEST_F(DemoLifeTest, StrefaShowsEveryKindOfPostAndTheDemosLikesWithoutReloading)
{
    const auto feed = openFeed(*delegate);
    ASSERT_TRUE(feed);
    ui::TableView* table = feed->tableView();
    const auto cellAt = [&](qsizetype row) {
        const ui::IndexPath path = ui::IndexPath::indexPathForRowInSection(row, 0);
        table->scrollToRowAtIndexPathAtScrollPositionAnimated(path, ui::TableViewScrollPosition::Top, false);
        ui::TestDriver::layout();
        return dynamic_cast<QXLifeTableViewCell*>(table->cellForRowAtIndexPath(path));
    };

    // A picture and a link, each with its thumbnail; a repost; a sender outside the contacts.
    for (qsizetype row : {2, 3}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(cellAt(row));
        EXPECT_TRUE(cellAt(row)->shouldDisplayPreview());
        EXPECT_TRUE(qxtest::runUntil([&] { return !cellAt(row)->preview()->thumbnail().isNull(); }));
    }
    ASSERT_TRUE(cellAt(4));
    EXPECT_TRUE(cellAt(4)->shouldDisplayRepost());
    ASSERT_TRUE(cellAt(6));
    EXPECT_EQ(cellAt(6)->senderView()->showName(), QStringLiteral("Zofia Wiśniewska"));
    EXPECT_TRUE(qxtest::runUntil([&] { return !cellAt(6)->senderView()->avatar().isNull(); }));

    // The demo's first like lands on the second event, pushed and shown on its row alone.
    QXLifeTableViewCell* liked = cellAt(1);
    ASSERT_TRUE(liked);
    const qint32 before = liked->commentsButton()->likesCount();
    clock->advance(fnd::seconds(peer::DemoLife::kActivitySeconds));
    EXPECT_TRUE(qxtest::runUntil([&] { return liked->commentsButton()->likesCount() == before + 1; }));
    EXPECT_EQ(cellAt(1), liked);
}

// No browser can be started: the link of a post says so, as the ad's page and every outside
// link do; a recommended page's link and an address the user wrote in a status alike.
TEST_F(DemoLifeTest, ALinkOfAPostThatNoBrowserOpensSaysSo)
{
    QStringList launched;
    struct Desktop {
        ~Desktop() { QXOutsideLinks::install(); }
    } desktop;
    QXOutsideLinks::install([&](const QUrl& url) {
        launched << url.toString();
        return false;
    });
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto feed = openFeed(*delegate);
    ASSERT_TRUE(feed);
    ui::TableView* table = feed->tableView();
    const auto cellAt = [&](qsizetype row) {
        const ui::IndexPath path = ui::IndexPath::indexPathForRowInSection(row, 0);
        table->scrollToRowAtIndexPathAtScrollPositionAnimated(path, ui::TableViewScrollPosition::Top, false);
        ui::TestDriver::layout();
        return dynamic_cast<QXLifeTableViewCell*>(table->cellForRowAtIndexPath(path));
    };
    struct Case {
        const char* what;
        QString opened;
        std::function<void()> click;
    };
    const Case cases[] = {
        {"the link of a recommended page", QStringLiteral("https://example.net/sernik"),
         [&] {
             QXLifeTableViewCell* cell = cellAt(3);
             ASSERT_TRUE(cell && cell->shouldDisplayPreview());
             ui::TestDriver::tap(cell->preview());
         }},
        {"an address written in a status", QStringLiteral("http://www.example.net/przepisy"),
         [&] {
             ASSERT_TRUE(ui::TestDriver::typeText(feed->postTextField(), QStringLiteral("www.example.net/przepisy")));
             ui::TestDriver::tap(feed->sendButton());
             ASSERT_TRUE(qxtest::runUntil([&] {
                 QXLifeTableViewCell* cell = cellAt(0);
                 return cell && cell->messageLabel()->text() == QStringLiteral("www.example.net/przepisy");
             }));
             ui::LinkLabel* text = cellAt(0)->messageLabel();
             ui::TestDriver::tap(text, QPointF(10, text->bounds().height() / 2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launched.clear();
        ASSERT_NO_FATAL_FAILURE(c.click());
        ASSERT_EQ(launched, QStringList{c.opened});
        ui::AlertView* told = ui::TestDriver::visibleAlertView();
        ASSERT_TRUE(told) << "nothing said";
        EXPECT_EQ(told->message(), QStringLiteral("Nie udało się otworzyć strony."));
        EXPECT_TRUE(ui::TestDriver::pressAlertButtonAtIndex(0));
    }
}

// The account's profile says "mężczyzna": its own statuses in the feed, the one it shares now
// and the one it had, which the feed brings back with it, are headed "zmienił opis", not
// "zmienił(a)".
TEST_F(DemoLifeTest, TheAccountsOwnStatusesAreHeadedInTheFormOfItsGender)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto feed = openFeed(*delegate);
    ASSERT_TRUE(feed);
    ui::TableView* table = feed->tableView();
    // The headers of the account's own rows, top down.
    const auto ownHeaders = [&] {
        QStringList headers;
        for (qsizetype row = 0; row < table->numberOfRowsInSection(0); ++row) {
            const ui::IndexPath path = ui::IndexPath::indexPathForRowInSection(row, 0);
            table->scrollToRowAtIndexPathAtScrollPositionAnimated(path, ui::TableViewScrollPosition::Top, false);
            ui::TestDriver::layout();
            const auto* cell = dynamic_cast<QXLifeTableViewCell*>(table->cellForRowAtIndexPath(path));
            if (cell && const_cast<QXLifeTableViewCell*>(cell)->senderView()->showName() == QStringLiteral("Jan Demo"))
                headers << const_cast<QXLifeTableViewCell*>(cell)->senderView()->hint();
        }
        return headers;
    };
    ASSERT_TRUE(ui::TestDriver::typeText(feed->postTextField(), QStringLiteral("Dzien dobry")));
    ui::TestDriver::tap(feed->sendButton());
    ASSERT_TRUE(qxtest::runUntil([&] { return ownHeaders().size() == 2; }));
    EXPECT_EQ(ownHeaders(), (QStringList{QStringLiteral("zmienił opis"), QStringLiteral("zmienił opis")}));
}

// Back from a post returns where the user came from: "Ostatnie" for a post opened from its
// notification, the feed for a post opened from the feed.
TEST_F(DemoLifeTest, BackFromAPostReturnsWhereItWasOpenedFrom)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root && recentList());
    const auto back = [&] {
        ASSERT_TRUE(root->backButtonVisible());
        ui::TestDriver::tap(root->actionBar()->backButton());
        ui::TestDriver::layout();
    };
    // From a notification of "Ostatnie", as its link opens the post.
    QXLifeCaller::callerWithScheme<QXLifeCaller>(QStringLiteral("qx-life"))->eventWithId(QStringLiteral("demo-2"));
    ui::TestDriver::layout();
    auto module = std::dynamic_pointer_cast<QXLifeModuleController>(delegate->moduleController());
    ASSERT_TRUE(module);
    ASSERT_TRUE(std::dynamic_pointer_cast<QXLifeViewControllerEvent>(module->topViewController()));
    ASSERT_NO_FATAL_FAILURE(back());
    EXPECT_EQ(delegate->moduleController()->urlScheme(), QStringLiteral("qx-recent"));

    // From the feed.
    const auto feed = openFeed(*delegate);
    ASSERT_TRUE(feed);
    module = std::dynamic_pointer_cast<QXLifeModuleController>(delegate->moduleController());
    auto* row = dynamic_cast<QXLifeTableViewCell*>(feed->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0)));
    ASSERT_TRUE(row);
    feed->commentsButtonPressedInTableViewCell(row);
    ui::TestDriver::layout();
    ASSERT_TRUE(std::dynamic_pointer_cast<QXLifeViewControllerEvent>(module->topViewController()));
    ASSERT_NO_FATAL_FAILURE(back());
    EXPECT_EQ(delegate->moduleController()->urlScheme(), QStringLiteral("qx-life"));
    EXPECT_EQ(module->topViewController(), feed);
}

// "Bartek lubi Twój wpis" opened from "Powiadomienia" is a visit: its back arrow returns to
// "Ostatnie", and "Strefa" shows its feed afterwards, from the toolbox and after a sign-out and
// sign-in.
TEST_F(DemoLifeTest, APostOpenedFromItsNotificationLeavesStrefaAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    const auto back = [&] {
        ASSERT_TRUE(root->backButtonVisible());
        ui::TestDriver::tap(root->actionBar()->backButton());
        ui::TestDriver::layout();
    };
    // Strefa as the toolbox opens it: the screens it keeps, one over the other.
    const auto openStrefa = [&] {
        QXCaller::callerWithScheme<QXCaller>(QStringLiteral("qx-life"))->restore();
        ui::TestDriver::layout();
        const auto module = std::dynamic_pointer_cast<QXLifeModuleController>(delegate->moduleController());
        return module ? module->viewControllers() : std::vector<std::shared_ptr<ui::ViewController>>();
    };
    const auto showsFeedOnly = [](const std::vector<std::shared_ptr<ui::ViewController>>& screens) {
        return screens.size() == 1 && std::dynamic_pointer_cast<QXLifeViewControllerIndex>(screens.front());
    };
    ASSERT_TRUE(showsFeedOnly(openStrefa()));

    auto recent = recentList();
    ASSERT_TRUE(recent);
    clock->advance(fnd::seconds(peer::DemoNotifications::kDelaySeconds));
    // The whole block, as it comes within the same minute.
    ASSERT_TRUE(qxtest::runUntil([&] { return indexOf(QStringLiteral("life/like")) >= 0 && notifications().count() >= 6; }));
    ui::TestDriver::waitUntilAtRest(recent->tableView());
    // The demo's shared folder offered at the same minute is put aside.
    while (ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet())
        sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
    ui::TestDriver::layout();
    ui::TableViewCell* like = recent->tableView()->cellForRowAtIndexPath(
        ui::IndexPath::indexPathForRowInSection(indexOf(QStringLiteral("life/like")), 0));
    ASSERT_TRUE(like);
    ui::TestDriver::tap(like);
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto module = std::dynamic_pointer_cast<QXLifeModuleController>(delegate->moduleController());
        return module && std::dynamic_pointer_cast<QXLifeViewControllerEvent>(module->topViewController());
    })) << "the post was not opened";
    ASSERT_NO_FATAL_FAILURE(back());
    EXPECT_EQ(delegate->moduleController()->urlScheme(), QStringLiteral("qx-recent"));

    EXPECT_TRUE(showsFeedOnly(openStrefa())) << "Strefa kept the post a notification opened";
    ASSERT_TRUE(recentList());
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    EXPECT_TRUE(showsFeedOnly(openStrefa())) << "Strefa kept the post a notification opened past a sign-in";

    // A data root where an earlier build kept such a post as Strefa's state: the post comes back
    // once, and its back arrow leads to the feed, not to the tab shown before.
    const auto model = std::dynamic_pointer_cast<QXLifeModuleController>(delegate->moduleController())->model();
    ASSERT_TRUE(model && recentList());
    model->setStateURLWithProfileSwitchCntr(QXLifeCaller::callerWithScheme<QXLifeCaller>(QStringLiteral("qx-life"))
                                                ->eventURLWithId(peer::DemoNotifications::kOwnPostId),
                                            profile()->switchCntr());
    const auto screens = openStrefa();
    ASSERT_EQ(screens.size(), 2u);
    ASSERT_TRUE(std::dynamic_pointer_cast<QXLifeViewControllerEvent>(screens.back()));
    // The back arrow came with the screen the start restored, not in answer to a press: the
    // user presses it a moment later, as a person does.
    clock->advance(fnd::seconds(1));
    ASSERT_NO_FATAL_FAILURE(back());
    EXPECT_EQ(delegate->moduleController()->urlScheme(), QStringLiteral("qx-life")) << "the back arrow left Strefa";
    // The post slides away before it leaves the module's screens.
    EXPECT_TRUE(qxtest::runUntil([&] {
        const auto module = std::dynamic_pointer_cast<QXLifeModuleController>(delegate->moduleController());
        return module && showsFeedOnly(module->viewControllers());
    }));
}

TEST_F(DemoLifeTest, AnEventsLikeAndTheAccountsOwnCommentShowAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto feed = openFeed(*delegate);
    ASSERT_TRUE(feed);
    const auto module = std::dynamic_pointer_cast<QXLifeModuleController>(delegate->moduleController());
    // The first event has a comment of a demo contact: the page shows it, fetched.
    auto* row = dynamic_cast<QXLifeTableViewCell*>(feed->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->commentsButton()->commentsCount(), 1) << "the feed counts the comments the service holds";
    feed->commentsButtonPressedInTableViewCell(row);
    ui::TestDriver::layout();
    const auto page = std::dynamic_pointer_cast<QXLifeViewControllerEvent>(module->viewControllers().back());
    ASSERT_TRUE(page);
    ASSERT_TRUE(qxtest::runUntil([&] { return page->visibleComments().size() == 1; }));
    ui::TestDriver::layout();
    const auto post = [&] {
        return dynamic_cast<QXLifeTableViewCell*>(page->commentsTableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0)));
    };
    ASSERT_TRUE(post());
    const qint32 likes = post()->commentsButton()->likesCount();

    ui::TestDriver::tap(page->likeButton());
    EXPECT_TRUE(qxtest::runUntil([&] { return post() && post()->commentsButton()->likesCount() == likes + 1; }));

    ASSERT_TRUE(ui::TestDriver::typeText(page->commentInputTextField(), QStringLiteral("Mój komentarz")));
    ui::TestDriver::tap(page->commentPostButton());
    clock->advance(fnd::seconds(QXLifeViewControllerEvent::kPostDelay));
    ASSERT_TRUE(qxtest::runUntil([&] { return page->visibleComments().size() == 2; }));
    EXPECT_EQ(page->visibleComments().front().message(), QStringLiteral("Mój komentarz")) << "the newest on top";
    EXPECT_EQ(page->visibleComments().front().sender().label(), QStringLiteral("Jan Demo"));
    ui::TestDriver::layout();
    ASSERT_TRUE(post());
    EXPECT_EQ(post()->commentsButton()->commentsCount(), 2);
}

} // namespace
} // namespace app_test
