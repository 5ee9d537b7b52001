/*
 * Plays the part of a user for tests: it sends touches, pointer moves and key presses, presses the
 * buttons of alerts and sheets, and renders views or the screen to images. Points are given in a
 * view's coordinates and converted to screen coordinates before they go to the application.
 * Gestures that put a finger down first wait for the view, and for whatever lies under the point,
 * to come to rest. The wait moves a manual clock when the shared clock is one, and otherwise
 * sleeps. Single moves, lifts and cancels are sent at once, so the caller must keep them in order
 * after a touch down.
 */
#include "platform/ui/TestDriver.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Animator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ViewSnapshot.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QThread>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

namespace ui {

namespace {
// Added to the finger number to make the touch id: finger 0 is 100. The one-finger gestures use
// 100 and a pinch 100 and 101, so a finger 0 held by touchDown shares its id with them.
constexpr int kFingerBase = 100;
}

void TestDriver::layout()
{
    Screen::mainScreen().layoutWindowsIfNeeded();
}

QImage TestDriver::renderView(View* view, qreal scale)
{
    return renderViewIntoBitmap(view, scale);
}

QImage TestDriver::renderScreen(qreal scale)
{
    layout();
    const QRectF screen = Screen::mainScreen().bounds();
    // Fractions of a pixel are cut off: a width of 375 at scale 1.5 gives 562 pixels.
    QImage image(int(screen.width() * scale), int(screen.height() * scale), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before painting; black remains where
    // the scene paints nothing.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    Screen::mainScreen().scene()->render(&painter, QRectF(0, 0, image.width(), image.height()), screen);
    painter.end();
    return image;
}

bool TestDriver::saveViewToPng(View* view, const QString& path, qreal scale)
{
    return renderView(view, scale).save(path, "PNG");
}

bool TestDriver::saveScreenToPng(const QString& path, qreal scale)
{
    return renderScreen(scale).save(path, "PNG");
}

// For a view without a window the converted point is returned as it is, with no step to the
// screen.
QPointF TestDriver::screenPoint(const View* view, const QPointF& point)
{
    const QPointF inWindow = view->convertPointToView(point, nullptr);
    if (Window* window = view->window())
        return window->convertPointToScreen(inWindow);
    return inWindow;
}

namespace {

// Lets frames pass while `busy` holds, a few seconds at most: the test's manual clock moves on
// frame by frame, or, on a real clock, the events run.
void passFramesWhile(const std::function<bool()>& busy)
{
    // At most 300 frames of 16 ms, which is 4.8 s of clock time. Running out is not reported: the
    // caller simply goes on. The condition is tested before each frame, so a view already at rest
    // costs no time.
    constexpr auto kFrame = std::chrono::milliseconds(16);
    constexpr int kLongestWaitInFrames = 5 * 60;
    const auto manual = std::dynamic_pointer_cast<fnd::ManualClock>(fnd::Clock::shared());
    for (int frame = 0; frame < kLongestWaitInFrames && busy(); ++frame) {
        if (manual)
            manual->advance(kFrame);
        else
            QThread::msleep(kFrame.count());
        // Runs with either clock, so queued events are handled between two tests of the condition.
        QCoreApplication::processEvents();
    }
}

// What a finger put down at that point of the screen would touch.
View* viewAtScreenPoint(const QPointF& point)
{
    // Hit testing depends on the frames, so pending layout is done first. The result is null where
    // no window takes the touch.
    Screen::mainScreen().layoutWindowsIfNeeded();
    Window* window = Screen::mainScreen().windowForTouchAtPoint(point);
    return window ? window->hitTestWithEvent(window->convertPointFromScreen(point), nullptr) : nullptr;
}

bool isMovingOrUnsettled(const View* view)
{
    // An animated ancestor carries the view along with it, so the whole chain of superviews is
    // checked.
    for (const View* v = view; v; v = v->superview())
        if (Animator::shared().isAnimating(v))
            return true;
    // What came by itself takes no touch in its first moment: a user sees it first.
    return !view->hasSettled();
}

// The view given may hold another that came or moved there by itself (a row of a list).
bool isUnsettledAt(const QPointF& screen)
{
    const View* hit = viewAtScreenPoint(screen);
    // A point where nothing is hit counts as settled, or the wait would run to its limit.
    return hit && !hit->hasSettled();
}

} // namespace

void TestDriver::waitUntilAtRest(const View* view)
{
    passFramesWhile([view] { return isMovingOrUnsettled(view); });
    layout();
}

void TestDriver::waitUntilAtRest(const View* view, const QPointF& point)
{
    waitUntilAtRest(view);
    // Converted only after the first wait, because a view still moving would give a point it then
    // leaves. The second wait keeps to this fixed point.
    const QPointF screen = screenPoint(view, point);
    passFramesWhile([screen] { return isUnsettledAt(screen); });
    layout();
}

// Calls `find` anew at each frame, since a reload may replace the view while time passes. A null
// result ends the wait at once, so this does not wait for a view to appear; it returns false if
// there is none at the end.
bool TestDriver::tapFound(const std::function<View*()>& find)
{
    View* view = nullptr;
    passFramesWhile([&] {
        layout();
        view = find();
        return view && (isMovingOrUnsettled(view) || isUnsettledAt(screenPoint(view, view->bounds().center())));
    });
    layout();
    // Looked up once more because the last frame may have run events after the previous lookup,
    // which could leave the old pointer stale.
    view = find();
    if (!view)
        return false;
    tap(view);
    return true;
}

// The point is converted after the wait, so the finger lands where the view came to rest.
void TestDriver::touchDown(View* view, const QPointF& point, int finger)
{
    waitUntilAtRest(view, point);
    Application::sharedApplication().sendTouches({{kFingerBase + finger, Touch::Phase::Began, screenPoint(view, point)}});
}

void TestDriver::touchMove(View* view, const QPointF& point, int finger)
{
    // Converted with the view's position at this moment: if the view has moved under the finger,
    // the same point gives another place on the screen. A swipe fixes its path beforehand instead.
    Application::sharedApplication().sendTouches({{kFingerBase + finger, Touch::Phase::Moved, screenPoint(view, point)}});
}

void TestDriver::touchUp(View* view, const QPointF& point, int finger)
{
    Application::sharedApplication().sendTouches({{kFingerBase + finger, Touch::Phase::Ended, screenPoint(view, point)}});
}

void TestDriver::pointerMove(View* view, const QPointF& point)
{
    Application::sharedApplication().pointerMovedTo(screenPoint(view, point));
}

void TestDriver::pointerLeave()
{
    Application::sharedApplication().pointerLeft();
}

void TestDriver::touchCancel(View* view, const QPointF& point, int finger)
{
    Application::sharedApplication().sendTouches({{kFingerBase + finger, Touch::Phase::Cancelled, screenPoint(view, point)}});
}

void TestDriver::tap(View* view)
{
    if (!view)
        qFatal("TestDriver::tap: no view to tap");
    // Pending layout could change the bounds, and with them the centre.
    layout();
    tap(view, view->bounds().center());
}

void TestDriver::tap(View* view, const QPointF& point)
{
    if (!view)
        qFatal("TestDriver::tap: no view to tap");
    waitUntilAtRest(view, point);
    // Converted once for both events: the lift stays where the finger went down even if the touch
    // moves the view, and the view is not used again after the first event.
    const QPointF screen = screenPoint(view, point);
    Application& app = Application::sharedApplication();
    app.sendTouches({{kFingerBase, Touch::Phase::Began, screen}});
    app.sendTouches({{kFingerBase, Touch::Phase::Ended, screen}});
}

void TestDriver::swipe(View* view, const QPointF& from, const QPointF& to, int steps)
{
    waitUntilAtRest(view, from);
    // The path is fixed in screen coordinates before the first move, so a view that scrolls
    // under the finger does not bend it.
    const QPointF start = screenPoint(view, from);
    const QPointF end = screenPoint(view, to);
    Application& app = Application::sharedApplication();
    app.sendTouches({{kFingerBase, Touch::Phase::Began, start}});
    // At least one step, which also keeps the division below from dividing by zero. Four steps
    // over 100 points move to 25, 50, 75 and 100, and the lift comes at the last of these.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i)
        app.sendTouches({{kFingerBase, Touch::Phase::Moved, start + (end - start) * (qreal(i) / steps)}});
    app.sendTouches({{kFingerBase, Touch::Phase::Ended, end}});
}

// The same path as the swipe above, but spread over time, so code that measures speed sees a
// chosen one. With 0.3 s and 3 steps the clock moves 0.1 s before each move; the lift follows the
// last move with no time between.
void TestDriver::swipe(View* view, const QPointF& from, const QPointF& to, fnd::ManualClock& clock, double seconds,
                       int steps)
{
    waitUntilAtRest(view, from);
    const QPointF start = screenPoint(view, from);
    const QPointF end = screenPoint(view, to);
    Application& app = Application::sharedApplication();
    app.sendTouches({{kFingerBase, Touch::Phase::Began, start}});
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        clock.advance(fnd::seconds(seconds / steps));
        app.sendTouches({{kFingerBase, Touch::Phase::Moved, start + (end - start) * (qreal(i) / steps)}});
    }
    app.sendTouches({{kFingerBase, Touch::Phase::Ended, end}});
}

// Puts two fingers on a level line, each half the distance from the centre: a distance of 100
// places them 50 points to its left and right. Going from 100 to 200 in 4 steps passes 125, 150,
// 175 and 200.
void TestDriver::pinch(View* view, const QPointF& center, qreal fromDistance, qreal toDistance, int steps)
{
    waitUntilAtRest(view, center);
    const QPointF c = screenPoint(view, center);
    Application& app = Application::sharedApplication();
    auto fingers = [&](qreal distance, Touch::Phase phase) {
        const QPointF half(distance / 2, 0);
        // Both fingers go in one call, so they begin, move and end together.
        app.sendTouches({{kFingerBase, phase, c - half}, {kFingerBase + 1, phase, c + half}});
    };
    fingers(fromDistance, Touch::Phase::Began);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i)
        fingers(fromDistance + (toDistance - fromDistance) * (qreal(i) / steps), Touch::Phase::Moved);
    fingers(toDistance, Touch::Phase::Ended);
}

void TestDriver::longPress(View* view, const QPointF& point, fnd::ManualClock& clock, double seconds)
{
    waitUntilAtRest(view, point);
    const QPointF screen = screenPoint(view, point);
    Application& app = Application::sharedApplication();
    app.sendTouches({{kFingerBase, Touch::Phase::Began, screen}});
    // The time passes while the finger is still down, so tasks due on this clock run before the
    // lift.
    clock.advance(fnd::seconds(seconds));
    app.sendTouches({{kFingerBase, Touch::Phase::Ended, screen}});
}

// Types into the native editor behind a text field, text view or search bar, after making it first
// responder. Returns false, with nothing typed, for another kind of view or when the view refuses
// to become first responder.
bool TestDriver::typeText(View* view, const QString& text)
{
    QWidget* target = nullptr;
    if (auto* bar = dynamic_cast<SearchBar*>(view))
        view = bar->searchField();
    if (auto* field = dynamic_cast<TextField*>(view)) {
        if (!field->isFirstResponder() && !field->becomeFirstResponder())
            return false;
        target = field->lineEdit();
    } else if (auto* textView = dynamic_cast<TextView*>(view)) {
        if (!textView->isFirstResponder() && !textView->becomeFirstResponder())
            return false;
        target = textView->textEdit();
    }
    if (!target)
        return false;
    for (QChar c : text) {
        // Ordinary characters are sent with key code 0 and carry only their text. Return,
        // backspace and escape need a real key code; the last two carry no text, so no control
        // character is inserted.
        int key = 0;
        QString typed(c);
        if (c == QLatin1Char('\n')) {
            key = Qt::Key_Return;
            typed = QStringLiteral("\r");
        } else if (c == QLatin1Char('\b')) {
            key = Qt::Key_Backspace;
            typed.clear();
        } else if (c == QChar(0x1b)) {
            key = Qt::Key_Escape;
            typed.clear();
        }
        // Lives to the end of the loop body, so both the press and the release are sent within it.
        const UserInput::Scope input;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        // sendEvent returns after the event is handled, so each key has taken effect before the
        // next one is sent.
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(target, &release);
    }
    return true;
}

AlertView* TestDriver::visibleAlertView()
{
    const auto alerts = AlertView::visibleAlertViews();
    // Searched from the back, so the last alert in the list that is not hidden wins.
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it)
        if (!(*it)->isHidden())
            return *it;
    return nullptr;
}

ActionSheet* TestDriver::visibleActionSheet()
{
    const auto sheets = ActionSheet::visibleActionSheets();
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
        if (!(*it)->isHidden())
            return *it;
    return nullptr;
}

namespace {

// Alerts and action sheets number their buttons alike.
template <class Panel>
bool pressPanelButtonAtIndex(Panel* panel, qsizetype index)
{
    // A missing panel and an index without a button both end in false. True means that the tap was
    // sent, not that the button acted on it.
    Button* button = panel ? panel->buttonAtIndex(index) : nullptr;
    if (!button)
        return false;
    TestDriver::tap(button);
    return true;
}

template <class Panel>
bool pressPanelButtonWithTitle(Panel* panel, const QString& title)
{
    if (!panel)
        return false;
    // Titles must match exactly, and the first of several equal ones is pressed.
    for (qsizetype i = 0; i < panel->numberOfButtons(); ++i)
        if (panel->buttonTitleAtIndex(i) == title)
            return pressPanelButtonAtIndex(panel, i);
    return false;
}

} // namespace

bool TestDriver::pressAlertButtonAtIndex(qsizetype index)
{
    // The alert is looked up at each call, so the caller need not hold a pointer to one that may
    // have closed.
    return pressPanelButtonAtIndex(visibleAlertView(), index);
}

bool TestDriver::pressAlertButtonWithTitle(const QString& title)
{
    return pressPanelButtonWithTitle(visibleAlertView(), title);
}

bool TestDriver::pressActionSheetButtonAtIndex(qsizetype index)
{
    return pressPanelButtonAtIndex(visibleActionSheet(), index);
}

bool TestDriver::pressActionSheetButtonWithTitle(const QString& title)
{
    // With no visible sheet the lookup gives null, which the helper answers with false.
    return pressPanelButtonWithTitle(visibleActionSheet(), title);
}

} // namespace ui
