#include "platform/ui/WindowHost.h"

#include "platform/ui/AimedPress.h"
#include "platform/ui/Application.h"
#include "platform/ui/OverlayWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShowEvent>
#include <QWheelEvent>
#include <QWindow>

#include <utility>

namespace ui {

namespace {
constexpr int kMouseFinger = 1;
}

WindowHost::WindowHost(QWidget* parent) : QGraphicsView(Screen::mainScreen().scene(), parent)
{
    const qreal scale = Screen::mainScreen().scale();
    const QRectF screen = Screen::mainScreen().bounds();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Only what changed is drawn again: a picture that changes a few times a second repaints
    // its own rectangle, not the whole screen around it (many changes at once, as a scroll
    // makes, are drawn as their bounding rectangle).
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setTransform(QTransform::fromScale(scale, scale));
    setSceneRect(screen);
    setFixedSize(int(screen.width() * scale), int(screen.height() * scale));
    setFocusPolicy(Qt::StrongFocus);
    // The pointer is followed without a button down too: a screen holds back moving rows
    // while the user aims at one of them.
    viewport()->setMouseTracking(true);
    QPointer<WindowHost> self(this);
    auto refresh = [self](const fnd::KeyValueChange&) {
        if (self)
            self->updateTitle();
    };
    Application& app = Application::sharedApplication();
    observations_.push_back(app.observe(QStringLiteral("applicationIconBadgeNumber"), {}, refresh));
    observations_.push_back(app.observe(QStringLiteral("networkActivityIndicatorVisible"), {}, refresh));
    updateTitle();
    // Another program taking the focus from a page's window leaves this one inactive already.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [](QWindow* focused) {
        Application& application = Application::sharedApplication();
        if (!focused && !QApplication::activeWindow() && application.applicationState() == Application::State::Active)
            application.resignActive();
    });
}

WindowHost::~WindowHost() = default;

void WindowHost::updateTitle()
{
    const Application& app = Application::sharedApplication();
    QString title = QStringLiteral("QX");
    if (app.applicationIconBadgeNumber() != 0)
        title += QStringLiteral(" (%1)").arg(app.applicationIconBadgeNumber());
    if (app.isNetworkActivityIndicatorVisible())
        title += QStringLiteral(" ⟳");
    setWindowTitle(title);
}

View* WindowHost::viewAt(const QPointF& scenePoint) const
{
    Screen::mainScreen().layoutWindowsIfNeeded();
    Window* window = Screen::mainScreen().windowForTouchAtPoint(scenePoint);
    return window ? window->hitTestWithEvent(window->convertPointFromScreen(scenePoint), nullptr) : nullptr;
}

bool WindowHost::overEmbeddedWidget(const QPointF& scenePoint) const
{
    const auto items = scene()->items(scenePoint);
    return !items.isEmpty() && dynamic_cast<QGraphicsProxyWidget*>(items.first());
}

void WindowHost::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = mapToScene(event->position().toPoint());
    if (!AimedPress::lands(viewAt(point), point)) {
        // Not what the user aimed at (see Application::sendTouches): neither the touch nor an
        // embedded text widget hears of the press, up to its release.
        Application::sharedApplication().pointerMovedTo(point);
        return;
    }
    pressed_ = true;
    Application::sharedApplication().sendTouches({{kMouseFinger, Touch::Phase::Began, point}});
    // Embedded text widgets also get the click, for the caret and selection.
    if (overEmbeddedWidget(point))
        QGraphicsView::mousePressEvent(event);
}

void WindowHost::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = mapToScene(event->position().toPoint());
    if (!pressed_) {
        Application::sharedApplication().pointerMovedTo(point);
        return;
    }
    Application::sharedApplication().sendTouches({{kMouseFinger, Touch::Phase::Moved, point}});
    if (overEmbeddedWidget(point))
        QGraphicsView::mouseMoveEvent(event);
}

void WindowHost::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    const QPointF point = mapToScene(event->position().toPoint());
    Application::sharedApplication().sendTouches({{kMouseFinger, Touch::Phase::Ended, point}});
    if (overEmbeddedWidget(point))
        QGraphicsView::mouseReleaseEvent(event);
}

void WindowHost::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second press: the application counts the taps itself.
    mousePressEvent(event);
}

bool WindowHost::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        Application::sharedApplication().pointerLeft();
    return QGraphicsView::viewportEvent(event);
}

void WindowHost::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls the scroll view under the pointer, as a drag would.
    const UserInput::Scope input;
    const QPointF point = mapToScene(event->position().toPoint());
    Application::sharedApplication().pointerMovedTo(point);
    for (View* view = viewAt(point); view; view = view->superview()) {
        if (auto* scroll = dynamic_cast<ScrollView*>(view); scroll && scroll->isScrollEnabled()) {
            scroll->scrollByUser(-QPointF(event->angleDelta()) / 120.0 * 40.0);
            event->accept();
            return;
        }
    }
}

void WindowHost::keyPressEvent(QKeyEvent* event)
{
    const UserInput::Scope input;
    AimedPress::noteInputIn(Window::keyWindow());
    QGraphicsView::keyPressEvent(event);
}

void WindowHost::keyReleaseEvent(QKeyEvent* event)
{
    const UserInput::Scope input;
    QGraphicsView::keyReleaseEvent(event);
}

void WindowHost::inputMethodEvent(QInputMethodEvent* event)
{
    const UserInput::Scope input;
    AimedPress::noteInputIn(Window::keyWindow());
    QGraphicsView::inputMethodEvent(event);
}

QVariant WindowHost::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // While an alert holds the keys, the input method hears of no field where its text would go
    // nowhere. The input method asks at any moment, also while an item is being added to the
    // scene, the overlay window's own among them: the window is asked only once it is made
    // (before that nothing is shown over the screen).
    const OverlayWindow* overlay = OverlayWindow::existing();
    if (overlay && !overlay->letsInputMethodThrough())
        return query == Qt::ImEnabled ? QVariant(false) : QVariant();
    return QGraphicsView::inputMethodQuery(query);
}

void WindowHost::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    // The window comes up because the user started the client: what it first paints, and what
    // fills it in the moments after (the screens a sign-in brings), is what the user waits for.
    if (!std::exchange(shownOnce_, true))
        AimedPress::noteStarted();
}

void WindowHost::changeEvent(QEvent* event)
{
    QGraphicsView::changeEvent(event);
    Application& app = Application::sharedApplication();
    if (event->type() == QEvent::ActivationChange) {
        // A web page's window over this one is the application too: a click into it keeps
        // the application active.
        if (isActiveWindow())
            app.becomeActive();
        else if (app.applicationState() == Application::State::Active && !QApplication::activeWindow())
            app.resignActive();
    } else if (event->type() == QEvent::WindowStateChange) {
        // (The application itself knows whether it is in the background: it may still be
        // launching, and hold the minimising until it has launched.)
        if (windowState() & Qt::WindowMinimized)
            app.enterBackground();
        else
            app.enterForeground();
    }
}

void WindowHost::closeEvent(QCloseEvent* event)
{
    Application::sharedApplication().terminate();
    event->accept();
}

} // namespace ui
