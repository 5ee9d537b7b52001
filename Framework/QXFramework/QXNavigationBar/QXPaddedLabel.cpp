/*
 * Replaces the label's own drawing: the text colour becomes the context's fill before the text is
 * drawn, and without a current context nothing happens.
 */
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"

#include "platform/ui/GraphicsContext.h"

QXPaddedLabel::QXPaddedLabel(const QRectF& frame) : ui::Label(frame)
{
}

void QXPaddedLabel::drawRect(const QRectF& rect)
{
    if (!ui::graphicsGetCurrentContext())
        return;
    textColor().setFill();
    ui::drawAtPointForWidthWithFontLineBreakMode(text(), QPointF(0, -2), rect.width(), font(),
                                                 ui::LineBreakMode::TailTruncation);
}
