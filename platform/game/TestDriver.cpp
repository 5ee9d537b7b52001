/*
 * Turns gestures given in engine points into touches on the director's view. Each gesture fetches
 * the view, converts its points with viewPoint and hands over to the view layer's own driver;
 * without a view it does nothing. Rendering and finding nodes by tag need no touch at all.
 */
#include "platform/game/TestDriver.h"

#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/game/Node.h"
#include "platform/ui/TestDriver.h"

namespace game {

namespace {

ui::View* engineView()
{
    // Asked for anew on each gesture, so a view changed between two gestures is picked up.
    return Director::sharedDirector().view();
}

} // namespace

QPointF TestDriver::viewPoint(const QPointF& enginePoint)
{
    return Director::sharedDirector().convertToUI(enginePoint);
}

void TestDriver::tap(const QPointF& enginePoint)
{
    if (ui::View* view = engineView())
        ui::TestDriver::tap(view, viewPoint(enginePoint));
}

void TestDriver::press(const QPointF& enginePoint, fnd::ManualClock& clock, double seconds)
{
    if (ui::View* view = engineView())
        ui::TestDriver::longPress(view, viewPoint(enginePoint), clock, seconds);
}

void TestDriver::drag(const QPointF& from, const QPointF& to, int steps)
{
    if (ui::View* view = engineView())
        ui::TestDriver::swipe(view, viewPoint(from), viewPoint(to), steps);
}

void TestDriver::touchDown(const QPointF& enginePoint, int finger)
{
    if (ui::View* view = engineView())
        ui::TestDriver::touchDown(view, viewPoint(enginePoint), finger);
}

void TestDriver::touchMove(const QPointF& enginePoint, int finger)
{
    if (ui::View* view = engineView())
        ui::TestDriver::touchMove(view, viewPoint(enginePoint), finger);
}

void TestDriver::touchUp(const QPointF& enginePoint, int finger)
{
    if (ui::View* view = engineView())
        ui::TestDriver::touchUp(view, viewPoint(enginePoint), finger);
}

void TestDriver::pinch(const QPointF& center, qreal fromDistance, qreal toDistance, int steps)
{
    // Only the centre is converted; the two distances go on as given, in the view's units.
    if (ui::View* view = engineView())
        ui::TestDriver::pinch(view, viewPoint(center), fromDistance, toDistance, steps);
}

QImage TestDriver::renderRunningScene(qreal scale)
{
    return Director::sharedDirector().renderScene(scale);
}

Node* TestDriver::nodeForTagPath(Node* root, const std::vector<int>& tags)
{
    // With tags {1, 7} this is the child 7 of the root's child 1. An empty path gives the root
    // itself, and a null root gives null.
    Node* node = root;
    for (int tag : tags) {
        if (!node)
            return nullptr;
        node = node->getChildByTag(tag);
    }
    return node;
}

} // namespace game
