// The desktop window over a chat: a bar, eight rows of rounded, bordered bubbles with their
// texts and avatars with shadows, at the phone's double scale, one text carrying an animated
// emoticon. The emoticon runs on the clock for animated seconds (30 steps a second); each
// benchmark iteration is one animated second of the window's work: the scene's updates, the
// viewport's paint events and the backing store. Measured twice: repainting the whole window on
// every change (the host's former mode) and repainting what changed (the host as it is). Reports
// repaints, pixels painted and CPU time per animated second, and prints them as lines
// "window_repaint <mode>: ..." after the table.
#include "accounts/QXPreferences.h"
#include "modules/emoticons/QXEmoticonsLabelDataSource.h"
#include "modules/emoticons/QXNewEmoticonLabel.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kStepsPerSecond = 30;

void drain()
{
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The viewport's paint events: how many, and how many pixels they cover.
class PaintCount : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++repaints;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                pixels += double(rect.width()) * double(rect.height());
        }
        return false;
    }
    long repaints = 0;
    double pixels = 0;
};

struct ChatWindow {
    explicit ChatWindow(fnd::ManualClock& clock) : clock(clock)
    {
        ui::View::setAnimationsEnabled(false);
        ui::Screen::mainScreen().setScale(2);
        window = std::make_unique<ui::Window>();
        window->setBackgroundColor(ui::Color::whiteColor());
        window->makeKeyAndVisible();
        // Up before the screen is built, as in the client.
        host = std::make_unique<ui::WindowHost>();
        host->show();
        for (int turn = 0; turn < 1000 && !(host->windowHandle() && host->windowHandle()->isExposed()); ++turn)
            drain();
        auto* bar = new ui::View(QRectF(0, 20, 320, 44));
        bar->setBackgroundColor(ui::Color::rgb255(48, 50, 56));
        window->addSubview(bar);
        auto* list = new ui::ScrollView(QRectF(0, 64, 320, 416));
        list->setBackgroundColor(ui::Color::rgb255(236, 238, 242));
        list->setContentSize(QSizeF(320, 8 * 52));
        window->addSubview(list);
        const auto source = QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource();
        for (int row = 0; row < 8; ++row) {
            auto* bubble = new ui::View(QRectF(50, 4 + row * 52, 262, 46));
            bubble->setBackgroundColor(row % 2 ? ui::Color::whiteColor() : ui::Color::rgb255(216, 232, 250));
            bubble->layer()->setCornerRadius(8);
            bubble->layer()->setBorderWidth(1);
            bubble->layer()->setBorderColor(ui::Color::rgb255(180, 180, 190));
            list->addSubview(bubble);
            auto* text = new QXNewEmoticonLabel(QRectF(8, 6, 246, 34));
            text->setDataSource(source);
            text->setPlainTextAndRefactoredText(row == 5 ? QStringLiteral("Do zobaczenia jutro :)")
                                                         : QStringLiteral("Wiadomość numer %1, zwykły tekst").arg(row),
                                                nullptr);
            bubble->addSubview(text);
            auto* avatar = new ui::View(QRectF(8, 10 + row * 52, 34, 34));
            avatar->setBackgroundColor(ui::Color::rgb255(200, 60, 160));
            avatar->layer()->setShadowOpacity(1);
            avatar->layer()->setShadowRadius(2);
            avatar->layer()->setShadowOffset(QSizeF(0, 2));
            list->addSubview(avatar);
        }
        ui::TestDriver::layout();
        host->viewport()->installEventFilter(&paints);
        drain();
    }

    // The number of emoticons animating on screen (placed by the labels' drawing).
    int animating() const
    {
        int count = 0;
        std::vector<ui::View*> pending{window.get()};
        while (!pending.empty()) {
            ui::View* view = pending.back();
            pending.pop_back();
            if (auto* picture = dynamic_cast<ui::ImageView*>(view); picture && picture->isAnimating() && !picture->isHidden())
                ++count;
            for (ui::View* child : view->subviews())
                pending.push_back(child);
        }
        return count;
    }

    void animateOneSecond()
    {
        for (int step = 0; step < kStepsPerSecond; ++step) {
            clock.advance(fnd::seconds(1.0 / kStepsPerSecond));
            drain();
        }
    }

    fnd::ManualClock& clock;
    std::unique_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowHost> host;
    PaintCount paints;
};

ChatWindow* chat = nullptr;

struct Result {
    double repaints = 0, pixels = 0, cpuMs = 0;
};
Result results[2];

void BM_AnimatedEmoticonInTheWindow(benchmark::State& state)
{
    const bool partial = state.range(0) != 0;
    chat->host->setViewportUpdateMode(partial ? QGraphicsView::SmartViewportUpdate : QGraphicsView::FullViewportUpdate);
    chat->animateOneSecond(); // the change of mode repaints the window once
    const long repaintsBefore = chat->paints.repaints;
    const double pixelsBefore = chat->paints.pixels;
    const std::clock_t cpuBefore = std::clock(); // the process's CPU time
    long seconds = 0;
    for (auto _ : state) {
        chat->animateOneSecond();
        ++seconds;
    }
    Result& result = results[partial ? 1 : 0];
    result.repaints = double(chat->paints.repaints - repaintsBefore) / double(seconds);
    result.pixels = (chat->paints.pixels - pixelsBefore) / double(seconds);
    result.cpuMs = double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC / double(seconds);
    state.counters["emoticons"] = chat->animating();
    state.counters["repaints_per_s"] = result.repaints;
    state.counters["pixels_per_s"] = result.pixels;
    state.counters["cpu_ms_per_s"] = result.cpuMs;
    state.SetLabel(partial ? "repainting what changed" : "repainting the whole window");
}
BENCHMARK(BM_AnimatedEmoticonInTheWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dataRoot;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QX_DATA_ROOT", dataRoot.path().toUtf8());
    QApplication app(argc, argv);
    fnd::ScopedManualClock clock; // the emoticon's frames wait on it, not on timers
    QXPreferences::sharedPreferences()->setEmoticonsType(2);
    ChatWindow window(*clock);
    chat = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const char* names[] = {"whole window", "what changed"};
    for (int mode = 0; mode < 2; ++mode)
        std::printf("window_repaint %s: %.1f repaints, %.0f pixels painted, %.2f ms CPU per animated second\n", names[mode],
                    results[mode].repaints, results[mode].pixels, results[mode].cpuMs);
    benchmark::Shutdown();
    chat = nullptr;
    return 0;
}
