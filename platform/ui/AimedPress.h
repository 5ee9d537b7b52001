#pragma once

#include "platform/ui/UserInput.h"

#include <QPointF>
#include <QRectF>
#include <QString>

namespace ui {

class View;
class Window;

// Judges a press that falls on what changed by itself a moment ago (View::hasSettled) by what
// the user saw there when aiming: the press is dropped only when the item drawn at the pressed
// point (a row by what it shows, a button by its action: View::shownItem) or its place on the
// screen changed within the aiming moment (UserInput::kSettleSeconds). The same item made again
// in the same place, a container moved while what it shows stays put, and a place that showed
// nothing to press filled while the user waits on what they last did, are no change.
//
// What was drawn is taken down only when it changes by itself: each item a view holds, with its
// place, as the view is about to move, go or be hidden; what the user changes is where the user
// looks.
class AimedPress {
public:
    // Whether a press at `screenPoint`, falling on `hit`, goes where the user aimed.
    static bool lands(const View* hit, const QPointF& screenPoint);

    // Takes down the items `view` shows, and their places, as they are now: the view is about to
    // change by itself. Within one moment of changes only the first state counts (the user sees
    // none of the steps between).
    static void noteLeaving(const View* view);
    // The same for an item `view` showed at `place` on the screen, known by what it showed
    // (`shownItem`): a row whose cell went on to show another.
    static void noteItemLeaving(const View* view, const QString& shownItem, const QRectF& place);
    // Where `rect` of `view` stands on the screen.
    static QRectF placeOnScreen(const View* view, const QRectF& rect);
    // The views are laid out as the user will see them: the changes before were one step.
    static void noteLaidOut();
    // The user pressed or typed in `window`: what then fills an empty place of it is the answer.
    // A press names what it fell on (`pressed`): what comes in its place is no answer to it.
    static void noteInputIn(const Window* window, const View* pressed = nullptr);
    // The user started the client: what its windows show first, and fill in soon after, is the
    // answer to that start.
    static void noteStarted();

    // The item a press on `view` acts on: the nearest view at or around it that shows one.
    static const View* itemOf(const View* view);
    // The item's identity as the user tells it apart: what it shows, with what holds it.
    static QString keyOf(const View* item);
    // An identity of its own for a view that holds items and shows nothing that tells it apart
    // from another of its kind (an alert or a sheet of one layout): each one made is new.
    static QString newItemKey(const QString& kind);

    // How long before a change the user's input may have asked for what fills an empty place.
    static constexpr double kAnswerSeconds = 10;
};

} // namespace ui
