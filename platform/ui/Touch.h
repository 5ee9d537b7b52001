#pragma once

#include <QPointF>
#include <QPointer>

#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;
class Window;

// One finger on the screen, from touch-down to lift-off. Points are kept in the coordinates of
// the touch's window and converted on request.
class Touch {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    QPointF locationInView(const View* view) const;         // null: the window's coordinates
    QPointF previousLocationInView(const View* view) const; // where the last event had it

    View* view() const;
    Window* window() const;
    Phase phase() const { return phase_; }
    int tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; } // seconds on the monotonic clock
    const std::vector<std::weak_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

private:
    friend class Application;
    friend class Window;
    friend class GestureRecognizer;
    int id_ = 0;
    Phase phase_ = Phase::Began;
    QPointF point_;     // in window coordinates
    QPointF previous_;  // in window coordinates
    QPointF screenPoint_;
    QPointer<View> view_;
    QPointer<Window> window_;
    int tapCount_ = 1;
    double timestamp_ = 0;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
    bool deliveredToView_ = true; // false once a recogniser took the touch from its view
};

} // namespace ui
