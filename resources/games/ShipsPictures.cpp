// Battleships' pictures: the sea and its grid, the fleet whole and sunk, shots, the mini-map and
// the panels and buttons around them.
#include "GamePictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QtMath>

namespace artwork {

// Named rather than anonymous: the unity build joins these files.
namespace ships_pictures {

// Shared by each call to sea(), so the intro, the battle background and the mini-map's water keep
// the same shading from top to bottom.
const QColor kSeaTop(28, 110, 170);
const QColor kSeaDeep(10, 50, 100);
const QColor kHull(120, 130, 140);
const QColor kAccent(20, 90, 150);
// The sea cells' pitch, and where the battle field's top edge lies below the sea picture's top.
constexpr qreal kCell = 31;
// With kCell it fixes the battle field at 10 × 31 = 310 units a side. The mini-map's grid passes
// its own pitch and count, so a change here does not reach it.
constexpr int kGridCells = 10;

// Fills the box with the gradient, then scatters 40 faint strokes by plain arithmetic, with no
// random numbers, so the same box gives the same sea each time. The width and height must not be
// zero, as both divide in fmod. There is no clipping: a stroke that starts near the right edge can
// run up to 20 units past the box.
void sea(QPainter& p, const QRectF& box)
{
    QLinearGradient water(box.topLeft(), box.bottomLeft());
    water.setColorAt(0, kSeaTop);
    water.setColorAt(1, kSeaDeep);
    p.fillRect(box, water);
    // Soft wave strokes.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1.2));
    for (int i = 0; i < 40; ++i) {
        // The steps of 73 and 41 wrap round the box at different rates, which keeps the strokes
        // from lining up in rows. In a box 320 wide and 480 tall, stroke 5 starts at 365 mod 320 =
        // 45 across and 205 down.
        const qreal x = std::fmod(i * 73.0, box.width()) + box.left();
        const qreal y = std::fmod(i * 41.0, box.height()) + box.top();
        QPainterPath wave(QPointF(x, y));
        // Two curves joined end to end give one ripple 20 units long, a crest and then a trough.
        // The control points lie 3 units off the line, so the curve itself swings by 1.5.
        wave.quadTo(QPointF(x + 5, y - 3), QPointF(x + 10, y));
        wave.quadTo(QPointF(x + 15, y + 3), QPointF(x + 20, y));
        p.drawPath(wave);
    }
    p.restore();
}

// Draws a square grid from its top left corner, with pen changes kept inside save and restore.
void grid(QPainter& p, const QPointF& topLeft, qreal pitch, int cells, const QColor& line)
{
    p.save();
    p.setPen(QPen(line, 0.8));
    // The loop runs to cells inclusive, since ten cells need eleven lines each way to close the
    // far edges. For the battle field, starting at x = 5, the last upright line falls at 5 + 310 =
    // 315.
    for (int i = 0; i <= cells; ++i) {
        p.drawLine(topLeft + QPointF(i * pitch, 0), topLeft + QPointF(i * pitch, cells * pitch));
        p.drawLine(topLeft + QPointF(0, i * pitch), topLeft + QPointF(cells * pitch, i * pitch));
    }
    p.restore();
}

// A warship seen from above, pointing right (or down when vertical), filling the box.
void ship(QPainter& p, QRectF box, int size, bool sunk)
{
    // The turn below changes the painter's coordinate system, so it has to be undone by the
    // restore at the end, or later drawing would come out rotated.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // An upright box is handled by turning the painter a quarter clockwise about the box's centre
    // and swapping the box's sides, so the rest of the method draws just the ship that points
    // right. A 31 × 124 box at the origin becomes 124 × 31 with its left at -46.5 and its top at
    // 46.5. A square box is not turned.
    if (box.height() > box.width()) {
        p.translate(box.center());
        p.rotate(90);
        p.translate(-box.center());
        box = QRectF(box.center().x() - box.height() / 2, box.center().y() - box.width() / 2, box.height(), box.width());
    }
    // The hull is inset more across than along, leaving it slim in its cells. The box has to be
    // over 12 units high for any hull to remain.
    const QRectF hull = box.adjusted(2, 6, -2, -6);
    QPainterPath path;
    // The outline runs clockwise from the stern's upper corner to the pointed bow and back to its
    // starting point. The bow takes 1.2 times the hull's height: in a 31 × 31 box the hull is 19
    // high, the bow 22.8 long, and just 0.2 of straight side is left. A shorter box would make the
    // sides run backwards.
    path.moveTo(hull.left() + 4, hull.top());
    path.lineTo(hull.right() - hull.height() * 1.2, hull.top());
    path.quadTo(QPointF(hull.right() - 2, hull.top() + 1), QPointF(hull.right(), hull.center().y()));
    path.quadTo(QPointF(hull.right() - 2, hull.bottom() - 1), QPointF(hull.right() - hull.height() * 1.2, hull.bottom()));
    path.lineTo(hull.left() + 4, hull.bottom());
    path.quadTo(QPointF(hull.left(), hull.bottom()), QPointF(hull.left(), hull.center().y()));
    path.quadTo(QPointF(hull.left(), hull.top()), QPointF(hull.left() + 4, hull.top()));
    // The gradient and the outline are both derived from this one colour, so a wreck needs no
    // shading of its own.
    const QColor hullColour = sunk ? QColor(70, 55, 50) : kHull;
    QLinearGradient steel(hull.topLeft(), hull.bottomLeft());
    steel.setColorAt(0, hullColour.lighter(140));
    steel.setColorAt(0.5, hullColour);
    steel.setColorAt(1, hullColour.darker(150));
    p.setBrush(steel);
    p.setPen(QPen(hullColour.darker(200), 1));
    p.drawPath(path);
    // Deck: a bridge in the middle and a gun turret per cell.
    const qreal cell = box.width() / size;
    p.setPen(QPen(QColor(40, 40, 45), 0.8));
    // Positions are taken from the box and not from the inset hull, so each fitting sits in the
    // middle of its cell. With size 0 neither this loop nor the flames' loop runs, and the bare
    // hull is drawn.
    for (int i = 0; i < size; ++i) {
        const QPointF centre(box.left() + cell * (i + 0.5), hull.center().y());
        p.setBrush(sunk ? QColor(50, 40, 35) : QColor(90, 98, 108));
        // Integer division puts the bridge in the second cell of a two- or three-cell ship and in
        // the third of a four-cell one. A single-cell ship would lose its one turret to the
        // bridge, hence the test on size.
        if (size > 1 && i == size / 2) {
            p.drawRoundedRect(QRectF(centre.x() - 7, centre.y() - 5, 14, 10), 2, 2);
            p.setBrush(sunk ? QColor(60, 30, 20) : QColor(200, 205, 210));
            p.drawRect(QRectF(centre.x() - 3, centre.y() - 3, 6, 6));
        } else {
            p.drawEllipse(centre, 4.5, 4.5);
            // The barrel starts at the turret's centre and points to the bow, showing 4.5 units
            // beyond the disc.
            p.drawRect(QRectF(centre.x(), centre.y() - 1, 9, 2));
        }
    }
    if (sunk) {
        // Scorch and flames over the wreck.
        for (int i = 0; i < size; ++i) {
            // The flames shift 3 units left in even cells and right in odd ones, so that they do
            // not form an even row over the turrets.
            const QPointF centre(box.left() + cell * (i + 0.5) + (i % 2 ? 3 : -3), hull.center().y());
            // The gradient's radius equals the ellipse's and its last stop is fully clear, so the
            // fire fades out at the rim. A pen would draw a hard ring there.
            QRadialGradient fire(centre, 9);
            fire.setColorAt(0, QColor(255, 230, 80, 230));
            fire.setColorAt(0.45, QColor(240, 90, 20, 200));
            fire.setColorAt(1, QColor(80, 20, 0, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(fire);
            p.drawEllipse(centre, 9, 9);
        }
    }
    p.restore();
}

// Draws the disc behind the help and buoy buttons. It does not restore the painter: antialiasing
// stays on, and the pen and brush stay changed for whatever the caller draws on top.
void roundButton(Canvas& c, const QColor& colour)
{
    QPainter& p = c.painter;
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 2 leaves room for the shadow, which is drawn first and 1.5 units lower, so it
    // still ends inside the canvas.
    const QRectF disc = c.rect().adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawEllipse(disc.translated(0, 1.5));
    // The gradient's centre lies up and to the left of the disc's, which makes the button look lit
    // from that side.
    QRadialGradient fill(disc.center() - QPointF(5, 6), disc.width() * 0.75);
    fill.setColorAt(0, colour.lighter(160));
    fill.setColorAt(1, colour.darker(120));
    p.setBrush(fill);
    p.setPen(QPen(colour.darker(180), 1));
    p.drawEllipse(disc);
}

// The measurements, pen widths apart, are fractions of size about the given point, so one drawing
// serves the crosshair at 18, the marked field at 22 and the button at 24. Unlit, the body turns
// grey and the glow is left out.
void buoy(QPainter& p, const QPointF& c, qreal size, bool lit)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red = lit ? QColor(230, 40, 30) : QColor(140, 140, 140);
    QPainterPath body;
    // The body is wider at the foot than at the top: at size 22 it is 15.4 across below and 6.6
    // above.
    body.moveTo(c.x() - size * 0.35, c.y() + size * 0.3);
    body.lineTo(c.x() - size * 0.15, c.y() - size * 0.35);
    body.lineTo(c.x() + size * 0.15, c.y() - size * 0.35);
    body.lineTo(c.x() + size * 0.35, c.y() + size * 0.3);
    body.closeSubpath();
    p.setPen(QPen(red.darker(180), 0.8));
    p.setBrush(red);
    p.drawPath(body);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(c.x() - size * 0.26, c.y() - size * 0.05, size * 0.52, size * 0.14));
    if (lit) {
        // The lamp is centred above the body's top, and its glow reaches 0.75 of size over the
        // given point, 16.5 units at size 22. Allow for that when placing a buoy near an edge.
        QRadialGradient glow(QPointF(c.x(), c.y() - size * 0.45), size * 0.3);
        glow.setColorAt(0, QColor(255, 250, 160));
        glow.setColorAt(1, QColor(255, 200, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(c.x(), c.y() - size * 0.45), size * 0.3, size * 0.3);
    }
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.drawLine(QPointF(c.x() - size * 0.45, c.y() + size * 0.38), QPointF(c.x() + size * 0.45, c.y() + size * 0.38));
    p.restore();
}

// Draws the aiming mark around the canvas centre in fixed units. The arms reach 44 from the
// centre, so the whole mark needs a canvas of at least 88 × 88.
void crosshair(Canvas& c, bool withBuoy)
{
    QPainter& p = c.painter;
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(c.w() / 2, c.h() / 2);
    const QColor red(255, 60, 40);
    p.setBrush(Qt::NoBrush);
    // The dark ring goes under the red one and is 1.5 wider, so 0.75 of it shows on either side
    // and keeps the red readable on a light ground.
    p.setPen(QPen(QColor(0, 0, 0, 90), 3.5));
    p.drawEllipse(centre, 30, 30);
    p.setPen(QPen(red, 2));
    p.drawEllipse(centre, 30, 30);
    p.drawEllipse(centre, 12, 12);
    // Each arm starts 6 units out, which leaves the aimed point open, then crosses both rings and
    // passes the outer one by 14.
    for (const QPointF& d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
        p.drawLine(centre + d * 6, centre + d * 44);
    if (withBuoy)
        buoy(p, centre + QPointF(28, -28), 18, true);
}

// The help page's text, one list item for each rule. Adjacent literals join into one string, so a
// line break inside an item does not start a new one. The fleet described covers 4 + 2 × 3 + 3 × 2
// + 4 × 1 = 20 of the 100 cells.
QStringList shipsRules()
{
    return {
        QStringLiteral("Każdy gracz ukrywa na swoim morzu 10 × 10 flotę: jeden czteromasztowiec, dwa "
                       "trójmasztowce, trzy dwumasztowce i cztery jednomasztowce."),
        QStringLiteral("Ustawianie: przeciągnij statek z dolnego pola na morze. Przycisk ze strzałkami "
                       "obraca ostatnio wybrany statek. Statki nie mogą się stykać, nawet rogami."),
        QStringLiteral("Gdy cała flota stoi, dotknij „Rozpocznij grę”."),
        QStringLiteral("Bitwa: dotknij pola na morzu przeciwnika, aby oddać strzał. Trafienie daje "
                       "kolejny strzał, pudło oddaje ruch. Boja pozwala oznaczyć pola bez statków."),
        QStringLiteral("Mapka w rogu pokazuje drugie morze; dotknij jej, aby się przełączyć. Wygrywa ten, "
                       "kto pierwszy zatopi całą flotę przeciwnika."),
    };
}

} // namespace ships_pictures

// Picks the drawing by exact, case-sensitive file name and fits it to the canvas it is given. It
// returns true once a picture is drawn, and false for an unknown name with the canvas untouched.
// The painter's state is not restored on return.
bool drawShipsPicture(Canvas& c, const QString& name)
{
    using namespace ships_pictures;
    QPainter& p = c.painter;
    // Both patterns are static, so they are built on the first call and reused. They are anchored
    // at both ends and take a single digit.
    static const QRegularExpression spinnerName(QStringLiteral("^spinner_ships_(\\d)\\.png$"));
    static const QRegularExpression shipName(
        QStringLiteral("^(?:bottom_area_ship_(\\d)(p?)|ships_statek_(\\d)_zatopiony(_pion)?)\\.png$"));
    if (const auto match = spinnerName.match(name); match.hasMatch()) {
        spinnerFrame(p, c.rect(), match.captured(1).toInt(), 7, Qt::white);
        return true;
    }
    if (const auto match = shipName.match(name); match.hasMatch()) {
        // The group for a wreck's size is empty when the other half of the pattern matched, so it
        // also tells sunk from whole: bottom_area_ship_3p.png gives a whole ship of 3,
        // ships_statek_4_zatopiony.png a wreck of 4. The suffixes p and _pion are not read,
        // because ship() takes its direction from the canvas; an upright picture needs a canvas
        // taller than it is wide.
        const bool sunk = !match.captured(3).isEmpty();
        const int size = (sunk ? match.captured(3) : match.captured(1)).toInt();
        ship(p, c.rect(), size, sunk);
        return true;
    }
    if (name == QLatin1String("intro_ships.png")) {
        QLinearGradient sky(0, 0, 0, c.h() * 0.45);
        sky.setColorAt(0, QColor(250, 170, 90));
        sky.setColorAt(1, QColor(255, 225, 170));
        p.fillRect(QRectF(0, 0, c.w(), c.h() * 0.45), sky);
        // The sea starts at the same 0.45 of the height where the sky ends, so the two must be
        // changed together.
        sea(p, QRectF(0, c.h() * 0.45, c.w(), c.h() * 0.55));
        // Drawn after the sea, with its box starting 12 units above the horizon, so the ship
        // overlaps both sky and water.
        ship(p, QRectF(60, c.h() * 0.45 - 12, 200, 40), 4, false);
        shadowedText(p, QRectF(0, 40, c.w(), 60), QStringLiteral("Statki"), 44, Qt::white);
    } else if (name == QLatin1String("bg_ships.png")) {
        sea(p, c.rect());
        // The battle field's grid: ten rows from just under the picture's top.
        const qreal top = c.h() - (105 + kGridCells * kCell);
        // The field is placed from the bottom of the picture, leaving 105 units below it. On a
        // canvas 420 high the top is 420 - 415 = 5 and the bottom 315.
        const QRectF field(5, top, kGridCells * kCell, kGridCells * kCell);
        p.fillRect(field, QColor(255, 255, 255, 18));
        grid(p, field.topLeft(), kCell, kGridCells, QColor(200, 230, 255, 110));
        // The bottom area's deck.
        QLinearGradient deck(0, field.bottom() + 2, 0, c.h());
        deck.setColorAt(0, QColor(60, 70, 80));
        deck.setColorAt(1, QColor(30, 35, 42));
        // The sea was painted over the whole picture, so the deck has to come later to cover its
        // lower part. It starts 2 units below the field, which keeps the grid's last line visible.
        p.fillRect(QRectF(0, field.bottom() + 2, c.w(), c.h() - field.bottom() - 2), deck);
        p.fillRect(QRectF(0, field.bottom() + 2, c.w(), 1), QColor(255, 255, 255, 60));
    } else if (name == QLatin1String("field_sink.png")) {
        // A sunk cell is opaque and fills the whole square. The missed, hit, marked and occ
        // squares are translucent and inset by 1, so what lies beneath shows through and around
        // them.
        p.fillRect(c.rect(), QColor(60, 30, 25));
        p.setPen(QPen(QColor(240, 90, 20), 2));
        p.drawLine(QPointF(6, 6), QPointF(c.w() - 6, c.h() - 6));
        p.drawLine(QPointF(c.w() - 6, 6), QPointF(6, c.h() - 6));
    } else if (name == QLatin1String("field_missed.png")) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(c.rect().adjusted(1, 1, -1, -1), QColor(170, 210, 240, 120));
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c.rect().center(), 9, 9);
        p.setBrush(Qt::white);
        p.drawEllipse(c.rect().center(), 3, 3);
    } else if (name == QLatin1String("field_hited.png")) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(c.rect().adjusted(1, 1, -1, -1), QColor(120, 30, 20, 200));
        QRadialGradient blast(c.rect().center(), 14);
        blast.setColorAt(0, QColor(255, 240, 120));
        blast.setColorAt(0.5, QColor(250, 110, 20));
        blast.setColorAt(1, QColor(200, 30, 10, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(blast);
        p.drawEllipse(c.rect().center(), 14, 14);
        // The cross goes over the blast, and round caps soften the ends of its thick strokes.
        p.setPen(QPen(QColor(90, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 9), QPointF(c.w() - 9, c.h() - 9));
        p.drawLine(QPointF(c.w() - 9, 9), QPointF(9, c.h() - 9));
    } else if (name == QLatin1String("field_marked.png")) {
        p.fillRect(c.rect().adjusted(1, 1, -1, -1), QColor(255, 255, 255, 40));
        buoy(p, c.rect().center(), 22, true);
    } else if (name == QLatin1String("field_occ.png")) {
        p.fillRect(c.rect().adjusted(1, 1, -1, -1), QColor(220, 40, 30, 170));
        p.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
        p.drawLine(QPointF(8, 8), QPointF(c.w() - 8, c.h() - 8));
        p.drawLine(QPointF(c.w() - 8, 8), QPointF(8, c.h() - 8));
    } else if (name == QLatin1String("aim.png") || name == QLatin1String("aim_boja.png")) {
        crosshair(c, name == QLatin1String("aim_boja.png"));
    } else if (name == QLatin1String("ostatniruch.png") || name == QLatin1String("ostatniruch_minimapa.png")) {
        p.setRenderHint(QPainter::Antialiasing);
        // One drawing serves both sizes of frame: a canvas over 20 wide gets the thick line, a
        // smaller one the thin line.
        const qreal pen = c.w() > 20 ? 2.5 : 1.2;
        p.setPen(QPen(QColor(255, 220, 40), pen));
        p.setBrush(Qt::NoBrush);
        // A stroke is centred on its rectangle's edge, so the inset of half the pen, 1.25 for the
        // thick one, keeps the full line inside the canvas.
        p.drawRect(c.rect().adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
    } else if (name == QLatin1String("bottom_area_intro.png")) {
        // The harbour the fleet is dragged from, and the turn button at its right end.
        roundPanel(p, QRectF(0, 4, c.w() - 44, c.h() - 8), QColor(40, 90, 130, 220), QColor(20, 50, 80, 220),
                   QColor(150, 200, 240), 8);
        // The button starts 40 units from the right edge and the panel ends at 44, which leaves a
        // gap of 4 between them.
        const QRectF turn(c.w() - 40, c.h() - 50, 40, 40);
        glossyButton(p, turn, QColor(230, 150, 30), QString());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QRectF arc = turn.adjusted(10, 9, -10, -11);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right. This arc
        // starts at 30° and runs 270°, leaving a quarter open on the right; the arrow tip below
        // sits next to the starting point.
        p.drawArc(arc, 30 * 16, 270 * 16);
        const QPointF tip(arc.right() - 1, arc.center().y() - 5);
        p.drawLine(tip, tip + QPointF(-5, -1));
        p.drawLine(tip, tip + QPointF(1, -5));
    } else if (name == QLatin1String("start_game_panel.png")) {
        glossyButton(p, c.rect(), QColor(40, 160, 70), QStringLiteral("Rozpocznij grę"));
    } else if (name == QLatin1String("minimap_panel_water.png")) {
        sea(p, c.rect());
        // The half-unit start puts the thin lines on pixel centres. Ten cells of 10 end at 100.5,
        // which fits water 101 units wide.
        grid(p, QPointF(0.5, 0.5), 10, 10, QColor(200, 230, 255, 90));
    } else if (name == QLatin1String("minimap_panel.png")) {
        // A frame round the mini-map's water (5, 5, 101 × 101 from the bottom left) and the deck beside it.
        p.setRenderHint(QPainter::Antialiasing);
        // The hole is cut out of the path instead of being painted over, so nothing is drawn there
        // and the water beneath can show. Both rectangles hang from the canvas's bottom and must
        // move together.
        QPainterPath frame;
        frame.addRoundedRect(QRectF(1, c.h() - 110, 110, 109), 6, 6);
        QPainterPath hole;
        hole.addRect(QRectF(5, c.h() - 106, 101, 101));
        p.setPen(QPen(QColor(20, 25, 30), 1));
        p.setBrush(QColor(150, 160, 170));
        p.drawPath(frame.subtracted(hole));
    } else if (name == QLatin1String("minimap_miss.png")) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(c.rect().center(), 2, 2);
    } else if (name == QLatin1String("minimap_hit.png")) {
        p.fillRect(c.rect().adjusted(1, 1, -1, -1), QColor(240, 90, 20));
    } else if (name == QLatin1String("minimap_sink.png")) {
        p.fillRect(c.rect().adjusted(1, 1, -1, -1), QColor(90, 20, 15));
        p.setPen(QPen(QColor(255, 150, 60), 1));
        // The cross uses fixed points from 2 to 8, which suit a 10-unit cell, the pitch of the
        // mini-map's grid.
        p.drawLine(QPointF(2, 2), QPointF(8, 8));
        p.drawLine(QPointF(8, 2), QPointF(2, 8));
    } else if (name == QLatin1String("my_turn_panel.png") || name == QLatin1String("opp_turn_panel.png")) {
        const bool mine = name.startsWith(QLatin1String("my"));
        roundPanel(p, c.rect(), QColor(50, 60, 72), QColor(28, 34, 42), QColor(140, 160, 180), 7);
        // One colour serves the lamp and the text, green for the player's own turn and amber for
        // the opponent's.
        const QColor light = mine ? QColor(60, 220, 90) : QColor(240, 170, 40);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(light.darker(160), 0.8));
        p.setBrush(light);
        p.drawEllipse(QPointF(c.w() - 12, 12), 5, 5);
        // The text box ends 18 units from the right edge and the lamp begins at 17, so a long
        // caption cannot run under the lamp.
        fittedText(p, QRectF(8, 3, c.w() - 26, 18), mine ? QStringLiteral("Twój ruch") : QStringLiteral("Ruch przeciwnika"),
                   12, light);
    } else if (name == QLatin1String("help.png")) {
        roundButton(c, QColor(40, 110, 190));
        fittedText(p, c.rect().adjusted(8, 8, -8, -8), QStringLiteral("?"), 22, Qt::white);
    } else if (name == QLatin1String("boja_on.png") || name == QLatin1String("boja_off.png")) {
        const bool on = name == QLatin1String("boja_on.png");
        roundButton(c, on ? QColor(30, 130, 180) : QColor(110, 115, 120));
        buoy(p, c.rect().center() + QPointF(0, 1), 24, on);
    } else if (name == QLatin1String("ships_info.png")) {
        helpPage(p, c.rect(), kAccent, QStringLiteral("Statki – zasady gry"), shipsRules());
    } else if (name == QLatin1String("ships_popup.png")) {
        popUpWindow(p, c.rect(), kAccent);
    } else if (name == QLatin1String("ships_popup_btn.png")) {
        choiceButton(p, c.rect(), Choice::Again);
    } else if (name == QLatin1String("ships_button_yes.png")) {
        choiceButton(p, c.rect(), Choice::Yes);
    } else if (name == QLatin1String("ships_button_no.png")) {
        choiceButton(p, c.rect(), Choice::No);
    } else if (name == QLatin1String("ships_anuluj.png") || name == QLatin1String("ships_anuluj_s.png")) {
        // Both cancel pictures share one drawing; the _s ending is passed on as a flag.
        choiceButton(p, c.rect(), Choice::Cancel, name.endsWith(QLatin1String("_s.png")));
    } else if (name == QLatin1String("ships_pokazinnegry.png")) {
        choiceButton(p, c.rect(), Choice::OtherGames);
    } else if (name == QLatin1String("ships_zamknij.png")) {
        choiceButton(p, c.rect(), Choice::Close);
    } else {
        return false;
    }
    return true;
}

} // namespace artwork
