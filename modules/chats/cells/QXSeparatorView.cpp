/*
 * Paints a two-tone rule by filling the upper and lower halves of the view's bounds, looking the
 * theme colours up anew on each draw.
 */
#include "modules/chats/cells/QXSeparatorView.h"

#include "modules/chats/cells/QXChatsCellTheme.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/ui/GraphicsContext.h"

QXSeparatorView::QXSeparatorView(const QRectF& frame) : ui::View(frame)
{
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
}

void QXSeparatorView::drawRect(const QRectF&)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    const QRectF area = bounds();
    const qreal half = area.height() * 0.5;
    painter->fillRect(QRectF(area.x(), area.y(), area.width(), half),
                      qxchatscells::themeColor(kQXThemeChatBottomLineColor).qColor());
    // The rest of the height, not a second half, so the fills meet without a gap: 3 gives 1.5 and
    // 1.5.
    painter->fillRect(QRectF(area.x(), area.y() + half, area.width(), area.height() - half),
                      qxchatscells::themeColor(kQXThemeChatTopLineColor).qColor());
}
