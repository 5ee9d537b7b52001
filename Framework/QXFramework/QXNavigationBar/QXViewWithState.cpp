/*
 * Moves a view up or down and back by setting its frame. saveSize() has to come before
 * restoreSize() or unrollView(): until then the saved frame is empty and at 0, 0.
 */
#include "Framework/QXFramework/QXNavigationBar/QXViewWithState.h"

QXViewWithState::QXViewWithState(const QRectF& frame) : ui::View(frame)
{
}

void QXViewWithState::saveSize()
{
    originalSize_ = frame();
}

void QXViewWithState::restoreSize()
{
    setFrame(originalSize_);
}

void QXViewWithState::rollUpView(qreal y)
{
    QRectF f = frame();
    f.moveTop(y);
    setFrame(f);
}

void QXViewWithState::moveView(qreal y)
{
    rollUpView(y);
}

void QXViewWithState::unrollView()
{
    QRectF f = frame();
    f.moveTop(originalSize_.y());
    setFrame(f);
}
