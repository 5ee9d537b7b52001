// A screen built only from the UI layer — a navigation controller holding a list of
// custom-drawn rows under a search bar, with an alert for the chosen row — driven the way a
// user would: taps select rows, a sideways swipe is recognised, typing reaches the search
// bar's delegate, the alert's buttons are pressed, and the rendered screen shows what it must.
#include "UiTestSupport.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TestDriver.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using ui::TestDriver;

const QColor kEven(220, 40, 40);
const QColor kOdd(40, 60, 220);

// A row drawn in one pass: a coloured band and the row's title.
class BandCell : public ui::TableViewCell {
public:
    BandCell() : TableViewCell(ui::TableViewCellStyle::Default, QStringLiteral("Band")) {}
    void setRow(qsizetype row)
    {
        row_ = row;
        setNeedsDisplay();
    }
    void drawRect(const QRectF& rect) override
    {
        QPainter* p = ui::graphicsGetCurrentContext();
        p->fillRect(bounds(), row_ % 2 == 0 ? kEven : kOdd);
        ui::Color::whiteColor().setFill();
        ui::drawAtPointWithFont(QStringLiteral("Wiersz %1").arg(row_), QPointF(40, 12), ui::Font::boldSystemFontOfSize(16));
        TableViewCell::drawRect(rect);
    }
    qsizetype row_ = 0;
};

class ListController : public ui::TableViewController, public ui::SearchBarDelegate, public ui::AlertViewDelegate {
public:
    ListController() { setTitle(QStringLiteral("Kontakty")); }

    void viewDidLoad() override
    {
        auto* bar = new ui::SearchBar(QRectF(0, 0, 320, 44));
        bar->setPlaceholder(QStringLiteral("Szukaj kontaktu ..."));
        bar->setDelegate(std::dynamic_pointer_cast<ui::SearchBarDelegate>(shared_from_this()));
        searchBar = bar;
        tableView()->setTableHeaderView(bar);
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>(ui::Target(), [this](ui::GestureRecognizer*) { ++swipes; });
        swipe->setDirection(ui::SwipeGestureRecognizer::Left | ui::SwipeGestureRecognizer::Right);
        tableView()->addGestureRecognizer(swipe);
    }

    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override { return 1000; }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& path) override
    {
        auto* cell = static_cast<BandCell*>(table->dequeueReusableCellWithIdentifier(QStringLiteral("Band")));
        if (!cell) {
            cell = new BandCell();
            ++cellsMade;
        }
        cell->setRow(path.row());
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& path) override
    {
        selected.push_back(path.row());
        auto* alert = new ui::AlertView(QStringLiteral("Wiersz %1").arg(path.row()), QStringLiteral("Otworzyć rozmowę?"),
                                        std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                                        QStringLiteral("Anuluj"), {QStringLiteral("OK")});
        alert->show();
    }
    void searchBarTextDidChange(ui::SearchBar*, const QString& text) override { searched.push_back(text); }
    void alertViewClickedButtonAtIndex(ui::AlertView*, qsizetype index) override { clicked.push_back(index); }

    ui::SearchBar* searchBar = nullptr;
    int cellsMade = 0;
    int swipes = 0;
    std::vector<qsizetype> selected;
    std::vector<QString> searched;
    std::vector<qsizetype> clicked;
};

class SampleScreenTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window()->setBackgroundColor(ui::Color::blackColor());
        list = std::make_shared<ListController>();
        nav = std::make_shared<ui::NavigationController>(list);
        window()->setRootViewController(nav);
        TestDriver::layout();
    }
    std::shared_ptr<ListController> list;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(SampleScreenTest, TapSelectsRowAndAlertButtonsArePressed)
{
    ui::TableView* table = list->tableView();
    // Rows start under the search bar: row 2 is 44 * 2 points below the header.
    TestDriver::tap(table, QPointF(160, 44 + 2 * 44 + 20));
    ASSERT_EQ(list->selected, std::vector<qsizetype>{2});
    EXPECT_EQ(table->indexPathForSelectedRow(), ui::IndexPath(2, 0));

    ui::AlertView* alert = TestDriver::visibleAlertView();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Wiersz 2"));
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), QStringLiteral("Anuluj"));
    // The alert is modal: a tap on the list under it selects nothing.
    TestDriver::tap(table, QPointF(160, 44 + 5 * 44 + 20));
    EXPECT_EQ(list->selected.size(), 1u);

    ASSERT_TRUE(TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    EXPECT_EQ(list->clicked, std::vector<qsizetype>{1});
    EXPECT_EQ(TestDriver::visibleAlertView(), nullptr);
}

TEST_F(SampleScreenTest, OnlyVisibleRowsHaveCellsAndSwipeIsRecognised)
{
    ui::TableView* table = list->tableView();
    const auto visible = table->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(visible.front(), ui::IndexPath(0, 0));
    EXPECT_LE(list->cellsMade, 12); // 416 points of list: 9 or 10 rows of 44

    TestDriver::swipe(table, QPointF(250, 150), QPointF(100, 152));
    EXPECT_EQ(list->swipes, 1);
    EXPECT_TRUE(list->selected.empty()); // the swipe's touches never select
    EXPECT_EQ(table->contentOffset(), QPointF(0, 0)); // a sideways move does not scroll a list

    // A vertical drag scrolls and reuses cells instead of making new ones.
    const int made = list->cellsMade;
    TestDriver::swipe(table, QPointF(160, 400), QPointF(160, 100), 10);
    EXPECT_GT(table->contentOffset().y(), 100);
    table->visibleCells();
    EXPECT_LE(list->cellsMade, made + 2);
    EXPECT_EQ(list->swipes, 1);
}

TEST_F(SampleScreenTest, TypingReachesTheSearchBarDelegate)
{
    ASSERT_TRUE(TestDriver::typeText(list->searchBar, QStringLiteral("ab\b")));
    EXPECT_EQ(list->searched, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("a")}));
    EXPECT_EQ(list->searchBar->text(), QStringLiteral("a"));
    EXPECT_TRUE(list->searchBar->isFirstResponder());
}

TEST_F(SampleScreenTest, RenderedScreenShowsBarsRowsAndAlert)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.png"));
    ASSERT_TRUE(TestDriver::saveScreenToPng(path, 2));
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(640, 960));
    // The status bar strip above the application frame shows the black window.
    EXPECT_TRUE(uitest::colorNear(uitest::pixel(image, 10, 10), Qt::black));
    // The navigation bar is blue-grey, the search bar below it lighter; rows alternate.
    const QColor bar = uitest::pixel(image, 4, (20 + 22) * 2);
    EXPECT_GT(bar.blue(), bar.red());
    EXPECT_TRUE(uitest::colorNear(uitest::pixel(image, 4, (108 + 10) * 2), kEven, 2));
    EXPECT_TRUE(uitest::colorNear(uitest::pixel(image, 4, (108 + 44 + 10) * 2), kOdd, 2));

    TestDriver::tap(list->tableView(), QPointF(160, 44 + 20));
    const QImage withAlert = TestDriver::renderScreen(1);
    // Outside the alert the screen is dimmed, the first row's red darker than before.
    const QColor dimmed = uitest::pixel(withAlert, 4, 108 + 10);
    EXPECT_LT(dimmed.red(), kEven.red() - 40);
    // The alert panel in the middle is dark blue.
    const QColor panel = uitest::pixel(withAlert, 30, 240);
    EXPECT_GT(panel.blue(), panel.red());
    EXPECT_LT(panel.red(), 100);
}

} // namespace
