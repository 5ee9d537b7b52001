// Clicks on the demo's lists land on what was there when the user aimed: the banner sliding in
// over the contact list's bottom rows, a re-sort on a status change and the notifications
// coming above the conversations of "Ostatnie" take no click in their first moment, and the
// settled list opens what it shows.
#include "tests/app/DemoTestSupport.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/list/QXContactsViewControllerIndex.h"
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscViewControllerIndex.h"
#include "modules/life/QXLifeCommentsButton.h"
#include "modules/life/QXLifeEvent.h"
#include "modules/life/QXLifeTableViewCell.h"
#include "modules/life/QXLifeViewControllerEvent.h"
#include "modules/life/QXLifeViewControllerIndex.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "modules/archive/QXArchiveChatReading.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsModuleController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/WindowHost.h"
#include "shell/QXAdView.h"
#include "shell/QXModuleController.h"
#include "shell/QXRootViewController.h"
#include "tests/peer/AdService.h"
#include "tests/peer/DemoAds.h"
#include "tests/peer/DemoNotifications.h"
#include "tests/peer/MessagesRelay.h"

#include <QTest>

#include <memory>

namespace app_test {
namespace {

class DemoAimedClicksTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
        ASSERT_TRUE(root);
        host = std::make_unique<ui::WindowHost>();
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // The contact list on screen with every contact, at rest.
    void showContacts()
    {
        root->showModuleByIdx(root->barIndexForURL(QStringLiteral("qx-contacts")));
        module = std::dynamic_pointer_cast<QXModuleController>(root->activeModuleViewController());
        ASSERT_TRUE(module);
        list = std::dynamic_pointer_cast<QXContactsViewControllerIndex>(module->topQXViewController());
        ASSERT_TRUE(list);
        shown = list;
        ASSERT_TRUE(qxtest::runUntil([&] { return list->contacts().size() == std::size_t(peer::DemoServer::kContactCount); }));
        ui::TestDriver::waitUntilAtRest(list->tableView());
    }
    // "Ostatnie" on screen, as its tab brings it.
    void showRecent(std::shared_ptr<QXRecentViewControllerIndex>& recent)
    {
        recent = recentList();
        ASSERT_TRUE(recent);
        module = std::dynamic_pointer_cast<QXModuleController>(root->activeModuleViewController());
        ASSERT_TRUE(module);
        shown = recent;
    }
    void TearDown() override
    {
        host.reset();
        shown.reset();
        list.reset();
        module.reset();
        root.reset();
        DemoTest::TearDown();
    }
    // A click of the mouse at that point of the screen.
    void clickAt(const QPointF& screenPoint)
    {
        ui::TestDriver::layout();
        QTest::mouseClick(host->viewport(), Qt::LeftButton, {}, host->mapFromScene(screenPoint));
        qxtest::drainEvents();
    }
    // Whether a click opened something over the screen shown: a chat or card, another screen,
    // an alert or a sheet.
    bool somethingOpened() const
    {
        return delegate->modalModuleController() || module->topQXViewController() != shown
               || delegate->rootViewController()->presentedViewController() || ui::TestDriver::visibleAlertView()
               || ui::TestDriver::visibleActionSheet();
    }

    std::unique_ptr<ui::WindowHost> host;
    std::shared_ptr<QXRootViewController> root;
    std::shared_ptr<QXModuleController> module;
    std::shared_ptr<QXModuleViewController> shown;
    std::shared_ptr<QXContactsViewControllerIndex> list;
};

// The banner slides in over the bottom rows while the user aims at one: the clicks a moment
// after it starts to come open neither the ad nor the contact; once a person has seen it at
// rest (its slide and a reaction's moment, well under a second) a click on it is the ad's.
TEST_F(DemoAimedClicksTest, TheBannerSlidingInOverTheRowsTakesNoClickAimedAtThem)
{
    ASSERT_NO_FATAL_FAILURE(showContacts());
    peer::AdService& ads = demo->ads().service();
    QXAdView* ad = list->adView();
    ASSERT_TRUE(ad);
    ASSERT_TRUE(stepUntil(120, [&] { return ad->isShowed(); })) << "the banner never came";
    const QPointF aimed = ui::TestDriver::screenPoint(ad, ad->bounds().center());
    clock->advance(fnd::seconds(0.1));
    clickAt(aimed);
    clock->advance(fnd::seconds(0.2));
    clickAt(aimed);
    qxtest::runUntil([&] { return ads.clicks() > 0; }, std::chrono::milliseconds(300));
    EXPECT_EQ(ads.clicks(), 0) << "a click aimed at a row counted on the banner";
    EXPECT_FALSE(somethingOpened());

    clock->advance(fnd::seconds(0.4)); // 0.7 s after its first pixel
    clickAt(aimed);
    EXPECT_TRUE(qxtest::runUntil([&] { return ads.clicks() == 1; })) << "the banner seen at rest takes a click";
}

// A status change re-sorts the list under the pointer aimed at Echo: the clicks in the first
// moment open nobody's chat; once the list has settled a click opens who is there.
TEST_F(DemoAimedClicksTest, TheListReSortedUnderThePointerOpensNoOtherContact)
{
    ASSERT_NO_FATAL_FAILURE(showContacts());
    const auto indexOfEcho = [&] {
        const auto& contacts = list->contacts();
        for (std::size_t i = 0; i < contacts.size(); ++i)
            if (contacts[i]->uin() == peer::DemoServer::kEchoNumber)
                return qsizetype(i);
        return qsizetype(-1);
    };
    ui::TableView* table = list->tableView();
    const auto placeOf = [&](qsizetype row) {
        return ui::TestDriver::screenPoint(table, table->rectForRowAtIndexPath(ui::IndexPath(row, 0)).center());
    };
    // The sign-in's statuses sorted in; then the user aims at Echo's row as it stands at each
    // moment, up to the re-sort of a later status change that moves it.
    ASSERT_TRUE(stepUntil(120, [&] { return demo->statusChanges() > 0; }));
    qsizetype echo = indexOfEcho();
    ASSERT_GE(echo, 0);
    QPointF aimed = placeOf(echo);
    const bool moved = stepUntil(600, [&] {
        if (const qsizetype now = indexOfEcho(); now != echo)
            return true;
        aimed = placeOf(echo);
        return false;
    });
    ASSERT_TRUE(moved) << "no status change moved Echo's row";

    clickAt(aimed);
    EXPECT_FALSE(somethingOpened()) << "the click as the list re-sorted opened what moved there";
    clock->advance(fnd::seconds(0.3));
    clickAt(aimed);
    EXPECT_FALSE(somethingOpened()) << "a click aimed at Echo opened what moved there";

    clock->advance(fnd::seconds(2));
    clickAt(aimed);
    EXPECT_TRUE(qxtest::runUntil([&] { return somethingOpened(); })) << "the settled list takes a click";
}

// A contact without a picture sets a description and back: the row grows from 40 to 47 points
// and shrinks again from the same top, the name under the pointer where it was. A click aimed at
// the row a moment after either change opens the contact's chat.
TEST_F(DemoAimedClicksTest, AContactRowGrownOrShrunkWhereItStandsOpensAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(showContacts());
    ui::TableView* table = list->tableView();
    const auto rowOf = [&](qint64 number) {
        const auto& contacts = list->contacts();
        for (std::size_t i = 0; i < contacts.size(); ++i)
            if (contacts[i]->uin() == number)
                return ui::IndexPath(qsizetype(i), 0);
        return ui::IndexPath();
    };
    const auto placeOf = [&](qint64 number) {
        ui::TestDriver::layout();
        const QRectF row = table->rectForRowAtIndexPath(rowOf(number));
        return QRectF(ui::TestDriver::screenPoint(table, row.topLeft()), row.size());
    };
    // A plain row of someone available, out of the demo's own turns.
    std::int32_t who = 0;
    for (const auto& person : demo->people())
        if (person.number != peer::DemoServer::kEchoNumber && rowOf(person.number).row() >= 0
            && table->rectForRowAtIndexPath(rowOf(person.number)).height() == 40 && placeOf(person.number).bottom() < 400)
            who = person.number;
    ASSERT_NE(who, 0) << "no contact row without a picture or a description";
    peer::MessagesRelay::Presence presence;
    presence.status = 2;
    demo->relay().setStandInPresence(who, presence);
    ASSERT_TRUE(stepUntil(10, [&] {
        const auto row = rowOf(who);
        return row.row() >= 0 && list->contacts()[std::size_t(row.row())]->statusCode() == 2;
    }));
    clock->advance(fnd::seconds(3)); // any re-sort done and seen
    ui::TestDriver::waitUntilAtRest(table);

    struct Step {
        const char* what;
        std::uint32_t status;
        QByteArray description;
        qreal height;
        double clickAfter;
    };
    const Step steps[] = {{"a description set", 4, "Na urlopie", 47, 0.1}, {"the description gone", 2, {}, 40, 0.3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const QRectF before = placeOf(who);
        const QPointF aimed = before.center() + QPointF(0, -before.height() / 4); // on the name
        presence.status = step.status;
        presence.description = step.description;
        demo->relay().setStandInPresence(who, presence);
        ASSERT_TRUE(qxtest::runUntil([&] { return placeOf(who).height() == step.height; })) << "the row kept its height";
        ASSERT_EQ(placeOf(who).topLeft(), before.topLeft()) << "the row moved";
        clock->advance(fnd::seconds(step.clickAfter));
        clickAt(aimed);
        EXPECT_TRUE(qxtest::runUntil([&] { return somethingOpened(); })) << "the row that stood under the pointer took no click";
        if (const auto chats = std::dynamic_pointer_cast<QXChatsModuleController>(delegate->modalModuleController()))
            chats->backPressed();
        ASSERT_TRUE(qxtest::runUntil([&] { return !somethingOpened(); }));
        clock->advance(fnd::seconds(1));
        ui::TestDriver::waitUntilAtRest(table);
    }
}

// The user shares a status in "Strefa" while the pointer rests on a post's comments: the feed
// comes back with the status on top and every post a row lower, each row filled in place. A click
// a moment after opens no post; once the feed has been seen, a click opens the post shown there.
TEST_F(DemoAimedClicksTest, TheStrefaFeedRefilledWithAPostAboveOpensNoOtherPost)
{
    delegate->showModuleForURLAnimated(QUrl(QStringLiteral("qx-life:/index")), false);
    ui::TestDriver::layout();
    module = std::dynamic_pointer_cast<QXModuleController>(delegate->moduleController());
    ASSERT_TRUE(module);
    const auto feed = std::dynamic_pointer_cast<QXLifeViewControllerIndex>(module->topQXViewController());
    ASSERT_TRUE(feed);
    shown = feed;
    ASSERT_TRUE(qxtest::runUntil([&] { return feed->tableView() && feed->tableView()->numberOfRowsInSection(0) == 20; }));
    ui::TableView* table = feed->tableView();
    ui::TestDriver::waitUntilAtRest(table);
    const auto cellAt = [&](qsizetype row) {
        ui::TestDriver::layout();
        return dynamic_cast<QXLifeTableViewCell*>(table->cellForRowAtIndexPath(ui::IndexPath(row, 0)));
    };
    ASSERT_TRUE(cellAt(1));
    const QPointF aimed = ui::TestDriver::screenPoint(cellAt(1)->commentsButton(), cellAt(1)->commentsButton()->bounds().center());
    const QString before = cellAt(1)->messageLabel()->text();

    clickAt(ui::TestDriver::screenPoint(feed->postTextField(), feed->postTextField()->bounds().center()));
    ASSERT_TRUE(feed->postTextField()->isFirstResponder());
    QTest::keyClicks(host.get(), QStringLiteral("Dzien dobry"));
    clickAt(ui::TestDriver::screenPoint(feed->sendButton(), feed->sendButton()->bounds().center()));
    ASSERT_TRUE(qxtest::runUntil([&] { return cellAt(0) && cellAt(0)->messageLabel()->text() == QStringLiteral("Dzien dobry"); }))
        << "the feed did not come back with the status";
    ASSERT_NE(cellAt(1)->messageLabel()->text(), before) << "the posts did not move down";

    // A person's clicks a moment after the post came, the last one after it would have slid in.
    double elapsed = 0;
    for (const double at : {0.1, 0.45}) {
        clock->advance(fnd::seconds(at - elapsed));
        elapsed = at;
        clickAt(aimed);
        EXPECT_FALSE(somethingOpened()) << "a click " << at << " s after opened the post that came in its place";
    }

    clock->advance(fnd::seconds(ui::TableView::updateAnimationDuration + ui::UserInput::kSettleSeconds));
    clickAt(aimed);
    ASSERT_TRUE(qxtest::runUntil([&] { return somethingOpened(); })) << "the feed seen takes a click";
    const auto opened = std::dynamic_pointer_cast<QXLifeViewControllerEvent>(module->topQXViewController());
    ASSERT_TRUE(opened && opened->event());
    EXPECT_EQ(opened->event()->event_id(), feed->lifeEvents().at(1)->event_id()) << "not the post shown there";
}

// In "Dysk" the user makes a folder whose name sorts above the one aimed at: the list comes back
// from the server with every row below it a place lower, each row filled in place. A click a
// moment after opens no folder; once seen, a click opens the folder shown there.
TEST_F(DemoAimedClicksTest, TheDyskListRefilledWithAFolderAboveOpensNoOtherFolder)
{
    root->showModuleByIdx(root->barIndexForURL(QStringLiteral("qx-edisc")));
    ui::TestDriver::layout();
    module = std::dynamic_pointer_cast<QXModuleController>(root->activeModuleViewController());
    ASSERT_TRUE(module);
    const auto files = std::dynamic_pointer_cast<QXEdiscViewControllerIndex>(module->topQXViewController());
    ASSERT_TRUE(files);
    shown = files;
    const auto rowOf = [&](const QString& name) {
        const auto& entries = files->fileList();
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (QXEDiscFile::displayName(entries.at(i)) == name)
                return i;
        return qsizetype(-1);
    };
    const QString myFiles = QStringLiteral("Moje pliki");
    ASSERT_TRUE(qxtest::runUntil([&] { return files->statusBarLabel()->text() == myFiles || rowOf(myFiles) >= 0; }));
    if (files->statusBarLabel()->text() != myFiles) {
        ui::TestDriver::layout();
        ui::TestDriver::tap(files->tableView()->cellForRowAtIndexPath(ui::IndexPath(rowOf(myFiles), 0)));
    }
    const QString aimedName = QStringLiteral("Zdjęcia");
    ASSERT_TRUE(qxtest::runUntil([&] { return files->statusBarLabel()->text() == myFiles && rowOf(aimedName) >= 0; }));
    ui::TableView* table = files->tableView();
    ui::TestDriver::waitUntilAtRest(table);
    const qsizetype aimedRow = rowOf(aimedName);
    const QPointF aimed = ui::TestDriver::screenPoint(table, table->rectForRowAtIndexPath(ui::IndexPath(aimedRow, 0)).center());

    ui::TestDriver::tap(files->statusBarAddButton());
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Utwórz folder")));
    ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    ui::TextField* name = nullptr;
    const std::function<void(ui::View*)> findField = [&](ui::View* view) {
        if (auto* field = dynamic_cast<ui::TextField*>(view))
            name = field;
        for (ui::View* subview : view->subviews())
            findField(subview);
    };
    findField(alert);
    ASSERT_TRUE(name);
    ASSERT_TRUE(ui::TestDriver::typeText(name, QStringLiteral("Archiwum")));
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    ASSERT_TRUE(qxtest::runUntil([&] { return rowOf(QStringLiteral("Archiwum")) >= 0; })) << "the folder was not listed";
    ASSERT_NE(rowOf(aimedName), aimedRow) << "the folder did not sort in above the one aimed at";
    const QString nowThere = QXEDiscFile::displayName(files->fileList().at(aimedRow));

    clock->advance(fnd::seconds(0.1));
    clickAt(aimed);
    qxtest::runUntil([&] { return files->statusBarLabel()->text() != myFiles; }, std::chrono::milliseconds(300));
    EXPECT_EQ(files->statusBarLabel()->text(), myFiles) << "a click aimed at a folder opened the one that came in its place";
    EXPECT_FALSE(somethingOpened());

    // A folder filled into another's place takes as long to be seen as one that slid there.
    clock->advance(fnd::seconds(ui::TableView::updateAnimationDuration + ui::UserInput::kSettleSeconds));
    clickAt(aimed);
    EXPECT_TRUE(qxtest::runUntil([&] { return files->statusBarLabel()->text() == nowThere; }))
        << "the list seen did not open the folder shown there";
}

// About a minute after signing in the notifications block comes at the top of "Ostatnie" and
// pushes the conversations down: a click aimed at Echo's conversation a moment after it came
// opens nothing (in particular not the gift that took its place, which stays listed); once the
// list has settled a click opens what is there.
TEST_F(DemoAimedClicksTest, TheNotificationsComingAboveTheConversationsTakeNoClickAimedAtThem)
{
    std::shared_ptr<QXRecentViewControllerIndex> recent;
    ASSERT_NO_FATAL_FAILURE(showRecent(recent));
    ui::TableView* table = recent->tableView();
    const auto echoRow = [&] {
        const auto& chats = recent->latestChats();
        for (std::size_t i = 0; i < chats.size(); ++i)
            if (chats[i]->conferenceId().isEmpty() && chats[i]->anyQXNumber() == peer::DemoServer::kEchoNumber)
                return qsizetype(i);
        return qsizetype(-1);
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return !recent->isLoadingDataSource() && echoRow() >= 0; }));
    ASSERT_EQ(notifications().count(), 0);
    ui::TestDriver::waitUntilAtRest(table);
    // The user aims at Echo's conversation where it stands, up to the block's coming.
    QPointF aimed;
    ASSERT_TRUE(stepUntil(2 * peer::DemoNotifications::kDelaySeconds, [&] {
        if (notifications().count() > 0)
            return true;
        if (const qsizetype echo = echoRow(); echo >= 0)
            aimed = ui::TestDriver::screenPoint(table, table->rectForRowAtIndexPath(ui::IndexPath(echo, 1)).center());
        return false;
    })) << "the notifications never came";
    ASSERT_FALSE(aimed.isNull());
    // The rest of the block, as it comes within the same moment: the clock stands while the
    // loopback answers take what a busy machine gives them.
    qxtest::runUntil([&] { return indexOf(QStringLiteral("gifts/gift/new")) >= 0 && notifications().count() >= 6; });
    ui::TestDriver::layout();
    ASSERT_GE(notifications().count(), 6);
    ASSERT_GT(ui::TestDriver::screenPoint(table, table->rectForRowAtIndexPath(ui::IndexPath(echoRow(), 1)).center()).y(),
              aimed.y() + 100)
        << "the block did not push the conversations down";

    clock->advance(fnd::seconds(0.26));
    const qsizetype came = notifications().count();
    clickAt(aimed);
    // What a tap on a notification does may come with an answer of the network.
    qxtest::runUntil([&] { return somethingOpened() || notifications().count() < came; }, std::chrono::milliseconds(500));
    EXPECT_FALSE(somethingOpened()) << "the click aimed at Echo opened what the block brought there";
    EXPECT_EQ(notifications().count(), came) << "a notification went with a click aimed at Echo";
    EXPECT_GE(indexOf(QStringLiteral("gifts/gift/new")), 0) << "the gift went with a click aimed at Echo";

    clock->advance(fnd::seconds(ui::UserInput::kSettleSeconds + ui::TableView::updateAnimationDuration));
    const qsizetype listed = notifications().count();
    clickAt(aimed);
    EXPECT_TRUE(qxtest::runUntil([&] { return somethingOpened() || notifications().count() < listed; }))
        << "the settled list takes a click";
}

// The person of the latest conversation of "Ostatnie", with no chat yet, writes while the user
// aims at the next conversation: the conversations are listed again with a fade, every row made
// anew where it stood, and a click a moment later opens the conversation aimed at.
TEST_F(DemoAimedClicksTest, AConversationThatKeptItsPlaceInOstatnieOpensAtOnce)
{
    std::shared_ptr<QXRecentViewControllerIndex> recent;
    ASSERT_NO_FATAL_FAILURE(showRecent(recent));
    ui::TableView* table = recent->tableView();
    ASSERT_TRUE(qxtest::runUntil([&] { return !recent->isLoadingDataSource() && recent->latestChats().size() >= 2; }));
    ui::TestDriver::waitUntilAtRest(table);
    const auto conversations = [&] {
        QStringList keys;
        for (const auto& chat : recent->latestChats())
            keys << chat->conversationKey();
        return keys;
    };
    const auto placeOf = [&](qsizetype row) {
        return ui::TestDriver::screenPoint(table, table->rectForRowAtIndexPath(ui::IndexPath(row, 1)).center());
    };
    const auto hasChat = [&](qsizetype row) { return bool(std::dynamic_pointer_cast<QXChatsChat>(recent->latestChats()[std::size_t(row)])); };
    ASSERT_FALSE(hasChat(0)) << "the latest conversation has a chat already";
    const auto writer = recent->latestChats()[0]->anyQXNumber();
    ASSERT_TRUE(writer);
    const QStringList listed = conversations();
    const QPointF aimed = placeOf(1);

    demo->relay().sendTextFromTo(std::int32_t(*writer), demo->settings().number.toInt(), "Jesteś?");
    ASSERT_TRUE(qxtest::runUntil([&] { return hasChat(0); })) << "the text made no chat";
    ui::TestDriver::layout();
    ASSERT_EQ(conversations(), listed) << "the conversations moved";
    ASSERT_EQ(placeOf(1), aimed);

    clock->advance(fnd::seconds(0.1));
    clickAt(aimed);
    EXPECT_TRUE(qxtest::runUntil([&] { return somethingOpened(); })) << "the conversation that kept its place took no click";
}

} // namespace
} // namespace app_test
