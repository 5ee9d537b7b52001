// The balloon word game's pictures: day and night skies, land and clouds, the two players and their
// balloons, the alphabet's keys, the landing dust and the pop-ups with their ends.
#include "GamePictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QtMath>

namespace artwork {

// Named rather than anonymous: the unity build joins these files.
namespace balloons_pictures {

// Indexed modulo 4 where a picture's number or a loop counter chooses the colour, so a change in
// the number of colours must be carried into those expressions.
const QColor kBalloonColours[] = {QColor(230, 50, 60), QColor(50, 130, 230), QColor(250, 200, 40), QColor(60, 180, 90)};
const QColor kAccent(230, 110, 40);

// A balloon with its knot, its string and a highlight. `stringEnd` is a y coordinate in the
// picture, not a length, so balloons at different heights can have strings that end on one line.
void balloon(QPainter& p, const QPointF& centre, qreal rx, qreal ry, const QColor& colour, qreal stringEnd)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 0.7));
    // The string starts 1.5 under the body, a spot the knot (from 0.5 above the body's edge to 2
    // below it) covers later; that is why the string is drawn first.
    QPainterPath string(QPointF(centre.x(), centre.y() + ry + 1.5));
    // The control points pull 2 to the left and then 2 to the right, which gives the string a
    // slight S-bend.
    string.cubicTo(QPointF(centre.x() - 2, centre.y() + ry + 4), QPointF(centre.x() + 2, stringEnd - 3),
                   QPointF(centre.x(), stringEnd));
    p.drawPath(string);
    // The gradient's centre lies up and to the left of the balloon's, on the same side as the
    // white highlight below, so the light seems to come from there.
    QRadialGradient fill(centre - QPointF(rx * 0.35, ry * 0.4), ry * 1.3);
    fill.setColorAt(0, colour.lighter(160));
    fill.setColorAt(0.4, colour);
    fill.setColorAt(1, colour.darker(150));
    p.setBrush(fill);
    p.setPen(QPen(colour.darker(170), 0.6));
    p.drawEllipse(centre, rx, ry);
    QPainterPath knot;
    knot.moveTo(centre.x(), centre.y() + ry - 0.5);
    knot.lineTo(centre.x() - 1.8, centre.y() + ry + 2);
    knot.lineTo(centre.x() + 1.8, centre.y() + ry + 2);
    knot.closeSubpath();
    p.setBrush(colour.darker(130));
    p.drawPath(knot);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(centre + QPointF(-rx * 0.4, -ry * 0.45), rx * 0.22, ry * 0.15);
    p.restore();
}

// A burst balloon: shreds flying out from where it was, wider in each frame.
void burst(QPainter& p, const QPointF& centre, int frame)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Frames 0, 1 and 2 reach 4, 7.2 and 10.4 points from the centre.
    const qreal reach = 4 + frame * 3.2;
    // The streaks fade as they fly: alpha 230, 180 and 130 for frames 0 to 2. A frame above 4
    // would make it negative, which is no valid colour.
    p.setPen(QPen(QColor(255, 255, 255, 230 - frame * 50), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        // Eight directions 45 degrees apart, the whole set turned by 0.2 radians more in each
        // frame.
        const qreal angle = i * M_PI / 4 + frame * 0.2;
        const QPointF d(std::cos(angle), std::sin(angle));
        p.drawLine(centre + d * (reach - 3), centre + d * reach);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 50, 60, 230 - frame * 55));
    for (int i = 0; i < 5; ++i) {
        const qreal angle = i * 2 * M_PI / 5 + 0.4;
        // The shreds stay at 0.7 of the reach, so the streaks run ahead of them.
        p.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * reach * 0.7, 1.8, 1.2);
    }
    p.restore();
}

// The sun (or the moon) stands `lightY` under the picture's top.
void sky(Canvas& c, bool night, qreal lightY = 70)
{
    // The painter's state is not saved here, nor in the clouds, the land and the figure: pen,
    // brush and antialiasing stay as last set, and whatever is drawn next has to choose its own.
    QPainter& p = c.painter;
    QLinearGradient fill(0, 0, 0, c.h());
    fill.setColorAt(0, night ? QColor(10, 15, 50) : QColor(70, 150, 230));
    fill.setColorAt(1, night ? QColor(40, 50, 110) : QColor(190, 230, 255));
    p.fillRect(c.rect(), fill);
    p.setRenderHint(QPainter::Antialiasing);
    if (night) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 45; ++i) {
            // Fixed multipliers wrapped by the picture's size scatter the stars without a random
            // generator, so the same size always gives the same sky. They keep to the upper 70 per
            // cent.
            const QPointF at(std::fmod(i * 97.3, c.w()), std::fmod(i * 53.7, c.h() * 0.7));
            // Alpha runs from 120 to at most 249, as the remainder never exceeds 129.
            p.setBrush(QColor(255, 255, 230, 120 + (i * 37) % 130));
            p.drawEllipse(at, 0.6 + (i % 3) * 0.35, 0.6 + (i % 3) * 0.35);
        }
        // The moon, a crescent.
        QPainterPath moon;
        moon.addEllipse(QPointF(260, lightY), 22, 22);
        QPainterPath bite;
        // The circle taken away is a little smaller and sits 10 to the right and 8 up, so the
        // crescent that remains is thickest at the lower left.
        bite.addEllipse(QPointF(270, lightY - 8), 20, 20);
        p.setBrush(QColor(250, 245, 210));
        p.drawPath(moon.subtracted(bite));
    } else {
        QRadialGradient sun(QPointF(260, lightY), 40);
        sun.setColorAt(0, QColor(255, 250, 200));
        sun.setColorAt(0.5, QColor(255, 220, 80));
        // The same yellow with alpha 0, so the glow melts into the sky instead of ending in a
        // visible rim.
        sun.setColorAt(1, QColor(255, 220, 80, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(sun);
        p.drawEllipse(QPointF(260, lightY), 40, 40);
    }
}

// Three clouds placed by arithmetic. `seed` moves them 40 points to the right and swaps their
// heights, so two pictures made with seeds 0 and 1 don't look alike.
void clouds(Canvas& c, bool night, int seed)
{
    QPainter& p = c.painter;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(night ? QColor(120, 130, 170, 150) : QColor(255, 255, 255, 220));
    for (int k = 0; k < 3; ++k) {
        // For seed 0 the clouds start at 30, 125 and 250, for seed 1 at 70, 165 and 290.
        const qreal x = 30 + k * 110 + seed * 40 - (k % 2) * 15;
        // Neighbours alternate between 55 and 70 per cent of the height; seed 0 begins with the
        // higher place, seed 1 with the lower.
        const qreal y = c.h() * (0.55 + 0.15 * ((k + seed) % 2));
        // Four puffs 13 apart overlap into one cloud. Every second one sits 6 higher and is
        // narrower and taller, which makes the outline uneven.
        for (int b = 0; b < 4; ++b)
            p.drawEllipse(QPointF(x + b * 13 - 20, y - (b % 2 ? 6 : 0)), 14 - (b % 2) * 2, 9 + (b % 2) * 2);
    }
}

void land(Canvas& c)
{
    QPainter& p = c.painter;
    p.setRenderHint(QPainter::Antialiasing);
    // Houses behind the hills.
    for (int i = 0; i < 5; ++i) {
        // The houses stand at 20, 82, 144, 206 and 268, whatever the picture's width.
        const qreal x = 20 + i * 62;
        const qreal base = 40;
        // Hues 0, 47, 94, 141 and 188 at low saturation give each house a pastel wall of its own.
        const QColor wall = QColor::fromHsv((i * 47) % 360, 60, 230);
        p.setPen(QPen(wall.darker(160), 0.6));
        p.setBrush(wall);
        p.drawRect(QRectF(x, base - 20, 24, 20));
        QPainterPath roof;
        roof.moveTo(x - 3, base - 20);
        roof.lineTo(x + 12, base - 32);
        roof.lineTo(x + 27, base - 20);
        roof.closeSubpath();
        p.setBrush(QColor(180, 60, 40));
        p.drawPath(roof);
        p.setBrush(QColor(255, 230, 140));
        p.drawRect(QRectF(x + 8, base - 15, 7, 6));
    }
    // Painted after the houses, so the grass hides the foot of a wall wherever the ridge rises
    // above y = 40. The curve's inner points are fixed up to x = 300 and only its end follows the
    // width, so the picture should be at least that wide.
    QPainterPath hills(QPointF(0, c.h()));
    hills.lineTo(0, 40);
    hills.cubicTo(QPointF(80, 25), QPointF(160, 50), QPointF(220, 36));
    hills.cubicTo(QPointF(260, 28), QPointF(300, 34), QPointF(c.w(), 30));
    hills.lineTo(c.w(), c.h());
    hills.closeSubpath();
    QLinearGradient grass(0, 25, 0, c.h());
    grass.setColorAt(0, QColor(110, 190, 70));
    grass.setColorAt(1, QColor(50, 120, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(grass);
    p.drawPath(hills);
}

// One player: a round-headed figure in a shirt of its own colour, cheering, glum or standing.
void figure(Canvas& c, const QColor& shirt, int mood)
{
    QPainter& p = c.painter;
    p.setRenderHint(QPainter::Antialiasing);
    const qreal cx = c.w() / 2;
    const QColor skin(250, 210, 170);
    // Legs and arms come before the body, which then covers the ends where they join it.
    p.setPen(QPen(QColor(40, 40, 60), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx - 3, 58), QPointF(cx - 6, 77));
    p.drawLine(QPointF(cx + 3, 58), QPointF(cx + 6, 77));
    // Arms: up to hold the balloons, raised in joy, or hanging.
    p.setPen(QPen(skin.darker(110), 2.6, Qt::SolidLine, Qt::RoundCap));
    // A mood of 1 raises both arms, -1 lets them hang, and any other value stands with one arm
    // stretched up to y = 2, near the top edge, as if holding strings.
    if (mood == 1) {
        p.drawLine(QPointF(cx - 6, 38), QPointF(cx - 15, 24));
        p.drawLine(QPointF(cx + 6, 38), QPointF(cx + 15, 24));
    } else if (mood == -1) {
        p.drawLine(QPointF(cx - 7, 38), QPointF(cx - 11, 55));
        p.drawLine(QPointF(cx + 7, 38), QPointF(cx + 11, 55));
    } else {
        p.drawLine(QPointF(cx - 7, 38), QPointF(cx - 12, 50));
        p.drawLine(QPointF(cx + 6, 38), QPointF(cx + 4, 2));
    }
    QPainterPath body;
    body.addRoundedRect(QRectF(cx - 8, 34, 16, 26), 5, 5);
    p.setPen(QPen(shirt.darker(160), 0.8));
    p.setBrush(shirt);
    p.drawPath(body);
    p.setBrush(skin);
    p.setPen(QPen(skin.darker(150), 0.8));
    p.drawEllipse(QPointF(cx, 25), 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QPointF(cx - 3, 23.5), 1.1, 1.3);
    p.drawEllipse(QPointF(cx + 3, 23.5), 1.1, 1.3);
    p.setPen(QPen(QColor(120, 40, 40), 1));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From 20
    // over 140 degrees is the top of the ellipse, a frown; the negative angles trace its bottom, a
    // smile.
    if (mood == -1)
        p.drawArc(QRectF(cx - 3.5, 28, 7, 5), 20 * 16, 140 * 16);
    else
        p.drawArc(QRectF(cx - 3.5, 25, 7, 5), -20 * 16, -140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(shirt.darker(140));
    // The upper half of an ellipse, cut flat at y = 22: a cap in a darker shade of the shirt,
    // whose edge ends just above the eyes.
    p.drawChord(QRectF(cx - 9.5, 15, 19, 14), 0, 180 * 16);
}

// One frame of the landing dust: six puffs that spread from a point near the bottom of the box,
// swell and fade.
void dust(QPainter& p, const QRectF& box, int frame)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Frame 10 is the full spread; the distances and the puffs' sizes below all scale with this.
    const qreal grow = frame / 10.0;
    // Full strength up to frame 5, then a quick fade: frame 8 gives 230 * (1 - 0.3 * 1.8), about
    // 105, and frame 10 about 23. From there on the floor of 20 in the next line holds, so alpha
    // can't turn negative.
    const int alpha = int(230 * (1 - std::max(0.0, grow - 0.5) * 1.8));
    p.setBrush(QColor(200, 180, 150, std::max(20, alpha)));
    const QPointF base(box.center().x(), box.bottom() - 10);
    for (int i = 0; i < 6; ++i) {
        // The angles run from pi to 2 pi, which is the half above the base as y grows downwards,
        // so no puff's centre sinks below it.
        const qreal angle = M_PI + i * M_PI / 5;
        const QPointF at = base + QPointF(std::cos(angle) * 22 * grow, std::sin(angle) * 12 * grow);
        p.drawEllipse(at, 5 + 5 * grow, 4 + 4 * grow);
    }
    p.restore();
}

} // namespace balloons_pictures

// Chooses the drawing by the picture's exact file name, case included. Returns false, with nothing
// painted, for a name it doesn't know. The numbered pictures and the pop-ups' buttons are matched
// by pattern first, the rest by the chain of comparisons.
bool drawBalloonsPicture(Canvas& c, const QString& name)
{
    using namespace balloons_pictures;
    QPainter& p = c.painter;
    // Digits must follow the stem directly, so "baloons_baloon_3.png" matches here while
    // "baloons_baloon_hit2.png" goes on to the chain below.
    static const QRegularExpression numbered(
        QStringLiteral("^baloons_(spiner_|baloon_|fall)(\\d+)\\.png$"));
    static const QRegularExpression button(QStringLiteral("^baloons_button_(ok|more|other|close|cancel|yes|no)(_s)?\\.png$"));
    if (const auto match = numbered.match(name); match.hasMatch()) {
        // Numbers count from 1, so n - 1 picks the colour: balloons 1 and 5 share the first one.
        // For the spinner n is also the frame, out of 4.
        const int n = match.captured(2).toInt();
        if (match.captured(1) == QLatin1String("spiner_"))
            spinnerFrame(p, c.rect(), n, 4, kBalloonColours[(n - 1) % 4]);
        else if (match.captured(1) == QLatin1String("baloon_"))
            balloon(p, QPointF(c.w() / 2, 11), 9, 10.5, kBalloonColours[(n - 1) % 4], c.h());
        else
            dust(p, c.rect(), n);
        return true;
    }
    if (const auto match = button.match(name); match.hasMatch()) {
        // The optional is dereferenced unchecked because each word the pattern admits is a key in
        // choiceNamed; a word added to the pattern must be added there too. The "_s" suffix
        // selects the pressed look.
        choiceButton(p, c.rect(), *choiceNamed(match.captured(1)), !match.captured(2).isEmpty());
        return true;
    }
    // The branch draws nothing yet still reaches the `return true` at the end, so the name counts
    // as known.
    if (name == QLatin1String("1pixel.png")) {
        // Nothing: the empty frame the landing dust starts from.
    } else if (name == QLatin1String("baloons_start.png")) {
        // The sky fills the whole picture, so it has to come before the balloons. Their places are
        // scattered by remainders: the one with i = 4 stands at x = 40 + 18 and y = 200 + 32. All
        // strings end at y = 480.
        sky(c, false);
        for (int i = 0; i < 9; ++i)
            balloon(p, QPointF(40 + (i * 67) % 250, 200 + (i * 53) % 180), 13, 16, kBalloonColours[i % 4], 480);
    } else if (name == QLatin1String("baloons_title.png")) {
        // The game shows the title's top just under the host's bar: the top stays empty.
        balloon(p, QPointF(18, 40), 9, 11, kBalloonColours[0], 70);
        balloon(p, QPointF(c.w() - 18, 36), 9, 11, kBalloonColours[1], 66);
        shadowedText(p, QRectF(30, 22, c.w() - 60, 60), QStringLiteral("Spadalec"), 44, QColor(255, 240, 120));
    } else if (name == QLatin1String("baloons_back_day.png") || name == QLatin1String("baloons_back_night.png")) {
        // The game stretches the sky over its whole height, under the host's bar too; the sun
        // keeps clear of the bar and of the opponent's name in the upper right.
        sky(c, name.contains(QLatin1String("night")), c.h() - 350);
    } else if (name == QLatin1String("baloons_land.png")) {
        land(c);
    } else if (name.startsWith(QLatin1String("baloons_clud"))) {
        // Matched by prefix, so any name that starts this way yields clouds; "clud2" selects the
        // second arrangement and "night" the dim colour.
        clouds(c, name.contains(QLatin1String("night")), name.contains(QLatin1String("clud2")) ? 1 : 0);
    } else if (name == QLatin1String("baloons_man.png")) {
        figure(c, QColor(40, 110, 210), 0);
    } else if (name == QLatin1String("baloons_man_2.png")) {
        figure(c, QColor(220, 70, 50), 0);
    } else if (name == QLatin1String("baloons_man_win.png") || name == QLatin1String("baloons_man_lose.png")) {
        // The comparison above admits just the two endings, so a name that isn't the win is the
        // loss. The shirt is the same blue as in this player's standing picture.
        figure(c, QColor(40, 110, 210), name.endsWith(QLatin1String("win.png")) ? 1 : -1);
    } else if (name == QLatin1String("baloons_man_2_win.png") || name == QLatin1String("baloons_man_2_lose.png")) {
        figure(c, QColor(220, 70, 50), name.endsWith(QLatin1String("win.png")) ? 1 : -1);
    } else if (name == QLatin1String("baloons_baloon_hit.png")) {
        // The burst has the same centre as the whole balloon of the numbered pictures, so it
        // appears in the balloon's place when one follows the other.
        burst(p, QPointF(c.w() / 2, 11), 0);
    } else if (name == QLatin1String("baloons_baloon_hit2.png")) {
        burst(p, QPointF(c.w() / 2, 11), 1);
    } else if (name == QLatin1String("baloons_baloon_hit3.png")) {
        burst(p, QPointF(c.w() / 2, 11), 2);
    } else if (name == QLatin1String("baloons_button_up.png") || name == QLatin1String("baloons_button_down.png")) {
        const bool up = name.contains(QLatin1String("up"));
        // The pressed key loses a point at the top and turns grey, which makes it look pushed
        // down.
        roundPanel(p, c.rect().adjusted(0.5, up ? 0.5 : 1.5, -0.5, -0.5), up ? Qt::white : QColor(150, 150, 150),
                   up ? QColor(215, 220, 230) : QColor(110, 110, 115), up ? QColor(120, 120, 130) : QColor(80, 80, 85), 4);
    } else if (name == QLatin1String("baloons_window.png")) {
        // Centred 25 points over the screen's middle, the window reaches down under the pop-ups'
        // buttons (their menu stands 165 under the middle); its top part stays clear of the host's bar.
        const QRectF card(0, c.h() - 390, c.w(), 390);
        popUpWindow(p, card, kAccent);
        // Three balloons 12 apart at the card's upper left, the middle one 6 higher, with strings
        // that meet the same line.
        for (int i = 0; i < 3; ++i)
            balloon(p, QPointF(card.left() + 26 + i * 12, card.top() + 30 - (i % 2) * 6), 7, 9, kBalloonColours[i], card.top() + 60);
    } else if (name == QLatin1String("baloons_win.png") || name == QLatin1String("baloons_lose.png")
               || name == QLatin1String("baloons_tie.png")) {
        const bool win = name.contains(QLatin1String("win"));
        const bool tie = name.contains(QLatin1String("tie"));
        p.setRenderHint(QPainter::Antialiasing);
        if (win) {
            star(p, QPointF(16, 18), 10, 4.5, QColor(255, 210, 40));
            star(p, QPointF(c.w() - 16, 18), 10, 4.5, QColor(255, 210, 40));
        } else {
            // A tie shows both balloons in colour, a loss shows them in grey.
            balloon(p, QPointF(16, 18), 8, 10, tie ? kBalloonColours[1] : QColor(150, 150, 160), 40);
            balloon(p, QPointF(c.w() - 16, 18), 8, 10, tie ? kBalloonColours[0] : QColor(150, 150, 160), 40);
        }
        const QString text = win ? QStringLiteral("Wygrana!") : tie ? QStringLiteral("Remis") : QStringLiteral("Przegrana");
        const QColor colour = win ? QColor(40, 150, 60) : tie ? QColor(40, 110, 200) : QColor(190, 45, 40);
        fittedText(p, QRectF(4, 30, c.w() - 8, 44), text, 26, colour);
    } else {
        return false;
    }
    return true;
}

} // namespace artwork
