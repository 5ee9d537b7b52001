/*
 * Paints a vertical fade from transparent to the chat background colour, looked up from the theme
 * at each drawing. Without a painter, a theme manager or a valid colour it draws nothing.
 */
#include "modules/chats/input/QXTextInputFadeView.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

#include "platform/ui/GraphicsContext.h"

#include <QLinearGradient>

QXTextInputFadeView::QXTextInputFadeView(const QRectF& frame) : ui::View(frame)
{
}

void QXTextInputFadeView::drawRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    const std::shared_ptr<QXThemeManager> manager = QXAppDelegateServices::sharedThemeManager();
    if (!painter || !manager)
        return;
    const ui::Color background = manager->colorNamed(kQXThemeChatBackgroundColor);
    if (!background.isValid())
        return;
    // Same colour with alpha 0, so only the opacity changes down the band: an opaque background is
    // half opaque at mid-height.
    QColor clear = background.qColor();
    clear.setAlphaF(0);
    // Pad spread would paint outside the band; only the rectangle itself is filled.
    QLinearGradient fade(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()));
    fade.setColorAt(0, clear);
    fade.setColorAt(1, background.qColor());
    painter->fillRect(rect, fade);
}
