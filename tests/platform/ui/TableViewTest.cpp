// Tables: only the rows on screen have cells, cells are reused, sections and rows change inside
// updates, rows are selected by taps and deleted by a swipe or in edit mode.
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/TextContrast.h"

#include "tests/support/EventLoop.h"

#include <QPointer>

#include <functional>
#include <map>

namespace {

using ui::IndexPath;
using ui::TableView;
using ui::TestDriver;

// The counter belongs to the model that made the cell, so that model has to outlive the cell's
// last reuse.
class CountingCell : public ui::TableViewCell {
public:
    explicit CountingCell(int* reuses) : TableViewCell(ui::TableViewCellStyle::Subtitle, QStringLiteral("Row")), reuses_(reuses) {}
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        ++*reuses_;
    }
    int* reuses_;
};

// Tests edit the vectors first and announce the change to the table afterwards, because the table
// checks an announced change against the counts it finds here. The log keeps the delegate calls in
// the order they came, so a test can compare order as well as content.
class Model : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    qsizetype numberOfSectionsInTableView(TableView*) override { return qsizetype(sections.size()); }
    qsizetype tableViewNumberOfRowsInSection(TableView*, qsizetype s) override { return qsizetype(sections[size_t(s)].size()); }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(TableView* table, const IndexPath& path) override
    {
        // The cast holds because this model fills the "Row" queue of its table with CountingCell
        // objects and nothing else.
        auto* cell = static_cast<CountingCell*>(table->dequeueReusableCellWithIdentifier(QStringLiteral("Row")));
        if (!cell) {
            cell = new CountingCell(&reuses);
            ++made;
        }
        // Set for new and reused cells alike; a reused cell would otherwise still show the text of
        // the row it had before.
        cell->textLabel()->setText(sections[size_t(path.section())][size_t(path.row())]);
        ++asked;
        return cell;
    }
    QString tableViewTitleForHeaderInSection(TableView*, qsizetype s) override
    {
        // The titles may be fewer than the sections; the bound keeps a section without one from
        // reading past the end of the vector.
        return s < qsizetype(titles.size()) ? titles[size_t(s)] : QString();
    }
    bool tableViewCanEditRowAtIndexPath(TableView*, const IndexPath& path) override { return path.row() != lockedRow; }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView* table, ui::TableViewCellEditingStyle, const IndexPath& path) override
    {
        log.push_back("commit " + std::to_string(path.row()));
        // The row leaves the data before the table hears of the deletion. In the other order the
        // table would find one row more than the deletion leaves.
        sections[size_t(path.section())].erase(sections[size_t(path.section())].begin() + path.row());
        table->deleteRowsAtIndexPathsWithRowAnimation({path}, ui::TableViewRowAnimation::Right);
    }
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView*, const IndexPath& path) override
    {
        // Three answers are possible: no path refuses the selection, another path moves it, and
        // the same path lets it through. IndexPath takes the row first and the section second, so
        // the redirect leads to row 0 of the tapped section.
        if (path.row() == vetoRow)
            return std::nullopt;
        if (path.row() == redirectRow)
            return IndexPath(0, path.section());
        return path;
    }
    void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& path) override { log.push_back("select " + std::to_string(path.row())); }
    void tableViewDidDeselectRowAtIndexPath(TableView*, const IndexPath& path) override { log.push_back("deselect " + std::to_string(path.row())); }
    void tableViewWillBeginEditingRowAtIndexPath(TableView*, const IndexPath& path) override { log.push_back("begin " + std::to_string(path.row())); }
    void tableViewDidEndEditingRowAtIndexPath(TableView*, const IndexPath& path) override { log.push_back("end " + std::to_string(path.row())); }
    ui::View* tableViewViewForHeaderInSection(TableView*, qsizetype s) override { return s == 1 ? customHeader.data() : nullptr; }

    std::vector<std::vector<QString>> sections;
    std::vector<QString> titles;
    std::vector<std::string> log;
    // A guarded pointer: it turns null if the table deletes the view, which is how the tests see
    // whether the view survived.
    QPointer<ui::View> customHeader;
    // Calls for a cell are counted in asked, and those that found nothing to dequeue in made as
    // well, so the difference is the number of cells served from the reuse queue.
    int made = 0, asked = 0, reuses = 0;
    // No row has the index -1, so the veto, the redirect and the lock stay off until a test sets
    // them.
    qsizetype vetoRow = -1, redirectRow = -1, lockedRow = -1;
};

// The texts carry the original index, so a row can still be recognised after it has moved: rows(3)
// gives r0, r1, r2.
std::vector<QString> rows(int n, const QString& prefix = QStringLiteral("r"))
{
    std::vector<QString> out;
    for (int i = 0; i < n; ++i)
        out.push_back(prefix + QString::number(i));
    return out;
}

// Rows with a button each, named by their texts when `identified`: the button reports the row
// its cell shows when a press on it ends or is cancelled.
class ButtonRows : public ui::TableViewDataSource {
public:
    qsizetype tableViewNumberOfRowsInSection(TableView*, qsizetype) override { return qsizetype(texts.size()); }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(TableView* table, const IndexPath& path) override
    {
        auto* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("Button"));
        if (!cell) {
            cell = new ui::TableViewCell(ui::TableViewCellStyle::Default, QStringLiteral("Button"));
            auto* button = new ui::Button(QRectF(200, 5, 100, 30));
            // The tag is how a test finds the button again inside the cell, through
            // viewWithTag(7).
            button->setTag(7);
            cell->contentView()->addSubview(button);
            // The actions live in a button inside this cell, so they hold the cell weakly. They
            // read its text when the event comes, not when the action is attached, so the log
            // names what the cell shows at that moment.
            QPointer<ui::TableViewCell> owner(cell);
            const auto report = [this, owner](const char* what) {
                return [this, owner, what](ui::Control*, ui::Event*) {
                    log << QString::fromLatin1(what) + QStringLiteral(" ") + (owner ? owner->textLabel()->text() : QString());
                };
            };
            // Attached when the cell is made and not when it is dequeued, since a reused cell
            // still has its actions. They hold the address of this data source, which therefore
            // has to outlive the cells.
            button->addTargetActionForControlEvents(ui::Target(), report("up"), ui::ControlEvent::TouchUpInside);
            button->addTargetActionForControlEvents(ui::Target(), report("cancel"), ui::ControlEvent::TouchCancel);
        }
        cell->textLabel()->setText(texts[size_t(path.row())]);
        return cell;
    }
    QVariant tableViewIdentityForRowAtIndexPath(TableView*, const IndexPath& path) override
    {
        // An invalid QVariant tells the table nothing about which row this is, so after a reload
        // it cannot know that the same row is still there.
        return identified ? QVariant(texts[size_t(path.row())]) : QVariant();
    }
    std::vector<QString> texts;
    bool identified = true;
    QStringList log;
};

class TableViewTest : public uitest::UiTest {
protected:
    // The table gets no data source yet: a test fills the model first and then calls load(). The
    // height of 440 points fits exactly ten rows of 44 points, which the counts in the tests rely
    // on.
    void SetUp() override
    {
        UiTest::SetUp();
        model = std::make_shared<Model>();
        table = new TableView(QRectF(0, 0, 320, 440));
        window()->addSubview(table);
    }
    // Can be called again in the same test after the model has been filled anew, as the tests that
    // loop over cases do. The layout at the end gives the visible rows their cells before anything
    // is counted.
    void load()
    {
        table->setDataSource(model);
        table->setDelegate(model);
        table->reloadData();
        TestDriver::layout();
    }
    // The tests compare this list with the rows from top to bottom, so it depends on
    // visibleCells() returning them in that order.
    QStringList shownTexts()
    {
        QStringList texts;
        for (ui::TableViewCell* cell : table->visibleCells())
            texts << cell->textLabel()->text();
        return texts;
    }
    std::shared_ptr<Model> model;
    TableView* table = nullptr;
};

TEST_F(TableViewTest, OnlyRowsOnScreenHaveCellsAndScrolledRowsReuseThem)
{
    model->sections = {rows(10000)};
    load();
    EXPECT_EQ(table->contentSize(), QSizeF(320, 10000 * 44));
    EXPECT_EQ(table->visibleCells().size(), 10); // 440 points of 44-point rows
    EXPECT_EQ(model->made, 10);
    // The offset is 220022, half way into row 5000. The screen then reaches to 220462, and row
    // 5010, which starts at 220440, is half shown: rows 5000 to 5010 make eleven.
    table->setContentOffset(QPointF(0, 44 * 5000 + 22));
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), IndexPath(5000, 0));
    EXPECT_EQ(table->visibleCells().size(), 11); // a row cut at each edge
    EXPECT_EQ(model->made, 11);
    // None of the first ten rows is still visible after the jump, so their ten cells are all
    // reused, and the eleventh row needs the one new cell.
    EXPECT_EQ(model->reuses, 10);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(5001, 0))->textLabel()->text(), QStringLiteral("r5001"));
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(0, 0)), nullptr);
    // The last row covers 439956 to 440000. The point one below its top is in it, while the point
    // one below the content's end belongs to no row and gives an invalid path.
    EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(10, 44 * 9999 + 1)), IndexPath(9999, 0));
    EXPECT_FALSE(table->indexPathForRowAtPoint(QPointF(10, 44 * 10000 + 1)).isValid());
}

TEST_F(TableViewTest, SectionHeadersComeFromTitlesOrTheDelegateAndFloatInPlainTables)
{
    model->sections = {rows(3), rows(20), rows(2)};
    model->titles = {QStringLiteral("A"), QString(), QStringLiteral("C")};
    auto* header = new ui::View(QRectF(0, 0, 320, 22));
    // The delegate hands this view for section 1, whose title is left empty, so the test covers
    // both sources of a header.
    model->customHeader = header;
    load();
    // Section 0: 22 + 3 rows; section 1 (a delegate view): 22 + 20 rows; section 2: 22 + 2 rows.
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 1)), QRectF(0, 22 + 132 + 22, 320, 44));
    // Section 1 starts at 154, its rows at 176, and 20 rows of 44 points bring the start of
    // section 2 to 1056. Its height is a header of 22 and two rows of 44, so 110.
    EXPECT_EQ(table->rectForSection(2), QRectF(0, 22 + 132 + 22 + 880, 320, 22 + 88));
    EXPECT_EQ(table->headerViewForSection(1), header);
    // Relies on the title's label being the first subview of the header that the table builds from
    // a title.
    auto* titleLabel = dynamic_cast<ui::Label*>(table->headerViewForSection(0)->subviews().front());
    ASSERT_NE(titleLabel, nullptr);
    EXPECT_EQ(titleLabel->text(), QStringLiteral("A"));
    // Scrolled into section 1, its header stays at the top of the visible area.
    table->setContentOffset(QPointF(0, 400));
    // The result is dropped on purpose: the call makes the table bring its cells and headers up to
    // the new offset before the frame is read.
    table->visibleCells();
    EXPECT_EQ(header->frame().top(), 400);
    // Near the end of the section it is pushed up by the next one.
    table->setContentOffset(QPointF(0, 22 + 132 + 22 + 880 - 10));
    table->visibleCells();
    // The offset is 1046 and the section ends at 1056, so a header of 22 points fits only from
    // 1034, which leaves its upper 12 points above the visible area.
    EXPECT_EQ(header->frame().top(), 22 + 132 + 22 + 880 - 22); // its bottom at the section's end
    // A view the delegate hands again survives the reload.
    table->reloadData();
    EXPECT_EQ(table->headerViewForSection(1), header);
    EXPECT_FALSE(model->customHeader.isNull());
}

TEST_F(TableViewTest, UpdatesMoveInsertAndRemoveRows)
{
    model->sections = {rows(5)};
    load();
    model->sections[0].insert(model->sections[0].begin() + 1, QStringLiteral("new"));
    // With "new" inserted at 1, the old r3 has moved from index 3 to index 4 of the vector.
    model->sections[0].erase(model->sections[0].begin() + 4); // "r3"
    table->beginUpdates();
    table->insertRowsAtIndexPathsWithRowAnimation({IndexPath(1, 0)}, ui::TableViewRowAnimation::Fade);
    // Within one batch a deletion names the row's place before the update and an insertion its
    // place after it. So r3 is row 3 here, although it was erased from index 4 of the data above.
    table->deleteRowsAtIndexPathsWithRowAnimation({IndexPath(3, 0)}, ui::TableViewRowAnimation::Left);
    table->endUpdates();
    EXPECT_EQ(shownTexts(), (QStringList{"r0", "new", "r1", "r2", "r4"}));
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(4, 0)).top(), 4 * 44);
    // The cells have to stand at their final frames right after the update; no clock is advanced
    // here.
    for (ui::TableViewCell* cell : table->visibleCells())
        EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(table->indexPathForCell(cell)));

    model->sections[0][2] = QStringLiteral("changed");
    const int asked = model->asked;
    table->reloadRowsAtIndexPathsWithRowAnimation({IndexPath(2, 0)}, ui::TableViewRowAnimation::None);
    // A single reloaded row costs a single call to the data source; a full reload would ask again
    // for the other shown rows too.
    EXPECT_EQ(model->asked, asked + 1);
    EXPECT_EQ(shownTexts()[2], QStringLiteral("changed"));

    model->sections.push_back(rows(2, QStringLiteral("s")));
    // The section is already in the data when it is announced. Five and two rows take 308 points,
    // so the last of the new rows is on screen and shownTexts() ends with it.
    table->insertSectionsWithRowAnimation(fnd::IndexSet{1}, ui::TableViewRowAnimation::Bottom);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(shownTexts().back(), QStringLiteral("s1"));
}

// A moved row keeps its cell, which slides from its old place to its new one: the data source
// makes no cell for it again. Moves that do not add up reload.
TEST_F(TableViewTest, MovedRowsKeepTheirCellsAndSlideToTheirPlaces)
{
    struct Case {
        const char* what;
        int rows;
        std::vector<std::pair<int, int>> moves; // from, to
        // Entry i is the old index of the row that ends up at i. An empty list means that the
        // order is worked out from the moves.
        std::vector<int> order;                 // the old rows in their new order
        bool reloads;
    };
    // Rows that no move names close up around the moved ones: after {0, 4} alone, the old rows 1
    // to 4 stand at 0 to 3. The last case sends two rows to one place, which no order can satisfy,
    // so a reload is expected.
    const Case cases[] = {
        {"the first row to the end", 5, {{0, 4}}, {1, 2, 3, 4, 0}, false},
        {"reversed", 5, {{0, 4}, {1, 3}, {3, 1}, {4, 0}}, {4, 3, 2, 1, 0}, false},
        {"a shown row off the screen and one from below it in", 30, {{1, 25}, {25, 1}}, {}, false},
        {"two rows to one place", 5, {{0, 4}, {1, 4}}, {1, 2, 3, 4, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->sections = {rows(c.rows)};
        load();
        std::vector<int> order = c.order;
        if (order.empty()) {
            // Starts from the unchanged order and overwrites the targets. This gives a proper
            // order only when the moves swap places among themselves, as {1, 25} and {25, 1} do.
            for (int i = 0; i < c.rows; ++i)
                order.push_back(i);
            for (const auto& [from, to] : c.moves)
                order[size_t(to)] = from;
        }
        // Keyed by text, because the index of a row changes and its text does not. Rows off the
        // screen have no entry.
        std::map<QString, ui::TableViewCell*> cellsBefore;
        for (ui::TableViewCell* cell : table->visibleCells())
            cellsBefore[cell->textLabel()->text()] = cell;
        const int asked = model->asked;
        std::vector<QString> sorted;
        for (int from : order)
            sorted.push_back(model->sections[0][size_t(from)]);
        model->sections[0] = sorted;

        // Turned on after the load and off again once the slide is over, so that nothing but the
        // moves is animated.
        ui::View::setAnimationsEnabled(true);
        table->beginUpdates();
        for (const auto& [from, to] : c.moves)
            table->moveRowAtIndexPathToIndexPath(IndexPath(from, 0), IndexPath(to, 0));
        table->endUpdates();
        TestDriver::layout();
        if (!c.reloads) {
            // A moved row's cell is on its way, still shown where it was; one on its way below
            // the screen is no shown row's cell any more.
            ui::TableViewCell* moving = cellsBefore[model->sections[0][size_t(c.moves.front().second)]];
            // The row now at the first move's target is looked up by its text. That row has to be
            // on screen before the update, or the lookup yields a null cell and the assertion
            // stops the test.
            ASSERT_TRUE(moving);
            // Ten rows fit on the screen, so a target of 4 still has a cell for its row, while a
            // target of 25 has none.
            EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(c.moves.front().second, 0)) != nullptr,
                      c.moves.front().second < 10);
            // The view's center is already the new place, while the layer's position still shows
            // where the cell is drawn during the slide.
            EXPECT_NE(moving->layer()->position(), moving->center()) << "it slides";
        }
        // The small extra time takes the clock past the end of the slide, so the frames below are
        // the resting ones.
        clock_->advance(fnd::seconds(TableView::updateAnimationDuration + 0.05));
        TestDriver::layout();
        ui::View::setAnimationsEnabled(false);

        const QStringList shown = shownTexts();
        for (qsizetype row = 0; row < shown.size(); ++row) {
            ui::TableViewCell* cell = table->cellForRowAtIndexPath(IndexPath(row, 0));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->textLabel()->text(), model->sections[0][size_t(row)]);
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(IndexPath(row, 0)));
            // The count() check leaves out the row that came in from below the screen, which had
            // no cell before the update and so none to keep.
            if (!c.reloads && cellsBefore.count(cell->textLabel()->text())) {
                EXPECT_EQ(cell, cellsBefore[cell->textLabel()->text()]) << "the row kept its cell";
            }
        }
        if (c.reloads) {
            EXPECT_GE(model->asked, asked + int(shown.size()));
        } else {
            // In the case of 30 rows, old row 25 arrives at row 1 and needs a cell, so one more
            // call is expected. With five rows everything was on screen already, and no call is.
            EXPECT_EQ(model->asked, asked + (c.rows <= 10 ? 0 : 1)) << "only a row that came onto the screen is made";
        }
    }
}

// A row re-sorted to the top slides over the rows it passes, which shift down by one place:
// drawn above every one of them all the way, never under some and over others.
TEST_F(TableViewTest, ARowMovedFarSlidesOverTheRowsItPasses)
{
    model->sections = {rows(8)};
    load();
    const QString risen = model->sections[0][6];
    ui::TableViewCell* moving = table->cellForRowAtIndexPath(IndexPath(6, 0));
    ASSERT_TRUE(moving);
    // Gives r6, r0 to r5, r7: the risen row first and the others in their old order.
    std::vector<QString> sorted{risen};
    for (int i = 0; i < 8; ++i)
        if (i != 6)
            sorted.push_back(model->sections[0][size_t(i)]);
    model->sections[0] = sorted;

    ui::View::setAnimationsEnabled(true);
    table->beginUpdates();
    // Names the shifted rows as well as the risen one: 0 goes to 1 and so on up to 5 to 6, while 6
    // goes to 0. Row 7 keeps its place and is not mentioned.
    for (int from = 0; from <= 6; ++from)
        table->moveRowAtIndexPathToIndexPath(IndexPath(from, 0), IndexPath(from == 6 ? 0 : from + 1, 0));
    table->endUpdates();
    // Half of the duration stops the slide midway, while the moving cell is still passing over the
    // others.
    clock_->advance(fnd::seconds(TableView::updateAnimationDuration / 2));
    TestDriver::layout();
    const auto& stack = table->subviews();
    // A view's index among the subviews is its drawing order, and a later one is drawn above an
    // earlier one. The moving cell therefore needs the highest index of the cells.
    const auto place = [&](ui::View* view) { return std::find(stack.begin(), stack.end(), view) - stack.begin(); };
    for (ui::View* view : stack) {
        if (auto* cell = dynamic_cast<ui::TableViewCell*>(view); cell && cell != moving) {
            EXPECT_LT(place(cell), place(moving)) << cell->textLabel()->text().toStdString();
        }
    }
    // Added to the half already run, a whole duration is certain to take the slide past its end.
    clock_->advance(fnd::seconds(TableView::updateAnimationDuration));
    TestDriver::layout();
    ui::View::setAnimationsEnabled(false);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(0, 0)), moving);
    EXPECT_EQ(moving->textLabel()->text(), risen);
}

TEST_F(TableViewTest, CountsThatDoNotAddUpReloadInsteadOfFailing)
{
    model->sections = {rows(5)};
    load();
    model->sections[0].push_back(QStringLiteral("x"));
    model->sections[0].push_back(QStringLiteral("y"));
    // One insert announced for two new rows: the table reloads and shows what the data says.
    table->insertRowsAtIndexPathsWithRowAnimation({IndexPath(5, 0)}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 7);
    EXPECT_EQ(shownTexts().size(), 7);
    // The data has not changed since the reload, so this deletion neither names a row that exists
    // nor fits the count of 7. The table must keep its rows and not fail.
    table->deleteRowsAtIndexPathsWithRowAnimation({IndexPath(40, 0)}, ui::TableViewRowAnimation::Fade); // no such row
    EXPECT_EQ(table->numberOfRowsInSection(0), 7);
}

// Rows of three heights, each measurement counted.
class MeasuredModel : public Model {
public:
    qreal tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& path) override
    {
        ++measured;
        // Heights of 20, 30 and 40 points repeat down each section. They depend on the row's
        // index, so a row that shifts by one place also changes its height.
        return 20 + 10 * (path.row() % 3);
    }
    int measured = 0;
};

TEST_F(TableViewTest, RowsAddedAfterTheLastAreTheOnlyOnesMeasured)
{
    auto measured = std::make_shared<MeasuredModel>();
    // Replaced before load(), which attaches whatever model points to. The separate pointer is
    // kept to reach the counter, which the base class does not have.
    model = measured;
    model->sections = {rows(3000), rows(2, QStringLiteral("s"))};
    load();
    // Scrolled close to the end of section 0, so that the rows added there come onto the screen
    // and their cells can be checked.
    table->setContentOffset(QPointF(0, table->rectForRowAtIndexPath(IndexPath(2995, 0)).top()));
    table->visibleCells();
    // The load has measured rows already; from here on the count belongs to the insertion alone.
    measured->measured = 0;
    model->sections[0].push_back(QStringLiteral("new0"));
    model->sections[0].push_back(QStringLiteral("new1"));
    model->sections[1].push_back(QStringLiteral("s2"));
    // The paths are places after the insertion, one run at the end of each section. Section 1
    // moves down as a whole, yet its two old rows must not be measured again.
    table->insertRowsAtIndexPathsWithRowAnimation({IndexPath(3000, 0), IndexPath(3001, 0), IndexPath(2, 1)},
                                                  ui::TableViewRowAnimation::None);
    EXPECT_EQ(measured->measured, 3);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("new1")));
    for (ui::TableViewCell* cell : table->visibleCells())
        EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(table->indexPathForCell(cell)));

    // The same geometry as measuring everything again.
    const QSizeF size = table->contentSize();
    // These rectangles were computed from the added rows alone; the full reload below has to
    // arrive at the same ones.
    const QRectF lastOfFirst = table->rectForRowAtIndexPath(IndexPath(3001, 0));
    const QRectF lastOfSecond = table->rectForRowAtIndexPath(IndexPath(2, 1));
    table->reloadData();
    EXPECT_EQ(table->contentSize(), size);
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(3001, 0)), lastOfFirst);
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(2, 1)), lastOfSecond);

    // A row put anywhere else moves rows: everything is measured again.
    measured->measured = 0;
    model->sections[0].insert(model->sections[0].begin(), QStringLiteral("first"));
    table->insertRowsAtIndexPathsWithRowAnimation({IndexPath(0, 0)}, ui::TableViewRowAnimation::None);
    // Section 0 now has 3000 + 2 + 1 rows and section 1 has 2 + 1, so 3006 measurements in all.
    EXPECT_EQ(measured->measured, 3003 + 3);
    // The new row 0 is 20 points high, so the next one starts at 20.
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(1, 0)).top(), 20);
}

TEST_F(TableViewTest, TapsSelectAsTheDelegateDecides)
{
    model->sections = {rows(8)};
    model->vetoRow = 3;
    model->redirectRow = 5;
    load();
    TestDriver::tap(table, QPointF(100, 44 * 2 + 10));
    TestDriver::tap(table, QPointF(100, 44 * 3 + 10)); // refused
    // The refused tap leaves the earlier selection as it was, rather than clearing it.
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(2, 0));
    TestDriver::tap(table, QPointF(100, 44 * 5 + 10)); // turned into row 0
    // The old row is let go before the new one is reported. The refused row 3 does not appear, and
    // the tap on row 5 is reported as row 0, the row it was turned into.
    EXPECT_EQ(model->log, (std::vector<std::string>{"select 2", "deselect 2", "select 0"}));
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath(0, 0))->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath(2, 0))->isSelected());
    table->deselectRowAtIndexPathAnimated(IndexPath(0, 0), false);
    EXPECT_FALSE(table->indexPathForSelectedRow().isValid());
    table->setAllowsSelection(false);
    TestDriver::tap(table, QPointF(100, 10));
    // Still the three entries from before: neither the deselection made by code nor the tap with
    // selection turned off reached the delegate.
    EXPECT_EQ(model->log.size(), 3u);
}

TEST_F(TableViewTest, SwipeShowsDeleteAndItsButtonCommits)
{
    model->sections = {rows(4)};
    model->lockedRow = 1;
    load();
    TestDriver::swipe(table, QPointF(250, 44 + 20), QPointF(100, 44 + 20)); // the locked row: no delete
    // With no deletion to offer, the swipe inside the locked row ends like a tap on it and selects
    // the row.
    EXPECT_EQ(model->log, std::vector<std::string>{"select 1"});
    model->log.clear();
    TestDriver::swipe(table, QPointF(250, 44 * 2 + 20), QPointF(100, 44 * 2 + 20));
    EXPECT_EQ(model->log, std::vector<std::string>{"begin 2"});
    ui::TableViewCell* cell = table->cellForRowAtIndexPath(IndexPath(2, 0));
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_EQ(cell->deleteConfirmationButton()->currentTitle(), QStringLiteral("Usuń"));
    TestDriver::tap(cell->deleteConfirmationButton());
    // The commit comes between the begin and the end. The model removes the row during the commit,
    // and the end still names the row's old index, 2.
    EXPECT_EQ(model->log, (std::vector<std::string>{"begin 2", "commit 2", "end 2"}));
    EXPECT_EQ(shownTexts(), (QStringList{"r0", "r1", "r3"}));
    // Row 2 is now the old r3, which must not take over the delete button of the row that went.
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath(2, 0))->showingDeleteConfirmation());
}

TEST_F(TableViewTest, TheDeleteButtonTakesTheAccessorysPlaceWhileItShows)
{
    model->sections = {rows(2)};
    load();
    ui::TableViewCell* cell = table->cellForRowAtIndexPath(IndexPath(0, 0));
    // Set on the cell directly and not by the data source. It lasts because nothing in this test
    // reloads the table.
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    TestDriver::layout();
    // The cell's own views beside its content, the delete button and the backgrounds.
    const auto accessories = [&] {
        // Built anew at each call, so that the same check can run before, during and after the
        // confirmation. It finds the chevron as the cell's only direct subview that is a visible
        // image view.
        QList<ui::View*> shown;
        for (ui::View* view : cell->subviews())
            if (dynamic_cast<ui::ImageView*>(view) && !view->isHidden())
                shown << view;
        return shown;
    };
    ASSERT_EQ(accessories().size(), 1);
    EXPECT_GT(accessories().front()->frame().left(), cell->contentView()->frame().right());

    TestDriver::swipe(table, QPointF(250, 20), QPointF(100, 20));
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    TestDriver::layout();
    EXPECT_TRUE(accessories().isEmpty()) << "no chevron beside the delete button, nor anywhere else";

    // A tap on the other row ends the confirmation, after which the chevron has to be back where
    // it was.
    TestDriver::tap(table, QPointF(100, 44 + 20));
    ASSERT_FALSE(cell->showingDeleteConfirmation());
    TestDriver::layout();
    ASSERT_EQ(accessories().size(), 1);
    EXPECT_GT(accessories().front()->frame().left(), cell->contentView()->frame().right());
}

TEST_F(TableViewTest, ATapElsewhereEndsTheDeleteConfirmationWithoutSelecting)
{
    model->sections = {rows(4)};
    load();
    TestDriver::swipe(table, QPointF(250, 20), QPointF(100, 20));
    TestDriver::tap(table, QPointF(100, 44 * 3 + 20));
    // The log has no "select 3": the tap that closes the confirmation is used up by it, and
    // selecting a row takes another tap.
    EXPECT_EQ(model->log, (std::vector<std::string>{"begin 0", "end 0"}));
    EXPECT_FALSE(table->indexPathForSelectedRow().isValid());
}

TEST_F(TableViewTest, EditModeShowsControlsOnEditableRows)
{
    model->sections = {rows(3)};
    model->lockedRow = 0;
    load();
    table->setEditingAnimated(true, true);
    ui::TableViewCell* locked = table->cellForRowAtIndexPath(IndexPath(0, 0));
    ui::TableViewCell* open = table->cellForRowAtIndexPath(IndexPath(1, 0));
    EXPECT_TRUE(locked->editControl()->isHidden());
    ASSERT_FALSE(open->editControl()->isHidden());
    EXPECT_EQ(open->contentView()->frame().left(), 38); // indented past the control
    // The control does not delete at once: it brings up the same confirmation button as a swipe,
    // and the commit comes from that button.
    TestDriver::tap(open->editControl());
    EXPECT_TRUE(open->showingDeleteConfirmation());
    TestDriver::tap(open->deleteConfirmationButton());
    // Unlike the swipe, editing through the table's edit mode reports no begin and no end for the
    // row; the commit stands alone.
    EXPECT_EQ(model->log, std::vector<std::string>{"commit 1"});
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // The point lies in row 0, to the right of the edit control's indent, so it would select that
    // row outside edit mode.
    TestDriver::tap(table, QPointF(200, 10)); // no selection while editing
    EXPECT_FALSE(table->indexPathForSelectedRow().isValid());
    table->setEditing(false);
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath(1, 0))->editControl()->isHidden());
}

// The offset is the content offset expected after scrolling to row 50 of 100 from the top of the
// table.
struct ScrollCase {
    ui::TableViewScrollPosition position;
    qreal offset;
};

class ScrollToRowTest : public TableViewTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollToRowTest, PlacesTheRow)
{
    model->sections = {rows(100)};
    load();
    table->scrollToRowAtIndexPathAtScrollPositionAnimated(IndexPath(50, 0), GetParam().position, true);
    // Read straight after an animated call without advancing the clock, so the offset has to hold
    // the final value at once.
    EXPECT_EQ(table->contentOffset().y(), GetParam().offset);
    EXPECT_TRUE(table->indexPathsForVisibleRows().contains(IndexPath(50, 0)));
}

// Row 50 covers 2200 to 2244 on a screen of 440 points. Top gives 2200, Middle puts the row's
// centre at the screen's centre with 2222 - 220 = 2002, and Bottom gives 2244 - 440 = 1804. None
// scrolls no further than needed, and for a row below the screen that is the same as Bottom.
INSTANTIATE_TEST_SUITE_P(Positions, ScrollToRowTest,
                         ::testing::Values(ScrollCase{ui::TableViewScrollPosition::Top, 50 * 44},
                                           ScrollCase{ui::TableViewScrollPosition::Middle, 50 * 44 + 22 - 220},
                                           ScrollCase{ui::TableViewScrollPosition::Bottom, 51 * 44 - 440},
                                           ScrollCase{ui::TableViewScrollPosition::None, 51 * 44 - 440}));

// Section 0 takes 10 + 88 + 10 points, and the gap above section 1 adds 10 more, so its first row
// starts at 118. The rows lose 10 points on both sides, which leaves 300 of the 320 for the
// content.
TEST_F(TableViewTest, GroupedTablesInsetTheirRows)
{
    auto* grouped = new TableView(QRectF(0, 0, 320, 440), ui::TableViewStyle::Grouped);
    window()->addSubview(grouped);
    model->sections = {rows(2), rows(1)};
    grouped->setDataSource(model);
    grouped->setDelegate(model);
    TestDriver::layout();
    // A 10-point gap above and below each section.
    EXPECT_EQ(grouped->rectForRowAtIndexPath(IndexPath(0, 1)).top(), 10 + 88 + 10 + 10);
    ui::TableViewCell* cell = grouped->cellForRowAtIndexPath(IndexPath(0, 0));
    EXPECT_EQ(cell->contentView()->frame().left(), 10);
    EXPECT_EQ(cell->contentView()->frame().width(), 300);
}

// The dark appearance reaches every standard row: those on screen at once, those made before
// when they come back, new ones; a colour a screen chose stays. Both table styles.
TEST_F(TableViewTest, StandardRowsFollowTheDarkAppearanceAndKeepChosenColours)
{
    // The appearance is shared by the whole process. The destructor puts the light one back even
    // when a failed assertion leaves the test early, so that later tests do not start dark.
    struct Restore {
        ~Restore() { ui::Appearance::setCurrent(ui::Appearance::light()); }
    } restore;
    for (const ui::TableViewStyle style : {ui::TableViewStyle::Plain, ui::TableViewStyle::Grouped}) {
        SCOPED_TRACE(int(style));
        // The second style would otherwise start in the dark look left by the first, and its cells
        // would not be made in the light one.
        ui::Appearance::setCurrent(ui::Appearance::light());
        auto* shown = new TableView(QRectF(0, 0, 320, 440), style);
        window()->addSubview(shown);
        model->sections = {rows(40)};
        model->titles = {QStringLiteral("Nagłówek")};
        shown->setDataSource(model);
        shown->setDelegate(model);
        shown->reloadData();
        TestDriver::layout();
        ui::TableViewCell* first = shown->cellForRowAtIndexPath(IndexPath(0, 0));
        ASSERT_TRUE(first);
        first->detailTextLabel()->setText(QStringLiteral("szczegół"));
        // A colour is chosen for the detail label alone; the text label keeps the standard one, so
        // a single cell shows both behaviours.
        first->detailTextLabel()->setTextColor(ui::Color::rgb255(255, 200, 0));

        ui::Appearance::setCurrent(ui::Appearance::dark());
        TestDriver::layout();
        const ui::Appearance dark = ui::Appearance::dark();
        EXPECT_EQ(shown->backgroundColor(), style == ui::TableViewStyle::Plain ? dark.tableBackground : dark.groupedTableBackground);
        EXPECT_EQ(first->textLabel()->textColor(), dark.text);
        EXPECT_EQ(first->detailTextLabel()->textColor(), ui::Color::rgb255(255, 200, 0)) << "a chosen colour stays";
        // Looks through the whole window, so it covers the section's title and the detail text as
        // well as the row titles.
        EXPECT_EQ(qxtest::describe(qxtest::faintTexts(window())), QString());
        // Rows made in the light look come back dark; so do new ones further down.
        shown->setContentOffset(QPointF(0, 44 * 30));
        TestDriver::layout();
        // The first rows left the screen for rows 30 and on, and now come back with cells taken
        // from the reuse queue.
        shown->setContentOffset(QPointF(0, 0));
        TestDriver::layout();
        EXPECT_EQ(qxtest::describe(qxtest::faintTexts(window())), QString());
        for (ui::TableViewCell* cell : shown->visibleCells())
            EXPECT_EQ(cell->textLabel()->textColor(), dark.text) << cell->textLabel()->text().toStdString();
        // Taken out of the window before the next round, so that its texts do not enter that
        // round's check of the whole window.
        shown->removeFromSuperview();
        delete shown;
    }
}

// A value row keeps a clear gap between its title and its value, whatever their lengths: a title
// that takes all of its width must not run into the value.
TEST_F(TableViewTest, AValueRowKeepsItsTitleApartFromItsValue)
{
    // Hides the helper rows() within this test. The texts are UTF-8 with Polish letters, hence
    // fromUtf8 below.
    const std::pair<const char*, const char*> rows[] = {
        {"Pamięć podręczna", "Automatycznie"}, {"Status „zaraz wracam”", "Po 2 min"}, {"Motyw", "Jasny"}};
    for (const auto& [title, value] : rows) {
        auto* cell = new ui::TableViewCell(ui::TableViewCellStyle::Value1, QStringLiteral("Value"));
        // The cell stands alone without a table, so its width is set by hand. The chevron takes
        // part of the 300 points and leaves less for the two texts.
        cell->setFrame(QRectF(0, 0, 300, 44));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell->textLabel()->setText(QString::fromUtf8(title));
        cell->detailTextLabel()->setText(QString::fromUtf8(value));
        window()->addSubview(cell);
        TestDriver::layout();
        // Measured between the frames of the labels and not between the drawn texts, so a title
        // that fills its label is still 12 points away.
        EXPECT_GE(cell->detailTextLabel()->frame().left() - cell->textLabel()->frame().right(), 12) << title;
        delete cell;
    }
}

} // namespace

namespace {

// A reload ends the presses only on rows whose content or place changed: a press on a row that
// shows the same thing in the same place goes on to its release, as through inserts.
TEST_F(TableViewTest, AReloadEndsOnlyThePressesOfRowsThatChanged)
{
    struct Case {
        const char* what;
        bool identified;
        // Edits the texts of the data source while the finger is down, before the reload.
        std::function<void(std::vector<QString>&)> change;
        QString outcome;
    };
    // The finger rests on r2 at row 2. A row added above puts r2 at row 3, so its place changes; a
    // row added below changes neither its place nor its content. Without identities even an
    // unchanged r2 cannot be recognised, and the press is cancelled.
    const Case cases[] = {
        {"a row added below", true, [](auto& texts) { texts.push_back(QStringLiteral("nowy")); }, QStringLiteral("up r2")},
        {"nothing changed", true, [](auto&) {}, QStringLiteral("up r2")},
        {"a row added above", true, [](auto& texts) { texts.insert(texts.begin(), QStringLiteral("nowy")); },
         QStringLiteral("cancel r2")},
        {"the row shows another thing", true, [](auto& texts) { texts[2] = QStringLiteral("inny"); }, QStringLiteral("cancel r2")},
        {"rows the data source cannot tell apart", false, [](auto& texts) { texts.push_back(QStringLiteral("nowy")); },
         QStringLiteral("cancel r2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A table of its own for each case: the cells a table keeps for reuse report to the
        // data source that made them.
        auto source = std::make_shared<ButtonRows>();
        source->texts = rows(5);
        source->identified = c.identified;
        auto* list = new TableView(QRectF(0, 0, 320, 440));
        window()->addSubview(list);
        list->setDataSource(source);
        list->reloadData();
        TestDriver::layout();
        ui::View* button = list->cellForRowAtIndexPath(IndexPath(2, 0))->viewWithTag(7);
        ASSERT_TRUE(button);
        // Worked out before the change and used for both touches, so the release comes at the same
        // point of the window wherever the rows have gone.
        const QPointF finger = button->convertPointToView(button->bounds().center(), window());
        TestDriver::touchDown(window(), finger);
        c.change(source->texts);
        list->reloadData();
        TestDriver::layout();
        TestDriver::touchUp(window(), finger);
        // One entry exactly: a press is either released or cancelled, not both. The cancel still
        // names r2 when the row turns into another, so it has to come before the button's cell
        // shows a different text.
        EXPECT_EQ(source->log, QStringList{c.outcome});
        list->removeFromSuperview();
        delete list;
    }
}


// A section view the delegate takes back and hands again before the event loop turns (a
// section emptied and filled again in one go) is the table's again: it is neither deleted
// nor left off the screen, whether the table is on screen or not.
TEST_F(TableViewTest, ASectionViewHandedAgainBeforeTheLoopTurnsStaysShown)
{
    // The second round starts with the same table on screen and a new header, and takes the table
    // out of the window only after the load, when the header is already in use.
    for (const bool onScreen : {true, false}) {
        SCOPED_TRACE(onScreen);
        model->sections = {rows(3), rows(2)};
        auto* header = new ui::View(QRectF(0, 0, 320, 22));
        model->customHeader = header;
        load();
        if (!onScreen)
            table->removeFromSuperview();
        // The delegate hands nothing for one reload, so the table lets the view go. The test keeps
        // the plain pointer to hand the same view back below.
        model->customHeader = nullptr;
        table->reloadData();
        EXPECT_EQ(table->headerViewForSection(1), nullptr);
        model->customHeader = header;
        table->reloadData();
        // Runs whatever the table put off until the loop turns; a deletion still waiting for the
        // header would take effect here.
        qxtest::drainEvents();
        if (!onScreen)
            window()->addSubview(table);
        TestDriver::layout();
        // An assertion and not an expectation: the lines below use the plain pointer, which must
        // not be followed if the view was deleted.
        ASSERT_FALSE(model->customHeader.isNull());
        EXPECT_EQ(table->headerViewForSection(1), header);
        EXPECT_EQ(header->superview(), table);
        EXPECT_FALSE(header->isHidden());
        // Being a subview and not hidden is not enough: the view also has to stand in the place
        // that the table now gives the header.
        EXPECT_EQ(header->frame(), table->rectForHeaderInSection(1));
    }
}

} // namespace
