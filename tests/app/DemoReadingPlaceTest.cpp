// What the user reads stays where they read it: a text that comes while the user reads older
// ones, scrolled up with the wheel as the field keeps the focus, leaves the chat where it is;
// a conversation opened low in "Ostatnie" and written in, which sorts to the top, is on
// screen when the user comes back; and a chat opens at its newest text unless the user's own
// scroll left it above.
#include "tests/app/DemoChatScreenSupport.h"

#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/peer/MessagesRelay.h"

#include <QWheelEvent>

#include <algorithm>

namespace app_test {
namespace {

class DemoReadingPlaceTest : public DemoChatScreenTest {
protected:
    // Where `view` is drawn uncovered (the chat's list has the keyboard over its bottom).
    static QPointF uncoveredPointOf(const ui::View* view)
    {
        const QRectF b = view->bounds();
        for (qreal y = b.top() + 10; y < b.bottom(); y += 10) {
            const QPointF screen = ui::TestDriver::screenPoint(view, QPointF(b.center().x(), y));
            ui::Window* window = ui::Screen::mainScreen().windowForTouchAtPoint(screen);
            const ui::View* hit = window ? window->hitTestWithEvent(window->convertPointFromScreen(screen), nullptr) : nullptr;
            if (hit && hit->isDescendantOfView(view) && screen.y() > 70)
                return screen;
        }
        ADD_FAILURE() << "the view is covered";
        return {};
    }
    // Notches of the wheel turned over `view` (up: positive), as the desktop sends them.
    void turnWheel(const ui::View* view, int notches)
    {
        ui::TestDriver::layout();
        const QPoint at = host->mapFromScene(uncoveredPointOf(view));
        QWheelEvent wheel(at, host->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(host->viewport(), &wheel);
        ui::TestDriver::layout();
    }
    // The text drawn at the middle of the chat's page.
    static QString textReadIn(ui::TableView* table)
    {
        ui::TestDriver::layout();
        const QPointF middle = table->contentOffset() + QPointF(table->bounds().width() / 2, table->bounds().height() / 2);
        for (ui::TableViewCell* cell : table->visibleCells())
            if (const auto* row = dynamic_cast<QXChatsBestTableViewCell*>(cell); row && row->frame().contains(middle))
                return row->message() ? row->message()->body() : QString();
        return {};
    }
    void clickAt(const QPointF& screenPoint)
    {
        ui::TestDriver::layout();
        QTest::mouseClick(host->viewport(), Qt::LeftButton, {}, host->mapFromScene(screenPoint));
        qxtest::drainEvents();
    }
    // The conversation opened by a click on its row in "Ostatnie", and its archive's answer in.
    void openFromOstatnie(const QString& conversation)
    {
        const auto list = recentList();
        ASSERT_TRUE(list);
        ui::TableView* table = list->tableView();
        const auto row = [&] {
            const auto& chats = list->latestChats();
            const auto found = std::find_if(chats.cbegin(), chats.cend(), [&](const auto& c) { return c->conversationKey() == conversation; });
            return found == chats.cend() ? qsizetype(-1) : qsizetype(found - chats.cbegin());
        };
        ASSERT_TRUE(qxtest::runUntil([&] { return row() >= 0; }));
        ui::TestDriver::waitUntilAtRest(table);
        table->scrollRectToVisibleAnimated(table->rectForRowAtIndexPath(ui::IndexPath(row(), 1)), false);
        ui::TestDriver::waitUntilAtRest(table);
        clickAt(ui::TestDriver::screenPoint(table, table->rectForRowAtIndexPath(ui::IndexPath(row(), 1)).center()));
        ASSERT_TRUE(openedChat(conversation));
        settle();
    }
    // A second of the clock for what the services answer meanwhile.
    void settle() { stepUntil(1, [] { return false; }); }
    // How far the open chat's newest text is below the page's bottom edge.
    qreal distanceToNewest()
    {
        ui::TestDriver::layout();
        ui::TableView* table = chatScreen()->currChatView()->tableView();
        return table->maximumContentOffset().y() - table->contentOffset().y();
    }
};

// Ania writes while the user, the field focused, has turned the wheel back to older texts: the
// page stays on the text the user reads. The user's own text sent, or the wheel turned back down
// to the latest text, the page follows the conversation again.
TEST_F(DemoReadingPlaceTest, ATextThatComesLeavesAChatScrolledUpByTheWheelWhereTheUserReads)
{
    const qint64 ania = demo->people()[1].number;
    std::shared_ptr<QXChatsChat> chat;
    ASSERT_NO_FATAL_FAILURE(signInWithChatOpen(ania, chat));
    const auto screen = chatScreen();
    // A conversation, each text in a bubble of its own.
    for (int i = 1; i <= 20; ++i) {
        const QString text = QStringLiteral("Linia %1").arg(i);
        if (i % 2)
            demo->relay().sendTextFromTo(std::int32_t(ania), own().toInt(), text.toStdString());
        else
            ASSERT_NO_FATAL_FAILURE(sendInOpenChat(chat, text));
        ASSERT_TRUE(qxtest::runUntil([&] { return rowsOnPage(text) == 1; }));
    }
    ui::TableView* table = screen->currChatView()->tableView();
    ui::TextField* field = screen->inputView()->textField();
    ASSERT_TRUE(field->becomeFirstResponder());
    ui::TestDriver::layout();
    const auto atLatest = [&] { return table->contentOffset().y() >= table->maximumContentOffset().y() - 1; };
    ASSERT_TRUE(atLatest());

    turnWheel(table, 5); // 200 points up
    const QPointF reading = table->contentOffset();
    ASSERT_LE(reading.y(), table->maximumContentOffset().y() - 150);
    const QString read = textReadIn(table);
    ASSERT_FALSE(read.isEmpty());
    demo->relay().sendTextFromTo(std::int32_t(ania), own().toInt(), "Jeszcze jedno");
    ASSERT_TRUE(qxtest::runUntil([&] { return rowsOnPage(QStringLiteral("Jeszcze jedno")) == 1; }));
    EXPECT_EQ(table->contentOffset(), reading) << "the text that came moved the page from where the user reads";
    EXPECT_EQ(textReadIn(table), read);
    EXPECT_TRUE(field->isFirstResponder());

    // Writing back takes the page down to the text sent.
    ASSERT_NO_FATAL_FAILURE(typeAndSend(QStringLiteral("Czytam")));
    ASSERT_TRUE(qxtest::runUntil([&] { return rowsOnPage(QStringLiteral("Czytam")) == 1; }));
    ui::TestDriver::layout();
    EXPECT_TRUE(atLatest()) << "the text sent is out of sight";
    // Turned up and back down to the latest text by the wheel, the page follows again.
    turnWheel(table, 5);
    turnWheel(table, -20);
    ASSERT_TRUE(atLatest());
    demo->relay().sendTextFromTo(std::int32_t(ania), own().toInt(), "I ostatnie");
    ASSERT_TRUE(qxtest::runUntil([&] { return rowsOnPage(QStringLiteral("I ostatnie")) == 1; }));
    ui::TestDriver::layout();
    EXPECT_TRUE(atLatest()) << "the page at the latest text does not follow the next";
}

// Every contact has written, so "Ostatnie" is longer than the screen. The user turns the wheel to
// the oldest conversation, opens it, writes and comes back: the conversation now heads the list,
// and the list shows it.
TEST_F(DemoReadingPlaceTest, BackFromAChatOpenedLowInOstatnieTheListShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const auto list = recentList();
    ASSERT_TRUE(list);
    for (const auto& person : demo->people())
        demo->relay().sendTextFromTo(person.number, own().toInt(), "Hej");
    ASSERT_TRUE(qxtest::runUntil([&] { return list->latestChats().size() >= demo->people().size(); }));
    ui::TableView* table = list->tableView();
    ui::TestDriver::waitUntilAtRest(table);
    turnWheel(table, -100);
    const qsizetype last = qsizetype(list->latestChats().size()) - 1;
    const QRectF lastRow = table->rectForRowAtIndexPath(ui::IndexPath(last, 1));
    ASSERT_GT(lastRow.top(), table->bounds().height()) << "the list fits the screen";
    ASSERT_TRUE(QRectF(table->contentOffset(), table->bounds().size()).contains(lastRow.center()));
    const QString opened = list->latestChats()[std::size_t(last)]->conversationKey();

    clickAt(ui::TestDriver::screenPoint(table, lastRow.center()));
    const auto chat = openedChat(opened);
    ASSERT_TRUE(chat);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(QStringLiteral("Czesc")));
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    ASSERT_TRUE(qxtest::runUntil([&] { return !list->latestChats().empty() && list->latestChats()[0]->conversationKey() == opened; }))
        << "the conversation written in did not sort to the top";
    ui::TestDriver::layout();
    const QRectF row = table->rectForRowAtIndexPath(ui::IndexPath(0, 1));
    EXPECT_TRUE(QRectF(table->contentOffset(), table->bounds().size()).intersects(row))
        << "the conversation the user came from is out of sight";
}

// Everybody has written, so "Ostatnie" is longer than the screen, and the client starts again
// on it. The notifications of the sign-in come a minute later, above the list's top: the list
// shows them, the first one whole below its header "Powiadomienia" rather than under it.
TEST_F(DemoReadingPlaceTest, NotificationsThatComeAboveTheTopAreShownUnderTheirHeader)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    auto list = recentList();
    ASSERT_TRUE(list);
    for (const auto& person : demo->people())
        demo->relay().sendTextFromTo(person.number, own().toInt(), "Hej");
    ASSERT_TRUE(qxtest::runUntil([&] { return list->latestChats().size() >= demo->people().size(); }));
    list.reset();
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    list = recentList();
    ASSERT_TRUE(list);
    ui::TableView* table = list->tableView();
    ASSERT_TRUE(qxtest::runUntil([&] { return list->latestChats().size() >= demo->people().size(); }));
    ui::TestDriver::waitUntilAtRest(table);
    ASSERT_TRUE(aMinuteLater());
    ui::TestDriver::waitUntilAtRest(table);
    ASSERT_GT(list->tableViewNumberOfRowsInSection(table, 0), 0);
    const ui::View* header = table->headerViewForSection(0);
    ASSERT_TRUE(header && !header->isHidden());
    const QRectF shown(table->contentOffset(), table->bounds().size());
    const QRectF first = table->rectForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0));
    EXPECT_GE(first.top(), header->frame().bottom() - 0.5) << "the first notification lies under its header";
    EXPECT_TRUE(shown.contains(first)) << "the first notification is out of sight";
}

// Ania wrote more than a screen while the user was in "Ostatnie". Her chat, opened from its row,
// shows the first of those texts; read, it opens at her newest text every time after, until the
// user's own wheel leaves it scrolled up: then it opens where the user left it.
TEST_F(DemoReadingPlaceTest, AChatOpenedFromOstatnieShowsItsNewestTextUnlessTheUserLeftItScrolledUp)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 ania = demo->people()[1].number;
    const QString conversation = QStringLiteral("p") + QString::number(ania);
    ASSERT_NO_FATAL_FAILURE(openFromOstatnie(conversation));
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    settle();
    for (int i = 1; i <= 25; ++i)
        demo->relay().sendTextFromTo(std::int32_t(ania), own().toInt(), QStringLiteral("Linia %1").arg(i).toStdString());
    settle();

    ASSERT_NO_FATAL_FAILURE(openFromOstatnie(conversation));
    ASSERT_EQ(rowsOnPage(QStringLiteral("Linia 25")), 1);
    ASSERT_GT(distanceToNewest(), 100) << "the chat did not open at the first text not read";
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        settle();
        ASSERT_NO_FATAL_FAILURE(openFromOstatnie(conversation));
        EXPECT_LE(distanceToNewest(), 1) << "the chat opened away from its newest text";
        ASSERT_NO_FATAL_FAILURE(leaveChat());
    }

    settle();
    ASSERT_NO_FATAL_FAILURE(openFromOstatnie(conversation));
    turnWheel(chatScreen()->currChatView()->tableView(), 5);
    const qreal left = distanceToNewest();
    ASSERT_GT(left, 150);
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    settle();
    ASSERT_NO_FATAL_FAILURE(openFromOstatnie(conversation));
    EXPECT_NEAR(distanceToNewest(), left, 1) << "the place the user left the chat at is lost";
}

} // namespace
} // namespace app_test
