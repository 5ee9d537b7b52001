#include "platform/ui/AimedPress.h"

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QLineF>
#include <QPointer>
#include <QSet>

#include <deque>

namespace ui {

namespace {

// Longer than any change is judged by: an animation and the aiming moment after it.
constexpr double kKeepSeconds = 3;
// Far more than a person sees change in that time; a screen moved by a program frame after frame
// (a scroll it animates) keeps only its latest steps.
constexpr std::size_t kMostSightings = 4096;
// What a view that came this long ago shows has not been seen yet.
constexpr double kStepSeconds = 0.03;
// A place is the same within this many points (rounding of laid-out frames).
constexpr qreal kSamePlace = 0.5;

struct Sighting {
    QString key;
    QRectF place; // on the screen
    UserInput::Moment at;
};

struct Sightings {
    std::deque<Sighting> seen; // oldest first
    // The views taken down, with all they held, since the views were last laid out: the user
    // sees none of the states between, so only the first counts.
    bool inStep = false;
    UserInput::Moment stepStart;
    QSet<const View*> takenInStep;
    UserInput::Moment input;
    QPointer<Window> inputWindow;
    bool inputStartedClient = false; // the input was the start: every window answers it
    // What the user's last input pressed, and where: empty for a key.
    QString pressedKey;
    QRectF pressedPlace;
};

Sightings& sightings()
{
    static Sightings all;
    return all;
}


constexpr QChar kKeySeparator(0x1f);

// One item holds the other (a button in a row): a press on one falls on both.
bool holdsOrIsHeld(const QString& a, const QString& b)
{
    const auto holds = [](const QString& inner, const QString& outer) {
        return inner.size() > outer.size() && inner.endsWith(outer) && inner[inner.size() - outer.size() - 1] == kKeySeparator;
    };
    return a == b || holds(a, b) || holds(b, a);
}

// The item stands where it stood under the pointer: what the pointer lies on did not move, though
// the item may have grown or shrunk from where it stands (a row that takes a description).
bool standsUnderPointer(const QRectF& before, const QRectF& now, const QPointF& pointer)
{
    return QLineF(before.topLeft(), now.topLeft()).length() <= kSamePlace && before.contains(pointer)
           && now.contains(pointer);
}

void takeDown(const View* view, Sightings& all, const UserInput::Moment& now)
{
    // What came in this very step has not been seen yet (a cell made for a row, placed, then
    // faded in).
    if (view->isHidden() || view->alpha() <= 0.01
        || (!view->hasSettledItself() && UserInput::secondsBetween(view->unsettledSince(), now) <= kStepSeconds))
        return;
    if (all.takenInStep.contains(view))
        return;
    all.takenInStep.insert(view);
    if (!view->shownItem().isEmpty())
        all.seen.push_back({AimedPress::keyOf(view), AimedPress::placeOnScreen(view, view->bounds()), now});
    for (const View* subview : view->subviews())
        takeDown(subview, all, now);
}

// Where the item stands as it is seen now, against where it is laid out: apart while it moves.
bool isInFlight(const View* item)
{
    const Window* window = item->window();
    if (!window)
        return false;
    const QPointF centre = item->bounds().center();
    return QLineF(window->convertShownPointFromView(centre, item), item->convertPointToView(centre, nullptr)).length()
           > kSamePlace;
}

// A place that showed nothing to press: nothing that could take the press lies under the view
// that came by itself, in its window (an overlay over a list holds nothing itself) or in the
// windows under it.
bool cameOverNothingToPress(const View* came, const QPointF& screenPoint)
{
    // A window that came itself (the client's first one at its start) lies over the windows
    // under it only.
    Window* window = came->window();
    if (!window || (came->superview() && AimedPress::itemOf(came->superview())))
        return false;
    const auto pressable = [&](View* view, const QPointF& point) {
        const View* under = view->hitTestWithEvent(point, nullptr);
        return under && AimedPress::itemOf(under);
    };
    const QPointF inWindow = window->convertPointFromScreen(screenPoint);
    for (const View* above = came; above->superview(); above = above->superview()) {
        for (View* sibling : above->superview()->subviews()) {
            if (sibling == above)
                break; // what lies above it is not under it
            if (pressable(sibling, sibling->convertShownPointFromView(inWindow, nullptr)))
                return false;
        }
    }
    for (Window* under : Screen::mainScreen().windows()) {
        if (under == window)
            break;
        if (!under->isHidden() && pressable(under, under->convertPointFromScreen(screenPoint)))
            return false;
    }
    return true;
}

// Starts a step of changes, or goes on with the one under way, dropping what is too old to count.
Sightings& sightingsInStep(const UserInput::Moment& now)
{
    Sightings& all = sightings();
    while (!all.seen.empty()
           && (all.seen.size() >= kMostSightings || UserInput::secondsBetween(all.seen.front().at, now) > kKeepSeconds))
        all.seen.pop_front();
    if (!all.inStep || UserInput::secondsBetween(all.stepStart, now) > kKeepSeconds) {
        all.takenInStep.clear();
        all.stepStart = now;
    }
    all.inStep = true;
    return all;
}

} // namespace

const View* AimedPress::itemOf(const View* view)
{
    for (const View* v = view; v; v = v->superview())
        if (!v->shownItem().isEmpty())
            return v;
    return nullptr;
}

QString AimedPress::keyOf(const View* item)
{
    QStringList parts;
    for (const View* v = item; v; v = v->superview())
        if (QString shown = v->shownItem(); !shown.isEmpty())
            parts << std::move(shown);
    return parts.join(kKeySeparator);
}

QRectF AimedPress::placeOnScreen(const View* view, const QRectF& rect)
{
    const Window* window = view->window();
    if (!window)
        return {};
    const QRectF inWindow = view->convertRectToView(rect, nullptr);
    return QRectF(window->convertPointToScreen(inWindow.topLeft()), window->convertPointToScreen(inWindow.bottomRight()));
}

void AimedPress::noteItemLeaving(const View* view, const QString& shownItem, const QRectF& place)
{
    if (shownItem.isEmpty() || place.isEmpty() || !view->window() || view->isHiddenOrHasHiddenAncestor())
        return;
    const UserInput::Moment now = UserInput::now();
    const QString around = keyOf(view);
    sightingsInStep(now).seen.push_back({around.isEmpty() ? shownItem : shownItem + kKeySeparator + around, place, now});
}

void AimedPress::noteLeaving(const View* view)
{
    if (!view->window() || view->isHiddenOrHasHiddenAncestor())
        return;
    const UserInput::Moment now = UserInput::now();
    Sightings& all = sightingsInStep(now);
    takeDown(view, all, now);
}

void AimedPress::noteLaidOut()
{
    sightings().inStep = false;
}

QString AimedPress::newItemKey(const QString& kind)
{
    static quint64 made = 0;
    return QStringLiteral("%1#%2").arg(kind).arg(++made);
}

void AimedPress::noteInputIn(const Window* window, const View* pressed)
{
    Sightings& all = sightings();
    all.input = UserInput::now();
    all.inputWindow = const_cast<Window*>(window);
    all.inputStartedClient = false;
    const View* item = pressed ? itemOf(pressed) : nullptr;
    all.pressedKey = item ? keyOf(item) : QString();
    all.pressedPlace = item ? AimedPress::placeOnScreen(item, item->bounds()) : QRectF();
}

void AimedPress::noteStarted()
{
    noteInputIn(nullptr);
    sightings().inputStartedClient = true;
}

bool AimedPress::lands(const View* hit, const QPointF& screenPoint)
{
    if (!hit || hit->hasSettled())
        return true;
    // A part re-laid inside an item that stood still shows the same item.
    const View* item = itemOf(hit);
    if (!item)
        return false;
    if (item->hasSettled())
        return true;
    if (isInFlight(item))
        return false;
    // Since when what holds the item has been changing by itself, and the highest view that came
    // or moved so.
    UserInput::Moment since = UserInput::now();
    const View* came = nullptr;
    for (const View* v = item; v; v = v->superview()) {
        if (v->hasSettledItself())
            continue;
        came = v;
        if (UserInput::secondsBetween(v->unsettledSince(), since) > 0)
            since = v->unsettledSince();
    }
    const QString key = keyOf(item);
    const QRectF place = AimedPress::placeOnScreen(item, item->bounds());
    const UserInput::Moment now = UserInput::now();
    const double window = UserInput::secondsBetween(since, now) + kStepSeconds;
    bool stoodThere = false;
    for (const Sighting& s : sightings().seen) {
        if (UserInput::secondsBetween(s.at, now) > window)
            continue;
        if (s.key == key) {
            if (!standsUnderPointer(s.place, place, screenPoint))
                return false; // the item itself moved or spread here
            stoodThere = true;
        } else if (!holdsOrIsHeld(s.key, key) && s.place.contains(screenPoint)) {
            return false; // another item was here
        }
    }
    if (stoodThere)
        return true;
    // Nothing known stood at the point: an empty place of the window the user last pressed or
    // typed in, filled while the user waits on it, is the answer the user waits for. What the
    // press itself fell on was no empty place (an alert dismissed bares the one below it).
    const Sightings& all = sightings();
    if (!all.pressedKey.isEmpty() && all.pressedPlace.contains(screenPoint) && !holdsOrIsHeld(all.pressedKey, key))
        return false;
    const double sinceInput = UserInput::secondsBetween(all.input, since);
    const bool answersInput = all.inputStartedClient || (all.inputWindow && came && came->window() == all.inputWindow);
    return came && answersInput && sinceInput >= 0
           && sinceInput <= kAnswerSeconds && cameOverNothingToPress(came, screenPoint);
}

} // namespace ui
