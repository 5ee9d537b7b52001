/*
 * Draws a square icon for an icon name in two steps: the name is sorted into one of four marks,
 * and the mark then decides both the tile's colour and the shape that DemoIconTile calls back for.
 */
#include "tests/peer/DemoNotificationIcons.h"

#include "tests/peer/DemoIconTile.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace peer {

namespace {

enum class Mark { Game, Heart, Folder, Bell };

// The first match wins, in upper or lower case, so a name with both "game" and "disc" gets the
// pad; "life/like" gets the heart, and an empty name falls through to the bell.
Mark markFor(const QString& id)
{
    if (id.contains(QLatin1String("game"), Qt::CaseInsensitive))
        return Mark::Game;
    if (id.contains(QLatin1String("life"), Qt::CaseInsensitive) || id.contains(QLatin1String("like"), Qt::CaseInsensitive))
        return Mark::Heart;
    if (id.contains(QLatin1String("edisc"), Qt::CaseInsensitive) || id.contains(QLatin1String("disc"), Qt::CaseInsensitive))
        return Mark::Folder;
    return Mark::Bell;
}

QColor tileFor(Mark mark)
{
    switch (mark) {
    case Mark::Game: return QColor(40, 120, 200);
    case Mark::Heart: return QColor(220, 70, 90);
    case Mark::Folder: return QColor(230, 150, 30);
    case Mark::Bell: return QColor(60, 140, 110);
    }
    // Reached only by a value outside the enum; with no default label above, a compiler can still
    // warn of a mark left without a colour.
    return QColor(60, 140, 110);
}

// Each mark on a 100-point square.
void drawMark(QPainter& p, Mark mark)
{
    switch (mark) {
    case Mark::Game:
        DemoIconTile::drawGamePad(p, tileFor(Mark::Game));
        break;
    case Mark::Heart: {
        QPainterPath heart;
        heart.moveTo(50, 80);
        heart.cubicTo(18, 58, 14, 38, 28, 28);
        heart.cubicTo(38, 21, 48, 27, 50, 36);
        heart.cubicTo(52, 27, 62, 21, 72, 28);
        heart.cubicTo(86, 38, 82, 58, 50, 80);
        p.drawPath(heart);
        break;
    }
    case Mark::Folder: {
        QPainterPath folder;
        folder.addRoundedRect(QRectF(18, 36, 64, 40), 5, 5);
        folder.addRoundedRect(QRectF(18, 28, 28, 14), 4, 4);
        // The tab (y 28 to 42) overlaps the body (from y 36); under the path's default odd-even
        // fill that strip would stay empty if the outlines were not merged.
        p.drawPath(folder.simplified());
        break;
    }
    case Mark::Bell: {
        QPainterPath bell;
        bell.moveTo(28, 68);
        bell.cubicTo(34, 62, 32, 52, 34, 44);
        bell.cubicTo(36, 32, 44, 26, 50, 26);
        bell.cubicTo(56, 26, 64, 32, 66, 44);
        bell.cubicTo(68, 52, 66, 62, 72, 68);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(QPointF(50, 74), 7, 7);
        p.drawEllipse(QPointF(50, 24), 4, 4);
        break;
    }
    }
}

} // namespace

QImage DemoNotificationIcons::picture(const QString& id, int size)
{
    const Mark mark = markFor(id);
    return DemoIconTile::picture(tileFor(mark), size, 2, [mark](QPainter& painter) { drawMark(painter, mark); });
}

} // namespace peer
