// A table of 10,000 custom-drawn rows scrolled from the first row to the last: laid out and
// drawn screen by screen (as the desktop host draws the scene), and scrolled point by point
// (layout only). Reports how many cells were made (about the number on screen) and the time
// per screen drawn.
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// Scrolls a table whose cells are recycled and measures what that costs. Scene puts a table in a
// window and lays it out once; the table then asks Contacts for rows, which reuses a ContactCell
// when one is free and counts those it has to make. One benchmark lays out and paints a screen at
// a time into an image, the other moves in small steps and does layout alone. At 61 points a row,
// the 460-point table touches 8 or 9 rows at once, the yardstick for the cell count.
constexpr int kRows = 10000;
constexpr qreal kRowHeight = 61;

// A contact-list row drawn in one pass: background, avatar, name, description, line.
class ContactCell : public ui::TableViewCell {
public:
    // The identifier must equal the one Contacts dequeues with, or no cell would be found for
    // reuse.
    ContactCell() : TableViewCell(ui::TableViewCellStyle::Default, QStringLiteral("Contact")) {}
    void setRow(int row)
    {
        // A reused cell still shows its former row, so a new number has to ask for a redraw.
        row_ = row;
        setNeedsDisplay();
    }
    void drawRect(const QRectF&) override
    {
        QPainter* p = ui::graphicsGetCurrentContext();
        const QRectF b = bounds();
        QLinearGradient fill(b.topLeft(), b.bottomLeft());
        fill.setColorAt(0, QColor(250, 250, 252));
        fill.setColorAt(1, QColor(232, 234, 240));
        p->fillRect(b, fill);
        p->setPen(Qt::NoPen);
        // Steps the hue by 37 degrees a row, wrapping at 360: row 9 gives 333, row 10 gives 370 %
        // 360 = 10. Neighbouring rows thus differ clearly in colour.
        p->setBrush(QColor::fromHsv((row_ * 37) % 360, 120, 200));
        p->drawRoundedRect(QRectF(10, 10, 40, 40), 4, 4);
        ui::Color::blackColor().setFill();
        ui::drawAtPointForWidthWithFontLineBreakMode(QStringLiteral("Kontakt numer %1").arg(row_), QPointF(60, 10), 240,
                                                     ui::Font::boldSystemFontOfSize(16), ui::LineBreakMode::TailTruncation);
        ui::Color::grayColor().setFill();
        ui::drawAtPointForWidthWithFontLineBreakMode(QStringLiteral("Opis statusu, który bywa dłuższy niż wiersz %1").arg(row_),
                                                     QPointF(60, 32), 240, ui::Font::systemFontOfSize(11),
                                                     ui::LineBreakMode::TailTruncation);
        // Draws the dividing line in the cell's last point; Scene turns the table's own separators
        // off.
        p->fillRect(QRectF(0, b.bottom() - 1, b.width(), 1), QColor(200, 200, 205));
    }

private:
    int row_ = 0;
};

class Contacts : public ui::TableViewDataSource {
public:
    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override { return kRows; }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& path) override
    {
        // The cast holds because this source hands the table nothing but ContactCell objects. A
        // null result means no cell is free, and only then is one made and counted.
        auto* cell = static_cast<ContactCell*>(table->dequeueReusableCellWithIdentifier(QStringLiteral("Contact")));
        if (!cell) {
            cell = new ContactCell();
            ++cellsMade;
        }
        cell->setRow(int(path.row()));
        return cell;
    }
    int cellsMade = 0;
};

// Animations go off first, so that later changes take effect at once. Row height and data source
// are set before the layout at the end, which means the cells of the first screen are already in
// cellsMade when a benchmark starts its loop.
struct Scene {
    Scene()
    {
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        table = new ui::TableView(QRectF(0, 20, 320, 460));
        table->setRowHeight(kRowHeight);
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        contacts = std::make_shared<Contacts>();
        table->setDataSource(contacts);
        window->addSubview(table);
        ui::TestDriver::layout();
    }
    std::unique_ptr<ui::Window> window;
    ui::TableView* table = nullptr;
    // Shared with the table so that the benchmarks can read cellsMade after scrolling.
    std::shared_ptr<Contacts> contacts;
};

// Keeps its own clock around layout and painting, so the time per screen leaves out the return to
// the top, which the benchmark's own time includes. The screen and cell totals cover all
// iterations of one call.
void BM_ScrollAndDrawEveryScreen(benchmark::State& state)
{
    Scene scene;
    const qreal screen = scene.table->bounds().height();
    const qreal end = scene.table->maximumContentOffset().y();
    QImage target(320, 480, QImage::Format_ARGB32_Premultiplied);
    long screens = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Moves by one table height and clamps the last step to the end. With a height of 460 and
        // an end of 1000, y takes 0, 460, 920 and 1000. The exit test follows the drawing, so the
        // last screen is counted and a table that cannot scroll still draws one.
        for (qreal y = 0;; y = std::min(end, y + screen)) {
            const auto start = std::chrono::steady_clock::now();
            scene.table->setContentOffset(QPointF(0, y));
            ui::TestDriver::layout();
            QPainter painter(&target);
            ui::Screen::mainScreen().scene()->render(&painter, QRectF(0, 0, 320, 480), QRectF(0, 0, 320, 480));
            // Ends the painting before the clock is read, so that finishing it is part of the
            // time.
            painter.end();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++screens;
            if (y >= end)
                break;
        }
        // Back to the first row, so each iteration covers the same distance.
        scene.table->setContentOffset(QPointF(0, 0));
        ui::TestDriver::layout();
    }
    state.counters["cells_created"] = scene.contacts->cellsMade;
    state.counters["visible_rows"] = double(scene.table->indexPathsForVisibleRows().size());
    state.counters["screens"] = double(screens);
    state.counters["ms_per_screen"] = screens ? seconds * 1000.0 / double(screens) : 0;
    std::printf("scroll and draw: %d cells created for %lld visible rows; %.3f ms per screen drawn (%ld screens)\n",
                scene.contacts->cellsMade, static_cast<long long>(scene.table->indexPathsForVisibleRows().size()),
                screens ? seconds * 1000.0 / double(screens) : 0.0, screens);
}
BENCHMARK(BM_ScrollAndDrawEveryScreen)->Unit(benchmark::kMillisecond);

// Steps of 4 points against rows of 61 mean that a row leaves the top about every 15 steps; the
// steps between mostly move cells already in place.
void BM_ScrollPointByPointLayoutOnly(benchmark::State& state)
{
    Scene scene;
    const qreal end = scene.table->maximumContentOffset().y();
    for (auto _ : state) {
        for (qreal y = 0; y <= end; y += 4) {
            scene.table->setContentOffset(QPointF(0, y));
            scene.table->layoutIfNeeded();
        }
        scene.table->setContentOffset(QPointF(0, 0));
        scene.table->layoutIfNeeded();
    }
    state.counters["cells_created"] = scene.contacts->cellsMade;
}
BENCHMARK(BM_ScrollPointByPointLayoutOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to happen before QApplication is constructed, which picks the platform plugin. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
