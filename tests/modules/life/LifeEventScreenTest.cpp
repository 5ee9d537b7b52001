// The event screen: its comments, loaded when the event holds fewer than its count and
// followed as the service pushes new ones; the comment input, the like, the keyboard, the entry
// through the module's URL and the links of its preview.
#include "tests/modules/life/LifeScreensTestSupport.h"
#include "tests/modules/life/RecordingLifeDelegate.h"

#include "modules/life/QXLifeCommentView.h"
#include "modules/life/QXLifeCommentsButton.h"
#include "modules/life/QXLifeContactHeaderView.h"
#include "modules/life/QXLifePreview.h"
#include "modules/life/QXLifeTableViewCell.h"

#include "Framework/QXFramework/QXLoadingView/QXLoadingView.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"

#include <functional>

namespace lifescreens_test {
namespace {

// Ids and texts share the number and run oldest first, so 3 gives c1, c2, c3, which the screen
// shows as "komentarz 3" down to "komentarz 1". A count of 0 gives an empty array.
QJsonArray commentsNumbered(int count)
{
    QJsonArray comments;
    for (int i = 1; i <= count; ++i)
        comments.append(comment(QStringLiteral("c%1").arg(i), QStringLiteral("komentarz %1").arg(i)));
    return comments;
}

// `listed` is how many comments the event carries and `count` how many it claims to have. They are
// separate because the screen asks the service for comments when the first is below the second:
// (3, 3) opens with its rows, (3, 5) starts a load. The id stays "e1", the one the pushes and the
// service's lists in these tests refer to.
QJsonObject eventWithComments(int listed, int count)
{
    QJsonObject event = lifeEvent(QStringLiteral("e1"));
    event.insert(QStringLiteral("sender"), sender(2000001, QStringLiteral("Ala")));
    event.insert(QStringLiteral("header"), QStringLiteral("zmieniła opis"));
    event.insert(QStringLiteral("comments"), commentsNumbered(listed));
    event.insert(QStringLiteral("commentsCount"), count);
    return event;
}

// Helpers shared by the tests below. Section 0 of the table holds the post in a single row and
// section 1 holds the comments, newest in row 0. A failed ASSERT in a void helper ends just that
// helper, so callers wrap these in ASSERT_NO_FATAL_FAILURE to stop the test as well.
class LifeEventScreenTest : public LifeScreensTest {
protected:
    // The event as the feed's manager holds it, opened from the feed, so that its updates reach
    // this screen's event; `beforeOpening` runs once the feed is there.
    void openTheFeedsEvent(const std::function<void()>& beforeOpening = {})
    {
        openModule();
        // The feed must have been given exactly one event before this helper is called, or the
        // wait cannot succeed.
        ASSERT_TRUE(qxtest::runUntil([&] { return feed->lifeEvents().size() == 1; }));
        // The feed's own request is over by now, so a fault set in this hook meets the comments
        // request that opening the screen starts, not the feed's.
        if (beforeOpening)
            beforeOpening();
        eventScreen = QXModuleViewController::initWithContext<QXLifeViewControllerEvent>(context);
        // The screen gets the very object the feed holds, not one built from the same JSON.
        eventScreen->setEvent(feed->lifeEvents().front());
        module->pushViewControllerAnimated(eventScreen, false);
        ui::TestDriver::layout();
    }
    // The user types `text` into the comment field and taps the post button; back once the
    // request has run its course (the spinner gone) and its answer is handled.
    void postComment(const QString& text)
    {
        ui::TestDriver::tap(eventScreen->commentInputTextField());
        ASSERT_TRUE(ui::TestDriver::typeText(eventScreen->commentInputTextField(), text));
        ui::TestDriver::tap(eventScreen->commentPostButton());
        // Posting waits a quarter of a second before its request leaves, so 0.3 is enough to get
        // it started. Without this step the spinner would stay up and the wait below would run
        // out.
        advance(0.3);
        ASSERT_TRUE(qxtest::runUntil([&] { return eventScreen->commentSpinner()->alpha() == 0; }));
        qxtest::drainEvents();
    }
    ui::TableView* table() const { return eventScreen->commentsTableView(); }
    QStringList shownComments() const
    {
        QStringList out;
        // A comment without a message still adds an empty string, so the size of the result stays
        // equal to the number of visible comments.
        for (const auto& comment : eventScreen->visibleComments())
            out << comment.message().value_or(QString());
        return out;
    }
    // Comment rows that were made and filled by the table.
    QXLifeCommentView* commentViewAt(qsizetype row) const
    {
        // A missing cell, or a cell whose view with tag 2 is of another type, gives null. Callers
        // therefore assert the result before they use it.
        auto* cell = table()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(row, 1));
        return cell ? dynamic_cast<QXLifeCommentView*>(cell->contentView()->viewWithTag(2)) : nullptr;
    }
};

TEST_F(LifeEventScreenTest, CommentsShownAtOnceLastFirstOrLoadedBehindAFooter)
{
    showEvent(eventWithComments(3, 3));
    EXPECT_EQ(shownComments(), (QStringList{QStringLiteral("komentarz 3"), QStringLiteral("komentarz 2"), QStringLiteral("komentarz 1")}));
    EXPECT_EQ(table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table()->numberOfRowsInSection(1), 3);
    EXPECT_FALSE(table()->tableFooterView());
    EXPECT_EQ(eventScreen->contactView()->showName(), QStringLiteral("Ala"));
    EXPECT_EQ(eventScreen->contactView()->hint(), QStringLiteral("zmieniła opis"));
    ASSERT_TRUE(commentViewAt(0));
    EXPECT_EQ(commentViewAt(0)->comment(), QStringLiteral("komentarz 3"));
    EXPECT_EQ(commentViewAt(0)->senderShowName(), QStringLiteral("Ala"));
    // Pending work is run first, so that a request started late by the screen would be seen by the
    // check that none was made.
    qxtest::drainEvents();
    EXPECT_TRUE(requestsTo(QStringLiteral("/comments/")).isEmpty());

    // A count above the list: the footer, the request, then the rows. The event is the one
    // the module's manager holds, as the feed hands it over.
    window->setRootViewController(nullptr);
    // The window and the fixture both let go of the first screen before another is opened on an
    // event with the same id.
    eventScreen.reset();
    life.setFeed(QJsonArray{eventWithComments(3, 5)});
    // The service knows five comments while the event carries three of them. As 3 is below 5,
    // opening has to fetch the list.
    life.setComments(QStringLiteral("e1"), commentsNumbered(5));
    ASSERT_NO_FATAL_FAILURE(openTheFeedsEvent());
    // The footer is checked before the event loop runs again, while the request is still
    // unanswered. Once the loop turns, the answer may come and take the footer away.
    ASSERT_TRUE(eventScreen->loadingCommentsView());
    EXPECT_EQ(eventScreen->loadingCommentsView()->text(), QStringLiteral("Wczytuję komentarze..."));
    EXPECT_TRUE(table()->tableFooterView());
    // The three comments the event came with are held back too while the full list is on its way.
    EXPECT_TRUE(shownComments().isEmpty());
    ASSERT_TRUE(qxtest::runUntil([&] { return shownComments().size() == 5; }));
    EXPECT_EQ(requestsTo(QStringLiteral("/comments/eventId,e1.json")).size(), 1);
    EXPECT_FALSE(table()->tableFooterView());
    EXPECT_EQ(shownComments().front(), QStringLiteral("komentarz 5"));
}

// One screen goes through four pushes in turn: 3 to 5 comments (two inserted), 5 to 30 (a reload),
// 30 to 31 with one gone, and a failed request. Each step starts from the rows the previous one
// left, so their order matters.
TEST_F(LifeEventScreenTest, NewCommentsAreInsertedUpToTwentyAndReloadedBeyond)
{
    life.setFeed(QJsonArray{eventWithComments(3, 3)});
    ASSERT_NO_FATAL_FAILURE(openTheFeedsEvent());
    ASSERT_EQ(shownComments().size(), 3);
    QXLifeCommentView* first = commentViewAt(0);
    ASSERT_TRUE(first);
    // A marker written straight into the row's view and not into the comment itself. Refilling the
    // row from its comment would wipe it out, so finding it later proves that the row was moved
    // and not remade.
    first->setComment(QStringLiteral("untouched"));

    // The service's list is changed before the push, because the push carries just the event's id
    // and the new comments come from the request it triggers.
    life.setComments(QStringLiteral("e1"), commentsNumbered(5));
    push(QStringLiteral("life/comment"), QByteArrayLiteral(R"({"id":"e1"})"));
    ASSERT_TRUE(qxtest::runUntil([&] { return shownComments().size() == 5; }));
    // The service lists comments oldest first: the two new ones go on top, newest first.
    EXPECT_EQ(shownComments(), (QStringList{QStringLiteral("komentarz 5"), QStringLiteral("komentarz 4"), QStringLiteral("komentarz 3"),
                                            QStringLiteral("komentarz 2"), QStringLiteral("komentarz 1")}));
    ui::TestDriver::layout();
    // Two rows went in above, so the view that was in row 0 is now looked for in row 2.
    ASSERT_TRUE(commentViewAt(0) && commentViewAt(2));
    EXPECT_EQ(commentViewAt(0)->comment(), QStringLiteral("komentarz 5"));
    EXPECT_EQ(commentViewAt(2)->comment(), QStringLiteral("untouched")) << "rows already shown stay as they are";
    auto* post = dynamic_cast<QXLifeTableViewCell*>(table()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0)));
    ASSERT_TRUE(post);
    // The post's counter follows the new list although the post's own row was not the one
    // inserted.
    EXPECT_EQ(post->commentsButton()->commentsCount(), 5);

    // Going from 5 to 30 adds 25 comments, which is over the limit of twenty for inserting rows
    // one by one.
    life.setComments(QStringLiteral("e1"), commentsNumbered(30));
    push(QStringLiteral("life/comment"), QByteArrayLiteral(R"({"id":"e1"})"));
    ASSERT_TRUE(qxtest::runUntil([&] { return shownComments().size() == 30; }));
    ui::TestDriver::layout();
    EXPECT_EQ(shownComments().front(), QStringLiteral("komentarz 30"));
    EXPECT_EQ(commentViewAt(0)->comment(), QStringLiteral("komentarz 30")) << "25 new comments reload the table";

    // A list that changed otherwise (a comment gone, another come) is shown anew; a failed
    // request leaves the rows shown.
    QJsonArray changed = commentsNumbered(30);
    // Dropping c1 and adding c31 and c32 turns 30 comments into 31. The total grows by one while
    // two are new, so inserting as many rows as the difference in size would show the wrong list;
    // the top must be 32 and the bottom 2.
    changed.removeAt(0);
    changed.append(comment(QStringLiteral("c31"), QStringLiteral("komentarz 31")));
    changed.append(comment(QStringLiteral("c32"), QStringLiteral("komentarz 32")));
    life.setComments(QStringLiteral("e1"), changed);
    push(QStringLiteral("life/comment"), QByteArrayLiteral(R"({"id":"e1"})"));
    ASSERT_TRUE(qxtest::runUntil([&] { return shownComments().size() == 31; }));
    EXPECT_EQ(shownComments().front(), QStringLiteral("komentarz 32"));
    EXPECT_EQ(shownComments().back(), QStringLiteral("komentarz 2"));
    // A failed request changes no rows, so there is nothing on the screen to wait for. The number
    // of requests before the push is kept instead, and one more tells that the failing request was
    // made.
    const auto asked = requestsTo(QStringLiteral("/comments/")).size();
    life.failNext(peer::LifeService::Fault::NotJson);
    push(QStringLiteral("life/comment"), QByteArrayLiteral(R"({"id":"e1"})"));
    ASSERT_TRUE(qxtest::runUntil([&] { return requestsTo(QStringLiteral("/comments/")).size() == asked + 1; }));
    // The request has been seen but its answer may still be pending; the rows are compared after
    // it has been handled.
    qxtest::drainEvents();
    EXPECT_EQ(shownComments().size(), 31);
}

// Each case starts from comments 1, 2 and 3 on a new screen, replaces the service's list and
// pushes. The rows, the row count of section 1 and the post's counter must then agree.
TEST_F(LifeEventScreenTest, AListWithCommentsGoneIsShownAnewAndAFailedOneLeavesTheRows)
{
    // Builds a list with gaps, which commentsNumbered() cannot: {1, 3} gives c1 and c3, as if c2
    // had been deleted.
    const auto numbered = [](std::initializer_list<int> numbers) {
        QJsonArray comments;
        for (const int i : numbers)
            comments.append(comment(QStringLiteral("c%1").arg(i), QStringLiteral("komentarz %1").arg(i)));
        return comments;
    };
    struct Case {
        const char* name;
        QJsonArray after; // the service's list once a comment is pushed
        // When set, the service still holds `after`, but the answer that would bring it is spoilt,
        // so `shown` and `counter` describe the old list.
        bool fails;
        QStringList shown;
        // The size of the list when it arrives, 0 included, and the earlier 3 when the request
        // fails.
        qint32 counter; // the post's comments counter
    };
    // In the first case {1, 2, 3} becomes {1, 3, 4}: the size stays 3, so comparing sizes alone
    // would miss the change. The last case gives the service a shorter list that must not show, as
    // its request fails.
    const Case cases[] = {
        {"one deleted, one posted", numbered({1, 3, 4}), false,
         {QStringLiteral("komentarz 4"), QStringLiteral("komentarz 3"), QStringLiteral("komentarz 1")}, 3},
        {"one deleted", numbered({1, 3}), false, {QStringLiteral("komentarz 3"), QStringLiteral("komentarz 1")}, 2},
        {"every one deleted", QJsonArray(), false, {}, 0},
        {"the request failed", numbered({1, 3}), true,
         {QStringLiteral("komentarz 3"), QStringLiteral("komentarz 2"), QStringLiteral("komentarz 1")}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->setRootViewController(nullptr);
        eventScreen.reset();
        life.setFeed(QJsonArray{eventWithComments(3, 3)});
        life.setComments(QStringLiteral("e1"), commentsNumbered(3));
        ASSERT_NO_FATAL_FAILURE(openTheFeedsEvent());
        ASSERT_EQ(shownComments().size(), 3);

        life.setComments(QStringLiteral("e1"), c.after);
        // Set after the screen is open, so that the fault is not used up by the request for the
        // feed.
        if (c.fails)
            life.failNext(peer::LifeService::Fault::NotJson);
        // A new recorder for each case, added after opening, so that a notice from an earlier case
        // cannot end the wait below too soon.
        auto heard = std::make_shared<life_test::RecordingLifeDelegate>();
        module->lifeManager()->addDelegate(heard);
        push(QStringLiteral("life/comment"), QByteArrayLiteral(R"({"id":"e1"})"));
        // The manager reports "comments e1" for a failed request as well as for a good one, which
        // gives all four cases the same point at which to look at the rows.
        ASSERT_TRUE(qxtest::runUntil([&] { return heard->heard.contains(QStringLiteral("comments e1")); }));
        EXPECT_EQ(shownComments(), c.shown);
        EXPECT_EQ(table()->numberOfRowsInSection(1), c.shown.size());
        auto* post = dynamic_cast<QXLifeTableViewCell*>(table()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0)));
        ASSERT_TRUE(post);
        EXPECT_EQ(post->commentsButton()->commentsCount(), c.counter);
    }
}

// The count comes with the event before its comments do: neither a failed load of them nor a
// likes update that arrives first takes it to 0.
TEST_F(LifeEventScreenTest, TheEventsCountStaysWhileItsCommentsHaveNotCome)
{
    life.setFeed(QJsonArray{eventWithComments(0, 5)});
    // The event lists 0 of 5 comments, so opening it asks for them, and the hook makes that
    // request fail.
    ASSERT_NO_FATAL_FAILURE(openTheFeedsEvent([&] { life.failNext(peer::LifeService::Fault::NotJson); }));
    ASSERT_TRUE(table()->tableFooterView());
    ASSERT_TRUE(qxtest::runUntil([&] { return !table()->tableFooterView(); })) << "the failed load ends the footer";
    EXPECT_TRUE(shownComments().isEmpty());
    ui::TestDriver::layout();
    // The cell is looked up afresh on each call, since an update may put another one in the row
    // and a kept pointer could then be stale.
    const auto post = [&] {
        return dynamic_cast<QXLifeTableViewCell*>(table()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0)));
    };
    ASSERT_TRUE(post());
    EXPECT_EQ(post()->commentsButton()->commentsCount(), 5);

    // A likes update refreshes the post while the event still has no comments listed. Taking the
    // count from the list at this point would turn 5 into 0.
    life.addLike(QStringLiteral("e1"), 6);
    push(QStringLiteral("life/like"), QByteArrayLiteral(R"({"id":"e1"})"));
    ASSERT_TRUE(qxtest::runUntil([&] { return post() && post()->commentsButton()->likesCount() == 1; }));
    EXPECT_EQ(post()->commentsButton()->commentsCount(), 5);
}

TEST_F(LifeEventScreenTest, AnEventOpenedByItsURLFollowsItsLikesAndComments)
{
    // The feed holds the event before the screen fetches its own copy of it.
    life.setFeed(QJsonArray{eventWithComments(1, 1)});
    openModule(QStringLiteral("qx-life:/index/event?event_id=e1"));
    eventScreen = std::dynamic_pointer_cast<QXLifeViewControllerEvent>(module->viewControllers().back());
    ASSERT_TRUE(eventScreen);
    ui::TestDriver::layout();
    // Both copies must have arrived before anything is pushed: the one the feed holds and the one
    // the screen fetched by its id.
    ASSERT_TRUE(qxtest::runUntil([&] { return eventScreen->event() != nullptr && feed->lifeEvents().size() == 1; }));
    // The precondition of this test: two separate objects stand for e1. With one shared object,
    // the updates below would reach the screen through the feed and prove nothing about its own
    // copy.
    ASSERT_NE(eventScreen->event(), feed->lifeEvents().front());
    ui::TestDriver::layout();

    life.setComments(QStringLiteral("e1"), commentsNumbered(2));
    push(QStringLiteral("life/comment"), QByteArrayLiteral(R"({"id":"e1"})"));
    EXPECT_TRUE(qxtest::runUntil([&] { return shownComments().size() == 2; }));
    life.addLike(QStringLiteral("e1"), 6);
    push(QStringLiteral("life/like"), QByteArrayLiteral(R"({"id":"e1"})"));
    // This reads the screen's own copy of the event; the counters of the post, drawn from it, are
    // checked afterwards.
    EXPECT_TRUE(qxtest::runUntil([&] { return eventScreen->event()->likesCountForType(6) == 1; }));
    auto* post = dynamic_cast<QXLifeTableViewCell*>(table()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0)));
    ASSERT_TRUE(post);
    EXPECT_EQ(post->commentsButton()->likesCount(), 1);
    EXPECT_EQ(post->commentsButton()->commentsCount(), 2);
}

TEST_F(LifeEventScreenTest, SendingACommentWaitsAQuarterSecondAndEmptiesTheFieldOnSuccess)
{
    showEvent(eventWithComments(0, 0));
    ui::TestDriver::tap(eventScreen->commentPostButton());
    // A whole second is well past the quarter-second wait, so a send that was merely delayed would
    // have shown up.
    advance(1);
    EXPECT_TRUE(life.posts().isEmpty()) << "an empty field sends nothing";

    ASSERT_TRUE(ui::TestDriver::typeText(eventScreen->commentInputTextField(), QStringLiteral("Świetne!")));
    ui::TestDriver::tap(eventScreen->commentPostButton());
    // The tap switches the input over at once, before any request is made: the spinner takes the
    // button's place and the field is locked, so the text cannot change while it waits to be sent.
    EXPECT_EQ(eventScreen->commentSpinner()->alpha(), 1);
    EXPECT_EQ(eventScreen->commentPostButton()->alpha(), 0);
    EXPECT_FALSE(eventScreen->commentInputTextField()->isUserInteractionEnabled());
    // The two steps stand on either side of the quarter second: nothing has left at 0.24, and at
    // 0.26 the request may go.
    advance(0.24);
    EXPECT_TRUE(requestsTo(QStringLiteral("/comments/")).isEmpty());
    advance(0.02);
    ASSERT_TRUE(qxtest::runUntil([&] { return eventScreen->commentSpinner()->alpha() == 0; }));
    // Exactly one post is recorded, so the earlier tap on the empty field has not left one behind.
    ASSERT_EQ(life.posts().size(), 1);
    EXPECT_EQ(life.posts()[0].fields.value(QStringLiteral("body")), QStringLiteral("Świetne!"));
    EXPECT_EQ(life.posts()[0].eventId, QStringLiteral("e1"));
    EXPECT_TRUE(eventScreen->commentInputTextField()->text().isEmpty());
    EXPECT_EQ(eventScreen->commentPostButton()->alpha(), 1);
    EXPECT_TRUE(eventScreen->commentInputTextField()->isUserInteractionEnabled());
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
}

// Two ways to fail with the same outcome for the user: the service answers with a refusal, or the
// request never gets taken. The field keeps its text in both, so it can be sent again.
TEST_F(LifeEventScreenTest, RefusedOrLostCommentKeepsTheTextAndSaysSo)
{
    showEvent(eventWithComments(0, 0));
    const struct {
        const char* name;
        int status;
        peer::LifeService::Fault fault;
    } cases[] = {
        {"refused", 1, peer::LifeService::Fault::None},
        {"lost before the service took it", 0, peer::LifeService::Fault::NotTaken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The status stays set on the service between rounds, so each case writes it, and the
        // second one puts it back to 0.
        life.postStatus = c.status;
        life.failNext(c.fault);
        const QString text = QStringLiteral("Drugi raz: %1").arg(QString::fromUtf8(c.name));
        // The text differs from case to case, so that text left over from the first round cannot
        // satisfy the check in the second.
        eventScreen->commentInputTextField()->setText(text);
        ui::TestDriver::tap(eventScreen->commentPostButton());
        advance(0.3);
        ASSERT_TRUE(qxtest::runUntil([&] { return !ui::AlertView::visibleAlertViews().empty(); }));
        ui::AlertView* alert = ui::AlertView::visibleAlertViews().front();
        EXPECT_TRUE(alert->title().isEmpty());
        EXPECT_EQ(alert->message(), QStringLiteral("Wysyłanie komentarza nie powiodło się."));
        EXPECT_EQ(eventScreen->commentInputTextField()->text(), text);
        EXPECT_EQ(eventScreen->commentSpinner()->alpha(), 0);
        EXPECT_TRUE(eventScreen->commentPostButton()->isUserInteractionEnabled());
        // The alert is closed before the next round, whose wait would otherwise be met by this old
        // one.
        ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    }
}

// A comment the service took whose answer is lost on the way: the service's list, pushed or
// asked for, shows it under the post, and the user is told it was sent (the field emptied), not
// that it failed, which would invite a second one.
TEST_F(LifeEventScreenTest, ACommentTakenWhoseAnswerIsLostIsListedOnceAndNotReportedFailed)
{
    life.setFeed(QJsonArray{eventWithComments(1, 1)});
    // The service starts with the same single comment as the event, so later lists differ from it
    // just by what is posted here.
    life.setComments(QStringLiteral("e1"), commentsNumbered(1));
    ASSERT_NO_FATAL_FAILURE(openTheFeedsEvent());
    ASSERT_EQ(shownComments().size(), 1);
    const struct {
        const char* name;
        peer::LifeService::Fault fault;
        bool pushedFirst; // the service's push of the new comment comes before the loss
    } cases[] = {
        {"the connection closed in the answer", peer::LifeService::Fault::Dropped, false},
        {"an answer that is no JSON", peer::LifeService::Fault::NotJson, false},
        {"pushed, then the answer lost", peer::LifeService::Fault::Dropped, true},
    };
    // The screen is kept through all the cases, so the comments add up: 1 at the start, then 2, 3
    // and 4 after each round.
    qsizetype shown = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QStringLiteral("Raz tylko: %1").arg(QString::fromUtf8(c.name));
        life.failNext(c.fault);
        // Runs when the service takes the post. In the pushed case the screen can thus hear of the
        // new comment before it learns that the answer was lost, and must not list it a second
        // time.
        life.onPost = [&](const peer::LifeService::Post&) {
            if (c.pushedFirst)
                push(QStringLiteral("life/comment"), QByteArrayLiteral(R"({"id":"e1"})"));
        };
        const qsizetype posts = life.posts().size();
        ASSERT_NO_FATAL_FAILURE(postComment(text));
        EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty()) << "told it failed";
        EXPECT_TRUE(eventScreen->commentInputTextField()->text().isEmpty()) << "the text stays for a second post";
        EXPECT_TRUE(eventScreen->commentInputTextField()->isUserInteractionEnabled());
        // One more post and no second one: the loss is settled by looking at the service's list,
        // not by sending the text again.
        EXPECT_EQ(life.posts().size(), posts + 1);
        ASSERT_TRUE(qxtest::runUntil([&] { return shownComments().size() == shown + 1; }));
        EXPECT_EQ(shownComments().front(), text);
        EXPECT_EQ(shownComments().count(text), 1);
        ++shown;
        // The check for alerts above does not stop the test, so any alert still up is closed here
        // to keep it from blocking the next round.
        while (!ui::AlertView::visibleAlertViews().empty())
            ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    }
    // The handler refers to the loop's variable, which no longer exists here, so it must not be
    // called again.
    life.onPost = nullptr;
}

// A comment whose answer was lost before the service took it is not settled by an identical
// comment the account wrote earlier, whatever the manager holds of the event: a fetched copy it
// does not hold, only the comments the feed came with, or a list from before the account's
// earlier comment made here. The user is told it failed and the text stays for another try.
TEST_F(LifeEventScreenTest, AnIdenticalEarlierCommentDoesNotSettleALostOne)
{
    const QString text = QStringLiteral("ok");
    // Ids of their own: the service numbers the comments posted here "c<n>".
    QJsonObject earlier = comment(QStringLiteral("k2"), text);
    // The sender makes k2 the account's own comment. With the same author and the same text as the
    // one about to be posted, it differs from it by its id alone.
    earlier.insert(QStringLiteral("sender"), sender(12345, QStringLiteral("Jan")));
    // Oldest first: k1, then the account's "ok" as k2, then k3. The twin is in the middle, so a
    // list cut down to its last comment does not contain it.
    const QJsonArray held{comment(QStringLiteral("k1"), QStringLiteral("komentarz 1")), earlier,
                          comment(QStringLiteral("k3"), QStringLiteral("komentarz 3"))};
    // What is known locally of the event when the post is lost. In each case the earlier "ok"
    // could be mistaken for the lost one in a different way.
    enum class Held { AFetchedCopy, TheFeedsLastComment, AListFromBeforeAnEarlierOne };
    const struct {
        const char* name;
        Held held;
    } cases[] = {
        {"a fetched copy the manager does not hold", Held::AFetchedCopy},
        {"the feed's last comment only, the list failing to load", Held::TheFeedsLastComment},
        {"the same text posted here a moment before, no list since", Held::AListFromBeforeAnEarlierOne},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->setRootViewController(nullptr);
        eventScreen.reset();
        life.setComments(QStringLiteral("e1"), held);
        // Carries no comments but claims 3. The cases fill in the list, and the last one lowers
        // the count to match its two.
        QJsonObject event = eventWithComments(0, 3);
        if (c.held == Held::AFetchedCopy) {
            event.insert(QStringLiteral("comments"), held);
            // The event is shown directly and not through the feed. It lists 3 of 3 comments, k2
            // among them, so no request for them is needed.
            showEvent(event);
            ASSERT_EQ(shownComments().size(), 3);
        } else if (c.held == Held::TheFeedsLastComment) {
            // Just k3 is carried out of a claimed 3, so the screen asks for the rest. That request
            // fails, and k2 stays unknown on this side although the service has it.
            event.insert(QStringLiteral("comments"), QJsonArray{held.last()});
            life.setFeed(QJsonArray{event});
            const auto asked = requestsTo(QStringLiteral("/comments/")).size();
            ASSERT_NO_FATAL_FAILURE(openTheFeedsEvent([&] { life.failNext(peer::LifeService::Fault::NotJson); }));
            // The failed list leaves the event with the feed's comment, shown once the failure came.
            ASSERT_TRUE(qxtest::runUntil([&] {
                return requestsTo(QStringLiteral("/comments/")).size() == asked + 1 && !eventScreen->loadingCommentsView();
            }));
            ASSERT_EQ(shownComments(), QStringList{QStringLiteral("komentarz 3")});
        } else {
            // The service's list and the event agree on k1 and k3, with a count of 2, so nothing
            // is loaded on opening. The "ok" comes from the post made a few lines below.
            life.setComments(QStringLiteral("e1"), QJsonArray{held.first(), held.last()});
            event.insert(QStringLiteral("comments"), QJsonArray{held.first(), held.last()});
            event.insert(QStringLiteral("commentsCount"), 2);
            life.setFeed(QJsonArray{event});
            ASSERT_NO_FATAL_FAILURE(openTheFeedsEvent());
            const auto posted = life.posts().size();
            ASSERT_NO_FATAL_FAILURE(postComment(text));
            // The first "ok" must really have been taken and the field emptied, or the second
            // attempt would have no earlier twin to be confused with.
            ASSERT_EQ(life.posts().size(), posted + 1);
            ASSERT_TRUE(eventScreen->commentInputTextField()->text().isEmpty()) << "the first one is posted";
        }
        // Counted after the case's own preparation, as the third case has already posted once.
        const auto posts = life.posts().size();
        life.failNext(peer::LifeService::Fault::NotTaken);
        ASSERT_NO_FATAL_FAILURE(postComment(text));
        ASSERT_TRUE(ui::TestDriver::visibleAlertView()) << "told it was sent";
        EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Wysyłanie komentarza nie powiodło się."));
        EXPECT_EQ(eventScreen->commentInputTextField()->text(), text);
        // A post that was not taken leaves no record at the service, so the number is unchanged.
        // This confirms that the alert tells the truth.
        EXPECT_EQ(life.posts().size(), posts);
        ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    }
}

TEST_F(LifeEventScreenTest, LikeSendsTypeSixAndLeavesTheCounters)
{
    QJsonObject event = eventWithComments(1, 1);
    // The event starts with two likes of type 6, so a counter raised by the tap would read 3.
    event.insert(QStringLiteral("likes"), QJsonArray{QJsonObject{{QStringLiteral("type"), 6}, {QStringLiteral("value"), 2}}});
    showEvent(event);
    auto* post = dynamic_cast<QXLifeTableViewCell*>(table()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0)));
    ASSERT_TRUE(post);
    EXPECT_EQ(post->commentsButton()->likesCount(), 2);
    EXPECT_FALSE(post->commentsButton()->isEnabled()) << "the post's counters take no taps here";
    // Placed from the right edge: 90 less the width of 80 leaves a margin of 10, so at a width of
    // 320 the button starts at 230.
    EXPECT_EQ(eventScreen->likeButton()->frame(), QRectF(eventScreen->view()->bounds().width() - 90, 13, 80, 35));

    ui::TestDriver::tap(eventScreen->likeButton());
    ASSERT_TRUE(qxtest::runUntil([&] { return life.posts().size() == 1; }));
    EXPECT_EQ(life.posts()[0].path, QStringLiteral("/life/likes/eventId,e1/typeId,6.json"));
    // The answer to the like is handled before the counters are read, so a change made on its
    // arrival would be caught.
    qxtest::drainEvents();
    EXPECT_EQ(post->commentsButton()->likesCount(), 2);
    EXPECT_EQ(post->commentsButton()->commentsCount(), 1);
}

// Follows one like through the button, the event's offered actions and the service's count, first
// on the screen where it is given and then on a newly opened one.
TEST_F(LifeEventScreenTest, ALikeIsGivenOnceAndDobreShowsItWasGiven)
{
    QJsonObject offered = eventWithComments(1, 1);
    // The button is enabled because the event offers the "like" action. Once the like is taken
    // that action goes away, and the button stays disabled.
    offered.insert(QStringLiteral("actions"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("like")}},
                                                         QJsonObject{{QStringLiteral("id"), QStringLiteral("add_comment")}}});
    life.setFeed(QJsonArray{offered});
    // Drops the current screen and opens the feed's event again. A fatal failure inside the nested
    // helper is still caught, because the callers wrap this in ASSERT_NO_FATAL_FAILURE.
    const auto openFromTheFeed = [&] {
        window->setRootViewController(nullptr);
        eventScreen.reset();
        openTheFeedsEvent();
    };
    ASSERT_NO_FATAL_FAILURE(openFromTheFeed());
    EXPECT_TRUE(eventScreen->likeButton()->isEnabled());

    ui::TestDriver::tap(eventScreen->likeButton());
    EXPECT_FALSE(eventScreen->likeButton()->isEnabled()) << "no second tap while the first is on its way";
    // The answer has been dealt with once the feed's copy stops offering the like. The button was
    // already disabled by the tap itself, so its state could not serve as the sign.
    ASSERT_TRUE(qxtest::runUntil([&] { return !feed->lifeEvents().front()->offersAction(QXLifeAction::kLike); }));
    EXPECT_FALSE(eventScreen->likeButton()->isEnabled());
    // The press's own lightening, a moment later, leaves the given like's look.
    advance(QXLifeCommentsButton::kUndimDelay);
    qxtest::drainEvents();
    EXPECT_TRUE(eventScreen->likeButton()->isDimmed());
    EXPECT_EQ(life.likes(QStringLiteral("e1")), (QJsonArray{QJsonObject{{QStringLiteral("type"), 6}, {QStringLiteral("value"), 1}}}));

    // The service counts the account's like once: a second one is refused and changes nothing.
    auto heard = std::make_shared<life_test::RecordingLifeDelegate>();
    module->lifeManager()->addDelegate(heard);
    // Goes straight to the manager, as the disabled button would not let a second like through.
    module->lifeManager()->postLikeOfTypeToEventId(6, QStringLiteral("e1"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !heard->heard.isEmpty(); }));
    EXPECT_TRUE(heard->heard.front().contains(QStringLiteral("\"status\":1"))) << heard->heard.front().toStdString();
    EXPECT_EQ(life.likes(QStringLiteral("e1")), (QJsonArray{QJsonObject{{QStringLiteral("type"), 6}, {QStringLiteral("value"), 1}}}));

    // Opened again, the event comes without its like and the button shows the like given.
    ASSERT_NO_FATAL_FAILURE(openFromTheFeed());
    EXPECT_FALSE(eventScreen->likeButton()->isEnabled());
}

TEST_F(LifeEventScreenTest, ACommenterOnTheContactListWithoutAPictureShowsTheDefaultOne)
{
    // The commenter 2000001 is put on the contact list with no picture set for it, and both the
    // comment row and the header must fall back to the default image.
    contacts->known.insert(2000001);
    showEvent(eventWithComments(1, 1));
    ASSERT_TRUE(commentViewAt(0));
    EXPECT_EQ(commentViewAt(0)->avatar().name(), QStringLiteral("default_avatar.png"));
    EXPECT_EQ(eventScreen->contactView()->avatar().name(), QStringLiteral("default_avatar.png"));
}

TEST_F(LifeEventScreenTest, KeyboardHidesTheTopBarAndLiftsTheInput)
{
    showEvent(eventWithComments(2, 2));
    // The screen has to be visible before the field takes the focus, since the layout checked
    // below reacts to the keyboard.
    ASSERT_TRUE(qxtest::runUntil([&] { return eventScreen->isViewVisible(); }));
    const qreal H = eventScreen->view()->bounds().height();
    EXPECT_EQ(eventScreen->headerView()->frame().y(), 0);
    EXPECT_EQ(eventScreen->commentInputView()->frame(), QRectF(0, H - 45, eventScreen->view()->bounds().width(), 45));

    const qreal k = ui::Keyboard::shared().onScreenHeight();
    ASSERT_TRUE(eventScreen->commentInputTextField()->becomeFirstResponder());
    qxtest::drainEvents();
    // The top bar moves up by its full 60 and out of sight, and the table takes over the whole
    // height from 0.
    EXPECT_EQ(eventScreen->headerView()->frame().y(), -60);
    EXPECT_EQ(table()->frame().y(), 0);
    EXPECT_EQ(table()->frame().height(), H);
    // The table keeps its full height behind the keyboard, so its last rows are kept reachable by
    // an inset as tall as the keyboard and the input together. With a keyboard of 216 that is 261.
    EXPECT_EQ(table()->contentInset().bottom, k + 45);
    EXPECT_EQ(table()->scrollIndicatorInsets().bottom, k + 45);
    EXPECT_EQ(eventScreen->commentInputView()->frame().y(), H - k - 45);
    EXPECT_FALSE(host->barVisible);
    EXPECT_FALSE(host->statusVisible);

    ASSERT_TRUE(eventScreen->commentInputTextField()->resignFirstResponder());
    qxtest::drainEvents();
    EXPECT_EQ(eventScreen->headerView()->frame().y(), 0);
    EXPECT_EQ(table()->frame().y(), 60);
    EXPECT_EQ(table()->contentInset().bottom, 0);
    EXPECT_EQ(eventScreen->commentInputView()->frame().y(), H - 45);
    EXPECT_FALSE(host->barVisible) << "the module bar stays hidden";
}

TEST_F(LifeEventScreenTest, URLEntryFetchesTheEventOrLeaves)
{
    life.setFeed(QJsonArray{eventWithComments(1, 1)});
    openModule(QStringLiteral("qx-life:/index/event?event_id=e1"));
    // The entry leaves the feed underneath the event screen, which is why the stack holds two.
    ASSERT_EQ(module->viewControllers().size(), 2);
    eventScreen = std::dynamic_pointer_cast<QXLifeViewControllerEvent>(module->viewControllers().back());
    ASSERT_TRUE(eventScreen);
    ui::TestDriver::layout();
    ASSERT_TRUE(qxtest::runUntil([&] { return eventScreen->event() != nullptr; }));
    EXPECT_FALSE(eventScreen->waitingPanel());
    EXPECT_EQ(requestsTo(QStringLiteral("/event/eventId,e1.json")).size(), 1);
    EXPECT_EQ(shownComments().size(), 1);

    // Without an id the screen goes at once.
    module->setURL(QUrl(QStringLiteral("qx-life:/index/event")));
    EXPECT_TRUE(qxtest::runUntil([&] { return module->viewControllers().size() == 1; }));

    // While the service is slow, the waiting panel stands over the screen.
    life.failNext(peer::LifeService::Fault::Slow);
    module->setURL(QUrl(QStringLiteral("qx-life:/index/event?event_id=e1")));
    ASSERT_TRUE(qxtest::runUntil([&] { return module->viewControllers().size() == 2; }));
    // Kept in a variable of its own, because the fixture's eventScreen still points to the screen
    // opened first.
    const auto waiting = std::dynamic_pointer_cast<QXLifeViewControllerEvent>(module->viewControllers().back());
    ASSERT_TRUE(waiting);
    ui::TestDriver::layout();
    // Read before the loop gets the slow answer, as the panel is gone once the event has arrived.
    ASSERT_TRUE(waiting->waitingPanel());
    EXPECT_EQ(waiting->waitingPanel()->text(), QStringLiteral("Wczytywanie..."));
    EXPECT_TRUE(qxtest::runUntil([&] { return !waiting->waitingPanel() && waiting->event(); }));
}

TEST_F(LifeEventScreenTest, PreviewOpensOnlyWebLinksOfTheEventOrItsOrigin)
{
    // The repost has no link of its own. The link is in an attachment of the event it repeats,
    // under "@originEvent", so the preview has to be taken from there.
    const auto repostWithOriginLink = [](const QString& link) {
        const QJsonObject origin{{QStringLiteral("id"), QStringLiteral("o1")},
                                 {QStringLiteral("family"), QStringLiteral("link")},
                                 {QStringLiteral("attachments"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                                        {QStringLiteral("title"), QStringLiteral("Strona")},
                                                                                        {QStringLiteral("link"), link}}}}};
        QJsonObject repost = lifeEvent(QStringLiteral("r1"), QStringLiteral("repost"));
        repost.insert(QStringLiteral("params"), QJsonObject{{QStringLiteral("@originEvent"), origin}});
        return repost;
    };
    const struct {
        const char* link;
        // True for http and https. For the other schemes the tap must open nothing, even though
        // the preview is displayed.
        bool opens;
    } cases[] = {
        {"http://example.net/strona", true},
        {"https://example.net/strona", true},
        {"qx-chats:/active?chat_interlocutors=1", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // The record of opened links is emptied for each case, as the comparison below is with the
        // whole list and not just its last entry.
        opened.clear();
        showEvent(repostWithOriginLink(QString::fromUtf8(c.link)));
        auto* post = dynamic_cast<QXLifeTableViewCell*>(table()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0)));
        ASSERT_TRUE(post);
        ASSERT_TRUE(post->shouldDisplayPreview());
        ui::TestDriver::tap(post->preview());
        EXPECT_EQ(opened, c.opens ? QList<QUrl>{QUrl(QString::fromUtf8(c.link))} : QList<QUrl>{});
        window->setRootViewController(nullptr);
        eventScreen.reset();
    }
}

TEST_F(LifeEventScreenTest, ScreensLetGoWhileTheirRequestsRunLeaveNothingBehind)
{
    // A comment waiting its quarter second when the screen goes is never sent.
    showEvent(eventWithComments(0, 0));
    eventScreen->commentInputTextField()->setText(QStringLiteral("za późno"));
    ui::TestDriver::tap(eventScreen->commentPostButton());
    // The window, the fixture and the module each let go, so nothing in the test keeps the screen
    // alive while its delayed post is pending.
    window->setRootViewController(nullptr);
    eventScreen.reset();
    module.reset();
    advance(1);
    EXPECT_TRUE(requestsTo(QStringLiteral("/comments/")).isEmpty());

    // A feed let go before its first page arrives: the answer finds nobody.
    life.setFeed(QJsonArray{eventWithComments(1, 1)});
    life.failNext(peer::LifeService::Fault::Slow);
    openModule();
    ASSERT_TRUE(feed);
    // Watches the feed without owning it, to tell whether something else still does after the
    // fixture lets go.
    std::weak_ptr<QXLifeViewControllerIndex> gone = feed;
    window->setRootViewController(nullptr);
    feed.reset();
    module.reset();
    // The feed must be gone at once, with its request still unanswered. A request that held on to
    // it would keep it alive until the answer.
    EXPECT_TRUE(gone.expired());
    // The slow request is then left to finish. The activity indicator must return to 0 although
    // the screen that started the request no longer exists.
    EXPECT_TRUE(qxtest::runUntil([&] { return requestsTo(QStringLiteral("/rankChannel/")).size() == 1 && indicator() == 0; }));
}

} // namespace
} // namespace lifescreens_test
