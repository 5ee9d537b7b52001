/*
 * Replaces the background of the navigation bars with a flat fill: installing registers a free
 * function as the bars' shared drawer, and that function paints only while a graphics context is
 * current.
 */
#include "Framework/QXFramework/QXNavigationBar/UINavigationBar+CustomDrawing.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/NavigationBar.h"

ui::Color qxNavigationBarFillColor()
{
    return ui::Color::rgb255(48, 48, 55, 1.0);
}

void qxNavigationBarDrawRect(const QRectF& rect)
{
    if (QPainter* painter = ui::graphicsGetCurrentContext())
        painter->fillRect(rect, qxNavigationBarFillColor().qColor());
}

void qxInstallNavigationBarDrawing()
{
    ui::NavigationBar::setBackgroundDrawer(qxNavigationBarDrawRect);
}
