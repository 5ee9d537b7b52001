// Five in a row's pictures: squared paper in a wooden frame, pen doodles, crosses and noughts drawn
// stroke by stroke, the winning lines, the panel, the turn fields and the pop-ups.
#include "GamePictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QtMath>

namespace artwork {

// Named rather than anonymous: the unity build joins these files.
namespace five_in_a_row_pictures {

// The cross player's winning line is the blue one, the nought player's the red one.
const QColor kCrossInk(30, 80, 200);
// Also the colour of the spinner, so changing it alters more than the noughts and the red line.
const QColor kNoughtInk(215, 40, 40);
const QColor kPaper(252, 250, 240);
const QColor kPaperLine(150, 190, 230);
// Partly transparent, so doodle lines look darker where separate strokes meet or cross.
const QColor kPencil(60, 80, 140, 170);
const QColor kWood(150, 100, 55);
const QColor kAccent(60, 100, 170);

// Shades a strip dark at both edges and light along its middle, like a rounded beam. With `across`
// set, the shading runs from left to right and the grain lines stand upright; otherwise the
// shading runs from top to bottom and the grain lies flat. Both must follow the same flag, or the
// grain would cut across the beam.
void woodGrain(QPainter& p, const QRectF& box, const QColor& base, bool across)
{
    QLinearGradient fill(box.topLeft(), across ? box.topRight() : box.bottomLeft());
    fill.setColorAt(0, base.darker(115));
    fill.setColorAt(0.5, base.lighter(115));
    fill.setColorAt(1, base.darker(115));
    p.fillRect(box, fill);
    p.save();
    // The pen's default square caps reach a little past the ends of each line, and the clip keeps
    // them inside the box.
    p.setClipRect(box);
    p.setPen(QPen(QColor(60, 30, 10, 40), 0.8));
    // The spacing is fixed at 3.3 points, so the number of lines follows the size: 20 points take
    // six, from 1.5 to 18. A strip of 1.5 points or less gets none.
    for (qreal t = 1.5; t < (across ? box.width() : box.height()); t += 3.3) {
        if (across)
            p.drawLine(QPointF(box.left() + t, box.top()), QPointF(box.left() + t, box.bottom()));
        else
            p.drawLine(QPointF(box.left(), box.top() + t), QPointF(box.right(), box.top() + t));
    }
    p.restore();
}

// A nought drawn as far as `part` of its stroke (1 to 5 fifths).
void nought(QPainter& p, const QRectF& cell, int part, qreal pen)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kNoughtInk, pen, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // A margin of a fifth on each side: in a 36-point cell the ring is 21.6 points across, and the
    // pen adds half its width outside that.
    const QRectF ring = cell.adjusted(cell.width() * 0.2, cell.height() * 0.2, -cell.width() * 0.2, -cell.height() * 0.2);
    // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock, so the
    // stroke starts just left of the top and the minus sign makes it run clockwise. Each part adds
    // 72 degrees; the fifth asks for 20 more, 380 in all, so that the ring closes.
    p.drawArc(ring, 100 * 16, -int(part * 360 * 16 / 5 + (part == 5 ? 20 * 16 : 0)));
    p.restore();
}

// A cross drawn as far as `part` of its two strokes.
void cross(QPainter& p, const QRectF& cell, int part, qreal pen)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kCrossInk, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = cell.adjusted(cell.width() * 0.22, cell.height() * 0.22, -cell.width() * 0.22, -cell.height() * 0.22);
    // The two strokes share the five parts equally, 2.5 each. Part 1 draws 0.4 of the first stroke
    // and part 2 draws 0.8; part 3 completes it and begins the second with 0.2, part 4 gives 0.6
    // and part 5 the whole cross. The limits keep either share from passing the end or going below
    // zero.
    const qreal first = std::min(1.0, part / 2.5);
    const qreal second = std::max(0.0, (part - 2.5) / 2.5);
    p.drawLine(box.topLeft(), box.topLeft() + (box.bottomRight() - box.topLeft()) * first);
    // With round caps a line of no length would still leave a dot in the upper right corner,
    // before the second stroke has begun.
    if (second > 0)
        p.drawLine(box.topRight(), box.topRight() + (box.bottomLeft() - box.topRight()) * second);
    p.restore();
}

// Sets the painter up for pencil lines and leaves it that way, with no save of its own. The shapes
// drawn after it, stickFigure() included, depend on this pen and on the empty brush.
void pen(QPainter& p, qreal width = 1.6)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kPencil, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

// Draws with whatever pen is set. `at` is a point in the lower body: the head's top is 24 points
// above it and the feet 20 below. A positive armUp lifts the hands above the shoulders, zero holds
// the arms level and a negative one lets them hang.
void stickFigure(QPainter& p, const QPointF& at, qreal armUp, qreal legSpread)
{
    // With its centre at -18 and radius 6, the head ends at -12, exactly where the body begins.
    p.drawEllipse(at + QPointF(0, -18), 6, 6);
    p.drawLine(at + QPointF(0, -12), at + QPointF(0, 6));
    p.drawLine(at + QPointF(0, -6), at + QPointF(-10, -6 - armUp));
    p.drawLine(at + QPointF(0, -6), at + QPointF(10, -6 - armUp));
    p.drawLine(at + QPointF(0, 6), at + QPointF(-legSpread, 20));
    p.drawLine(at + QPointF(0, 6), at + QPointF(legSpread, 20));
}

// Most shapes have fixed coordinates meant for a picture of 60 by 60 points; the others are placed
// from its middle. An unknown word draws nothing. Pen, brush and font are left changed, so a
// caller that goes on painting has to save the painter first.
void doodle(Canvas& c, const QString& what)
{
    QPainter& p = c.painter;
    pen(p);
    const QPointF m(c.w() / 2, c.h() / 2);
    if (what == QLatin1String("abc")) {
        p.setFont(textFont(22, false));
        p.setPen(kPencil);
        p.save();
        // Moving to the middle before turning makes the word tilt about its own centre, as the
        // text box is laid evenly round the origin. The negative angle lifts the right end.
        p.translate(m);
        p.rotate(-12);
        p.drawText(QRectF(-30, -20, 60, 40), Qt::AlignCenter, QStringLiteral("abc"));
        p.restore();
    } else if (what == QLatin1String("astro")) {
        p.drawEllipse(m + QPointF(0, -12), 11, 11);
        p.drawRoundedRect(QRectF(m.x() - 7, m.y() - 17, 14, 9), 3, 3);
        // The body's top is at -1, where the head of radius 11 round -12 ends.
        p.drawRoundedRect(QRectF(m.x() - 10, m.y() - 1, 20, 20), 5, 5);
        p.drawLine(m + QPointF(-10, 4), m + QPointF(-18, 14));
        p.drawLine(m + QPointF(10, 4), m + QPointF(18, -4));
        p.drawEllipse(QPointF(8, 10), 1.5, 1.5);
        p.drawEllipse(QPointF(50, 48), 1.5, 1.5);
    } else if (what == QLatin1String("dog")) {
        p.drawEllipse(QRectF(14, 26, 30, 16));
        p.drawEllipse(QPointF(44, 24), 8, 7);
        p.drawLine(QPointF(49, 20), QPointF(52, 14));
        // The four legs start at slightly different heights, 39 to 41, because the belly is an
        // ellipse that rises towards its ends; all of them stop at 50.
        p.drawLine(QPointF(18, 40), QPointF(16, 50));
        p.drawLine(QPointF(26, 41), QPointF(26, 50));
        p.drawLine(QPointF(34, 41), QPointF(34, 50));
        p.drawLine(QPointF(40, 39), QPointF(42, 50));
        p.drawLine(QPointF(15, 30), QPointF(6, 22));
    } else if (what == QLatin1String("fish")) {
        QPainterPath body(QPointF(10, 30));
        // A quadratic curve goes only halfway to its control point: from 30 towards 12 it gets to
        // 21, and the lower one to 39. The tail's tips use those same two heights, so body and
        // tail are equally tall.
        body.quadTo(QPointF(28, 12), QPointF(46, 30));
        body.quadTo(QPointF(28, 48), QPointF(10, 30));
        p.drawPath(body);
        p.drawLine(QPointF(46, 30), QPointF(55, 21));
        p.drawLine(QPointF(46, 30), QPointF(55, 39));
        p.drawLine(QPointF(55, 21), QPointF(55, 39));
        p.drawEllipse(QPointF(18, 28), 1.6, 1.6);
    } else if (what == QLatin1String("ludek1")) {
        stickFigure(p, m + QPointF(0, 6), 0, 6);
    } else if (what == QLatin1String("ludek2")) {
        stickFigure(p, m + QPointF(0, 6), 10, 8);
    } else if (what == QLatin1String("ludek3")) {
        stickFigure(p, m + QPointF(0, 6), -8, 4);
        p.drawLine(m + QPointF(-8, -17), m + QPointF(8, -17));
    } else if (what == QLatin1String("rocket")) {
        QPainterPath body(QPointF(30, 6));
        // The right side and the left are mirrored about x 30, control points 42 and 18, corners
        // 38 and 22. Moving one side needs the same move on the other.
        body.quadTo(QPointF(42, 18), QPointF(38, 42));
        body.lineTo(QPointF(22, 42));
        body.quadTo(QPointF(18, 18), QPointF(30, 6));
        p.drawPath(body);
        p.drawEllipse(QPointF(30, 22), 4, 4);
        p.drawLine(QPointF(22, 36), QPointF(14, 46));
        p.drawLine(QPointF(38, 36), QPointF(46, 46));
        p.drawLine(QPointF(26, 46), QPointF(24, 54));
        p.drawLine(QPointF(30, 46), QPointF(30, 56));
        p.drawLine(QPointF(34, 46), QPointF(36, 54));
    } else if (what == QLatin1String("run")) {
        p.drawEllipse(QPointF(34, 12), 6, 6);
        p.drawLine(QPointF(32, 18), QPointF(26, 36));
        p.drawLine(QPointF(30, 24), QPointF(42, 30));
        p.drawLine(QPointF(30, 24), QPointF(18, 22));
        p.drawLine(QPointF(26, 36), QPointF(38, 46));
        p.drawLine(QPointF(26, 36), QPointF(14, 48));
        p.drawLine(QPointF(4, 30), QPointF(12, 30));
        p.drawLine(QPointF(6, 38), QPointF(14, 38));
    } else if (what == QLatin1String("strong")) {
        // Shifted to (30, 38) in a 60-point picture and with arms raised by 12, the figure has its
        // hands at y 20, close under the bar at 16.
        stickFigure(p, m + QPointF(0, 8), 12, 8);
        p.drawLine(QPointF(8, 16), QPointF(52, 16));
        // Only now, after the figure and the bar, is the brush filled; the two weights are the
        // only solid shapes here.
        p.setBrush(kPencil);
        p.drawRect(QRectF(6, 10, 5, 12));
        p.drawRect(QRectF(49, 10, 5, 12));
    } else if (what == QLatin1String("tank")) {
        p.drawRoundedRect(QRectF(8, 34, 44, 12), 6, 6);
        p.drawRect(QRectF(14, 24, 28, 10));
        p.drawLine(QPointF(42, 28), QPointF(56, 24));
        // The added 1 puts the wheels at 16, 25, 34 and 43, inside the track that runs from 8 to
        // 52.
        for (qreal x : {15.0, 24.0, 33.0, 42.0})
            p.drawEllipse(QPointF(x + 1, 40), 3, 3);
    } else if (what == QLatin1String("train")) {
        p.drawRect(QRectF(6, 24, 20, 18));
        p.drawRect(QRectF(26, 30, 28, 12));
        p.drawRect(QRectF(36, 20, 8, 10));
        // Centred 4 points below the carriages' bottom edge at 42 and of radius 4, the wheels just
        // touch it.
        p.drawEllipse(QPointF(14, 46), 4, 4);
        p.drawEllipse(QPointF(34, 46), 4, 4);
        p.drawEllipse(QPointF(48, 46), 4, 4);
        p.drawEllipse(QPointF(42, 12), 4, 3);
        p.drawEllipse(QPointF(48, 6), 3, 2);
    }
}

// Draws the sign over an unlabelled glossy button. Any word but the three known ones gets the
// question mark, so a new sign needs its own branch before the last one.
void iconButton(Canvas& c, const QString& what)
{
    QPainter& p = c.painter;
    glossyButton(p, c.rect(), QColor(70, 110, 180), QString());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QPointF m(c.w() / 2, c.h() / 2 - 0.5);
    if (what == QLatin1String("magglass")) {
        p.drawEllipse(m + QPointF(-2, -2), 6, 6);
        // The lens crosses this diagonal at about 2.2, so the handle starts just outside its rim.
        p.drawLine(m + QPointF(2.5, 2.5), m + QPointF(8, 8));
    } else if (what == QLatin1String("plus") || what == QLatin1String("minus")) {
        // Both signs share the level bar; plus adds the upright one.
        p.drawLine(m + QPointF(-7, 0), m + QPointF(7, 0));
        if (what == QLatin1String("plus"))
            p.drawLine(m + QPointF(0, -7), m + QPointF(0, 7));
    } else {
        fittedText(p, c.rect().adjusted(4, 3, -4, -5), QStringLiteral("?"), 18, Qt::white);
    }
}

// The text describes dragging, the zoom buttons, the arrow at the edge and closing by a tap, so it
// has to follow any change in how those behave.
QStringList fiveInARowRules()
{
    return {
        QStringLiteral("Gracie na zeszycie w kratkę bez brzegów. Jeden gracz stawia krzyżyki, drugi "
                       "kółka, na zmianę po jednym znaku."),
        QStringLiteral("Wygrywa ten, kto pierwszy ułoży pięć swoich znaków w jednej linii: w poziomie, "
                       "w pionie albo po skosie."),
        QStringLiteral("Dotknij wolnej kratki, aby postawić znak. Przesuwaj zeszyt palcem, a przyciskami "
                       "na dole go powiększaj, pomniejszaj i wracaj do ostatniego ruchu."),
        QStringLiteral("Strzałka przy brzegu ekranu wskazuje ostatni znak przeciwnika. Dotknij ekranu, "
                       "aby zamknąć pomoc."),
    };
}

} // namespace five_in_a_row_pictures

// Tries the three patterns first, then whole names, then the two prefixes, and returns false
// without painting if nothing fits. The order matters for buttons: the pattern takes those that
// stand for a choice, and what is left with the same prefix goes to iconButton(), which would give
// them a question mark.
bool drawFiveInARowPicture(Canvas& c, const QString& name)
{
    using namespace five_in_a_row_pictures;
    QPainter& p = c.painter;
    static const QRegularExpression numbered(
        QStringLiteral("^tictactoe_(circle|cross|spinner|line_blue|line_red)(\\d)\\.png$"));
    // Accepts any word of small letters and digits, and the result is true even if doodle() has no
    // branch for it. A new doodle therefore needs only that branch, but a misspelt one gives an
    // empty picture rather than a false.
    static const QRegularExpression doodleName(QStringLiteral("^tictactoe_doodle_([a-z0-9]+)\\.png$"));
    static const QRegularExpression button(QStringLiteral("^tictactoe_button_(pop_up_new|pokazinnegry|zamknij|cancel|yes|no)(_s)?\\.png$"));
    if (const auto match = numbered.match(name); match.hasMatch()) {
        const QString kind = match.captured(1);
        const int n = match.captured(2).toInt();
        if (kind == QLatin1String("circle"))
            nought(p, c.rect(), n, 3.2);
        else if (kind == QLatin1String("cross"))
            cross(p, c.rect(), n, 3.4);
        else if (kind == QLatin1String("spinner"))
            spinnerFrame(p, c.rect(), n, 7, kNoughtInk);
        else {
            // A winning line: a thick marker stroke along the picture's length.
            p.setRenderHint(QPainter::Antialiasing);
            const QColor ink = kind == QLatin1String("line_blue") ? kCrossInk : kNoughtInk;
            QColor marker = ink;
            // Lets the marks under the line show through it.
            marker.setAlpha(200);
            p.setPen(QPen(marker, 6, Qt::SolidLine, Qt::RoundCap));
            // The stroke runs down the picture, whatever digit the name has. It stops 5 points
            // short of each end because the round caps add 3 more, which leaves 2 free.
            p.drawLine(QPointF(c.w() / 2, 5), QPointF(c.w() / 2, c.h() - 5));
            p.setPen(QPen(QColor(255, 255, 255, 90), 1.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(c.w() / 2 - 1.5, 7), QPointF(c.w() / 2 - 1.5, c.h() - 7));
        }
        return true;
    }
    if (const auto match = doodleName.match(name); match.hasMatch()) {
        doodle(c, match.captured(1));
        return true;
    }
    if (const auto match = button.match(name); match.hasMatch()) {
        // The choice is dereferenced at once, so each word in the button pattern must be one that
        // choiceNamed() knows; extend both together. Without the "_s" part the second capture is
        // empty and the last argument is false.
        choiceButton(p, c.rect(), *choiceNamed(match.captured(1)), !match.captured(2).isEmpty());
        return true;
    }
    if (name == QLatin1String("tictactoe_bground_paper.png")) {
        p.fillRect(c.rect(), kPaper);
        // Only the top and left edges are ruled: when the squares are laid side by side, each gets
        // its right and bottom line from its neighbours, and no line is doubled.
        p.fillRect(QRectF(0, 0, c.w(), 1), kPaperLine);
        p.fillRect(QRectF(0, 0, 1, c.h()), kPaperLine);
    } else if (name == QLatin1String("tictactoe_bground_wood.png")) {
        woodGrain(p, c.rect(), kWood, false);
    } else if (name == QLatin1String("tictactoe_bground_side.png")) {
        woodGrain(p, c.rect(), kWood.darker(125), true);
    } else if (name == QLatin1String("tictactoe_bground_top.png")) {
        woodGrain(p, c.rect(), kWood.darker(125), false);
    } else if (name == QLatin1String("tictactoe_bground_corner.png")) {
        woodGrain(p, c.rect(), kWood.darker(135), false);
        p.setRenderHint(QPainter::Antialiasing);
        // Offset to the upper left of the disc drawn below, so the screw head looks lit from
        // there.
        QRadialGradient screw(QPointF(c.w() / 2 - 2, c.h() / 2 - 2), 7);
        screw.setColorAt(0, QColor(240, 240, 235));
        screw.setColorAt(1, QColor(120, 120, 115));
        p.setBrush(screw);
        p.setPen(QPen(QColor(70, 70, 70), 0.8));
        p.drawEllipse(c.rect().center(), 5, 5);
        // The slot's ends are about 4.95 points from the centre, just within the head's radius of
        // 5.
        p.drawLine(c.rect().center() + QPointF(-3.5, 3.5), c.rect().center() + QPointF(3.5, -3.5));
    } else if (name == QLatin1String("tictactoe_panel.png")) {
        // Reaches 10 points past the right and bottom edges, so the outline and corners there fall
        // outside the picture and the panel looks joined to those sides. The move fields do the
        // same on the left and at the bottom.
        roundPanel(p, c.rect().adjusted(0, 0, 10, 10), QColor(60, 70, 90, 230), QColor(30, 35, 48, 230),
                   QColor(160, 180, 210), 12);
    } else if (name.startsWith(QLatin1String("tictactoe_button_"))) {
        // The prefix has 17 characters and ".png" has 4, so "tictactoe_button_plus.png" leaves
        // "plus".
        iconButton(c, name.mid(17).chopped(4));
    } else if (name.startsWith(QLatin1String("tictactoe_move_"))) {
        const bool mine = name.contains(QLatin1String("_you"));
        // Any other ending gives a nought. Whose turn it is and which mark is shown are read
        // separately, so either player can have either mark.
        const bool crossMark = name.endsWith(QLatin1String("x.png"));
        roundPanel(p, c.rect().adjusted(-10, 0, 0, 10), mine ? QColor(60, 150, 80, 235) : QColor(60, 70, 90, 230),
                   mine ? QColor(30, 100, 50, 235) : QColor(30, 35, 48, 230), QColor(200, 220, 230), 12);
        const QRectF mark(8, 7, 36, 36);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        p.drawRoundedRect(mark, 6, 6);
        if (crossMark)
            cross(p, mark, 5, 3.4);
        else
            nought(p, mark, 5, 3.2);
        // The text starts 6 points right of the mark's square, which ends at 44, and stops 6
        // points before the right edge.
        shadowedText(p, QRectF(50, 4, c.w() - 56, c.h() - 8),
                     mine ? QStringLiteral("Twój ruch") : QStringLiteral("Ruch przeciwnika"), 15, Qt::white);
    } else if (name == QLatin1String("tictactoe_arrow.png")) {
        p.setRenderHint(QPainter::Antialiasing);
        // Points to the right and is symmetrical about y 15: 10 pairs with 20 and 3 with 27. The
        // coordinates are fixed, so the picture has to be more than 38 points wide and 27 high to
        // hold it.
        QPainterPath arrow(QPointF(2, 10));
        arrow.lineTo(22, 10);
        arrow.lineTo(22, 3);
        arrow.lineTo(38, 15);
        arrow.lineTo(22, 27);
        arrow.lineTo(22, 20);
        arrow.lineTo(2, 20);
        arrow.closeSubpath();
        QLinearGradient fill(0, 0, 0, c.h());
        fill.setColorAt(0, QColor(255, 130, 100));
        fill.setColorAt(1, kCrossInk.darker(120));
        p.setBrush(fill);
        p.setPen(QPen(QColor(120, 20, 20), 1.2));
        p.drawPath(arrow);
    } else if (name == QLatin1String("tictactoe_start.png")) {
        // The loading screen's page of squared paper; the waiting text and the spinner go over
        // its middle, under the title.
        p.fillRect(c.rect(), kPaper);
        p.setPen(QPen(kPaperLine, 0.8));
        for (qreal x = 12; x < c.w(); x += 17.5)
            p.drawLine(QPointF(x, 0), QPointF(x, c.h()));
        for (qreal y = 8; y < c.h(); y += 17.5)
            p.drawLine(QPointF(0, y), QPointF(c.w(), y));
        p.setPen(QPen(QColor(230, 90, 90, 160), 1.2));
        // The red margin lies exactly on the second upright line of the grid, 12 + 17.5 = 29.5,
        // and is painted later to cover it. A change of the grid's start or step must be carried
        // over here.
        p.drawLine(QPointF(29.5, 0), QPointF(29.5, c.h()));
        for (int i = 0; i < 5; ++i) {
            // Each cell is two squares of the paper wide. The five run from 72.5 to 247.5, centred
            // on x 160, and the odd ones are noughts, so crosses and noughts alternate and begin
            // and end with a cross.
            const QRectF cell(72.5 + i * 35, 95, 35, 35);
            if (i % 2)
                nought(p, cell, 5, 3);
            else
                cross(p, cell, 5, 3.2);
        }
        fittedText(p, QRectF(30, 150, c.w() - 40, 44), QStringLiteral("Kółko i krzyżyk"), 30, QColor(40, 50, 90));
        for (const auto& [what, at] : {std::pair{QStringLiteral("rocket"), QPointF(40, c.h() - 140)},
                                       std::pair{QStringLiteral("dog"), QPointF(c.w() - 90, c.h() - 110)}}) {
            // Without the save and restore the second doodle would be shifted by the first one's
            // position as well as its own.
            p.save();
            p.translate(at);
            // Uses the same painter but a size of its own, since doodle() takes the picture's
            // middle from the canvas it is given and expects about 60 by 60 points.
            Canvas corner{p, QSizeF(60, 60), c.scheme};
            doodle(corner, what);
            p.restore();
        }
    } else if (name == QLatin1String("tictactoe_window.png")) {
        popUpWindow(p, c.rect(), kAccent);
    } else if (name == QLatin1String("tictactoe_help.png")) {
        helpPage(p, c.rect(), kAccent, QStringLiteral("Kółko i krzyżyk – zasady"), fiveInARowRules());
    } else {
        return false;
    }
    return true;
}

} // namespace artwork
