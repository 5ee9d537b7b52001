#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {

class Event;
class Screen;
class ViewController;

inline constexpr qreal WindowLevelNormal = 0;
inline constexpr qreal WindowLevelStatusBar = 1000;
inline constexpr qreal WindowLevelAlert = 2000;

// A top-level view on the screen. The application's main window shows the root view
// controller; overlay windows (alerts, sheets, the copy menu, lock views) lie above it by
// window level. A window is hidden until made visible, and receives the touches that fall on
// it from the application and hands them to its views and gesture recognisers.
class Window : public View {
public:
    explicit Window(const QRectF& frame = QRectF(0, 0, 320, 480));
    ~Window() override;

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    static Window* keyWindow();
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}

    qreal windowLevel() const { return windowLevel_; }
    void setWindowLevel(qreal level);

    // The controller whose view fills the window's application frame; the window keeps it.
    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    Screen* screen() const;

    // Delivers the event's touches on this window: first to their gesture recognisers, then
    // (unless a recogniser took them) to the views they began on.
    virtual void sendEvent(Event* event);

    QPointF convertPointToWindow(const QPointF& point, const Window* window) const;
    QPointF convertPointFromWindow(const QPointF& point, const Window* window) const;
    QPointF convertPointFromScreen(const QPointF& point) const;
    QPointF convertPointToScreen(const QPointF& point) const;

    Responder* nextResponder() const override;

private:
    qreal windowLevel_ = WindowLevelNormal;
    std::shared_ptr<ViewController> rootViewController_;
};

} // namespace ui
