// The feed screen driven as a user drives it, against the loopback life service: pages, the
// pull to refresh, the older pages, the actions button and its sheet, reposts, pushed likes and
// the avatar of a sender outside the contact list.
#include "tests/modules/life/LifeScreensTestSupport.h"

#include "modules/life/QXDragLoadingView.h"
#include "modules/life/QXLifeAccessoryButton.h"
#include "modules/life/QXLifeCommentsButton.h"
#include "modules/life/QXLifeContactHeaderView.h"
#include "modules/life/QXLifePreview.h"
#include "modules/life/QXLifeRepostHeaderView.h"
#include "modules/life/QXLifeTableViewCell.h"

#include "Framework/QXFramework/QXLoadingView/QXLoadingView.h"
#include "Framework/QXFramework/QXNavigationBar/QXBorderedView.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <QUrlQuery>

namespace lifescreens_test {
namespace {

// Ids follow the array order, so feedOf(3) is e1, e2, e3 and row r shows e(r+1), while feedOf(25,
// 1000) runs from e1000 to e1024. Each event carries both the like and the add_comment action,
// which the sheet test counts on for its three buttons.
QJsonArray feedOf(int count, int from = 1)
{
    QJsonArray events;
    for (int i = from; i < from + count; ++i) {
        QJsonObject event = lifeEvent(QStringLiteral("e%1").arg(i));
        event.insert(QStringLiteral("sender"), sender(2000001, QStringLiteral("Ala")));
        event.insert(QStringLiteral("actions"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("like")}},
                                                           QJsonObject{{QStringLiteral("id"), QStringLiteral("add_comment")}}});
        events.append(event);
    }
    return events;
}

// A status whose answer is lost: how, and whether the service took it.
struct LostStatusCase {
    // Goes into SCOPED_TRACE, so that a failure inside the loop tells which case it belongs to.
    const char* name;
    peer::LifeService::Fault fault;
    // Picks the branch of the test: true expects no alert and an empty field, false expects the
    // alert and the text put back.
    bool taken;
};

class LifeFeedScreenTest : public LifeScreensTest {
protected:
    // Grows with the page requests the service has recorded, in their order, so a test can read
    // one by its index or compare the size before and after an action.
    QList<peer::WebRequest> pages() const { return requestsTo(QStringLiteral("/rankChannel/")); }
    // Empty when the request has no lastId, which is how the tests tell a request for the first
    // page from one for an older page.
    static QString lastIdOf(const peer::WebRequest& request) { return QUrlQuery(request.url).queryItemValue(QStringLiteral("lastId")); }
    ui::TableView* table() const { return feed->tableView(); }
    // Null when the table has no cell for the row or the cell is of another class, so tests assert
    // the result before they rely on it. Everything here lives in section 0.
    QXLifeTableViewCell* cellAt(qsizetype row) const
    {
        return dynamic_cast<QXLifeTableViewCell*>(table()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(row, 0)));
    }
    // Drags the table with one finger until it is pulled `distance` points down.
    QPointF pullTo(qreal distance, QPointF finger)
    {
        // The offset is read back after each one point move instead of being worked out from the
        // finger, so the result does not depend on how far the table follows a drag. The 400 steps
        // end the loop if the table does not follow at all.
        for (int step = 0; step < 400 && table()->contentOffset().y() > -distance; ++step) {
            finger.ry() += 1;
            ui::TestDriver::touchMove(table(), finger);
        }
        // Takes the finger back up when the table is already too far down: pullTo(59) after
        // pullTo(61) skips the first loop, since -61 is below -59, and this one runs until the
        // offset is -59 or more.
        for (int step = 0; step < 400 && table()->contentOffset().y() < -distance; ++step) {
            finger.ry() -= 1;
            ui::TestDriver::touchMove(table(), finger);
        }
        // The caller hands this point to the next pull or to touchUp, so that the same touch goes
        // on from where it stopped without a jump.
        return finger;
    }
    // The feed's word that a status was not posted, its text back in the field for another try.
    void expectStatusFailed(const QString& text)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, which is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; }));
        EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Nie udało się opublikować wpisu."));
        EXPECT_EQ(feed->postTextField()->text(), text) << "the text comes back for another try";
        // The alert has to go before the next case, which would otherwise find it still visible
        // and take it for its own.
        ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    }
    // The feed closed as a case ends, so that the next one opens it afresh.
    void closeFeed()
    {
        // Several alerts may be up, so they are pressed away until none is visible. The life
        // service is left as it is: its recorded posts carry over to the next case, and so the
        // cases compare counts with ones taken just before the send.
        while (ui::TestDriver::visibleAlertView())
            ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
        // The window gives up its root controller before the feed and the module are dropped, so
        // that the next showFeed() does not meet a screen from the case before.
        window->setRootViewController(nullptr);
        feed.reset();
        module.reset();
    }
    void scrollToFooter()
    {
        // Setting the offset needs no touch, so the footer comes into view without a drag that
        // could count as a pull to refresh.
        table()->setContentOffset(QPointF(0, table()->maximumContentOffset().y()));
        ui::TestDriver::layout();
    }
};

// Thirty events against a limit of 20 come as e1 to e20, then e21 to e30, then an empty page. The
// tests of pages().size() follow that: 1, 2, 3, and 4 after the refresh.
TEST_F(LifeFeedScreenTest, FirstPageOlderPagesAndTheFooter)
{
    life.setFeed(feedOf(30));
    ASSERT_TRUE(showFeed());
    EXPECT_EQ(table()->numberOfRowsInSection(0), 20);
    ASSERT_TRUE(feed->bottomLoadingView());
    EXPECT_EQ(table()->tableFooterView(), feed->bottomLoadingView());
    ASSERT_EQ(pages().size(), 1);
    EXPECT_TRUE(lastIdOf(pages()[0]).isEmpty());
    EXPECT_EQ(QUrlQuery(pages()[0].url).queryItemValue(QStringLiteral("limit")), QStringLiteral("20"));
    EXPECT_EQ(QUrlQuery(pages()[0].url).queryItemValue(QStringLiteral("UIN")), QStringLiteral("12345"));

    // Scrolling into the footer asks once for the page before the last event.
    scrollToFooter();
    // The fetch has begun within the scroll itself, before the event loop runs again.
    EXPECT_TRUE(feed->isFetching());
    // Two small moves within the footer while the fetch is still running. They must not send a
    // request of their own, which the size of 2 below confirms.
    table()->setContentOffset(QPointF(0, table()->contentOffset().y() - 1));
    table()->setContentOffset(QPointF(0, table()->contentOffset().y() + 1));
    ASSERT_TRUE(qxtest::runUntil([&] { return !feed->isFetching(); }));
    ASSERT_EQ(pages().size(), 2);
    // The last event loaded so far is the mark for the next page: e20 here, and e30 for the third
    // request.
    EXPECT_EQ(lastIdOf(pages()[1]), QStringLiteral("e20"));
    EXPECT_EQ(table()->numberOfRowsInSection(0), 30);
    // Ten events are fewer than the limit, yet the footer stays: a short page does not end the
    // feed, only one that brings nothing new.
    EXPECT_TRUE(table()->tableFooterView());

    // A page with nothing new ends the feed: the footer goes and nothing more is asked for.
    scrollToFooter();
    // The number of requests is part of the condition, so the wait cannot end at a moment when no
    // fetch is running but the third request has not been recorded.
    ASSERT_TRUE(qxtest::runUntil([&] { return !feed->isFetching() && pages().size() == 3; }));
    EXPECT_EQ(lastIdOf(pages()[2]), QStringLiteral("e30"));
    EXPECT_TRUE(qxtest::runUntil([&] { return !table()->tableFooterView(); }));
    EXPECT_FALSE(feed->bottomLoadingView());
    scrollToFooter();
    // Gives a request wrongly started by the scroll the chance to reach the service before the
    // count is compared.
    qxtest::drainEvents();
    EXPECT_EQ(pages().size(), 3);

    // A pull to refresh brings the first page and the footer back.
    table()->setContentOffset(QPointF(0, 0));
    const QPointF start(160, 100);
    ui::TestDriver::touchDown(table(), start);
    // The drag happens while the argument is worked out: pullTo moves the finger first, and
    // touchUp then lifts it at the point returned.
    ui::TestDriver::touchUp(table(), pullTo(61, start));
    ASSERT_TRUE(qxtest::runUntil([&] { return pages().size() == 4 && !feed->isFetching(); }));
    EXPECT_TRUE(lastIdOf(pages()[3]).isEmpty());
    // The refresh replaces the loaded pages instead of adding to them, so 30 rows become 20 again.
    EXPECT_EQ(table()->numberOfRowsInSection(0), 20);
    EXPECT_TRUE(feed->bottomLoadingView());
}

TEST_F(LifeFeedScreenTest, PullingPastSixtyPointsRefreshes)
{
    life.setFeed(feedOf(3));
    ASSERT_TRUE(showFeed());
    QXDragLoadingView* drag = feed->topDragLoadingView();
    EXPECT_EQ(drag->label()->text(), QStringLiteral("Nowsze posty"));
    // The view lies just above the content, from -60 to 0, so a pull of 60 points uncovers the
    // whole of it. The tests pull to 61 and 59 to stand one point on either side of that.
    EXPECT_EQ(drag->frame(), QRectF(0, -60, table()->bounds().width(), 60));

    const QPointF start(160, 100);
    ui::TestDriver::touchDown(table(), start);
    QPointF finger = pullTo(61, start);
    EXPECT_TRUE(drag->isPulledDown());
    EXPECT_EQ(drag->label()->text(), QStringLiteral("Puść, żeby odświeżyć"));
    // Going back above the threshold with the finger still down takes the refresh back. Only the
    // state at touchUp counts, so the pull is made a third time before the finger is lifted.
    finger = pullTo(59, finger);
    EXPECT_FALSE(drag->isPulledDown());
    EXPECT_EQ(drag->label()->text(), QStringLiteral("Nowsze posty"));
    finger = pullTo(61, finger);
    EXPECT_TRUE(drag->isPulledDown());
    ui::TestDriver::touchUp(table(), finger);

    // No event loop runs between touchUp and these checks, so the drag view is swapped for the
    // loading view as part of the release itself.
    EXPECT_TRUE(drag->isHidden());
    EXPECT_FALSE(feed->topLoadingView()->isHidden());
    EXPECT_EQ(feed->topLoadingView()->frame(), QRectF(0, -60, table()->bounds().width(), 60));
    // The inset keeps the 60 points of the loading view in sight while the fetch runs. Without it
    // the table would settle back at the top of its content and hide the view.
    EXPECT_EQ(table()->contentInset().top, 60);
    EXPECT_TRUE(feed->isFetching());
    // Three events leave the footer in view from the first move on, so an older page was asked
    // for too; the refresh goes out all the same.
    const auto refreshes = [&] {
        // Counts just the requests without a lastId: one from showFeed() and one from the pull. An
        // older page asked for after e3 has a lastId and adds nothing, so the size of pages()
        // would be no use here.
        int count = 0;
        for (const auto& page : pages())
            count += lastIdOf(page).isEmpty() ? 1 : 0;
        return count;
    };
    // The drag view and the inset are checked next, so the wait also covers the loading view going
    // away and not just the end of the fetch.
    ASSERT_TRUE(qxtest::runUntil([&] { return refreshes() == 2 && !feed->isFetching() && feed->topLoadingView()->isHidden(); }));
    EXPECT_FALSE(drag->isHidden());
    EXPECT_EQ(table()->contentInset().top, 0);
}

TEST_F(LifeFeedScreenTest, ActionsButtonOffersWhatTheEventAllows)
{
    // Its one action has no row of its own in the sheet, which makes it the case between an event
    // with no actions and one with several.
    QJsonObject linkOnly = lifeEvent(QStringLiteral("link"));
    linkOnly.insert(QStringLiteral("actions"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("link")}}});
    const QJsonObject none = lifeEvent(QStringLiteral("none"));
    QJsonObject both = feedOf(1).at(0).toObject();
    life.setFeed(QJsonArray{linkOnly, none, both});
    ASSERT_TRUE(showFeed());

    ASSERT_TRUE(cellAt(0) && cellAt(1) && cellAt(2));
    // An action in the event is enough to enable the button, even when the sheet then has nothing
    // but the cancel button to show, as checked below for this row.
    EXPECT_TRUE(cellAt(0)->accessoryButton()->isEnabled());
    EXPECT_FALSE(cellAt(1)->accessoryButton()->isEnabled());
    EXPECT_EQ(cellAt(0)->accessoryButton()->frame().width(), 50);

    ui::TestDriver::tap(cellAt(1)->accessoryButton());
    EXPECT_FALSE(ui::TestDriver::visibleActionSheet()) << "a disabled button takes no touches";

    ui::TestDriver::tap(cellAt(0)->accessoryButton());
    ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), QStringLiteral("Wybierz akcję"));
    ASSERT_EQ(sheet->numberOfButtons(), 1);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("Anuluj"));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Anuluj")));

    // "Dobre!" likes the event; the counters wait for the service's push.
    ui::TestDriver::tap(cellAt(2)->accessoryButton());
    sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_TRUE(sheet);
    // The two actions in the order the event lists them, then the cancel button last: 2 + 1 = 3.
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("Dobre!"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), QStringLiteral("Skomentuj"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), QStringLiteral("Anuluj"));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Dobre!")));
    ASSERT_TRUE(qxtest::runUntil([&] { return life.posts().size() == 1; }));
    // The like is a post whose path carries the id of the event, e1 from feedOf(1), so it shows
    // that the sheet acted on the third row and not on another.
    EXPECT_EQ(life.posts()[0].path, QStringLiteral("/life/likes/eventId,e1/typeId,6.json"));
    qxtest::drainEvents();
    EXPECT_EQ(cellAt(2)->commentsButton()->likesCount(), 0);

    // "Skomentuj" opens the event with the keyboard for a comment.
    ui::TestDriver::tap(cellAt(2)->accessoryButton());
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Skomentuj")));
    // The feed stays on the stack with the event screen above it, hence two controllers and the
    // event at the back.
    ASSERT_TRUE(qxtest::runUntil([&] { return module->viewControllers().size() == 2; }));
    const auto pushed = std::dynamic_pointer_cast<QXLifeViewControllerEvent>(module->viewControllers().back());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->event()->event_id(), QStringLiteral("e1"));
    ui::TestDriver::layout();
    EXPECT_TRUE(pushed->commentInputTextField()->isFirstResponder());
    // The wish for a keyboard is spent by the first appearance: the field has the focus and the
    // flag already reads false, so coming back to the screen later does not act on it again.
    EXPECT_FALSE(pushed->shouldShowKeyboardForCommentInputOnAppear());
}

TEST_F(LifeFeedScreenTest, RepostShowsItsOriginsPreviewInTheRepostColour)
{
    // Both reposts carry this same origin and differ only in their attachments, so a difference
    // between the two rows can come from nothing else.
    const QJsonObject origin{{QStringLiteral("id"), QStringLiteral("o1")},
                             {QStringLiteral("family"), QStringLiteral("status")},
                             {QStringLiteral("sender"), sender(2000002, QStringLiteral("Ola"))},
                             {QStringLiteral("message"), QStringLiteral("Warto przeczytać!")}};
    QJsonObject repost = lifeEvent(QStringLiteral("r1"), QStringLiteral("repost"));
    repost.insert(QStringLiteral("params"), QJsonObject{{QStringLiteral("@originEvent"), origin}});
    // The attachment belongs to the repost and not to the event inside params. The title in the
    // preview comes from here, the name and the message of the sender view from the origin.
    repost.insert(QStringLiteral("attachments"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                        {QStringLiteral("title"), QStringLiteral("Wiadomości")},
                                                                        {QStringLiteral("body"), QStringLiteral("Co słychać.")},
                                                                        {QStringLiteral("link"), QStringLiteral("https://example.net/w")}}});
    QJsonObject bare = lifeEvent(QStringLiteral("r2"), QStringLiteral("repost"));
    bare.insert(QStringLiteral("params"), QJsonObject{{QStringLiteral("@originEvent"), origin}});
    life.setFeed(QJsonArray{repost, bare});
    ASSERT_TRUE(showFeed());

    QXLifeTableViewCell* cell = cellAt(0);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->shouldDisplayRepost());
    EXPECT_TRUE(cell->shouldDisplayPreview());
    EXPECT_EQ(cell->preview()->title(), QStringLiteral("Wiadomości"));
    EXPECT_EQ(cell->repostSenderView()->showName(), QStringLiteral("Ola"));
    EXPECT_EQ(cell->repostSenderView()->message(), QStringLiteral("Warto przeczytać!"));
    const ui::Color fill = qxlife::themeColor(kQXThemeLifeCellRepostFillColor);
    // Two invalid colours would compare equal, so the theme has to supply a real one before the
    // comparison means anything. The check against the plain cell background then rules out that
    // both are the same colour.
    ASSERT_TRUE(fill.isValid());
    EXPECT_EQ(cell->preview()->backgroundColor().qColor(), fill.qColor());
    EXPECT_NE(fill.qColor(), qxlife::themeColor(kQXThemeLifeCellBackgroundColor).qColor());
    EXPECT_FALSE(cell->repostContainer()->isHidden());
    // The height the table reserves for the row and the height of the cell come out the same, so
    // the repost neither spills over the next row nor leaves a gap.
    EXPECT_EQ(cell->frame().height(), table()->rectForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0)).height());

    ASSERT_TRUE(cellAt(1));
    EXPECT_TRUE(cellAt(1)->shouldDisplayRepost());
    // Without an attachment the repost part is still shown and just the preview is left out.
    EXPECT_FALSE(cellAt(1)->shouldDisplayPreview());

    // Its preview opens the link inside the application.
    ui::TestDriver::tap(cell->preview());
    // There is no wait after the tap: the link has been handed on by the time tap() returns.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.net/w")));
}

TEST_F(LifeFeedScreenTest, PushedLikeUpdatesOnlyThatRow)
{
    life.setFeed(feedOf(3));
    ASSERT_TRUE(showFeed());
    // Both pointers are kept over the push, so that the test can later tell whether the row still
    // uses the same cell.
    QXLifeTableViewCell* liked = cellAt(1);
    QXLifeTableViewCell* other = cellAt(0);
    ASSERT_TRUE(liked && other);
    EXPECT_EQ(liked->commentsButton()->likesCount(), 0);
    // Marks that a reload would overwrite.
    other->messageLabel()->setText(QStringLiteral("untouched"));

    // Two likes but one push, and the push names only the event. The count of 2 is not in it and
    // has to be obtained from the service, so a row that merely added one per push would show 1.
    life.addLike(QStringLiteral("e2"), 6);
    life.addLike(QStringLiteral("e2"), 6);
    push(QStringLiteral("life/like"), QByteArrayLiteral(R"({"id":"e2"})"));
    ASSERT_TRUE(qxtest::runUntil([&] { return liked->commentsButton()->likesCount() == 2; }));
    // The same cell object still stands at row 1, so the counter was changed in place and the row
    // was not given another cell.
    EXPECT_EQ(cellAt(1), liked);
    EXPECT_EQ(other->messageLabel()->text(), QStringLiteral("untouched"));
    EXPECT_EQ(other->commentsButton()->likesCount(), 0);
}

TEST_F(LifeFeedScreenTest, SenderOutsideTheContactsGetsTheAvatarByURL)
{
    // Makes 2000001 a contact, while 4000001 stays unknown. Only the row of the unknown sender is
    // checked below.
    contacts->known.insert(2000001);
    QJsonObject stranger = lifeEvent(QStringLiteral("s1"));
    stranger.insert(QStringLiteral("sender"), sender(4000001, QStringLiteral("Obcy")));
    QJsonObject friendly = lifeEvent(QStringLiteral("f1"));
    friendly.insert(QStringLiteral("sender"), sender(2000001, QStringLiteral("Ala")));
    life.setFeed(QJsonArray{stranger, friendly});
    ASSERT_TRUE(showFeed());
    ASSERT_TRUE(cellAt(0));

    EXPECT_TRUE(qxtest::runUntil([&] { return !cellAt(0)->senderView()->avatar().isNull(); }));
    EXPECT_EQ(cellAt(0)->senderView()->avatar().size(), QSizeF(40, 40));
    // One download serves the row, however often it has been laid out or looked up by then.
    EXPECT_EQ(requestsTo(QStringLiteral("/avatars/4000001/")).size(), 1);
}

TEST_F(LifeFeedScreenTest, ThumbnailsArriveOnTheirRowsAndMissingOnesKeepThePlaceholder)
{
    // Both sizes lead to the same address, so the test does not depend on which of the two the
    // cell picks for its preview.
    const auto photo = [&](const QString& id, const QString& picture) {
        QJsonObject event = lifeEvent(id, QStringLiteral("photo"));
        const QString url = web->url(QStringLiteral("/img/") + picture).toString();
        event.insert(QStringLiteral("attachments"),
                     QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("image")},
                                            {QStringLiteral("src"), QJsonObject{{QStringLiteral("80x60"), url}, {QStringLiteral("180x135"), url}}}}});
        return event;
    };
    life.setFeed(QJsonArray{photo(QStringLiteral("p1"), QStringLiteral("slow.png")), photo(QStringLiteral("p2"), QStringLiteral("missing"))});
    ASSERT_TRUE(showFeed());
    ASSERT_TRUE(cellAt(0) && cellAt(1));
    // Looked at before any further wait, while the first picture is still on its way, so both rows
    // have to show the placeholder.
    for (qsizetype row : {0, 1}) {
        EXPECT_TRUE(cellAt(row)->shouldDisplayPreview());
        EXPECT_TRUE(cellAt(row)->preview()->shouldShowThumbnailPlaceholder());
    }
    ASSERT_TRUE(qxtest::runUntil([&] { return !cellAt(0)->preview()->thumbnail().isNull(); }));
    // The thumbnail measures 4 by 4 and not the 80x60 or 180x135 of the keys, so it is not scaled
    // to the size its key names.
    EXPECT_EQ(cellAt(0)->preview()->thumbnail().size(), QSizeF(4, 4));
    // The missing picture leaves its row waiting, placeholder and all.
    qxtest::drainEvents();
    EXPECT_TRUE(cellAt(1)->preview()->thumbnail().isNull());
    EXPECT_TRUE(cellAt(1)->preview()->shouldShowThumbnailPlaceholder());
}

// A status the service took heads the feed and no alert says otherwise, also when its answer
// was lost on the way; one refused, or lost before the service took it, says so.
TEST_F(LifeFeedScreenTest, AStatusTakenHeadsTheFeedUnderTheAccountsNameAndOneRefusedOrLostSaysSo)
{
    // The name and the number the service puts on statuses of this account. The number is the
    // 12345 that the page requests carry as UIN, and the new row has to show this name.
    life.commenter = sender(12345, QStringLiteral("Jan"));
    life.setFeed(feedOf(2));
    ASSERT_TRUE(showFeed());
    struct Case {
        const char* name;
        // Goes into the answer of the service: with 0 the status is accepted, with 1 it is refused
        // although the post arrived.
        int status;
        peer::LifeService::Fault fault;
        bool taken;
    };
    const Case cases[] = {
        {"taken", 0, peer::LifeService::Fault::None, true},
        {"refused", 1, peer::LifeService::Fault::None, false},
        {"lost before the service took it", 0, peer::LifeService::Fault::NotTaken, false},
        {"taken, the connection closed in the answer", 0, peer::LifeService::Fault::Dropped, true},
        {"taken, an answer that is no JSON", 0, peer::LifeService::Fault::NotJson, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The feed stays open through all five cases and keeps the statuses taken earlier. Wpis 1
        // to Wpis 5 differ, so neither the wait for the front entry nor the count of matches can
        // be met by one from a case before.
        const QString text = QStringLiteral("Wpis %1").arg(++n);
        life.postStatus = c.status;
        life.failNext(c.fault);
        const auto asked = pages().size();
        const auto posts = life.posts().size();
        ASSERT_TRUE(ui::TestDriver::typeText(feed->postTextField(), text));
        ui::TestDriver::tap(feed->sendButton());
        // The field is emptied by the tap, before an answer can have come. A failure puts the text
        // back, so the checks further down can tell the two outcomes apart by it.
        EXPECT_TRUE(feed->postTextField()->text().isEmpty());
        if (c.taken) {
            ASSERT_TRUE(qxtest::runUntil([&] {
                return !feed->lifeEvents().isEmpty() && feed->lifeEvents().front()->message() == text;
            }));
            EXPECT_GT(pages().size(), asked) << "the feed is asked for again";
            ui::TestDriver::layout();
            ASSERT_TRUE(cellAt(0));
            EXPECT_EQ(cellAt(0)->senderView()->showName(), QStringLiteral("Jan"));
            EXPECT_EQ(feed->lifeEvents().front()->sender().contact_id(), 12345);
            // An alert or returned text could still come from events that are pending, so these
            // run before the test says that there is none.
            qxtest::drainEvents();
            EXPECT_FALSE(ui::TestDriver::visibleAlertView()) << "told it failed";
            EXPECT_TRUE(feed->postTextField()->text().isEmpty()) << "the text came back for a second post";
            // Exactly one entry has the text, so the status is not listed twice and was not posted
            // again after its answer got lost.
            EXPECT_EQ(std::count_if(feed->lifeEvents().cbegin(), feed->lifeEvents().cend(),
                                    [&](const auto& event) { return event->message() == text; }),
                      1);
        } else {
            ASSERT_NO_FATAL_FAILURE(expectStatusFailed(text));
            // Removes the text the failure brought back, so that the next case types into an empty
            // field.
            feed->postTextField()->setText(QString());
        }
        // The refused status counts as well, because it reached the service: only NotTaken leaves
        // the number as it was.
        EXPECT_EQ(life.posts().size(), posts + (c.fault == peer::LifeService::Fault::NotTaken ? 0 : 1));
    }
}

// A status whose answer was lost is looked for as far down the feed as it can have gone: one
// taken while more than a page of entries came above it is not said to have failed. The looking
// leaves the pages the user scrolled to as they were.
TEST_F(LifeFeedScreenTest, ALostStatusIsFoundBelowAFullPageOfNewerEntriesAndTheLoadedPagesStay)
{
    life.commenter = sender(12345, QStringLiteral("Jan"));
    const LostStatusCase cases[] = {
        {"taken, 25 entries above it before the answer was lost", peer::LifeService::Fault::Dropped, true},
        {"lost before the service took it", peer::LifeService::Fault::NotTaken, false},
    };
    for (const LostStatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        life.setFeed(feedOf(45));
        ASSERT_TRUE(showFeed());
        scrollToFooter();
        // Waits for a second page, so that there are older rows which the search for the lost
        // status could disturb.
        ASSERT_TRUE(qxtest::runUntil([&] { return !feed->isFetching() && table()->numberOfRowsInSection(0) > 20; }));
        const qsizetype loaded = table()->numberOfRowsInSection(0);
        const QString lastLoaded = *feed->lifeEvents().back()->event_id();

        // Runs as the post comes in and puts e1000 to e1024 on top of the feed. With 25 entries
        // above it the status is beyond the first page of 20, so a search that read only that page
        // would miss it and report a failure.
        life.onPost = [&](const peer::LifeService::Post&) {
            QJsonArray busier = feedOf(25, 1000);
            for (const QJsonValue& entry : life.feed())
                busier.append(entry);
            life.setFeed(busier);
        };
        life.failNext(c.fault);
        const auto posts = life.posts().size();
        ASSERT_TRUE(ui::TestDriver::typeText(feed->postTextField(), QStringLiteral("Jestem w pracy")));
        ui::TestDriver::tap(feed->sendButton());
        if (c.taken) {
            ASSERT_TRUE(qxtest::runUntil([&] { return life.posts().size() == posts + 1; }));
            // The feed shows the newer entries once the post is settled.
            ASSERT_TRUE(qxtest::runUntil([&] {
                // The front entry is the newest of the 25 and not the status, which is why this
                // test does not look for the text at the front as the one before does.
                return !feed->lifeEvents().isEmpty() && feed->lifeEvents().front()->event_id() == QStringLiteral("e1000");
            }));
            qxtest::drainEvents();
            EXPECT_FALSE(ui::TestDriver::visibleAlertView()) << "told it failed";
            EXPECT_TRUE(feed->postTextField()->text().isEmpty()) << "the text came back for a second post";
        } else {
            ASSERT_NO_FATAL_FAILURE(expectStatusFailed(QStringLiteral("Jestem w pracy")));
            // The search reads pages of its own. The rows and the last event are the same as
            // before the send, so its results did not replace what the user had loaded.
            EXPECT_EQ(table()->numberOfRowsInSection(0), loaded) << "the older pages stay loaded";
            EXPECT_EQ(*feed->lifeEvents().back()->event_id(), lastLoaded);
        }
        // Taken off before the next case, whose feed must start from the plain 45 events.
        life.onPost = nullptr;
        ASSERT_NO_FATAL_FAILURE(closeFeed());
    }
}

// A status sent while the feed had not come (its first page failed) whose answer is lost: an older
// status of the account with the same text, listed below, is not this one.
TEST_F(LifeFeedScreenTest, AStatusSentBeforeTheFeedCameIsSettledOnlyByANewerEntry)
{
    life.commenter = sender(12345, QStringLiteral("Jan"));
    const QString text = QStringLiteral("Jestem w pracy");
    const LostStatusCase cases[] = {
        {"lost before the service took it", peer::LifeService::Fault::NotTaken, false},
        {"taken, the connection closed in the answer", peer::LifeService::Fault::Dropped, true},
    };
    for (const LostStatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Together with the insertion at index 1 the feed reads e1, e100, e2, e3, where e100 has
        // the same sender and text as the status about to be sent.
        QJsonArray events = feedOf(3);
        QJsonObject older = lifeEvent(QStringLiteral("e100"));
        older.insert(QStringLiteral("sender"), life.commenter);
        older.insert(QStringLiteral("message"), text);
        events.insert(1, older);
        life.setFeed(events);
        // Spent on the first page, so showFeed() ends with an empty list and the screen knows no
        // entry to compare a later one with.
        life.failNext(peer::LifeService::Fault::ServerErrorJson);
        ASSERT_TRUE(showFeed());
        ASSERT_TRUE(feed->lifeEvents().isEmpty()) << "the feed came";

        // Bound to the next post and not to the next request, since a page request could come
        // first and use up the fault.
        life.failNextPost(c.fault);
        const auto posts = life.posts().size();
        ASSERT_TRUE(ui::TestDriver::typeText(feed->postTextField(), text));
        ui::TestDriver::tap(feed->sendButton());
        if (c.taken) {
            ASSERT_TRUE(qxtest::runUntil([&] { return life.posts().size() == posts + 1; }));
            // The text alone would not do, as e100 has it too, so the id must also be another one.
            ASSERT_TRUE(qxtest::runUntil([&] {
                return !feed->lifeEvents().isEmpty() && feed->lifeEvents().front()->message() == text
                       && feed->lifeEvents().front()->event_id() != QStringLiteral("e100");
            }));
            qxtest::drainEvents();
            EXPECT_FALSE(ui::TestDriver::visibleAlertView()) << "told it failed";
            EXPECT_TRUE(feed->postTextField()->text().isEmpty()) << "the text came back for a second post";
        } else {
            // The feed holds e100 with the very same text, and still the failure has to be told:
            // an entry older than the send does not prove that the post was taken.
            ASSERT_NO_FATAL_FAILURE(expectStatusFailed(text));
            EXPECT_EQ(life.posts().size(), posts);
        }
        ASSERT_NO_FATAL_FAILURE(closeFeed());
    }
}

TEST_F(LifeFeedScreenTest, StatusIsPostedFromTheBarAndThemeChangesRepaint)
{
    life.setFeed(feedOf(2));
    ASSERT_TRUE(showFeed());
    EXPECT_EQ(feed->postTextField()->placeholder(), QStringLiteral("Podziel się"));
    ui::TestDriver::tap(feed->sendButton());
    // Lets a post started by the tap reach the service first, so that the empty list means none
    // was sent.
    qxtest::drainEvents();
    EXPECT_TRUE(life.posts().isEmpty()) << "an empty field sends nothing";
    ASSERT_TRUE(ui::TestDriver::typeText(feed->postTextField(), QStringLiteral("Cześć!")));
    ui::TestDriver::tap(feed->sendButton());
    ASSERT_TRUE(qxtest::runUntil([&] { return life.posts().size() == 1; }));
    EXPECT_EQ(life.posts()[0].fields.value(QStringLiteral("message")), QStringLiteral("Cześć!"));
    EXPECT_TRUE(feed->postTextField()->text().isEmpty());
    // Sending also gives up the focus, so the keyboard does not stay over the feed.
    EXPECT_FALSE(feed->postTextField()->isFirstResponder());

    // Kept from before the switch, since themeColor() answers for the theme that is active at the
    // time of the call.
    const QColor day = table()->backgroundColor().qColor();
    themed->theme->setActiveTheme(QXThemeManager::kNightTheme);
    qxtest::drainEvents();
    EXPECT_NE(table()->backgroundColor().qColor(), day);
    // Being different from the day colour is not enough, so the background is also compared with
    // what the night theme gives for its key.
    EXPECT_EQ(table()->backgroundColor().qColor(), qxlife::themeColor(kQXThemeLifeBackgroundColor).qColor());
    ui::TestDriver::layout();
    // Looked up after the layout and not before the switch, because the repaint may have given the
    // row another cell.
    ASSERT_TRUE(cellAt(0));
    EXPECT_EQ(cellAt(0)->contentView()->backgroundColor().qColor(), qxlife::themeColor(kQXThemeLifeCellBackgroundColor).qColor());
    themed->theme->setActiveTheme(QXThemeManager::kDefaultTheme);
}

} // namespace
} // namespace lifescreens_test
