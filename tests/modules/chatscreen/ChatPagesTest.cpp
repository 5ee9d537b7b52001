/*
 * Checks how the chat screen lays active chats out as pages of a horizontal scroll view, with the
 * previous, current and next chat held in three page views. The page model gives the order and the
 * current index, and the scroll offset, the header and the dots have to agree with it. Tests
 * usually make their chats first, open the screen at an index, then swipe, jump, close a chat or
 * deliver a text and compare the views with the model. A new chat takes page 0 and pushes the
 * others on, so tests ask the model for a page's chat instead of relying on creation order.
 */
#include "tests/modules/chatscreen/ChatPagesTestSupport.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "shell/QXAppDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ImageView.h"

#include <set>

namespace {

using namespace chatpages_test;

// The dot of a page that is off screen and has unread texts. The page on screen has a black dot
// and the others light gray ones.
const ui::Color kUnreadDot = ui::Color::rgb255(254, 172, 1);

// Finds the page pictures that a long jump lays over the scroll view while it fades. Only direct
// children are looked at, so images inside the pages, such as emoticons, do not count.
std::vector<ui::ImageView*> pictures(ui::ScrollView* paged)
{
    std::vector<ui::ImageView*> found;
    for (ui::View* child : paged->subviews())
        if (auto* picture = dynamic_cast<ui::ImageView*>(child))
            found.push_back(picture);
    return found;
}

TEST_F(ChatPagesTest, OneChatIsSingleAndANewChatBecomesPageZeroBesideIt)
{
    const auto first = chatWith(100001);
    openScreen();
    ASSERT_TRUE(screen->currChatView());
    EXPECT_EQ(chatIn(screen->currChatView()), first);
    EXPECT_TRUE(screen->currChatView()->isSingleChatView());
    // A view without a chat stands for a missing neighbour; a single chat has none on either side.
    EXPECT_FALSE(chatIn(screen->prevChatView()));
    EXPECT_FALSE(chatIn(screen->nextChatView()));
    EXPECT_EQ(screen->horizScrollView()->contentSize().width(), pageWidth());

    // Made while the screen is open, so the pages have to be rearranged under the chat being read.
    const auto second = chatWith(100002);
    EXPECT_EQ(pages()->indexOfActiveChat(second), 0);
    EXPECT_EQ(current(), 1) << "the chat on screen stays on screen";
    EXPECT_EQ(pages()->currentChat(), first);
    EXPECT_EQ(chatIn(screen->currChatView()), first);
    // Frame and offset both go from 0 to one page width. As they move together, the user sees no
    // jump although the chat's index changed from 0 to 1.
    EXPECT_EQ(screen->currChatView()->frame().x(), pageWidth());
    EXPECT_EQ(screen->horizScrollView()->contentOffset().x(), pageWidth()) << "the offset moves by one page";
    EXPECT_EQ(screen->horizScrollView()->contentSize().width(), 2 * pageWidth());
    EXPECT_EQ(chatIn(screen->prevChatView()), second);
    EXPECT_EQ(screen->prevChatView()->frame().x(), 0);
    EXPECT_EQ(screen->pageControl()->numberOfPages(), 2);
    EXPECT_EQ(screen->pageControl()->colorForPage(1), ui::Color::blackColor());
}

TEST_F(ChatPagesTest, ClosingTheChatOnScreenMovesRightOrLeftFromTheLastAndTheLastLeavesTheScreen)
{
    struct Case {
        const char* name;
        int closed;          // page on screen that is closed, of four
        int shownBefore;     // its page index of the chats left that then shows
    };
    // With four chats, closing page 0 shows old page 1, now 0; closing page 1 shows old page 2,
    // now 1. Closing page 3 leaves nothing on the right, so page 2 shows and keeps its index.
    const Case cases[] = {{"first moves right", 0, 0}, {"middle moves right", 1, 1}, {"last moves left", 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts its numbers from a base of its own: 100100, 100110 and 100130.
        const auto chats = makeChats(4, 100100 + 10 * c.closed);
        openScreen(c.closed);
        const auto closing = pages()->currentChat();
        // Picked before the closing, so the index is in the old order of four: closed + 1, or 2
        // when the last page goes.
        const auto expected = pages()->activeChatAtIndex(c.closed == 3 ? 2 : c.closed + 1);
        closing->moveActiveToLatestOrDeleteInContext(*context);
        EXPECT_EQ(pages()->count(), 3);
        EXPECT_EQ(pages()->currentChat(), expected);
        EXPECT_EQ(current(), c.shownBefore);
        EXPECT_EQ(chatIn(screen->currChatView()), expected);
        EXPECT_EQ(screen->currChatView()->alpha(), 1.0) << "faded in again after the curl";
        EXPECT_EQ(screen->currChatView()->frame().x(), pageWidth() * c.shownBefore);
        EXPECT_EQ(screen->horizScrollView()->contentOffset().x(), pageWidth() * c.shownBefore);
        EXPECT_EQ(screen->horizScrollView()->contentSize().width(), 3 * pageWidth());
        // At the ends this asks the model for index -1 or for index 3 of three chats, and its
        // answer has to match what an empty neighbour view gives.
        EXPECT_EQ(chatIn(screen->prevChatView()), pages()->activeChatAtIndex(c.shownBefore - 1));
        EXPECT_EQ(chatIn(screen->nextChatView()), pages()->activeChatAtIndex(c.shownBefore + 1));
        EXPECT_EQ(screen->pageControl()->numberOfPages(), 3);
        // The screen goes first, so closing the leftover chats does not move its pages. They have
        // to go as well, because the next case expects exactly three chats to be left of its own
        // four.
        closeScreen();
        for (const auto& chat : chats)
            if (chat->isActive())
                chat->moveActiveToLatestOrDeleteInContext(*context);
    }

    const auto only = chatWith(100009);
    openScreen();
    // The screen the chat screen was opened from.
    const auto recent = std::make_shared<ui::ViewController>();
    // The screen needs another one beneath it, otherwise there would be nothing to go back to when
    // the last chat closes.
    module->setViewControllersAnimated({recent, screen}, false);
    ASSERT_EQ(module->topViewController(), screen);
    only->moveActiveToLatestOrDeleteInContext(*context);
    EXPECT_EQ(pages()->count(), 0);
    EXPECT_EQ(module->topViewController(), recent) << "closing the last chat leaves the screen";

    // Shown again, the screen fills its empty page with the next chat made active.
    module->pushViewControllerAnimated(screen, false);
    // The model is empty at this point, so this chat has to fill the page as a single one with the
    // offset back at 0.
    const auto next = chatWith(100010);
    EXPECT_EQ(pages()->currentChat(), next);
    EXPECT_EQ(chatIn(screen->currChatView()), next);
    EXPECT_TRUE(screen->currChatView()->isSingleChatView());
    EXPECT_EQ(screen->horizScrollView()->contentOffset().x(), 0);
    EXPECT_EQ(screen->horizScrollView()->contentSize().width(), pageWidth());
    EXPECT_EQ(screen->pageControl()->numberOfPages(), 1);
}

// Signing out leaves every chat as it is, its page and what it holds in the store, as a restart
// does: the chats are the user's. Nothing is loaded or deleted on the way (with hundreds of chats,
// each load read a chat's texts and kept the client busy for minutes).
TEST_F(ChatPagesTest, SigningOutKeepsEveryPageAndWhatItsChatHolds)
{
    const auto chats = makeChats(6, 100200);
    for (const auto& chat : chats)
        fill(chat, 2);
    // Page 4 of six has a neighbour on both sides, so the three views all hold a chat.
    openScreen(4);
    const auto recent = std::make_shared<ui::ViewController>();
    module->setViewControllersAnimated({recent, screen}, false);
    // Gathers the chats held by the three views as a set, so it does not matter which view holds
    // which chat. Missing neighbours are left out.
    const auto shown = [&] {
        std::set<std::shared_ptr<QXChatsChat>> on;
        for (QXChatsActiveChatView* view : {screen->prevChatView(), screen->currChatView(), screen->nextChatView()})
            if (const auto chat = chatIn(view))
                on.insert(chat);
        return on;
    };
    const std::set<std::shared_ptr<QXChatsChat>> before = shown();
    ASSERT_EQ(before.size(), 3u);

    int removals = 0;
    // Counts removals announced while the sign-out is handled; with no sender given, the observer
    // is not tied to one chat.
    const auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        kQXChatsChatRemovedFromActiveOrLatestsNotification, nullptr, [&](const fnd::Notification&) { ++removals; });
    // The logout notice is posted directly, so what is tested is how its observers react, without
    // a server session.
    fnd::NotificationCenter::defaultCenter().post(kProfileDidLogoutNotification);
    // The block refers to a local counter, so it must not stay registered after the test ends.
    fnd::NotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_EQ(removals, 0);
    EXPECT_EQ(pages()->count(), 6);
    EXPECT_EQ(current(), 4);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(module->topViewController(), screen);
    for (const auto& chat : chats) {
        // Asserted first, so that a chat without a context ends the test before its state is read.
        ASSERT_TRUE(chat->managedObjectContext());
        EXPECT_TRUE(chat->isActive());
        EXPECT_EQ(chat->messagesCount(), 2);
    }
}

TEST_F(ChatPagesTest, HalfASwipeChangesNothingAndAFullOneChangesHeaderAndReadState)
{
    auto chats = makeChats(3);
    // The last argument leaves the text unread, as the assertion below confirms. With three chats,
    // the middle one is page 1 whichever way they are ordered.
    say(chats[1], QStringLiteral("Hej"), fnd::Clock::shared()->now(), false);
    openScreen(2);
    ASSERT_TRUE(chats[1]->hasUnreadMessages());
    const auto before = pages()->currentChat();
    ui::ScrollView* paged = screen->horizScrollView();

    // An offset of 1.5 pages lies halfway between pages 1 and 2, and the screen must stay with
    // page 2, header included.
    paged->setContentOffset(QPointF(pageWidth() * 1.5, 0));
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(pages()->currentChat(), before);
    ASSERT_TRUE(screen->observedStatus());
    EXPECT_EQ(screen->observedStatus()->uin(), std::optional<qint64>(partnerOf(before)));

    // At exactly one page width the swipe is complete, and the three views move along to pages 0,
    // 1 and 2.
    paged->setContentOffset(QPointF(pageWidth(), 0));
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(chatIn(screen->currChatView()), pages()->activeChatAtIndex(1));
    EXPECT_EQ(chatIn(screen->prevChatView()), pages()->activeChatAtIndex(0));
    EXPECT_EQ(chatIn(screen->nextChatView()), before);
    ASSERT_TRUE(screen->observedStatus());
    EXPECT_EQ(screen->observedStatus()->uin(), std::optional<qint64>(partnerOf(pages()->currentChat())));
    // The route parameter has to follow the page as well, since other code reads the partner from
    // it.
    EXPECT_EQ(screen->valueForParameter("interlocutors").toString(), QString::number(partnerOf(pages()->currentChat())));
    // The reading may finish later than the swipe, so the test waits for it instead of checking at
    // once.
    EXPECT_TRUE(qxtest::runUntil([&] { return !pages()->currentChat()->hasUnreadMessages(); }));
    EXPECT_EQ(screen->pageControl()->colorForPage(1), ui::Color::blackColor());
    EXPECT_EQ(screen->pageControl()->colorForPage(2), ui::Color::lightGrayColor());
    // Only the table on screen answers a tap on the status bar.
    EXPECT_TRUE(table()->scrollsToTop());
    EXPECT_FALSE(screen->prevChatView()->tableView()->scrollsToTop());
    EXPECT_FALSE(screen->nextChatView()->tableView()->scrollsToTop());

    // And on again: the last page has no neighbour on its right.
    paged->setContentOffset(QPointF(2 * pageWidth(), 0));
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(chatIn(screen->currChatView()), before);
    EXPECT_EQ(chatIn(screen->prevChatView()), pages()->activeChatAtIndex(1));
    EXPECT_FALSE(chatIn(screen->nextChatView()));
    EXPECT_TRUE(table()->scrollsToTop());
}

TEST_F(ChatPagesTest, TheRootHeaderIgnoresTapsWhileThePagesAreDragged)
{
    makeChats(2);
    openScreen();
    ui::ScrollView* paged = screen->horizScrollView();
    const QPointF middle = paged->bounds().center();
    // The answer is an optional, and comparing it with one that holds false also makes sure that
    // the module gave an answer at all.
    EXPECT_EQ(module->shouldIgnoreHeaderTap(), std::optional<bool>(false));
    ui::TestDriver::touchDown(paged, middle);
    // Six moves of 10 points each pull the content 60 points to the left, and the finger is lifted
    // at the same place, so the release adds no movement of its own.
    for (int step = 1; step <= 6; ++step)
        ui::TestDriver::touchMove(paged, middle - QPointF(10 * step, 0));
    ASSERT_TRUE(paged->isDragging());
    EXPECT_EQ(module->shouldIgnoreHeaderTap(), std::optional<bool>(true));
    ui::TestDriver::touchUp(paged, middle - QPointF(60, 0));
    // Header taps count again only when the pages are at rest, so coasting after the release is
    // ruled out before the last check.
    EXPECT_FALSE(paged->isDragging() || paged->isDecelerating());
    EXPECT_EQ(module->shouldIgnoreHeaderTap(), std::optional<bool>(false));
}

TEST_F(ChatPagesTest, AJumpBeyondOnePageFadesIntoTheNeighbourAndScrollsTheLastPage)
{
    makeChats(6);
    openScreen();
    // Animations are switched on to catch the jump halfway; without them the picture would be gone
    // before it could be looked at.
    ui::View::setAnimationsEnabled(true);
    // From page 0 to 5 the screen does not scroll through the four pages between. It puts page 4
    // in place at once under a fading picture of page 0, then scrolls the one page left.
    screen->scrollToChatAtPageAnimated(5, true);
    const auto faded = pictures(screen->horizScrollView());
    ASSERT_EQ(faded.size(), 1u) << "a picture of page 0 fades out";
    // The picture's tag is the index of the page it was taken of.
    EXPECT_EQ(faded.front()->tag(), 0);
    EXPECT_EQ(current(), 4) << "the page next to the target fades in";
    // The picture lies exactly over page 4, so the old page seems to fade into the new one on the
    // spot.
    EXPECT_EQ(faded.front()->frame(), screen->currChatView()->frame());
    EXPECT_TRUE(ui::Animator::shared().isAnimating(screen->currChatView())) << "fading in";
    EXPECT_EQ(screen->horizScrollView()->contentOffset().x(), 4 * pageWidth());
    EXPECT_TRUE(screen->pageControlIgnoresTouchUp());

    // One second of the test clock is enough for both the fade and the scroll that follows it.
    clock->advance(fnd::seconds(1));
    ui::View::setAnimationsEnabled(false);
    EXPECT_EQ(current(), 5) << "one page scrolled as a swipe";
    EXPECT_EQ(screen->horizScrollView()->contentOffset().x(), 5 * pageWidth());
    EXPECT_TRUE(pictures(screen->horizScrollView()).empty());
    EXPECT_EQ(screen->currChatView()->alpha(), 1.0);
    // The indicator must accept taps again once the jump is over, or it would stay dead.
    EXPECT_FALSE(screen->pageControlIgnoresTouchUp());
    EXPECT_EQ(screen->pageControl()->colorForPage(0), ui::Color::lightGrayColor());
    EXPECT_EQ(screen->pageControl()->colorForPage(5), ui::Color::blackColor());
}

TEST_F(ChatPagesTest, TheIndicatorsHalvesGoBackOrOnAndStopAtTheEnds)
{
    makeChats(3);
    struct Case {
        int from;
        bool left;
        int to;
    };
    // From page 0 the left half stays at 0, and from page 2 the right half stays at 2. The other
    // rows move by one page.
    const Case cases[] = {{0, true, 0}, {0, false, 1}, {1, true, 0}, {2, false, 2}, {2, true, 1}};
    openScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.left ? " left" : " right"));
        // Each case jumps to its own starting page without animation, so it does not depend on
        // where the one before ended.
        screen->scrollToChatAtPageAnimated(c.from, false);
        QXChatsActiveChatPageControl* dots = screen->pageControl();
        // A quarter and three quarters of the width are the middles of the two halves, well away
        // from the border between them.
        const qreal x = dots->bounds().width() * (c.left ? 0.25 : 0.75);
        ui::TestDriver::tap(dots, QPointF(x, dots->bounds().height() / 2));
        EXPECT_EQ(current(), c.to);
        EXPECT_FALSE(screen->pageControlIgnoresTouchUp());
    }
}

TEST_F(ChatPagesTest, AMessageInAnotherChatTurnsItsDotOrangeAndOneOnScreenIsReadAtOnce)
{
    auto chats = makeChats(3);
    openScreen(1);
    const auto onScreen = pages()->currentChat();
    const auto other = pages()->activeChatAtIndex(2);
    EXPECT_EQ(screen->pageControl()->colorForPage(2), ui::Color::lightGrayColor());

    // The chat is the right-hand neighbour of the one on screen, so the text has to change the dot
    // and the list of a page that is loaded but not visible.
    say(other, QStringLiteral("Jesteś?"), fnd::Clock::shared()->now(), false);
    EXPECT_EQ(screen->pageControl()->colorForPage(2), kUnreadDot);
    EXPECT_EQ(screen->nextChatView()->tableView()->numberOfRowsInSection(0), 1) << "the neighbour's list grows too";

    say(onScreen, QStringLiteral("Tu jestem"), fnd::Clock::shared()->now(), false);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 1);
    // The dot is checked after the wait, since the text counts as unread until the reading is
    // done.
    EXPECT_TRUE(qxtest::runUntil([&] { return !onScreen->hasUnreadMessages(); }));
    EXPECT_EQ(screen->pageControl()->colorForPage(1), ui::Color::blackColor());
}

TEST_F(ChatPagesTest, TextsArrivingInTheOpenChatAddTheirRowsAndTheListFollowsThem)
{
    const auto chat = chatWith(kAla);
    fill(chat, 40);
    openScreen();
    ASSERT_EQ(table()->numberOfRowsInSection(0), 40);
    for (int i = 0; i < 10; ++i) {
        // The text is long enough to wrap, so a row's height has to be measured and cannot be
        // taken for that of a single line.
        say(chat, QStringLiteral("Nowa wiadomość %1, która też zajmuje więcej niż jeden wiersz na stronie").arg(i),
            fnd::Clock::shared()->now(), false);
        // Layout has to run before the distance is measured, or it would still describe the table
        // without the new row.
        ui::TestDriver::layout();
        EXPECT_EQ(table()->numberOfRowsInSection(0), 41 + i);
        EXPECT_NEAR(distanceToEnd(), 0, 1) << "the list follows the new text " << i;
    }
    // Forty rows and ten new ones make row 49 the last. Getting a cell for it shows that the end
    // of the list is really on screen.
    const auto last = table()->cellForRowAtIndexPath(ui::IndexPath(49, 0));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->frame(), table()->rectForRowAtIndexPath(ui::IndexPath(49, 0)));
    // The rows added one by one lie where measuring the whole list puts them.
    const QSizeF size = table()->contentSize();
    const QRectF lastRow = table()->rectForRowAtIndexPath(ui::IndexPath(49, 0));
    table()->reloadData();
    EXPECT_EQ(table()->contentSize(), size);
    EXPECT_EQ(table()->rectForRowAtIndexPath(ui::IndexPath(49, 0)), lastRow);
}

TEST_F(ChatPagesTest, SenderLineIsSharedWithinAMinute)
{
    const auto chat = chatWith(kAla);
    openScreen();
    struct Case {
        int seconds;
        bool ownLine;
    };
    // Two texts of one sender 59 seconds apart share the sender's line; at 60 seconds the second
    // one gets its own.
    const Case cases[] = {{59, false}, {60, true}};
    const QDateTime start = fnd::Clock::shared()->now().addSecs(-600);
    int offset = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        say(chat, QStringLiteral("Pierwsza"), start.addSecs(offset), true, kAla);
        const auto second = say(chat, QStringLiteral("Druga"), start.addSecs(offset + c.seconds), true, kAla);
        // The second pair starts 300 seconds after the first, far more than a minute, so the pairs
        // cannot share a line with each other.
        offset += 300;
        const qsizetype row = table()->numberOfRowsInSection(0) - 1;
        const qreal width = table()->bounds().width();
        // The expected height is rounded down, because the cell's size may have a fraction while
        // the row's height is compared exactly.
        const qreal expected = std::floor(
            QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(width, *second, c.ownLine).height());
        EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table(), ui::IndexPath(row, 0)), expected);
        // If the height were the same with and without the line, the check above would pass for
        // either answer.
        EXPECT_NE(QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(width, *second, true).height(),
                  QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(width, *second, false).height())
            << "the line has a height";
    }
    say(chat, QString(), start.addSecs(2000), true, kAla);
    // A message with no text still has a row, but one of height 0, so nothing of it shows.
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table(), ui::IndexPath(table()->numberOfRowsInSection(0) - 1, 0)), 0);
}

TEST_F(ChatPagesTest, EmoticonsStopAnimatingWhenTheScreenGoes)
{
    // The type is a stored preference, so it is remembered here and put back at the end.
    const int type = preferences->emoticonsType();
    preferences->setEmoticonsType(2); // animated
    const auto chat = chatWith(kAla);
    say(chat, QStringLiteral("Hej :)"), fnd::Clock::shared()->now());
    openScreen();
    // The screen is drawn once so that the emoticon's image view is there to be found; the
    // assertion below depends on it.
    ui::TestDriver::renderScreen();
    const auto animating = [&] {
        std::vector<ui::ImageView*> found;
        // A lambda cannot call itself by name through auto, hence the std::function. It goes
        // through the whole tree below the page and collects the images that are animating.
        std::function<void(ui::View*)> walk = [&](ui::View* view) {
            if (auto* image = dynamic_cast<ui::ImageView*>(view); image && image->isAnimating())
                found.push_back(image);
            for (ui::View* child : view->subviews())
                walk(child);
        };
        walk(screen->currChatView());
        return found.size();
    };
    ASSERT_GT(animating(), 0u);
    // Taking the root controller away removes the screen from the window but does not destroy it,
    // so its page can still be searched afterwards.
    window->setRootViewController(nullptr);
    EXPECT_EQ(animating(), 0u);
    preferences->setEmoticonsType(type);
}

TEST_F(ChatPagesTest, ClosingAndReopeningTheScreenKeepsEveryPagesListAndScrollPosition)
{
    auto chats = makeChats(3);
    for (const auto& chat : chats)
        fill(chat, 30);
    openScreen(1);
    // A place a third of the way down is neither the start nor the end, so a list that is reset to
    // either would be noticed.
    scrollTableTo(table()->contentSize().height() / 3);
    const qreal kept = distanceToEnd();
    const auto list = screen->currChatView()->dataSource();
    // The distance has to be clearly more than the tolerance of 1 used at the end, otherwise a
    // list that jumped to its last text could pass.
    ASSERT_GT(kept, 100);
    // The page is left by a swipe before the screen closes, so its position has to survive both
    // the change of page and the closing.
    screen->horizScrollView()->setContentOffset(QPointF(2 * pageWidth(), 0));
    ASSERT_EQ(current(), 2);
    const auto model = pages();

    closeScreen();
    // Parked, the model still follows the chats.
    say(chats[0], QStringLiteral("W międzyczasie"), fnd::Clock::shared()->now(), false);
    // Reopened on page 2, the screen has to bring back the place on page 1 when it is swiped to,
    // not just the place on the page shown first.
    openScreen(2);
    // The same model object has to come back, because it is what holds the lists and their
    // positions while no screen is open.
    EXPECT_EQ(pages(), model);
    screen->horizScrollView()->setContentOffset(QPointF(pageWidth(), 0));
    ASSERT_EQ(current(), 1);
    EXPECT_EQ(screen->currChatView()->dataSource(), list) << "the same list, not rebuilt";
    EXPECT_NEAR(distanceToEnd(), kept, 1.0);
    // Thirty texts and the one that arrived while the screen was closed make 31. The page is
    // looked up through the model, since its index need not be the chat's place in the vector.
    EXPECT_EQ(pages()->dataSrcAtIndex(pages()->indexOfActiveChat(chats[0]))->messages().size(), 31u);
}

} // namespace
