/*
 * Drives a scene frame by frame. Starting the animation books one task on the shared clock; when
 * it fires, mainLoop measures the time since the last frame, steps the actions and then the
 * schedules, asks the view to redraw if the drawing changed, and books the next task. Painting is
 * separate: drawScene paints the running scene whenever it is called, into the painter it is
 * given.
 */
#include "platform/game/Director.h"

#include "platform/game/EngineView.h"
#include "platform/game/Node.h"
#include "platform/game/Scene.h"
#include "platform/game/TextureCache.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"

#include <QPainter>

#include <cmath>

namespace game {

namespace {

// A plain bool outside the director, so exists() can be asked without creating the director and
// still after its destruction.
bool gAlive = false;

} // namespace

Director& Director::sharedDirector()
{
    static Director director;
    return director;
}

bool Director::exists()
{
    return gAlive;
}

Director::Director()
{
    gAlive = true;
}

Director::~Director()
{
    gAlive = false;
    if (auto clock = clock_.lock(); clock && tick_)
        clock->cancel(tick_);
}

void Director::runWithScene(const std::shared_ptr<Scene>& scene)
{
    if (!scene)
        return;
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    runningScene_ = scene;
    scene->onEnter();
    startAnimation();
}

void Director::replaceScene(const std::shared_ptr<Scene>& scene)
{
    if (!scene || scene == runningScene_)
        return;
    std::shared_ptr<Scene> old = std::move(runningScene_);
    // Set before the old scene is retired, so code run by its exit already sees the new scene as
    // the running one.
    runningScene_ = scene;
    if (old)
        retire(old);
    scene->onEnter();
    if (view_)
        view_->setNeedsDisplay();
}

void Director::retire(const std::shared_ptr<Scene>& scene)
{
    // Stored first, so the scene outlives its own onExit and cleanup even if nothing else holds
    // it.
    retired_.push_back(scene);
    if (scene->isRunning())
        scene->onExit();
    scene->cleanup();
}

void Director::end()
{
    if (runningScene_) {
        std::shared_ptr<Scene> old = std::move(runningScene_);
        retire(old);
    }
    stopAnimation();
    touchDispatcher_.removeAllDelegates();
    TextureCache::sharedTextureCache().removeAllTextures();
    if (view_)
        view_->setNeedsDisplay();
}

void Director::setAnimationInterval(double seconds)
{
    if (seconds <= 0)
        return;
    interval_ = seconds;
    if (animating_) {
        // Due times are counted in whole intervals from origin_, so a new interval needs a new
        // origin: at frame 600, going from 1/60 to 1/30 s would put the next frame at about 20 s
        // instead of 10.
        stopAnimation();
        startAnimation();
    }
}

void Director::startAnimation()
{
    auto clock = fnd::Clock::shared();
    if (animating_ && clock_.lock() == clock)
        return;
    if (animating_)
        stopAnimation(); // its clock was replaced (a new test's)
    animating_ = true;
    clock_ = clock;
    origin_ = clock->monotonic();
    last_ = origin_;
    frame_ = 0;
    fpsTime_ = 0;
    fpsFrames_ = 0;
    scheduleNextFrame();
}

void Director::stopAnimation()
{
    if (!animating_)
        return;
    animating_ = false;
    // Outdates a task that cancelling comes too late for: it finds another generation and returns,
    // even if the animation runs again by then.
    ++generation_;
    if (auto clock = clock_.lock(); clock && tick_)
        clock->cancel(tick_);
    tick_ = 0;
}

void Director::scheduleNextFrame()
{
    auto clock = clock_.lock();
    if (!clock)
        return;
    // Frames fall on whole multiples of the interval from the start, so no rounding adds up.
    const auto due = origin_ + fnd::Duration(std::llround(double(frame_ + 1) * interval_ * 1e9));
    // At 1/60 s the first frame is due after 16,666,667 ns and the third after exactly 50,000,000.
    // A frame already overdue gets a delay of 0, so frames missed in a stall follow at once until
    // they have caught up.
    const auto delay = std::max(fnd::Duration(0), due - clock->monotonic());
    const std::uint64_t generation = generation_;
    tick_ = clock->schedule(delay, [this, generation] {
        if (generation != generation_ || !animating_)
            return;
        // Cleared first: mainLoop books the next frame only when no task is pending, which also
        // keeps a direct call of it from booking a second one.
        tick_ = 0;
        mainLoop();
    });
}

void Director::mainLoop()
{
    auto clock = clock_.lock();
    if (!clock)
        clock = fnd::Clock::shared();
    const fnd::Duration now = clock->monotonic();
    const double dt = std::max(0.0, double((now - last_).count()) / 1e9);
    last_ = now;
    ++frame_;

    actionManager_.tick(dt);
    scheduler_.tick(dt);
    // Only now have the handlers of both passes returned, so the scenes they replaced can be
    // destroyed.
    retired_.clear();

    fpsTime_ += dt;
    ++fpsFrames_;
    // Averages over at least half a second to keep the number steady: 30 frames in 0.5 s give 60.
    if (fpsTime_ >= 0.5) {
        fps_ = fpsFrames_ / fpsTime_;
        fpsTime_ = 0;
        fpsFrames_ = 0;
    }
    displayIfChanged();
    // If the shared clock was replaced meanwhile, startAnimation moves over to the new one and
    // counts from its time.
    if (animating_ && !tick_ && clock_.lock() == fnd::Clock::shared())
        scheduleNextFrame();
    else if (animating_ && !tick_)
        startAnimation();
}

QString Director::framesPerSecondText() const
{
    return QString::number(fps_, 'f', 1);
}

void Director::displayIfChanged()
{
    if (!view_)
        return;
    const std::uint64_t revision = Node::drawingRevision();
    const QString counter = displayFPS_ ? framesPerSecondText() : QString();
    if (shownAny_ && revision == shownRevision_ && counter == shownCounter_)
        return;
    shownAny_ = true;
    shownRevision_ = revision;
    shownCounter_ = counter;
    view_->setNeedsDisplay();
}

EngineView* Director::view() const
{
    return view_.data();
}

void Director::setView(EngineView* view)
{
    view_ = view;
    // Makes the next frame ask the new view to draw, even if nothing in the scene has changed.
    shownAny_ = false;
}

QSizeF Director::winSize() const
{
    if (view_ && !view_->bounds().isEmpty())
        return view_->bounds().size();
    return QSizeF(320, 480);
}

qreal Director::contentScaleFactor() const
{
    return contentScale_ > 0 ? contentScale_ : ui::Screen::mainScreen().scale();
}

QPointF Director::convertToGL(const QPointF& viewPoint) const
{
    // In a window 480 high, y = 100 from the top becomes 380 from the bottom; convertToUI is the
    // same flip.
    return QPointF(viewPoint.x(), winSize().height() - viewPoint.y());
}

QPointF Director::convertToUI(const QPointF& enginePoint) const
{
    return QPointF(enginePoint.x(), winSize().height() - enginePoint.y());
}

QPointF Director::convertTouchToGL(const ui::Touch* touch) const
{
    if (!touch)
        return QPointF();
    return convertToGL(touch->locationInView(view_.data()));
}

void Director::drawScene(QPainter& painter)
{
    const QSizeF size = winSize();
    painter.save();
    painter.fillRect(QRectF(QPointF(), size), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform base = painter.worldTransform();
    // Qt applies the left matrix first: engine y becomes height - y, and then the painter's own
    // transform is applied.
    const QTransform worldToDevice = QTransform(1, 0, 0, -1, 0, size.height()) * base;
    RenderContext context;
    context.painter = &painter;
    context.window = QRectF(QPointF(), size);
    context.deviceWindow = worldToDevice.mapRect(context.window);
    if (runningScene_)
        runningScene_->visit(context, worldToDevice, 1.0);
    if (displayFPS_) {
        // Without the flip, as the text would otherwise stand upside down.
        painter.setTransform(base);
        painter.setOpacity(1);
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(4, size.height() - 4), framesPerSecondText());
    }
    painter.restore();
}

QImage Director::renderScene(qreal scale)
{
    if (scale <= 0)
        scale = contentScaleFactor();
    const QSizeF size = winSize();
    // Rounded up, so a size that ends within a pixel still gets that pixel.
    QImage image(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(scale, scale);
    drawScene(painter);
    painter.end();
    return image;
}

} // namespace game
