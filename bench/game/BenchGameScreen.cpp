// A game screen in the desktop window, left alone: a draughts board (the wood behind it, 64
// fields in a batch, 24 men, the turn banner, two names) under the games bar, the director
// ticking every 1/60 s on the real clock with its frame-rate counter shown, at the phone's
// double scale. Each case runs the event loop for 10 s and reports the process's CPU as a
// share of one core and the frames the window painted: the board waiting for the other player
// (nothing moves) and the same board with one man gliding to and fro (every frame changes).
// Prints "game_screen <case>: X.X % of a core, N frames painted" after the table.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb for the real window).
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/game/Label.h"
#include "platform/game/MoveBy.h"
#include "platform/game/RepeatForever.h"
#include "platform/game/Scene.h"
#include "platform/game/Sequence.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// Both the length of the measured run and the divisor of the CPU share, so the two stay in step
// when it is changed.
constexpr int kSeconds = 10;
constexpr qreal kField = 36;

// Counts the CPU time of all threads in the process, so a share worked out from it can exceed 100
// %.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Writes the picture at twice the given size under a "-hd" name but returns the path without that
// suffix: "wood" at 320x480 becomes a 640x960 wood-hd.png, and the caller gets wood.png, which is
// not written here. Loading therefore relies on the double screen scale.
QString picture(const QTemporaryDir& dir, const QString& name, QSize size, QColor colour, bool round = false)
{
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(round ? QColor(Qt::transparent) : colour);
    if (round) {
        // The painter lives in this block so that it has finished with the image before the save
        // below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour);
        painter.setPen(QPen(colour.darker(150), 3));
        // The inset of 3 leaves room for the pen, which reaches 1.5 pixels outside the ellipse;
        // without it the outline would be cut at the edges.
        painter.drawEllipse(QRectF(QPointF(), QSizeF(image.size())).adjusted(3, 3, -3, -3));
    }
    const QString path = dir.filePath(name + QStringLiteral("-hd.png"));
    image.save(path);
    return dir.filePath(name + QStringLiteral(".png"));
}

class PaintCount : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the viewport, so counting does not stop the painting.
        return false;
    }
    long paints = 0;
};

// Builds the whole screen in its constructor. Members are destroyed in reverse order, so the
// picture folder, declared first, outlasts the window, its host and the glider.
struct GameWindow {
    GameWindow()
    {
        ui::View::setAnimationsEnabled(false);
        ui::Screen::mainScreen().setScale(2);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        host = std::make_unique<ui::WindowHost>();
        host->show();
        // The native window may not exist yet, hence the null test before isExposed. The limit is
        // 1000 passes, not a time; after that the setup carries on even if the window is still
        // unexposed.
        for (int turn = 0; turn < 1000 && !(host->windowHandle() && host->windowHandle()->isExposed()); ++turn)
            QCoreApplication::processEvents();
        auto* engine = new game::EngineView(QRectF(0, 0, 320, 480));
        window->addSubview(engine);
        auto* bar = new ui::View(QRectF(0, 0, 320, 40));
        bar->setBackgroundColor(ui::Color::rgb255(48, 51, 58));
        window->addSubview(bar);

        auto scene = game::Scene::node();
        auto wood = game::Sprite::spriteWithFile(picture(dir, "wood", QSize(320, 480), QColor(120, 80, 40)));
        wood->setAnchorPoint(QPointF(0, 0));
        scene->addChild(wood, -1);
        auto light = game::SpriteBatchNode::batchNodeWithFile(picture(dir, "field0", QSize(36, 36), QColor(230, 210, 170)));
        auto dark = game::SpriteBatchNode::batchNodeWithFile(picture(dir, "field1", QSize(36, 36), QColor(110, 70, 40)));
        const QString white = picture(dir, "checkerW", QSize(34, 34), QColor(240, 240, 235), true);
        const QString black = picture(dir, "checkerB", QSize(34, 34), QColor(40, 40, 45), true);
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                // Columns span 16 to 304, leaving 16 on each side of the 320 width; rows span 109
                // to 397, just short of the banner at 400.
                const QPointF corner(16 + kField * column, 109 + kField * row);
                const bool darkField = (row + column) % 2 == 0;
                // Each field takes the texture of the batch it joins, as a batch draws its
                // children from one texture.
                auto field = game::Sprite::spriteWithTexture((darkField ? dark : light)->texture());
                field->setAnchorPoint(QPointF(0, 0));
                field->setPosition(corner);
                (darkField ? dark : light)->addChild(field);
                // Three rows a side with four dark fields each give 12 men a side; rows 3 and 4
                // stay empty.
                if (darkField && (row <= 2 || row >= 5)) {
                    auto man = game::Sprite::spriteWithFile(row <= 2 ? white : black);
                    man->setAnchorPoint(QPointF(0, 0));
                    man->setPosition(corner + QPointF(1, 0));
                    scene->addChild(man, 2);
                    // Keeps the first man made, the one at row 0, column 0, for the moving case.
                    if (!glider)
                        glider = man;
                }
            }
        }
        // The batches join after the men, so the stacking rests on the z values (wood -1, banner
        // 1, men 2, labels 3), not on the order of adding.
        scene->addChild(light);
        scene->addChild(dark);
        auto banner = game::Sprite::spriteWithFile(picture(dir, "bg_opp_turn", QSize(320, 40), QColor(60, 60, 70)));
        banner->setAnchorPoint(QPointF(0, 0));
        banner->setPosition(QPointF(0, 400));
        scene->addChild(banner, 1);
        auto turn = game::Label::labelWithStringFontNameFontSize(QStringLiteral("Ruch przeciwnika"),
                                                                 QStringLiteral("Helvetica"), 15);
        turn->setPosition(QPointF(160, 420));
        scene->addChild(turn, 3);
        for (int side = 0; side < 2; ++side) {
            auto name = game::Label::labelWithStringFontNameFontSize(side ? QStringLiteral("Ola") : QStringLiteral("Ala"),
                                                                     QStringLiteral("Helvetica"), 16);
            name->setPosition(QPointF(side ? 255 : 65, 30));
            scene->addChild(name, 3);
        }
        game::Director& director = game::Director::sharedDirector();
        director.setAnimationInterval(1.0 / 60);
        director.setDisplayFPS(true);
        director.runWithScene(scene);
        ui::TestDriver::layout();
        // Installed last, so paints during the setup are not counted.
        host->viewport()->installEventFilter(&paints);
    }
    // Ends the director while the window and host still exist, since members are destroyed after
    // this body.
    ~GameWindow() { game::Director::sharedDirector().end(); }

    QTemporaryDir dir;
    std::unique_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowHost> host;
    std::shared_ptr<game::Sprite> glider;
    PaintCount paints;
};

// Benchmark functions receive just their State, so main hands the window over here; it must be set
// before the benchmarks run.
GameWindow* screen = nullptr;

struct Result {
    double cpuPercent = 0;
    long frames = 0;
};
// Indexed like kCaseNames, 0 still and 1 moving. A case left out by a benchmark filter keeps its
// zeros and is still printed.
Result results[2];
const char* const kCaseNames[] = {"still", "moving"};

void BM_GameScreenForTenSeconds(benchmark::State& state)
{
    const bool moving = state.range(0) != 0;
    // Down and back by two fields (72 points) at one second each way, so the man returns to his
    // start every 2 s. Started before the settling second, which thus covers the start of the
    // motion too.
    if (moving)
        screen->glider->runAction(game::RepeatForever::actionWithAction(
            game::Sequence::actions({game::MoveBy::actionWithDurationPosition(1, QPointF(0, 2 * kField)),
                                     game::MoveBy::actionWithDurationPosition(1, QPointF(0, -2 * kField))})));
    {
        // Settle: the first frames of the case.
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Result& result = results[moving ? 1 : 0];
    for (auto _ : state) {
        // The paint counter runs on through both cases, so the result is a difference.
        const long paintsBefore = screen->paints.paints;
        const double before = processCpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        // Half a second of CPU time over the 10 s gives 5.0 %.
        result.cpuPercent = (processCpuSeconds() - before) * 100.0 / kSeconds;
        result.frames = screen->paints.paints - paintsBefore;
    }
    screen->glider->stopAllActions();
    state.counters["cpu_percent_of_a_core"] = result.cpuPercent;
    state.counters["frames_painted"] = double(result.frames);
    state.SetLabel(moving ? "one man gliding" : "waiting for the other player");
}
// One iteration keeps the library from repeating the ten-second run to reach its minimum time.
BENCHMARK(BM_GameScreenForTenSeconds)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so this must come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dataRoot;
    qputenv("QX_DATA_ROOT", dataRoot.path().toUtf8());
    QApplication app(argc, argv);
    // Declared after the application, so it is also destroyed before it, as Qt widgets require.
    GameWindow window;
    screen = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (int c = 0; c < 2; ++c)
        std::printf("game_screen %s: %.1f %% of a core, %ld frames painted in %d s\n", kCaseNames[c],
                    results[c].cpuPercent, results[c].frames, kSeconds);
    benchmark::Shutdown();
    screen = nullptr;
    return 0;
}
