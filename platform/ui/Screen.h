#pragma once

#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class QGraphicsScene;

namespace ui {

class Window;

// The phone's screen: 320 x 480 points, drawn at scale 1 or 2. It holds the one graphics scene
// in which every window is a top-level item, ordered by window level; the desktop host shows
// that scene.
class Screen {
public:
    static Screen& mainScreen();

    QRectF bounds() const { return QRectF(0, 0, 320, 480); }
    // The bounds less the status bar when it is shown.
    QRectF applicationFrame() const;
    qreal scale() const { return scale_; }
    void setScale(qreal scale);

    QGraphicsScene* scene() const { return scene_.get(); }

    // Windows from the bottom to the top.
    std::vector<Window*> windows() const;
    // The topmost visible window that takes a touch at `point` (screen coordinates).
    Window* windowForTouchAtPoint(const QPointF& point) const;
    void layoutWindowsIfNeeded();
    // Draws what the windows show now on every view that shows the scene, then runs `work` on
    // a later turn of the main thread: work that holds the main thread for long starts only
    // once the user sees what was put up before it (a spinner), not while the screen still
    // shows the state before it.
    void drawThen(std::function<void()> work);

private:
    friend class Window;
    Screen();
    void addWindow(Window* window);
    void removeWindow(Window* window);
    void restackWindows();

    std::unique_ptr<QGraphicsScene> scene_;
    std::vector<Window*> windows_;
    qreal scale_ = 1.0;
};

} // namespace ui
