// The grid: cell centres by layout, growth by rows or columns, reserved cells and the index
// arithmetic around them.
#include "ViewsTestSupport.h"

#include "Framework/QXFramework/QXGridView/QXGridView.h"

#include "platform/ui/Layer.h"

#include <QPointer>

namespace {

// Gives the tests grids that hang in the window of the base fixture, and plain views to fill them
// with. The base fixture also supplies clock_, which the animation test moves by hand.
class GridViewTest : public viewstest::ViewsTest {
protected:
    // In the tests below a grow value of 0 keeps the grid fixed, 1 adds rows and 2 adds columns;
    // the growing dimension is passed as 0. The 320x480 frame is just a starting value, as the
    // grid takes its size from its cells.
    QXGridView* makeGrid(std::int32_t rows, std::int32_t columns, std::int32_t layout, std::int32_t grow,
                         QSizeF cell = QSizeF(80, 90))
    {
        auto* grid = new QXGridView(QRectF(0, 0, 320, 480), cell, rows, columns, layout, grow);
        window()->addSubview(grid);
        return grid;
    }
    // Appends n views and returns just those, so a second call on the same grid adds to what is
    // there and its result starts at a later index.
    std::vector<ui::View*> fill(QXGridView* grid, int n)
    {
        std::vector<ui::View*> views;
        for (int i = 0; i < n; ++i) {
            views.push_back(new ui::View(QRectF(0, 0, 60, 60)));
            grid->addViewAnimated(views.back(), false);
        }
        return views;
    }
};

TEST_F(GridViewTest, CellCentresFollowTheLayout)
{
    struct Case {
        std::int32_t rows, columns, layout, index;
        QPointF centre;
    };
    // Row by row with 4 columns, index 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so the centre is
    // (1.5 * 80, 1.5 * 90) = (120, 135). Column by column with 3 rows it is row 5 % 3 = 2 and
    // column 5 / 3 = 1, so (120, 225).
    const Case cases[] = {
        {3, 4, 0, 5, {120, 135}},  // row by row: column 1, row 1
        {3, 4, 1, 5, {120, 225}},  // column by column: column 1, row 2
        {3, 4, 0, 0, {40, 45}},
        {3, 4, 7, 2, {40, 225}},   // any layout but 0 goes column by column
        {3, 4, 0, 11, {280, 225}},
    };
    for (const Case& c : cases) {
        QXGridView grid(QRectF(), QSizeF(80, 90), c.rows, c.columns, c.layout, 0);
        EXPECT_EQ(grid.cellCenterWithIndex(c.index), c.centre) << c.layout << " " << c.index;
    }
}

TEST_F(GridViewTest, PlacedViewsAreCentredAndMadeWholeAndTheGridSitsAtTheOrigin)
{
    // Four columns and two rows of 75 points give the 300x150 frame checked below, whatever frame
    // was passed in.
    QXGridView* grid = makeGrid(2, 4, 0, 0, QSizeF(75, 75));
    const std::vector<ui::View*> views = fill(grid, 6);
    EXPECT_EQ(grid->frame(), QRectF(0, 0, 300, 150));
    // Index 5: column 1, row 1, centre (112.5, 112.5): the 61-point view's origin 82 rounded down.
    views[5]->setFrame(QRectF(0, 0, 61, 61));
    // setFrame moved the view out of its cell; this call puts it back by its centre and keeps the
    // new size.
    grid->updatePositionsFromIndex(5);
    EXPECT_EQ(views[5]->frame(), QRectF(82, 82, 61, 61));
}

TEST_F(GridViewTest, GrowingGridsAddRowsOrColumnsAndNeverShrink)
{
    QXGridView* rowsGrid = makeGrid(0, 4, 0, 1);
    EXPECT_EQ(rowsGrid->frame().height(), 0);
    fill(rowsGrid, 1);
    EXPECT_EQ(rowsGrid->frame(), QRectF(0, 0, 320, 90));
    // The fifth view does not fit into four columns, so a second row opens: 2 * 90 = 180.
    fill(rowsGrid, 4);
    EXPECT_EQ(rowsGrid->rows(), 2);
    EXPECT_EQ(rowsGrid->frame().height(), 180);
    // Three views remain and would fit into one row, yet both rows stay.
    rowsGrid->removeViewAtIndexAnimated(4, false);
    rowsGrid->removeViewAtIndexAnimated(0, false);
    EXPECT_EQ(rowsGrid->rows(), 2);
    EXPECT_EQ(rowsGrid->frame().height(), 180);

    // Five views in columns of two need three columns, 3 * 80 = 240 points wide.
    QXGridView* columnsGrid = makeGrid(2, 0, 1, 2);
    fill(columnsGrid, 5);
    EXPECT_EQ(columnsGrid->columns(), 3);
    EXPECT_EQ(columnsGrid->frame(), QRectF(0, 0, 240, 180));
}

TEST_F(GridViewTest, FixedGridInsertsOnlyWhileACellIsFree)
{
    QXGridView* grid = makeGrid(2, 2, 0, 0);
    fill(grid, 3);
    EXPECT_TRUE(grid->canInsert());
    fill(grid, 1);
    EXPECT_FALSE(grid->canInsert());
    EXPECT_EQ(grid->frame(), QRectF(0, 0, 160, 180));
    // A growing grid accepts a view even while it has no cell at all.
    EXPECT_TRUE(makeGrid(0, 0, 0, 1)->canInsert());
}

TEST_F(GridViewTest, ReservedCellShiftsTheLaterViewsAndTheIndexes)
{
    QXGridView* grid = makeGrid(0, 4, 0, 1);
    const std::vector<ui::View*> views = fill(grid, 3);
    grid->prepareForInsertAtIndexAnimated(1, false);
    EXPECT_EQ(grid->preparedInsert(), 1);
    EXPECT_EQ(grid->count(), 3);
    EXPECT_EQ(views[1]->center(), grid->cellCenterWithIndex(2));
    EXPECT_EQ(views[2]->center(), grid->cellCenterWithIndex(3));
    // While a cell is reserved the two lookups count differently: viewAtIndex numbers the views
    // without the gap, indexOfView answers with the cell. So views[1] is found under 1 but reports
    // 2, and a result of one must not be passed to the other.
    EXPECT_EQ(grid->viewAtIndex(0), views[0]);
    EXPECT_EQ(grid->viewAtIndex(1), views[1]);
    EXPECT_EQ(grid->viewAtIndex(2), views[2]);
    EXPECT_EQ(grid->indexOfView(views[1]), 2);
    EXPECT_EQ(grid->indexOfView(views[0]), 0);
    EXPECT_EQ(grid->indexOfView(nullptr), -1);

    // An insert closes the gap first: the views end where they would without the reservation.
    auto* inserted = new ui::View(QRectF(0, 0, 60, 60));
    grid->insertViewAtIndexAnimated(inserted, 1, false);
    EXPECT_EQ(grid->preparedInsert(), -1);
    EXPECT_EQ(grid->count(), 4);
    const std::vector<ui::View*> expected = {views[0], inserted, views[1], views[2]};
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(grid->viewAtIndex(i), expected[size_t(i)]);
        EXPECT_EQ(expected[size_t(i)]->center(), grid->cellCenterWithIndex(i));
    }

    // Reserving cell 0 shifts the whole row, so the return of views[0] to its cell shows that
    // cancelling closes the gap.
    grid->prepareForInsertAtIndexAnimated(0, false);
    grid->cancelPreparedInsertAnimated(false);
    EXPECT_EQ(grid->preparedInsert(), -1);
    EXPECT_EQ(views[0]->center(), grid->cellCenterWithIndex(0));
}

TEST_F(GridViewTest, ReplacingAViewByAReservedCellKeepsTheOthersInPlace)
{
    QXGridView* grid = makeGrid(0, 4, 0, 1);
    const std::vector<ui::View*> views = fill(grid, 3);
    // The QPointer turns null when the view is destroyed, which shows that removal deletes the
    // view as well as taking it out of the grid.
    QPointer<ui::View> removed(views[1]);
    grid->removeViewAndPrepareForInsertAtIndexAnimated(1, false);
    EXPECT_TRUE(removed.isNull());
    EXPECT_EQ(grid->count(), 2);
    EXPECT_EQ(grid->preparedInsert(), 1);
    // The reserved cell takes the place of the removed view, so views[2] stays in cell 2 although
    // it is now the second view.
    EXPECT_EQ(views[2]->center(), grid->cellCenterWithIndex(2));
    EXPECT_EQ(grid->viewAtIndex(1), views[2]);
}

TEST_F(GridViewTest, AnimatedInsertGlidesTheViewsToTheirCells)
{
    QXGridView* grid = makeGrid(0, 4, 0, 1);
    const std::vector<ui::View*> views = fill(grid, 2);
    // This switch is static and so shared by other tests; it is turned off again at the end.
    ui::View::setAnimationsEnabled(true);
    grid->insertViewAtIndexAnimated(new ui::View(QRectF(0, 0, 60, 60)), 0, true);
    EXPECT_EQ(views[0]->center(), grid->cellCenterWithIndex(1)) << "the model value moves at once";
    EXPECT_NE(views[0]->layer()->position(), QPointF(grid->cellCenterWithIndex(1))) << "what shows glides";
    // Moving the clock 0.05 s past the duration ends the glide without real waiting.
    clock_->advance(fnd::seconds(QXGridView::kAnimationDuration + 0.05));
    EXPECT_EQ(views[0]->layer()->position(), QPointF(grid->cellCenterWithIndex(1)));
    ui::View::setAnimationsEnabled(false);
}

} // namespace
