// The games menu's tiles (one icon per game, off, on and selected), its start button, and the game
// host bar's back-to-chat button.
#include "GamePictures.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QRegularExpression>

namespace artwork {

// Named rather than anonymous: the unity build joins these files.
namespace menu_pictures {

// The game's own sign on a tile, in the tile's colours.
void gameSign(QPainter& p, int game, const QRectF& box, bool grey)
{
    // For a grey tile a colour keeps its hue and brightness but only a fifth of its saturation:
    // 200 becomes 40. White paper and thin outlines do not pass through here and look the same on
    // both kinds of tile.
    const auto tone = [grey](const QColor& colour) {
        return grey ? QColor::fromHsv(colour.hsvHue(), colour.hsvSaturation() / 5, colour.value()) : colour;
    };
    // Pen, brush and render hint change below; the matching restore at the end gives the caller
    // its own back.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Signs are placed by fixed distances from the centre, so a larger tile moves a sign without
    // enlarging it. Only the ship's water line follows the width of the box.
    const QPointF m = box.center();
    switch (game) {
    case 10: { // a card with a heart
        p.setPen(QPen(QColor(90, 90, 90), 0.8));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(m.x() - 7, m.y() - 9.5, 14, 19), 2, 2);
        // The path starts at the lower tip, curves up the left side to the notch 3 points above
        // the centre and comes back down the right side as its mirror image.
        QPainterPath heart(QPointF(m.x(), m.y() + 5));
        heart.cubicTo(QPointF(m.x() - 7, m.y()), QPointF(m.x() - 5, m.y() - 6.5), QPointF(m.x(), m.y() - 3));
        heart.cubicTo(QPointF(m.x() + 5, m.y() - 6.5), QPointF(m.x() + 7, m.y()), QPointF(m.x(), m.y() + 5));
        p.setPen(Qt::NoPen);
        p.setBrush(tone(QColor(210, 30, 40)));
        p.drawPath(heart);
        break;
    }
    case 11: { // a ship on a wave
        QPainterPath hull(QPointF(m.x() - 11, m.y()));
        hull.lineTo(m.x() + 11, m.y());
        hull.lineTo(m.x() + 7, m.y() + 6);
        hull.lineTo(m.x() - 8, m.y() + 6);
        hull.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(tone(QColor(110, 120, 135)));
        p.drawPath(hull);
        p.drawRect(QRectF(m.x() - 4, m.y() - 6, 8, 6));
        p.drawRect(QRectF(m.x() - 1, m.y() - 10, 2, 4));
        p.setPen(QPen(tone(QColor(40, 130, 220)), 1.6));
        // The hull ends 6 points below the centre, so this line at 8 runs just beneath it.
        p.drawLine(QPointF(box.left() + 3, m.y() + 8), QPointF(box.right() - 3, m.y() + 8));
        break;
    }
    case 12:
    case 13: { // two men, red and cream or black and white
        const QColor back = game == 12 ? QColor(190, 35, 35) : QColor(40, 36, 34);
        const QColor front = game == 12 ? QColor(245, 238, 215) : QColor(248, 246, 240);
        // The order of the pairs matters: the second man is painted over the first and hides part
        // of it.
        for (const auto& [at, colour] : {std::pair{m + QPointF(-3.5, -3.5), back}, std::pair{m + QPointF(3.5, 3.5), front}}) {
            p.setPen(QPen(QColor(60, 60, 60), 0.8));
            p.setBrush(tone(colour));
            p.drawEllipse(at, 7.5, 7.5);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(at, 4.5, 4.5);
        }
        break;
    }
    case 14: { // two balloons
        for (const auto& [at, colour] : {std::pair{m + QPointF(-4, -3), QColor(230, 50, 60)},
                                         std::pair{m + QPointF(4, -5), QColor(50, 130, 230)}}) {
            p.setPen(QPen(QColor(80, 80, 80), 0.7));
            // The string starts at the balloon's lower edge, 6 points below its middle, and both
            // strings meet 10 points below the centre of the tile.
            p.drawLine(at + QPointF(0, 6), QPointF(m.x(), m.y() + 10));
            p.setBrush(tone(colour));
            p.drawEllipse(at, 5, 6);
        }
        break;
    }
    case 15: { // a cross and a nought
        p.setPen(QPen(tone(QColor(215, 40, 40)), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(m + QPointF(-10, -8), m + QPointF(-2, 0));
        p.drawLine(m + QPointF(-2, -8), m + QPointF(-10, 0));
        p.setPen(QPen(tone(QColor(30, 80, 200)), 2.4));
        p.setBrush(Qt::NoBrush);
        // The nought spans 0.5 to 9.5 points right of the centre and the cross 2 to 10 points left
        // of it, so they do not touch.
        p.drawEllipse(m + QPointF(5, 4), 4.5, 4.5);
        break;
    }
    default:
        break;
    }
    p.restore();
}

// Draws the panel first, then the ring of a selected tile, then the sign on top. Any look other
// than "off" and "selected" gets the plain golden tile.
void tile(Canvas& c, int game, const QString& look)
{
    QPainter& p = c.painter;
    const bool off = look == QLatin1String("off");
    const bool selected = look == QLatin1String("selected");
    const QColor base = off ? QColor(120, 120, 125) : QColor(245, 200, 70);
    roundPanel(p, c.rect().adjusted(0.5, 0.5, -0.5, -0.5), base.lighter(130), base.darker(selected ? 125 : 105),
               selected ? QColor(255, 255, 255) : base.darker(160), 6);
    if (selected) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(40, 160, 230), 2));
        p.setBrush(Qt::NoBrush);
        // The ring is 2 points wide and inset by 1, half its width, so its outer edge meets the
        // picture's edge without being cut.
        p.drawRoundedRect(c.rect().adjusted(1, 1, -1, -1), 6, 6);
        p.restore();
    }
    gameSign(p, game, c.rect().adjusted(3, 3, -3, -3), off);
}

} // namespace menu_pictures

bool drawMenuPicture(Canvas& c, const QString& name)
{
    using namespace menu_pictures;
    QPainter& p = c.painter;
    // The pattern limits the numbers to 10 to 15, the ones gameSign can draw. "12_selected.png"
    // gives game 12 and the look "selected". Being static, it is compiled once.
    static const QRegularExpression tileName(QStringLiteral("^(1[0-5])_(off|on|selected)\\.png$"));
    if (const auto match = tileName.match(name); match.hasMatch()) {
        tile(c, match.captured(1).toInt(), match.captured(2));
        return true;
    }
    if (name == QLatin1String("start_game.png")) {
        // The button gets an empty label because the white triangle takes its place. The triangle
        // has fixed coordinates, 11 to 22 across and 8 to 21 down, and does not follow a change of
        // size in the table.
        glossyButton(p, c.rect(), QColor(40, 160, 70), QString());
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath play(QPointF(11, 8));
        play.lineTo(22, 14.5);
        play.lineTo(11, 21);
        play.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(play);
        return true;
    }
    return false;
}

// Draws in fixed coordinates, so a new size in the table needs new numbers here. The two names
// differ only in the ink's opacity and a faint fill of the bubble.
bool drawBundlePicture(Canvas& c, const QString& name)
{
    if (name != QLatin1String("backto_chat.png") && name != QLatin1String("backto_chat_hover.png"))
        return false;
    // A speech bubble with an arrow back into it, white on the bar (brighter when touched).
    QPainter& p = c.painter;
    const bool hover = name.contains(QLatin1String("hover"));
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = hover ? QColor(255, 255, 255) : QColor(255, 255, 255, 200);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(8, 9, 25, 17), 5, 5);
    QPainterPath tail(QPointF(13, 25));
    tail.lineTo(11, 31);
    tail.lineTo(19, 25);
    tail.closeSubpath();
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(hover ? QBrush(QColor(255, 255, 255, 60)) : QBrush(Qt::NoBrush));
    // The tail starts at 25, inside the bubble that ends at 26. Uniting the overlapping shapes
    // gives one outline, with no line across the root of the tail.
    p.drawPath(bubble.united(tail));
    // A shaft from right to left, then two strokes from its left end that form the arrow's head.
    p.drawLine(QPointF(27, 17.5), QPointF(15, 17.5));
    p.drawLine(QPointF(15, 17.5), QPointF(19, 13.5));
    p.drawLine(QPointF(15, 17.5), QPointF(19, 21.5));
    return true;
}

} // namespace artwork
