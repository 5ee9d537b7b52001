#pragma once

#include "platform/foundation/Clock.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <functional>

namespace ui {

class ActionSheet;
class AlertView;
class View;

// What tests (of this layer and of the screens built on it) use to look at and drive the
// screen offscreen: snapshots of a view or the whole screen, fingers on views (through the
// real touch delivery), typing into text inputs, and the alert or action sheet on screen.
// Points are in the coordinates of the view given.
class TestDriver {
public:
    static void layout(); // lays out every window now

    static QImage renderView(View* view, qreal scale = 1);
    static QImage renderScreen(qreal scale = 1);
    static bool saveViewToPng(View* view, const QString& path, qreal scale = 1);
    static bool saveScreenToPng(const QString& path, qreal scale = 1);

    static QPointF screenPoint(const View* view, const QPointF& point);
    // Touches land where a view is seen, so the fingers below wait, as a user would, until the
    // view they are given (and every view around it) has come to rest: the test's manual clock
    // moves on frame by frame meanwhile, or, on a real clock, the events run. A view that
    // never stops (an endless animation) is touched after a few seconds where it then is. A
    // view that came or moved by itself is touched once it has settled (View::hasSettled).
    static void waitUntilAtRest(const View* view);
    // The same, and then until what a finger at that point of `view` would touch has settled.
    static void waitUntilAtRest(const View* view, const QPointF& point);
    static void touchDown(View* view, const QPointF& point, int finger = 0);
    static void touchMove(View* view, const QPointF& point, int finger = 0);
    static void touchUp(View* view, const QPointF& point, int finger = 0);
    static void touchCancel(View* view, const QPointF& point, int finger = 0);
    // The mouse pointer moved over the window to that point, no button down (and away from it).
    static void pointerMove(View* view, const QPointF& point);
    static void pointerLeave();
    static void tap(View* view); // at its centre
    static void tap(View* view, const QPointF& point);
    // Taps, at its centre, the view `find` names, once it and what a finger there would touch
    // have settled. A list may reload meanwhile and show that row in another view or place, so
    // the view is looked for anew on every frame, as the user's eye follows it. False when
    // `find` names none.
    static bool tapFound(const std::function<View*()>& find);
    static void swipe(View* view, const QPointF& from, const QPointF& to, int steps = 6);
    // The same stroke taking `seconds` on the manual clock (for speeds: flicks, slow drags).
    static void swipe(View* view, const QPointF& from, const QPointF& to, fnd::ManualClock& clock, double seconds,
                      int steps = 6);
    static void pinch(View* view, const QPointF& center, qreal fromDistance, qreal toDistance, int steps = 6);
    static void longPress(View* view, const QPointF& point, fnd::ManualClock& clock, double seconds = 0.6);

    // Makes the input (text field, text view or search bar) first responder and types into
    // it key by key: "\n" presses return, "\b" backspace, "\x1b" escape. False when nothing
    // takes the keys.
    static bool typeText(View* view, const QString& text);

    // The structure of the tree under `root`, one view a line, indented two blanks per level:
    //     Label frame=(10, 20, 100, 44) hidden=false alpha=1 text="Kontakty"
    // with the class name (View::className), the frame in the superview, and the text, title,
    // placeholder or image name where the view shows one (image="" for an image without a
    // name; a secure entry's text is never printed). Lays the windows out first. Screen tests
    // compare it with outlines checked in beside them.
    static QString dumpViewTree(View* root);

    static AlertView* visibleAlertView();     // the one on screen, or null
    static ActionSheet* visibleActionSheet(); // the one on screen, or null
    static bool pressAlertButtonAtIndex(qsizetype index);
    static bool pressAlertButtonWithTitle(const QString& title);
    static bool pressActionSheetButtonAtIndex(qsizetype index);
    static bool pressActionSheetButtonWithTitle(const QString& title);
};

} // namespace ui
