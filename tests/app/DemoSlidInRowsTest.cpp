// A row that slid into the place the pointer rests on takes no click in the moment after it came,
// whatever moved it: in "Ostatnie" a conference's answer lifting it to the top a few seconds after
// the user wrote in it, in "Kontakty" a star the user set on a lower contact ("Strefa" and the
// user's own post: DemoAimedClicksTest). The clicks come at fixed moments after the row came, as a
// person's would; once the list has been seen, a click opens what is there. And what the window
// shows at a restart is the answer to the start: it takes a click and typing at once.
#include "tests/app/DemoChatScreenSupport.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"
#include "modules/contacts/list/QXContactsViewControllerIndex.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/WindowHost.h"
#include "shell/QXModuleController.h"
#include "shell/QXRootViewController.h"
#include "tests/peer/DemoConferences.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/MessagesRelay.h"

#include <QTest>

namespace app_test {
namespace {

class DemoSlidInRowsTest : public DemoChatScreenTest {
protected:
    void SetUp() override
    {
        DemoChatScreenTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        ASSERT_NO_FATAL_FAILURE(showWindow());
        // The rows slide as the user sees them.
        ui::View::setAnimationsEnabled(true);
        root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
        ASSERT_TRUE(root);
    }
    void TearDown() override
    {
        shown.reset();
        module.reset();
        root.reset();
        DemoChatScreenTest::TearDown();
    }
    // The module of a tab brought on screen, and its screen.
    template <class T>
    std::shared_ptr<T> showTab(const QString& url)
    {
        root->showModuleByIdx(root->barIndexForURL(url));
        ui::TestDriver::layout();
        module = std::dynamic_pointer_cast<QXModuleController>(root->activeModuleViewController());
        const auto screen = module ? std::dynamic_pointer_cast<T>(module->topQXViewController()) : nullptr;
        shown = screen;
        return screen;
    }
    void clickAt(const QPointF& screenPoint)
    {
        ui::TestDriver::layout();
        QTest::mouseClick(host->viewport(), Qt::LeftButton, {}, host->mapFromScene(screenPoint));
        qxtest::drainEvents();
    }
    QPointF centreOf(ui::View* view) const { return ui::TestDriver::screenPoint(view, view->bounds().center()); }
    // The row a press at that point of the screen falls on, as the user tells it apart.
    QString rowAt(const QPointF& screenPoint) const
    {
        ui::TestDriver::layout();
        const ui::View* hit = window->hitTestWithEvent(window->convertPointFromScreen(screenPoint), nullptr);
        for (const ui::View* view = hit; view; view = view->superview())
            if (const auto* cell = dynamic_cast<const ui::TableViewCell*>(view))
                return cell->shownItem();
        return {};
    }
    // Whether a click opened something over the list: a chat or card, another screen, an alert
    // or a sheet.
    bool somethingOpened() const
    {
        return delegate->modalModuleController() || module->topQXViewController() != shown
               || delegate->rootViewController()->presentedViewController() || ui::TestDriver::visibleAlertView()
               || ui::TestDriver::visibleActionSheet();
    }
    // The clock goes on until another row stands where the user aims; the clicks that come in
    // the moment after (its slide and a person's reaction) open nothing, and a click once the
    // list has been seen opens what is there.
    void expectTheRowThatCameTakesNoClick(const QPointF& aimed, double within)
    {
        ASSERT_FALSE(somethingOpened());
        const QString before = rowAt(aimed);
        ASSERT_FALSE(before.isEmpty()) << "nothing to aim at";
        ASSERT_TRUE(stepUntil(within, [&] { return rowAt(aimed) != before; })) << "no row came into the place aimed at";
        const QString came = rowAt(aimed);
        ASSERT_FALSE(came.isEmpty());
        double elapsed = 0;
        for (const double at : {0.3, 0.45}) {
            clock->advance(fnd::seconds(at - elapsed));
            elapsed = at;
            ASSERT_EQ(rowAt(aimed), came);
            clickAt(aimed);
            qxtest::runUntil([&] { return somethingOpened(); }, std::chrono::milliseconds(300));
            EXPECT_FALSE(somethingOpened()) << "a click " << at << " s after the row came opened it";
        }
        clock->advance(fnd::seconds(ui::TableView::updateAnimationDuration + ui::UserInput::kSettleSeconds + 0.3));
        clickAt(aimed);
        EXPECT_TRUE(qxtest::runUntil([&] { return somethingOpened(); })) << "the list seen takes no click";
    }

    std::shared_ptr<QXRootViewController> root;
    std::shared_ptr<QXModuleController> module;
    std::shared_ptr<QXModuleViewController> shown;
};

// The user writes in the conference and goes back to "Ostatnie"; a person's text puts that
// person's conversation on top, and the user aims at the conference below it. The conference's
// answer, five seconds after the user's text, lifts it to the top: the person's row slides into
// the place aimed at.
TEST_F(DemoSlidInRowsTest, InOstatnieAConferenceLiftedByItsAnswer)
{
    auto recent = showTab<QXRecentViewControllerIndex>(QXRootViewController::kRecentURL);
    ASSERT_TRUE(recent);
    const QString conference = QStringLiteral("c") + QString::number(peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16));
    const auto rowOf = [&](const QString& key) {
        const auto& chats = recent->latestChats();
        for (std::size_t i = 0; i < chats.size(); ++i)
            if (chats[i]->conversationKey() == key)
                return qsizetype(i);
        return qsizetype(-1);
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return !recent->isLoadingDataSource() && rowOf(conference) >= 0; }));
    ui::TestDriver::waitUntilAtRest(recent->tableView());
    const auto path = ui::IndexPath::indexPathForRowInSection(rowOf(conference), 1);
    ASSERT_TRUE(recent->tableViewWillSelectRowAtIndexPath(recent->tableView(), path));
    recent->tableViewDidSelectRowAtIndexPath(recent->tableView(), path);
    ASSERT_TRUE(openedChat(conference));
    ASSERT_NO_FATAL_FAILURE(typeAndSend(QStringLiteral("Kto na kregle?")));
    const fnd::Duration written = clock->monotonic();
    ASSERT_NO_FATAL_FAILURE(leaveChat());

    recent = showTab<QXRecentViewControllerIndex>(QXRootViewController::kRecentURL);
    ASSERT_TRUE(recent);
    ASSERT_TRUE(qxtest::runUntil([&] { return rowOf(conference) == 0; }));
    // The person writes a moment later: a text of the same second would sort either way.
    clock->advance(fnd::seconds(1.5));
    const qint64 person = demo->people()[5].number;
    const QString personsRow = QStringLiteral("p") + QString::number(person);
    demo->relay().sendTextFromTo(std::int32_t(person), demo->settings().number.toInt(), "Jestes?");
    ASSERT_TRUE(qxtest::runUntil([&] { return rowOf(personsRow) == 0 && rowOf(conference) == 1; }))
        << "the person's text did not put the conversation above the conference";
    clock->advance(fnd::seconds(1));
    ui::TestDriver::waitUntilAtRest(recent->tableView());
    ASSERT_EQ(rowOf(conference), 1) << "the conference was answered before the user aimed at it";
    ASSERT_LT(std::chrono::duration<double>(clock->monotonic() - written).count(), peer::DemoConferences::kAnswerSeconds - 0.5);
    ui::TableView* table = recent->tableView();
    const QPointF aimed = ui::TestDriver::screenPoint(table, table->rectForRowAtIndexPath(ui::IndexPath(1, 1)).center());
    expectTheRowThatCameTakesNoClick(aimed, peer::DemoConferences::kAnswerSeconds + 1);
    EXPECT_EQ(rowOf(conference), 0) << "the answer did not lift the conference";
}

// The user sets a star on a lower contact and aims at the second row: the starred contact goes
// to the top, and the first row slides into the place aimed at.
TEST_F(DemoSlidInRowsTest, InKontaktyAStarSetOnALowerContact)
{
    const auto list = showTab<QXContactsViewControllerIndex>(QStringLiteral("qx-contacts"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(qxtest::runUntil([&] { return list->contacts().size() == std::size_t(peer::DemoServer::kContactCount); }));
    ui::TableView* table = list->tableView();
    ui::TestDriver::waitUntilAtRest(table);
    ASSERT_FALSE(list->contacts().front()->flagFavourite());
    // The lowest contact whose row is whole on screen.
    qsizetype lower = 3;
    while (lower + 1 < qsizetype(list->contacts().size())
           && table->rectForRowAtIndexPath(ui::IndexPath(lower + 1, 0)).bottom() <= table->contentOffset().y() + table->bounds().height())
        ++lower;
    auto* cell = dynamic_cast<QXContactsContactTableViewCell*>(table->cellForRowAtIndexPath(ui::IndexPath(lower, 0)));
    ASSERT_TRUE(cell && cell->favouriteButton() && !cell->favouriteButton()->isHidden());
    const auto starred = list->contacts()[std::size_t(lower)];
    const QPointF aimed = ui::TestDriver::screenPoint(table, table->rectForRowAtIndexPath(ui::IndexPath(1, 0)).center());
    clickAt(centreOf(cell->favouriteButton()));
    ASSERT_TRUE(qxtest::runUntil([&] { return starred->flagFavourite(); })) << "the star was not set";
    ASSERT_FALSE(somethingOpened()) << "the star opened something";
    expectTheRowThatCameTakesNoClick(aimed, 5);
    EXPECT_EQ(list->contacts().front(), starred) << "the starred contact did not go up";
}

// The client started again on its data root comes back at "Kontakty": what its window first shows
// is the answer to the start, so a click into "Szukaj kontaktu" a moment after it was painted
// takes the caret, and what is typed then lands in the field.
TEST_F(DemoSlidInRowsTest, AtARestartTheSearchFieldTakesAClickAndTypingAtOnce)
{
    ASSERT_TRUE(showTab<QXContactsViewControllerIndex>(QStringLiteral("qx-contacts")));
    shown.reset();
    module.reset();
    root.reset();
    host.reset();
    ASSERT_NO_FATAL_FAILURE(closeClient());
    // The user starts it again a few seconds later.
    clock->advance(fnd::seconds(5));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch());
    ui::TextField* field = nullptr;
    ASSERT_TRUE(qxtest::runUntil([&] {
        ui::TestDriver::layout();
        root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
        module = root ? std::dynamic_pointer_cast<QXModuleController>(root->activeModuleViewController()) : nullptr;
        const auto list = module ? std::dynamic_pointer_cast<QXContactsViewControllerIndex>(module->topQXViewController()) : nullptr;
        field = list && list->searchBar() ? list->searchBar()->searchField() : nullptr;
        return field && field->window() && !field->isHiddenOrHasHiddenAncestor();
    })) << "Kontakty did not come back";
    host->viewport()->repaint();
    clock->advance(fnd::seconds(0.17));
    clickAt(centreOf(field));
    QTest::keyClicks(host.get(), QStringLiteral("Ec"));
    EXPECT_TRUE(field->isFirstResponder()) << "the click into the field was lost";
    EXPECT_EQ(field->text(), QStringLiteral("Ec"));
}

} // namespace
} // namespace app_test
