// Rows that reveal a menu of buttons when swiped sideways: the 30-point threshold, one open
// menu per table, the hint path, reuse, the button layout and where taps go.
#include "ViewsTestSupport.h"

#include "Framework/QXFramework/QXTableViewCell/QXSwipeMenuView.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewCellMainView.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuCell.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuDelegate.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuView.h"
#include "Framework/QXFramework/QXTableViewCell/UITableView+QXSwipeMenuCategory.h"

#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"

#include <string>
#include <vector>

namespace {

using ui::TestDriver;

// The size matters more than the colour: the menu lays its buttons out from the widths and heights
// of their images.
ui::Image swipeTestImage(int width, int height, QColor color)
{
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(color);
    return ui::Image(bitmap);
}

// Serves as both data source and delegate of the table and writes each callback to one log, so a
// test can check which events came and in what order.
class SwipeModel : public ui::TableViewDataSource, public QXTableViewSwipeMenuDelegate {
public:
    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override { return rows; }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath&) override
    {
        // The cast is unchecked; it holds because only cells of this class are created under the
        // "Swipe" identifier.
        auto* cell = static_cast<QXTableViewSwipeMenuCell*>(table->dequeueReusableCellWithIdentifier(QStringLiteral("Swipe")));
        // Buttons and hint view are set only on a new cell. A reused cell keeps those it was
        // created with.
        if (!cell) {
            cell = new QXTableViewSwipeMenuCell(ui::TableViewCellStyle::Default, QStringLiteral("Swipe"));
            cell->swipeMenuView()->setButtonsWithImages(
                {swipeTestImage(50, 30, Qt::red), swipeTestImage(60, 30, Qt::green)});
            if (withHint)
                cell->swipeMenuView()->setHintView(new ui::View(QRectF(0, 0, 10, 10)));
        }
        return cell;
    }
    void tableViewWillBeginSwipeRecognitionForCell(ui::TableView*, QXTableViewSwipeCell*) override { log.push_back("begin"); }
    void tableViewDidRecognizeSwipeForCell(ui::TableView*, QXTableViewSwipeCell*) override { log.push_back("swipe"); }
    void tableViewDidNotRecognizeSwipeForCell(ui::TableView*, QXTableViewSwipeCell*) override { log.push_back("no swipe"); }
    void tableViewDidTapButtonAtIndexForCell(ui::TableView*, int index, QXTableViewSwipeMenuCell*) override
    {
        log.push_back("tap " + std::to_string(index));
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& path) override
    {
        log.push_back("select " + std::to_string(path.row()));
    }

    qsizetype rows = 5;
    // Read when a cell is created, so it must be set before load(); changing it later leaves
    // existing cells as they are.
    bool withHint = false;
    std::vector<std::string> log;
};

class SwipeCellTest : public viewstest::ViewsTest {
protected:
    void SetUp() override
    {
        // The base class supplies the window and the clock used by these tests, so its set-up goes
        // first.
        ViewsTest::SetUp();
        model = std::make_shared<SwipeModel>();
        table = new ui::TableView(QRectF(0, 0, 320, 440));
        window()->addSubview(table);
    }
    // Kept apart from SetUp so that a test can change the model's rows or hint setting before the
    // first cells are made. The layout pass at the end gives the cells and menus their frames.
    void load()
    {
        table->setDataSource(model);
        table->setDelegate(model);
        table->reloadData();
        TestDriver::layout();
    }
    // Gives null when the table has no such cell at the row. The callers use the result without a
    // check, so they ask only for rows on screen: five rows of 44 points fit well within the
    // 440-point table.
    QXTableViewSwipeMenuCell* cellAt(qsizetype row)
    {
        return dynamic_cast<QXTableViewSwipeMenuCell*>(table->cellForRowAtIndexPath(ui::IndexPath(row, 0)));
    }
    // A finger down in the row, moved by (dx, dy) in small steps, then lifted.
    void drag(QXTableViewSwipeMenuCell* cell, qreal dx, qreal dy)
    {
        // Half-way down a 44-point row, so small vertical moves stay inside it.
        const QPointF start(100, 22);
        TestDriver::touchDown(cell, start);
        // Four equal steps: a dx of 30 passes 7.5, 15 and 22.5 before 30, so the threshold is
        // reached only with the last move, at the point where the finger then lifts.
        for (int step = 1; step <= 4; ++step)
            TestDriver::touchMove(cell, start + QPointF(dx * step / 4, dy * step / 4));
        TestDriver::touchUp(cell, start + QPointF(dx, dy));
    }
    unsigned menuState(qsizetype row) { return cellAt(row)->swipeMenuView()->state(); }

    std::shared_ptr<SwipeModel> model;
    ui::TableView* table = nullptr;
};

TEST_F(SwipeCellTest, HorizontalMovesOfThirtyPointsOrMoreAreSwipesAndNothingElseIs)
{
    struct Case {
        qreal dx, dy;
        bool swipe;
    };
    // The limit itself counts as a swipe, in either direction. The move (-29.9, 5) is about 30.3
    // points long and still no swipe, so the sideways part alone decides, not the distance.
    const Case cases[] = {{30, 0, true}, {-30, 0, true}, {29.9, 0, false}, {-29.9, 5, false}, {0, 100, false},
                          {31, 12, true}};
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.dx << ", " << c.dy);
        QXTableViewSwipeMenuCell* cell = cellAt(0);
        // Cases share one cell, so the menu left open by the case before is closed first. The log
        // is cleared after that, which leaves only this drag's events in it.
        cell->swipeMenuView()->moveOutAnimated(false);
        model->log.clear();
        // Lifting far off the row in a vertical case must not count as a tap on another row.
        drag(cell, c.dx, c.dy);
        ASSERT_FALSE(model->log.empty());
        EXPECT_EQ(model->log.front(), "begin");
        const bool recognised = std::find(model->log.begin(), model->log.end(), "swipe") != model->log.end();
        EXPECT_EQ(recognised, c.swipe);
        EXPECT_EQ(cell->swipeMenuView()->isMovedIn(), c.swipe);
        if (c.swipe) {
            EXPECT_EQ(std::find(model->log.begin(), model->log.end(), "select 0"), model->log.end())
                << "a swipe never selects the row";
        }
        // Whatever the outcome, lifting the finger must leave the cell neither highlighted nor
        // holding on to the touch, or the next case would start from a stale state.
        EXPECT_FALSE(cell->isHighlighted());
        EXPECT_EQ(cell->trackedTouch(), nullptr);
        // A vertical drag may scroll the table; going back to the top keeps row 0 in place for the
        // next case.
        table->setContentOffset(QPointF(0, 0));
    }
}

TEST_F(SwipeCellTest, TapWithoutSwipeSelectsTheRowAndReportsNoSwipe)
{
    load();
    TestDriver::tap(cellAt(1), QPointF(100, 22));
    EXPECT_EQ(model->log, (std::vector<std::string>{"begin", "no swipe", "select 1"}));
}

TEST_F(SwipeCellTest, AtMostOneMenuIsOpenUnlessMultipleMenusAreAllowed)
{
    load();
    drag(cellAt(0), 40, 0);
    EXPECT_EQ(menuState(0), QXTableViewSwipeMenuView::MovedIn);
    // Dragged the other way than row 0: both directions open a menu, and opening this one closes
    // the first.
    drag(cellAt(1), -40, 0);
    EXPECT_EQ(menuState(0), QXTableViewSwipeMenuView::MovedOut);
    EXPECT_TRUE(cellAt(0)->swipeMenuView()->isHidden());
    EXPECT_EQ(menuState(1), QXTableViewSwipeMenuView::MovedIn);

    // Swiping the open row again moves its menu out and at once in again.
    drag(cellAt(1), 40, 0);
    EXPECT_EQ(menuState(1), QXTableViewSwipeMenuView::MovedIn);
    EXPECT_FALSE(cellAt(1)->swipeMenuView()->isHidden());

    // The setting belongs to each cell, so it is given to all five before the next drag.
    for (qsizetype row = 0; row < model->rows; ++row)
        cellAt(row)->setMultipleMenus(true);
    drag(cellAt(2), 40, 0);
    EXPECT_EQ(menuState(1), QXTableViewSwipeMenuView::MovedIn);
    EXPECT_EQ(menuState(2), QXTableViewSwipeMenuView::MovedIn);

    hideAllSwipeMenusAnimated(table, false);
    for (qsizetype row = 0; row < model->rows; ++row)
        EXPECT_EQ(menuState(row), QXTableViewSwipeMenuView::MovedOut) << row;
}

TEST_F(SwipeCellTest, IgnoredSwipeIsReportedButMovesNoMenu)
{
    load();
    QXTableViewSwipeMenuCell* cell = cellAt(0);
    cell->setShouldIgnoreSwipeGesture(true);
    drag(cell, 40, 0);
    // The delegate still hears of the swipe; only the menu ignores it. The table must also be
    // scrollable once the finger is up.
    EXPECT_NE(std::find(model->log.begin(), model->log.end(), "swipe"), model->log.end());
    EXPECT_EQ(cell->swipeMenuView()->state(), QXTableViewSwipeMenuView::MovedOut);
    EXPECT_TRUE(table->isScrollEnabled());
}

TEST_F(SwipeCellTest, TouchWithoutSwipeTakesTheMenuOutThroughTheHintOnlyWithAHintView)
{
    model->withHint = true;
    load();
    QXTableViewSwipeMenuView* menu = cellAt(0)->swipeMenuView();
    menu->moveInAnimated(false);
    TestDriver::tap(cellAt(0), QPointF(10, 22)); // the menu covers the row: the tap lands on it
    EXPECT_EQ(menu->state(), QXTableViewSwipeMenuView::MovedIn) << "touches on the menu never reach the row";

    drag(cellAt(1), 40, 0); // closes row 0's menu through the ordinary path
    menu->moveInAnimated(false);
    cellAt(0)->touchesEndedWithEvent({}, nullptr); // nothing tracked: nothing happens
    EXPECT_EQ(menu->state(), QXTableViewSwipeMenuView::MovedIn);

    // A touch on the row that ends without a swipe: the hint path, buttons left as they were.
    QXTableViewSwipeMenuView* other = cellAt(1)->swipeMenuView();
    other->moveInAnimated(false);
    other->setHidden(true); // let the finger reach row 1 itself
    TestDriver::tap(cellAt(1), QPointF(100, 22));
    EXPECT_EQ(other->state(), QXTableViewSwipeMenuView::MovedOut);
    // Moved out means shifted right by the full width of the row, 320 points, so the menu lies
    // just past its right edge.
    EXPECT_EQ(other->transform(), QTransform::fromTranslate(320, 0));
    for (ui::Button* button : other->buttons())
        EXPECT_EQ(button->alpha(), 1.0);

    // Without a hint view the same touch moves nothing.
    model->withHint = false;
    // Built outside the table and never given a hint view, so asking it to leave by the hint path
    // changes nothing.
    QXTableViewSwipeMenuCell plain(ui::TableViewCellStyle::Default, QStringLiteral("Plain"));
    plain.swipeMenuView()->moveInAnimated(false);
    plain.swipeMenuView()->moveHintOutAnimated(false);
    EXPECT_EQ(plain.swipeMenuView()->state(), QXTableViewSwipeMenuView::MovedIn);
}

TEST_F(SwipeCellTest, HintStateSurvivesHideAllAndFrameChangesReapplyEachState)
{
    model->withHint = true;
    load();
    QXTableViewSwipeMenuView* menu = cellAt(0)->swipeMenuView();
    menu->moveHintInAnimated(false);
    EXPECT_EQ(menu->state(), QXTableViewSwipeMenuView::HintShown);
    // With the hint shown, a 40-point strip stays visible at the right edge, which puts the menu
    // at 320 - 40 = 280.
    EXPECT_EQ(menu->transform(), QTransform::fromTranslate(320 - 40, 0));
    hideAllSwipeMenusAnimated(table, true);
    EXPECT_EQ(menu->state(), QXTableViewSwipeMenuView::HintShown);

    // The hint view sits in the middle of the 40-point strip, 5 points below the middle.
    const qreal h = menu->bounds().height();
    // Across, (40 - 10) / 2 = 15. Down, the value is rounded to a whole point: a height of 43
    // gives 16.5 + 5 = 21.5, so the hint view starts at 21.
    EXPECT_EQ(menu->hintView()->frame(), QRectF(15, std::floor((h - 10) / 2 + 5), 10, 10));

    // A narrower table must move the strip as well: the state stays, but the shift is worked out
    // again as 300 - 40 = 260. Keeping the old 280 would leave only 20 points in view.
    table->setFrame(QRectF(0, 0, 300, 440));
    TestDriver::layout();
    EXPECT_EQ(menu->state(), QXTableViewSwipeMenuView::HintShown);
    EXPECT_EQ(menu->transform(), QTransform::fromTranslate(300 - 40, 0));
    EXPECT_EQ(menu->frame().width(), 300);
}

TEST_F(SwipeCellTest, ReusedCellShowsItsMenuMovedOut)
{
    // About ten rows fit on screen, so forty force the table to reuse cells when it scrolls.
    model->rows = 40;
    load();
    QXTableViewSwipeMenuCell* first = cellAt(0);
    first->swipeMenuView()->moveInAnimated(false);
    // An offset of 1320 puts rows 30 to 39 on screen and row 0, with its open menu, far out of
    // view. Any cell reused for the new rows must have dropped that state.
    table->setContentOffset(QPointF(0, 44 * 30));
    TestDriver::layout();
    for (ui::TableViewCell* cell : table->visibleCells())
        EXPECT_EQ(static_cast<QXTableViewSwipeMenuCell*>(cell)->swipeMenuView()->state(),
                  QXTableViewSwipeMenuView::MovedOut);
}

TEST_F(SwipeCellTest, ButtonsSpreadOverTheMenuAndReportTheirIndex)
{
    load();
    QXTableViewSwipeMenuCell* cell = cellAt(0);
    QXTableViewSwipeMenuView* menu = cell->swipeMenuView();
    drag(cell, -40, 0);
    TestDriver::layout();
    ASSERT_EQ(menu->buttons().size(), 2u);
    // gap = (320 - 110 - 10) / 3 = 66.67: the first spans 71.67-121.67 before being made whole;
    // both are centred on the row's height (43 points above the separator: a half-point top).
    ASSERT_EQ(menu->bounds().height(), 43);
    // Made whole means widened outwards: 71.67 to 121.67 becomes 71 to 122, hence a width of 51,
    // and 6.5 to 36.5 becomes 6 to 37. The second button starts one gap after the first, at
    // 188.33, ends at 248.33 and so covers 188 to 249.
    EXPECT_EQ(menu->buttons()[0]->frame(), QRectF(71, 6, 51, 31));
    EXPECT_EQ(menu->buttons()[1]->frame(), QRectF(188, 6, 61, 31));
    for (ui::Button* button : menu->buttons())
        EXPECT_EQ(button->alpha(), 1.0);

    model->log.clear();
    TestDriver::tap(menu->buttons()[1]);
    // The tap is the only entry, so the row below neither began a swipe nor was selected.
    EXPECT_EQ(model->log, (std::vector<std::string>{"tap 1"}));
    model->log.clear();
    TestDriver::tap(menu, QPointF(20, 40)); // away from the buttons
    EXPECT_TRUE(model->log.empty());

    menu->setButtonAtIndexEnabled(2, false); // one past the end: ignored
    EXPECT_FALSE(menu->isButtonAtIndexEnabled(2));
    EXPECT_TRUE(menu->isButtonAtIndexEnabled(1));
    menu->setButtonAtIndexEnabled(1, false);
    EXPECT_FALSE(menu->isButtonAtIndexEnabled(1));
}

TEST_F(SwipeCellTest, FreeStandingMenuStartsDisabledAndSendsItsAction)
{
    // Used without a cell or table. At a height of 44 the 30-point buttons are centred at exactly
    // 7, so unlike in the 43-point row their height needs no widening.
    QXSwipeMenuView menu(QRectF(0, 0, 320, 44));
    std::vector<int> tapped;
    menu.setButtonsWithImagesTargetAndAction({swipeTestImage(50, 30, Qt::red), swipeTestImage(60, 30, Qt::blue)}, nullptr,
                                             [&tapped](ui::Button* button) { tapped.push_back(button->tag()); });
    menu.layoutIfNeeded();
    EXPECT_EQ(menu.buttons()[0]->frame(), QRectF(71, 7, 51, 30));
    // Buttons here must be enabled one by one before use, whereas the menu inside a cell reports
    // its buttons as enabled from the start.
    EXPECT_FALSE(menu.isButtonAtIndexEnabled(0));
    EXPECT_FALSE(menu.isButtonAtIndexEnabled(5));
    menu.setButtonAtIndexEnabled(0, true);
    menu.buttons()[0]->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(tapped, std::vector<int>{0});
}

TEST_F(SwipeCellTest, AnimatedMoveInOvershootsAndSettlesAtRest)
{
    load();
    QXTableViewSwipeMenuView* menu = cellAt(0)->swipeMenuView();
    ui::View::setAnimationsEnabled(true);
    menu->moveInAnimated(true);
    // The state changes at once, before any animation time has passed; only the drawing catches up
    // later.
    EXPECT_EQ(menu->state(), QXTableViewSwipeMenuView::MovedIn);
    EXPECT_FALSE(menu->isHidden());
    // One second of test time carries the animation past its end. The identity transform then
    // shows that nothing of the overshoot is left.
    clock_->advance(fnd::seconds(1.0));
    EXPECT_EQ(menu->transform(), QTransform());
    for (ui::Button* button : menu->buttons()) {
        EXPECT_EQ(button->alpha(), 1.0);
        EXPECT_EQ(button->transform(), QTransform());
    }
    menu->moveOutAnimated(true);
    EXPECT_FALSE(menu->isHidden()) << "hidden only once it has slid out";
    clock_->advance(fnd::seconds(1.0));
    EXPECT_TRUE(menu->isHidden());
    // The switch is shared by all views, so it has to be off again for the tests that follow. The
    // checks above do not end the test on failure, so this line is still reached.
    ui::View::setAnimationsEnabled(false);
}

TEST_F(SwipeCellTest, MainViewCoversTheRowAndDrawsThroughTheCell)
{
    class Drawing : public QXTableViewCell {
    public:
        Drawing() : QXTableViewCell(ui::TableViewCellStyle::Default, QStringLiteral("Drawing")) {}
        void drawContentRect(const QRectF& rect) override
        {
            // Recorded before the context is asked for, so a call with nothing to draw into still
            // counts.
            drawn.push_back(rect);
            if (QPainter* p = ui::graphicsGetCurrentContext())
                p->fillRect(rect, QColor(10, 200, 30));
        }
        std::vector<QRectF> drawn;
    };
    Drawing cell;
    cell.setFrame(QRectF(0, 0, 320, 60));
    EXPECT_EQ(cell.mainView()->frame(), QRectF(0, 0, 320, 60));
    // The main view covers the whole row; if it took touches, they would land on it instead of the
    // cell.
    EXPECT_FALSE(cell.mainView()->isUserInteractionEnabled());
    EXPECT_EQ(cell.mainView()->superCellView(), &cell);
    const QImage image = TestDriver::renderView(&cell);
    ASSERT_FALSE(cell.drawn.empty());
    // The middle of the 320 by 60 row, well away from the edges, shows that the fill made in the
    // cell's method reached the picture.
    EXPECT_TRUE(uitest::colorNear(image.pixelColor(160, 30), QColor(10, 200, 30)));
    cell.setBackgroundColor(ui::Color::redColor());
    EXPECT_EQ(cell.mainView()->backgroundColor(), ui::Color::redColor());
}

} // namespace
