/*
 * Ties a view to the shared director: construction registers it, drawing lends the current painter
 * to the director's scene, and touches go on to the director's dispatcher. Registration gates all
 * of this, so a view that another has replaced draws nothing and passes no touches on.
 */
#include "platform/game/EngineView.h"

#include "platform/game/Director.h"
#include "platform/ui/GraphicsContext.h"

namespace game {

EngineView::EngineView(const QRectF& frame) : ui::View(frame)
{
    setMultipleTouchEnabled(true);
    setClipsToBounds(true);
    setBackgroundColor(ui::Color::blackColor());
    Director::sharedDirector().setView(this);
}

EngineView::~EngineView()
{
    // Another view may have registered since, so the pointer is cleared only while it still names
    // this one.
    if (Director::exists() && Director::sharedDirector().view() == this)
        Director::sharedDirector().setView(nullptr);
}

void EngineView::drawRect(const QRectF&)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    Director& director = Director::sharedDirector();
    if (!painter || director.view() != this)
        return;
    painter->save();
    // The scene's origin lands on the bounds' top-left corner; save and restore keep the shift out
    // of later drawing.
    painter->translate(bounds().topLeft());
    director.drawScene(*painter);
    painter->restore();
}

void EngineView::touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    if (Director::sharedDirector().view() == this)
        Director::sharedDirector().touchDispatcher().touchesBegan(touches, event);
}

void EngineView::touchesMovedWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    if (Director::sharedDirector().view() == this)
        Director::sharedDirector().touchDispatcher().touchesMoved(touches, event);
}

void EngineView::touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    if (Director::sharedDirector().view() == this)
        Director::sharedDirector().touchDispatcher().touchesEnded(touches, event);
}

void EngineView::touchesCancelledWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    if (Director::sharedDirector().view() == this)
        Director::sharedDirector().touchDispatcher().touchesCancelled(touches, event);
}

} // namespace game
