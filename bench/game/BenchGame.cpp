// One frame of the five-in-a-row board through the sprite engine: 37 x 47 cells of 35 points in
// one sprite batch and 200 marks in two more, on a transparent board layer, drawn at zoom 0.4
// (the whole board in the window) and at zoom 1.0 (the window shows the board's top left part,
// where the game starts). The baseline draws the same pixmaps with a plain QPainter::drawPixmap
// loop into the same image with the same render hints: every cell and mark for the first case,
// only the visible ones (found before timing) for the second. Prints one "ratio" line per case:
// engine time / baseline time.
//
// The window is 640 x 960 points drawn one pixel a point: the phone screen's pixels, which is
// what the whole board at zoom 0.4 (518 x 658 points) fits into.

#include "bench/PairedRatio.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/game/Scene.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/game/Texture2D.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 37;
constexpr int kRows = 47;
constexpr qreal kCell = 35;
constexpr int kMarks = 200;
const QSizeF kWindow(640, 960);

QString makeImage(const QTemporaryDir& dir, const QString& name, bool mark)
{
    QImage image(35, 35, QImage::Format_ARGB32_Premultiplied);
    image.fill(mark ? Qt::transparent : QColor(250, 248, 240));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (mark) {
        painter.setPen(QPen(QColor(30, 60, 200), 4));
        painter.drawEllipse(QRectF(6, 6, 23, 23));
    } else {
        painter.setPen(QColor(170, 190, 220));
        painter.drawLine(0, 34, 34, 34);
        painter.drawLine(34, 0, 34, 34);
    }
    painter.end();
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

struct Board {
    std::shared_ptr<game::Scene> scene;
    std::shared_ptr<game::ColorLayer> boardLayer;
    std::shared_ptr<game::Texture2D> cellTexture, oTexture, xTexture;
    // Lower-left corners of the cells and marks in the board layer (y upwards).
    std::vector<QPointF> cells, os, xs;
};

Board& board()
{
    static Board b = [] {
        static QTemporaryDir dir;
        Board made;
        static game::EngineView view(QRectF(QPointF(), kWindow));
        made.scene = game::Scene::node();
        made.boardLayer = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, kColumns * kCell,
                                                                     kRows * kCell);
        auto cells = game::SpriteBatchNode::batchNodeWithFile(makeImage(dir, "paper.png", false));
        auto os = game::SpriteBatchNode::batchNodeWithFile(makeImage(dir, "circle.png", true));
        auto xs = game::SpriteBatchNode::batchNodeWithFile(makeImage(dir, "cross.png", true));
        made.cellTexture = cells->texture();
        made.oTexture = os->texture();
        made.xTexture = xs->texture();
        for (int x = 0; x < kColumns; ++x) {
            for (int y = 0; y < kRows; ++y) {
                const QPointF at(x * kCell, (kRows - 1 - y) * kCell);
                auto cell = game::Sprite::spriteWithTexture(made.cellTexture);
                cell->setAnchorPoint(QPointF(0, 0));
                cell->setPosition(at);
                cells->addChild(cell, 0, x * kRows + y);
                made.cells.push_back(at);
            }
        }
        for (int i = 0; i < kMarks; ++i) {
            const int field = (i * 7919) % (kColumns * kRows); // spread over the board
            const QPointF at((field / kRows) * kCell, (kRows - 1 - field % kRows) * kCell);
            const bool o = i % 2 == 0;
            auto mark = game::Sprite::spriteWithTexture(o ? made.oTexture : made.xTexture);
            mark->setAnchorPoint(QPointF(0, 0));
            mark->setPosition(at);
            (o ? os : xs)->addChild(mark, 0, field);
            (o ? made.os : made.xs).push_back(at);
        }
        made.boardLayer->addChild(cells, 1, 500);
        auto marks = game::ColorLayer::layerWithColor(game::Color4B{0, 0, 0, 0});
        marks->addChild(os, 0, 1);
        marks->addChild(xs, 0, 2);
        made.boardLayer->addChild(marks, 3, 600);
        made.scene->addChild(made.boardLayer);
        game::Director::sharedDirector().runWithScene(made.scene);
        game::Director::sharedDirector().stopAnimation();
        return made;
    }();
    return b;
}

struct Case {
    const char* name;
    qreal zoom;
    QPointF position; // of the board layer (its lower-left corner before the zoom about its centre)
};

const Case kCases[] = {
    // The whole board, centred.
    {"zoom 0.4", 0.4, QPointF((kWindow.width() - kColumns * kCell) / 2, (kWindow.height() - kRows * kCell) / 2)},
    // Column 0 at 25 points from the left edge, the top row 75 points below the top.
    {"zoom 1.0", 1.0, QPointF(25, kWindow.height() - 75 - kRows * kCell)},
};

void place(const Case& c)
{
    Board& b = board();
    b.boardLayer->setScale(c.zoom);
    b.boardLayer->setPosition(c.position);
}

// The board layer's transform into the image (y downwards), as the engine computes it.
QTransform boardToImage()
{
    return board().boardLayer->nodeToWorldTransform() * QTransform(1, 0, 0, -1, 0, kWindow.height());
}

struct Plain {
    QTransform transform;
    // Top-left corners, in the board layer's space with y downwards, of what gets drawn.
    std::vector<QPointF> cells, os, xs;
};

Plain plainFor(const Case& c, bool onlyVisible)
{
    place(c);
    Plain plain;
    plain.transform = QTransform::fromScale(1, -1) * boardToImage();
    const QRectF window = plain.transform.inverted().mapRect(QRectF(QPointF(), kWindow));
    auto collect = [&](const std::vector<QPointF>& from, std::vector<QPointF>& into) {
        for (const QPointF& at : from) {
            const QPointF topLeft(at.x(), -(at.y() + kCell));
            if (!onlyVisible || window.intersects(QRectF(topLeft, QSizeF(kCell, kCell))))
                into.push_back(topLeft);
        }
    };
    collect(board().cells, plain.cells);
    collect(board().os, plain.os);
    collect(board().xs, plain.xs);
    return plain;
}

void engineFrame(QImage& image)
{
    QPainter painter(&image);
    game::Director::sharedDirector().drawScene(painter);
}

void plainFrame(QImage& image, const Plain& plain)
{
    const Board& b = board();
    QPainter painter(&image);
    painter.fillRect(QRectF(QPointF(), kWindow), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(plain.transform);
    for (const QPointF& at : plain.cells)
        painter.drawPixmap(at, b.cellTexture->pixmap());
    for (const QPointF& at : plain.os)
        painter.drawPixmap(at, b.oTexture->pixmap());
    for (const QPointF& at : plain.xs)
        painter.drawPixmap(at, b.xTexture->pixmap());
}

QImage& target()
{
    static QImage image(kWindow.toSize(), QImage::Format_ARGB32_Premultiplied);
    return image;
}

void BM_EngineFrame(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    place(c);
    for (auto _ : state)
        engineFrame(target());
    state.SetLabel(c.name);
}
BENCHMARK(BM_EngineFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlainDrawPixmap(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    const Plain plain = plainFor(c, state.range(0) == 1);
    for (auto _ : state)
        plainFrame(target(), plain);
    state.SetLabel(c.name);
    state.counters["drawn"] = double(plain.cells.size() + plain.os.size() + plain.xs.size());
}
BENCHMARK(BM_PlainDrawPixmap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Rounds of engine and plain frames in turn (the machine is shared: a slow spell hits both
// alike); the median of the rounds' ratios, beside the median frame of each.
void printRatios()
{
    constexpr int kRounds = 15;
    constexpr int kFramesPerRound = 20;
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        const Plain plain = plainFor(c, i == 1);
        place(c);
        std::vector<double> engineNs;
        std::vector<double> plainNs;
        const auto frames = [](std::vector<double>& into, const std::function<void()>& frame) {
            QElapsedTimer timer;
            timer.start();
            for (int n = 0; n < kFramesPerRound; ++n)
                frame();
            into.push_back(double(timer.nsecsElapsed()) / kFramesPerRound);
            return into.back();
        };
        const double ratio = bench::medianRatio(
            kRounds, [&] { return frames(engineNs, [] { engineFrame(target()); }); },
            [&] { return frames(plainNs, [&] { plainFrame(target(), plain); }); });
        const std::size_t drawn = plain.cells.size() + plain.os.size() + plain.xs.size();
        std::printf("%s: %zu of %d sprites visible, engine %.1f us, plain %.1f us, ratio %.2f\n", c.name, drawn,
                    kColumns * kRows + kMarks, bench::median(engineNs) / 1000, bench::median(plainNs) / 1000, ratio);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
