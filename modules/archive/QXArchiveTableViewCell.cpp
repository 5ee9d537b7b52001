/*
 * Draws the separators of an archive row itself, one line along the top edge and one along the
 * bottom. The drawTopLine_ flag doesn't switch the top line off: it only picks its colour, so both
 * lines are drawn either way. Colours are looked up in the shared theme manager at each drawing
 * and none is kept here.
 */
#include "modules/archive/QXArchiveTableViewCell.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"

#include <QPainter>
#include <QPen>

QXArchiveTableViewCell::QXArchiveTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
}

// Redraws only on a real change, so a reused row given the same flag costs nothing.
void QXArchiveTableViewCell::setDrawTopLine(bool draw)
{
    if (drawTopLine_ == draw)
        return;
    drawTopLine_ = draw;
    setNeedsDisplay();
}

std::shared_ptr<QXThemeManager> QXArchiveTableViewCell::themeManager() const
{
    return QXAppDelegateServices::sharedThemeManager();
}

ui::Color QXArchiveTableViewCell::topLineColor() const
{
    const auto manager = themeManager();
    if (!manager)
        return ui::Color();
    return manager->colorNamed(drawTopLine_ ? kQXThemeArchiveCellTopLineColor : kQXThemeArchiveCellBottomLineColor);
}

void QXArchiveTableViewCell::drawRect(const QRectF& rect)
{
    // The base class paints first, so that the separators end up above its drawing.
    ui::TableViewCell::drawRect(rect);
    QPainter* painter = ui::graphicsGetCurrentContext();
    const auto manager = themeManager();
    if (!painter || !manager)
        return;
    const qreal lineWidth = contentScaleFactor();
    painter->save();
    painter->setPen(QPen(topLineColor().brush(), lineWidth));
    painter->drawLine(QPointF(rect.left(), rect.top()), QPointF(rect.right(), rect.top()));
    painter->setPen(QPen(manager->colorNamed(kQXThemeArchiveCellBottomLineColor).brush(), lineWidth));
    painter->drawLine(QPointF(rect.left(), rect.bottom()), QPointF(rect.right(), rect.bottom()));
    painter->restore();
}
