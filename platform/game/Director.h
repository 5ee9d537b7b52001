#pragma once

#include "platform/foundation/Clock.h"
#include "platform/game/ActionManager.h"
#include "platform/game/Scheduler.h"
#include "platform/game/TouchDispatcher.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace ui {
class Touch;
}

namespace game {

class EngineView;
class Scene;

// The one director of the engine: it runs a scene, ticks the frames (every 1/60 s on the
// shared clock, so tests drive it with the manual clock) that step the actions and the
// schedules, and draws the running scene into the engine view or any painter. Stopping the
// animation stops the ticks, and with them every action and schedule, until it starts again.
class Director {
public:
    static Director& sharedDirector();
    // False before the first use and after the director is gone (at exit).
    static bool exists();

    // Runs the first scene and starts the animation; with a scene running it replaces it.
    void runWithScene(const std::shared_ptr<Scene>& scene);
    // Replaces the running scene at once: the old one leaves and is cleaned up.
    void replaceScene(const std::shared_ptr<Scene>& scene);
    std::shared_ptr<Scene> runningScene() const { return runningScene_; }
    // Ends the running scene, stops the animation, forgets every touch delegate and texture.
    void end();

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating_; }
    double animationInterval() const { return interval_; }
    void setAnimationInterval(double seconds);
    // One frame now (what each tick does).
    void mainLoop();

    // The frame-rate counter drawn at the lower left corner.
    bool displayFPS() const { return displayFPS_; }
    void setDisplayFPS(bool display) { displayFPS_ = display; }
    double framesPerSecond() const { return fps_; }
    // The counter's text as drawn.
    QString framesPerSecondText() const;

    // The view the director draws into and takes touches from.
    EngineView* view() const;
    void setView(EngineView* view);
    // The window in points: the view's size (320 x 480 without one).
    QSizeF winSize() const;
    // Pixels per point of textures and renderings: the screen's scale unless set (0: the screen's).
    qreal contentScaleFactor() const;
    void setContentScaleFactor(qreal scale) { contentScale_ = scale; }

    // View points (origin at the top left) to engine points (origin at the bottom left) and back.
    QPointF convertToGL(const QPointF& viewPoint) const;
    QPointF convertToUI(const QPointF& enginePoint) const;
    QPointF convertTouchToGL(const ui::Touch* touch) const;

    // Draws the running scene over black into the painter's coordinates, one unit a point.
    void drawScene(QPainter& painter);
    // The running scene at `scale` pixels a point (0: the content scale).
    QImage renderScene(qreal scale = 0);

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actionManager_; }
    TouchDispatcher& touchDispatcher() { return touchDispatcher_; }

    ~Director();

private:
    Director();
    void scheduleNextFrame();
    // Asks the view for a frame when the scene or the counter's text changed since the last one.
    void displayIfChanged();
    void retire(const std::shared_ptr<Scene>& scene);

    std::shared_ptr<Scene> runningScene_;
    // Scenes replaced during a frame or a touch stay alive until the next frame: the handler
    // that replaced them may still be running inside them.
    std::vector<std::shared_ptr<Scene>> retired_;
    Scheduler scheduler_;
    ActionManager actionManager_;
    TouchDispatcher touchDispatcher_;
    QPointer<EngineView> view_;
    std::weak_ptr<fnd::Clock> clock_;
    fnd::Clock::TaskId tick_ = 0;
    std::uint64_t generation_ = 0;
    bool animating_ = false;
    double interval_ = 1.0 / 60;
    fnd::Duration origin_{0};
    fnd::Duration last_{0};
    std::uint64_t frame_ = 0;
    bool displayFPS_ = false;
    double fps_ = 0;
    double fpsTime_ = 0;
    int fpsFrames_ = 0;
    qreal contentScale_ = 0;
    // What the view was last asked to show.
    std::uint64_t shownRevision_ = 0;
    QString shownCounter_;
    bool shownAny_ = false;
};

} // namespace game
