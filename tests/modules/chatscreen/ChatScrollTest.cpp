/*
 * Checks where a page's message table stands after it is opened, turned to, reloaded, resized,
 * raised by the keyboard or rotated. The tests make chats and texts first, open the screen, move
 * something and then compare geometry, either as the distance to the end of the list or as a row's
 * place on screen. How the table was moved matters: a scroll by the user is remembered for the
 * page, while an offset set from code is not. Most comparisons allow a difference of 1.0.
 */
#include "tests/modules/chatscreen/ChatPagesTestSupport.h"

#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "modules/chats/page/QXChatsChatCustomData.h"

#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

namespace {

using namespace chatpages_test;

class ChatScrollTest : public ChatPagesTest {
protected:
    // Keeps the window's corner and lays out at once, so frames and offsets can be read right
    // after the call.
    void resizeWindow(const QSizeF& size)
    {
        window->setFrame(QRectF(window->frame().topLeft(), size));
        ui::TestDriver::layout();
    }
    // Turns content coordinates into a place below the table's top edge: a row ending at 900 in a
    // table scrolled to 500 ends at 400, which is the bottom edge if the table is 400 high.
    qreal rowBottomOnScreen(qsizetype row) const
    {
        return table()->rectForRowAtIndexPath(ui::IndexPath(row, 0)).bottom() - table()->contentOffset().y();
    }
};

TEST_F(ChatScrollTest, ANeverScrolledPageShowsItsEndAndAShortOneSitsAtTheBottom)
{
    struct Case {
        const char* name;
        int messages;
    };
    const Case cases[] = {{"long", 30}, {"short", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message count keeps the numbers of the two cases apart: 100230 and 100231 for the
        // long one, 100202 and 100203 for the short one. The second case thus does not meet the
        // chats the first has closed.
        const auto chats = makeChats(2, 100200 + c.messages);
        fill(chats[0], c.messages); // page 1
        openScreen();
        ASSERT_EQ(pages()->indexOfActiveChat(chats[0]), 1);
        EXPECT_EQ(pages()->customDataAtIndex(1)->distToBottomTimesWidth(), QXChatsChatCustomData::kNothingRemembered);
        // Page 1 starts one page width to the right, so this offset alone turns the page and makes
        // table() the list checked below.
        screen->horizScrollView()->setContentOffset(QPointF(pageWidth(), 0));
        ASSERT_EQ(current(), 1);
        const qsizetype last = table()->numberOfRowsInSection(0) - 1;
        EXPECT_NEAR(rowBottomOnScreen(last), table()->bounds().height(), 1.0) << "the latest message at the bottom edge";
        // A short list has its free space above it, as a top inset. With a table 400 high and 100
        // of content the inset is 300: row 0 starts at 300 and the last row ends at 400.
        if (table()->contentSize().height() < table()->bounds().height()) {
            EXPECT_NEAR(table()->contentInset().top, table()->bounds().height() - table()->contentSize().height(), 1.0);
            EXPECT_NEAR(rowBottomOnScreen(0) - table()->rectForRowAtIndexPath(ui::IndexPath(0, 0)).height(),
                        table()->contentInset().top, 1.0);
        } else {
            EXPECT_NEAR(distanceToEnd(), 0, 1.0);
        }
        closeScreen();
        for (const auto& chat : chats)
            chat->moveActiveToLatestOrDeleteInContext(*context);
    }
}

// The user's own texts are nothing new to read: a chat opened again after many of them shows
// its newest text at the bottom edge, not the first text of the last visit, also when the
// window was not the active one while they went (so they were not marked read).
TEST_F(ChatScrollTest, AChatOpenedAgainAfterManyOwnTextsShowsItsNewest)
{
    const auto chat = chatWith(kAla);
    fill(chat, 3);
    const auto own = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kOwn, *context);
    auto& application = ui::Application::sharedApplication();
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active window" : "inactive window");
        openScreen();
        if (active)
            application.becomeActive();
        else
            application.resignActive();
        for (int i = 0; i < 20; ++i) {
            // Moves the test clock on for each text, so the twenty sends do not fall on one
            // moment.
            clock->advance(fnd::seconds(1));
            ASSERT_TRUE(module->sendInChatPlainTextMessageFrom(chat, QStringLiteral("Tekst numer %1 do Ali").arg(i), own));
        }
        ui::TestDriver::layout();
        closeScreen(); // back to the list
        // Active again in both passes, so only the sending differs between them, not the
        // reopening.
        application.becomeActive();
        openScreen(); // and the chat opened again
        const qsizetype last = table()->numberOfRowsInSection(0) - 1;
        EXPECT_NEAR(rowBottomOnScreen(last), table()->bounds().height(), 1.0) << "the newest text at the bottom edge";
        closeScreen();
    }
}

// Only the user's own scroll is a place a chat opens at again: one that a load left the offset at,
// or the first unread text the chat was opened at (read by then), is not.
TEST_F(ChatScrollTest, AChatOpensAgainAtItsNewestTextWhereverTheScreenItselfMovedIt)
{
    struct Case {
        const char* name;
        int unread;
        bool movedByLoad;
    };
    const Case cases[] = {{"offset moved by a load", 0, true}, {"opened at the first unread text", 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chat = chatWith(kAla);
        fill(chat, 30);
        // These come after the filled texts: thirty a minute apart from an hour ago end 31 minutes
        // before now, so the unread ones are the last twenty rows.
        for (int i = 0; i < c.unread; ++i)
            say(chat, QStringLiteral("Nieprzeczytana %1, też dość długa, żeby zająć więcej niż jeden wiersz").arg(i),
                fnd::Clock::shared()->now(), false);
        openScreen();
        if (c.movedByLoad)
            table()->setContentOffset(QPointF(table()->contentOffset().x(), table()->contentSize().height() / 3));
        // The table must really be away from its end before the screen closes, or the check after
        // reopening would prove nothing.
        ASSERT_GT(distanceToEnd(), 100);
        closeScreen();
        openScreen();
        EXPECT_NEAR(distanceToEnd(), 0, 1.0) << "the chat opened away from its newest text";
        closeScreen();
        chat->moveActiveToLatestOrDeleteInContext(*context);
    }
}

TEST_F(ChatScrollTest, APageReloadedAfterScrollingUpKeepsItsDistanceToTheEnd)
{
    const auto chats = makeChats(2);
    fill(chats[1], 30); // page 0
    openScreen();
    scrollTableTo(table()->contentSize().height() / 3);
    const qreal kept = distanceToEnd();
    ASSERT_GT(kept, 100);

    // Turning to page 1 and back makes page 0 find its place again from what it remembered.
    screen->horizScrollView()->setContentOffset(QPointF(pageWidth(), 0));
    screen->horizScrollView()->setContentOffset(QPointF(0, 0));
    ASSERT_EQ(current(), 0);
    EXPECT_NEAR(distanceToEnd(), kept, 1.0);

    screen->reloadCurrentChatTable();
    screen->updateScrollInChatView(screen->currChatView());
    EXPECT_NEAR(distanceToEnd(), kept, 1.0);

    // An acknowledged message redraws the page in place.
    fnd::NotificationCenter::defaultCenter().post(kQXChatsMessageDidEndWaiting);
    EXPECT_NEAR(distanceToEnd(), kept, 1.0);
}

TEST_F(ChatScrollTest, AWidthChangeScalesTheDistanceToTheEndByTheWidths)
{
    const auto chat = chatWith(kAla);
    fill(chat, 40);
    openScreen();
    const QSizeF portrait = window->bounds().size();
    scrollTableTo(table()->contentSize().height() / 2);
    const qreal before = distanceToEnd();
    const qreal w1 = table()->bounds().width();
    ASSERT_GT(before, 100);

    resizeWindow(QSizeF(portrait.width() * 1.5, portrait.height()));
    const qreal w2 = table()->bounds().width();
    // With equal widths the scaled distance below would be the same as the unscaled one, and the
    // test could not tell them apart.
    ASSERT_NE(w1, w2);
    EXPECT_EQ(screen->horizScrollView()->contentSize().width(), w2);
    EXPECT_EQ(screen->currChatView()->frame(), QRectF(QPointF(0, 0), screen->horizScrollView()->bounds().size()));
    // Distance times width stays the same, as wider rows wrap into fewer lines: 600 from the end
    // becomes 400 when the table gets 1.5 times as wide.
    EXPECT_NEAR(distanceToEnd(), before * w1 / w2, 1.0);
    resizeWindow(portrait);
}

TEST_F(ChatScrollTest, TheKeyboardRaisesThePageByItsHeightAndShowsTheLatestMessage)
{
    const auto chat = chatWith(kAla);
    fill(chat, 30);
    openScreen();
    // Starts at the top, so that standing at the latest message afterwards must be the keyboard's
    // doing.
    scrollTableTo(0);
    const qreal height = screen->view()->bounds().height();

    postKeyboard(ui::KeyboardWillShowNotification);
    EXPECT_EQ(screen->currChatView()->frame().y(), -kKeyboard);
    // The page is moved up whole and not made shorter, so its top part leaves the screen.
    EXPECT_EQ(screen->currChatView()->frame().size(), screen->horizScrollView()->bounds().size());
    EXPECT_TRUE(screen->currChatView()->dataSource()->tableViewIsPositionedAtLatestMessage(table()));
    if (QXChatsChatMessageInputView* bar = screen->inputView()) {
        // The bar's bottom edge rests on the keyboard's top edge, and the page control is placed
        // from the bar.
        EXPECT_EQ(bar->frame().y(), height - kKeyboard - bar->frame().height());
        EXPECT_EQ(screen->pageControl()->frame().y(), bar->frame().y() - 14);
    }

    postKeyboard(ui::KeyboardWillHideNotification);
    EXPECT_EQ(screen->currChatView()->frame().y(), 0);
    if (QXChatsChatMessageInputView* bar = screen->inputView()) {
        EXPECT_EQ(bar->frame().y(), height - bar->frame().height());
    }

    // Hidden screens do not follow the keyboard.
    window->setRootViewController(nullptr);
    postKeyboard(ui::KeyboardWillShowNotification);
    EXPECT_EQ(screen->currChatView()->frame().y(), 0);
}

TEST_F(ChatScrollTest, ARotationKeepsTheLastVisibleMessageAtTheBottom)
{
    const auto chat = chatWith(kAla);
    fill(chat, 40);
    openScreen();
    const QSizeF portrait = window->bounds().size();
    table()->scrollToRowAtIndexPathAtScrollPositionAnimated(ui::IndexPath(20, 0), ui::TableViewScrollPosition::Bottom, false);
    ASSERT_EQ(lastVisibleRow(), 20);

    // The order matters: the row is noted before the size changes, as the new layout shows other
    // rows, and it is put back at the bottom edge once the rotation has ended.
    screen->willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation::LandscapeLeft, 0.3);
    EXPECT_EQ(screen->lastVisibleRow(), 20u);
    resizeWindow(QSizeF(portrait.height(), portrait.width()));
    screen->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(lastVisibleRow(), 20);
    EXPECT_NEAR(rowBottomOnScreen(20), table()->bounds().height(), 1.0);
    EXPECT_EQ(screen->horizScrollView()->contentOffset().x(), 0);
    resizeWindow(portrait);
}

TEST_F(ChatScrollTest, AHeaderMoveShiftsOnlyListsLongerThanTheirPage)
{
    const auto chats = makeChats(2);
    fill(chats[1], 30); // page 0, long
    fill(chats[0], 1);  // page 1, short
    openScreen();
    const qreal longBefore = table()->contentOffset().y();
    const qreal shortBefore = screen->nextChatView()->tableView()->contentOffset().y();
    // The call goes to the module, which hosts the screen. For a move of 20 the long list's offset
    // changes by half, 10, while the short one on the next page stays put.
    module->viewWillMoveVerticallyAndResizeBy(-20, 20);
    EXPECT_EQ(table()->contentOffset().y(), longBefore + 10);
    EXPECT_EQ(screen->nextChatView()->tableView()->contentOffset().y(), shortBefore);
}

} // namespace
