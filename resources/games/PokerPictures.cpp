// The poker table's pictures: felt, cards, chips, the slider, the clouds and the buttons.
#include "GamePictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QtMath>

#include <array>

namespace artwork {

// Named rather than anonymous: the unity build joins these files.
namespace poker_pictures {

// Base tones: felt shades the first two lighter and darker for its gradients, and cardFace picks
// one of the two suit colours as its ink.
const QColor kFelt(22, 112, 62);
const QColor kWood(110, 62, 30);
const QColor kRedSuit(200, 25, 35);
const QColor kBlackSuit(25, 25, 30);

// A suit sign of the given height centred on a point: 'h' hearts, 'd' diamonds, 's' spades, 'c' clubs.
QPainterPath suitPath(QChar suit, const QPointF& c, qreal size)
{
    // Half the height is the unit of the whole sign: the points below are fractions of it, so a
    // sign keeps its shape at any size. A letter other than d, h or s ends in the last branch and
    // gives clubs.
    const qreal s = size / 2;
    QPainterPath path;
    // With the default odd-even rule, the places where the circles and the stem of clubs overlap
    // would be left as holes.
    path.setFillRule(Qt::WindingFill);
    if (suit == u'd') {
        path.moveTo(c.x(), c.y() - s);
        path.lineTo(c.x() + s * 0.75, c.y());
        path.lineTo(c.x(), c.y() + s);
        path.lineTo(c.x() - s * 0.75, c.y());
        path.closeSubpath();
    } else if (suit == u'h' || suit == u's') {
        // The heart, drawn upside down for the spade's leaf.
        const qreal d = suit == u'h' ? 1 : -1;
        // The notch between the two lobes. For a heart of size 8 the unit is 4, so the tip lies 4
        // below the centre and the notch 2.2 above it; for a spade the sign d swaps the two.
        const QPointF top(c.x(), c.y() - d * s * 0.55);
        path.moveTo(c.x(), c.y() + d * s);
        path.cubicTo(c.x() - s * 1.1, c.y() + d * s * 0.15, c.x() - s * 1.05, c.y() - d * s * 0.95, top.x(), top.y());
        path.cubicTo(c.x() + s * 1.05, c.y() - d * s * 0.95, c.x() + s * 1.1, c.y() + d * s * 0.15, c.x(), c.y() + d * s);
        path.closeSubpath();
        if (suit == u's') {
            QPainterPath stem;
            stem.moveTo(c.x(), c.y() + s * 0.2);
            stem.lineTo(c.x() + s * 0.35, c.y() + s);
            stem.lineTo(c.x() - s * 0.35, c.y() + s);
            stem.closeSubpath();
            // The stem begins inside the leaf, and uniting them makes one shape without inner
            // edges.
            path = path.united(stem);
        }
    } else {
        const qreal r = s * 0.42;
        path.addEllipse(QPointF(c.x(), c.y() - s * 0.5), r, r);
        path.addEllipse(QPointF(c.x() - s * 0.5, c.y() + s * 0.12), r, r);
        path.addEllipse(QPointF(c.x() + s * 0.5, c.y() + s * 0.12), r, r);
        QPainterPath stem;
        stem.moveTo(c.x(), c.y() - s * 0.1);
        stem.lineTo(c.x() + s * 0.3, c.y() + s);
        stem.lineTo(c.x() - s * 0.3, c.y() + s);
        stem.closeSubpath();
        path.addPath(stem);
        // Merges the three circles and the stem into one outline, so a pen would not show the
        // lines where they overlap.
        path = path.simplified();
    }
    return path;
}

// The paper under the faces, the back and the empty card. It leaves antialiasing on and its own
// pen and brush set, so callers choose theirs afterwards.
void cardBlank(QPainter& p, const QRectF& box)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Half a point of inset is more than half of the 0.8 point pen, so the outline stays inside
    // the box.
    const QRectF card = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient paper(card.topLeft(), card.bottomRight());
    paper.setColorAt(0, QColor(255, 255, 255));
    paper.setColorAt(1, QColor(232, 232, 226));
    p.setBrush(paper);
    p.setPen(QPen(QColor(120, 120, 120), 0.8));
    p.drawRoundedRect(card, 4, 4);
}

// Suit and rank come as the lower-case letters or digits of the file name. The paper and both
// corners are drawn for any rank; after that a court card, an ace and a number card each fill the
// middle in their own way.
void cardFace(Canvas& c, QChar suit, const QString& rank)
{
    QPainter& p = c.painter;
    cardBlank(p, c.rect());
    const QColor ink = suit == u'h' || suit == u'd' ? kRedSuit : kBlackSuit;
    const QString shown = rank == QLatin1String("10") ? rank : rank.toUpper();
    // The corner index, top left and (turned) bottom right.
    for (int corner = 0; corner < 2; ++corner) {
        p.save();
        if (corner == 1) {
            // The second pass draws the same index after moving the origin to the bottom right
            // corner and turning by half a circle. On a card of 50 by 70 the suit sign at (9.5,
            // 21) then appears at (40.5, 49).
            p.translate(c.w(), c.h());
            p.rotate(180);
        }
        fittedText(p, QRectF(2, 2, 15, 14), shown, 13, ink);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(suitPath(suit, QPointF(9.5, 21), 8));
        // Undoes the turn, so that the middle of the card is drawn upright.
        p.restore();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const QPointF centre(c.w() / 2, c.h() / 2);
    if (rank == QLatin1String("j") || rank == QLatin1String("q") || rank == QLatin1String("k")) {
        // A court card: a framed panel with a crown and the big letter.
        const QRectF panel(13, 12, c.w() - 26, c.h() - 24);
        // The panel leaves 13 points at the sides and 12 above and below: 24 by 46 on a card of 50
        // by 70.
        QLinearGradient gold(panel.topLeft(), panel.bottomLeft());
        gold.setColorAt(0, QColor(255, 236, 170));
        gold.setColorAt(1, QColor(232, 190, 90));
        p.setBrush(gold);
        p.setPen(QPen(ink, 0.8));
        p.drawRect(panel);
        QPainterPath crown;
        const qreal cx = centre.x();
        // Everything in the panel hangs on this line. On a card 70 high it is 17: the crown spans
        // 16 to 26, and the box of the letter runs from 27 to 51.
        const qreal top = panel.top() + 5;
        crown.moveTo(cx - 8, top + 9);
        crown.lineTo(cx - 9, top);
        crown.lineTo(cx - 4, top + 5);
        crown.lineTo(cx, top - 1);
        crown.lineTo(cx + 4, top + 5);
        crown.lineTo(cx + 9, top);
        crown.lineTo(cx + 8, top + 9);
        crown.closeSubpath();
        p.setBrush(QColor(240, 180, 20));
        p.setPen(QPen(QColor(150, 90, 0), 0.6));
        p.drawPath(crown);
        fittedText(p, QRectF(panel.left(), top + 10, panel.width(), panel.height() - 22), shown, 24, ink);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // The pen and brush were gold and brown for the crown, so the ink is set again before this
        // sign.
        p.drawPath(suitPath(suit, QPointF(cx, panel.bottom() - 7), 7));
        return;
    }
    if (rank == QLatin1String("a")) {
        // The pen and the ink set before the court card branch still hold here; an ace is one
        // large sign.
        p.drawPath(suitPath(suit, centre, 26));
        return;
    }
    // The pips of a number card, in two or three columns.
    const int count = rank.toInt();
    // The places are fractions of the card's width and height and the index is the rank, so
    // entries 0 and 1 stay empty. The lambda fills the table once, on the first card that gets
    // this far.
    static const std::array<std::vector<QPointF>, 11> layouts = [] {
        std::array<std::vector<QPointF>, 11> l;
        const qreal L = 0.33;
        const qreal R = 0.67;
        const qreal M = 0.5;
        l[2] = {{M, 0.22}, {M, 0.78}};
        l[3] = {{M, 0.22}, {M, 0.5}, {M, 0.78}};
        l[4] = {{L, 0.22}, {R, 0.22}, {L, 0.78}, {R, 0.78}};
        l[5] = {{L, 0.22}, {R, 0.22}, {M, 0.5}, {L, 0.78}, {R, 0.78}};
        l[6] = {{L, 0.22}, {R, 0.22}, {L, 0.5}, {R, 0.5}, {L, 0.78}, {R, 0.78}};
        l[7] = {{L, 0.22}, {R, 0.22}, {M, 0.36}, {L, 0.5}, {R, 0.5}, {L, 0.78}, {R, 0.78}};
        l[8] = {{L, 0.22}, {R, 0.22}, {M, 0.36}, {L, 0.5}, {R, 0.5}, {M, 0.64}, {L, 0.78}, {R, 0.78}};
        l[9] = {{L, 0.2}, {R, 0.2}, {L, 0.4}, {R, 0.4}, {M, 0.5}, {L, 0.6}, {R, 0.6}, {L, 0.8}, {R, 0.8}};
        l[10] = {{L, 0.2}, {R, 0.2}, {M, 0.3}, {L, 0.4}, {R, 0.4}, {L, 0.6}, {R, 0.6}, {M, 0.7}, {L, 0.8}, {R, 0.8}};
        return l;
    }();
    // Keeps the index inside the table. The file name pattern accepts any digits, and text that is
    // not a number gives 0.
    if (count < 2 || count > 10)
        return;
    // On a card of 50 by 70 the single middle pip of a seven, at (0.5, 0.36), lands on (25, 25.2).
    // The pips of the lower half are not turned over.
    for (const QPointF& at : layouts[std::size_t(count)])
        p.drawPath(suitPath(suit, QPointF(at.x() * c.w(), at.y() * c.h()), 9));
}

void cardBack(Canvas& c)
{
    QPainter& p = c.painter;
    cardBlank(p, c.rect());
    const QRectF inner = c.rect().adjusted(3, 3, -3, -3);
    QLinearGradient red(inner.topLeft(), inner.bottomRight());
    red.setColorAt(0, QColor(190, 30, 40));
    red.setColorAt(1, QColor(120, 10, 25));
    p.setBrush(red);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(inner, 3, 3);
    p.save();
    // The lattice lines run past the card, so they are clipped to just inside the red field. The
    // restore after the loop also removes the clip; the border and the spade are drawn without it.
    p.setClipRect(inner.adjusted(1.5, 1.5, -1.5, -1.5));
    p.setPen(QPen(QColor(255, 255, 255, 90), 0.8));
    // Each diagonal moves as far sideways as the card is high, so the first ones have to start
    // that far left of the card to cover its left side. The two lines of a step cross and form the
    // lattice.
    for (qreal x = -c.h(); x < c.w() + c.h(); x += 5) {
        p.drawLine(QPointF(x, 0), QPointF(x + c.h(), c.h()));
        p.drawLine(QPointF(x, c.h()), QPointF(x + c.h(), 0));
    }
    p.restore();
    p.setPen(QPen(QColor(255, 230, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner.adjusted(2, 2, -2, -2), 2, 2);
    p.setBrush(QColor(255, 230, 200));
    p.setPen(Qt::NoPen);
    p.drawPath(suitPath(u's', QPointF(c.w() / 2, c.h() / 2), 12));
}

// One chip seen from above and a little from the side.
void chip(QPainter& p, const QPointF& centre, qreal radius, const QColor& colour)
{
    // Both ellipses are flattened to 0.45 of their width, which gives the view from the side.
    const qreal flat = radius * 0.45;
    p.setPen(QPen(colour.darker(170), 0.6));
    p.setBrush(colour.darker(130));
    // The darker ellipse 2 points lower stays visible under the face as the chip's edge, so it has
    // to be painted first.
    p.drawEllipse(centre + QPointF(0, 2), radius, flat);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, flat);
    // The white edge marks of a casino chip.
    p.setPen(QPen(QColor(255, 255, 255, 210), 1.6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(centre.x() - radius * 0.8, centre.y() - flat * 0.8, radius * 1.6, flat * 1.6);
    // drawArc counts in sixteenths of a degree: six marks, one each 60 degrees and 18 degrees
    // long. The flat pen caps keep them from growing longer than that.
    for (int i = 0; i < 6; ++i)
        p.drawArc(ring, i * 60 * 16, 18 * 16);
}

// The chip stacks of one band: the higher the band, the more and the dearer the chips. They stand in
// the band's upper part: the opponent's count is written just under its stack.
void chipBand(QPainter& p, const QRectF& band, int index)
{
    static const QColor values[] = {QColor(235, 235, 235), QColor(210, 40, 40), QColor(40, 90, 200), QColor(30, 150, 70),
                                    QColor(35, 35, 40),   QColor(130, 50, 170), QColor(230, 180, 30)};
    // Bands 0 to 6 get 1, 1, 2, 2, 3, 3 and 4 stacks.
    const int stacks = 1 + index / 2;
    const qreal radius = 11;
    for (int s = 0; s < stacks; ++s) {
        // In band 6 the four stacks are 4, 5, 6 and 4 chips high, and band 0 has a single chip.
        const int height = std::min(6, 1 + (index + s) % 3 + index / 2);
        const QColor colour = values[(index + s) % 7];
        // Centres the row on the band at steps of 24 points: four stacks stand at -36, -12, 12 and
        // 36. Dividing by 2.0 keeps the half step that an integer division would lose.
        const qreal x = band.center().x() + (s - (stacks - 1) / 2.0) * (radius * 2 + 2);
        // Built from the bottom up, so that a chip covers the one beneath it. The sixth chip is
        // centred 5 points under the band's top and is nearly 5 points high above its centre, so a
        // taller stack would run into the band above.
        for (int k = 0; k < height; ++k)
            chip(p, QPointF(x, band.top() + 20 - k * 3), radius, colour);
    }
}

// With a rim it draws the table seen from the player's side; without one the cloth fills the
// picture.
void felt(Canvas& c, bool rim)
{
    QPainter& p = c.painter;
    p.fillRect(c.rect(), kWood.darker(140));
    // The rimmed table reaches 60 points past the left, right and bottom edges, so only its
    // rounded top, 30 points down, is seen. The plain one reaches 40 points past each edge.
    const QRectF table = rim ? c.rect().adjusted(-60, 30, 60, 60) : c.rect().adjusted(-40, -40, 40, 40);
    if (rim) {
        QLinearGradient wood(table.topLeft(), table.bottomLeft());
        wood.setColorAt(0, kWood.lighter(140));
        wood.setColorAt(1, kWood.darker(120));
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(wood);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(table, 140, 140);
    }
    // The cloth lies 12 points inside the wood, and its corner radius is 12 less than the wood's
    // 140, so the rim is equally wide round the corners.
    const QRectF cloth = rim ? table.adjusted(12, 12, -12, -12) : table;
    QRadialGradient light(QPointF(c.w() / 2, c.h() * 0.45), c.h() * 0.7);
    light.setColorAt(0, kFelt.lighter(135));
    light.setColorAt(1, kFelt.darker(150));
    p.setBrush(light);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(cloth, rim ? 128 : 0, rim ? 128 : 0);
    // The felt's faint weave.
    p.setPen(QPen(QColor(255, 255, 255, 10), 1));
    // The lines are 3 points apart and almost transparent, with an alpha of 10 out of 255. They
    // cross the full width from the top of the cloth downwards.
    for (qreal y = cloth.top(); y < c.h(); y += 3)
        p.drawLine(QPointF(0, y), QPointF(c.w(), y));
}

// The strip goes from a lighter tone to the tint within the first 8 percent of its height and then
// darkens to the bottom. The one-point light line at the top sets it off from what lies above.
void darkStrip(Canvas& c, const QColor& tint)
{
    QPainter& p = c.painter;
    QLinearGradient fill(0, 0, 0, c.h());
    fill.setColorAt(0, tint.lighter(125));
    fill.setColorAt(0.08, tint);
    fill.setColorAt(1, tint.darker(160));
    p.fillRect(c.rect(), fill);
    p.fillRect(QRectF(0, 0, c.w(), 1), QColor(255, 255, 255, 70));
}

void cloud(Canvas& c, bool tailDown)
{
    QPainter& p = c.painter;
    p.setRenderHint(QPainter::Antialiasing);
    // The body leaves 12 points free on the side of the tail. In a picture 50 high it runs from 2
    // to 38 with the tail below, or from 12 to 48 with the tail above.
    const QRectF body = tailDown ? QRectF(2, 2, c.w() - 4, c.h() - 14) : QRectF(2, 12, c.w() - 4, c.h() - 14);
    QPainterPath path;
    path.addRoundedRect(body, 14, 14);
    QPainterPath tail;
    const qreal x = c.w() * 0.3;
    if (tailDown) {
        // The tail's root lies 2 points inside the body, so that uniting them leaves one outline
        // without a line between them. Its tip ends 1 point from the picture's edge, 6 points left
        // of where the root begins.
        tail.moveTo(x, body.bottom() - 2);
        tail.lineTo(x - 6, c.h() - 1);
        tail.lineTo(x + 10, body.bottom() - 2);
    } else {
        tail.moveTo(x, body.top() + 2);
        tail.lineTo(x - 6, 1);
        tail.lineTo(x + 10, body.top() + 2);
    }
    tail.closeSubpath();
    path = path.united(tail);
    p.setPen(QPen(QColor(80, 80, 80), 1));
    QLinearGradient fill(0, 0, 0, c.h());
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(225, 230, 235));
    p.setBrush(fill);
    p.drawPath(path);
}

// The round marker shared by the dealer button, the two blinds and the help button.
void token(Canvas& c, const QColor& colour, const QString& letters)
{
    QPainter& p = c.painter;
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = c.rect().adjusted(1, 1, -1, -1);
    // The gradient's centre is moved 3 points up and left, so the disc looks lit from that side.
    QRadialGradient fill(disc.center() - QPointF(3, 3), disc.width() * 0.7);
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour.darker(120));
    p.setBrush(fill);
    p.setPen(QPen(colour.darker(180), 1));
    p.drawEllipse(disc);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc.adjusted(2.5, 2.5, -2.5, -2.5));
    // The letters take the contrasting tone: the dealer's cream has a lightness of about 0.95 and
    // gets dark letters, the blue of the big blind has about 0.47 and gets white ones.
    fittedText(p, disc.adjusted(4, 4, -4, -4), letters, 11, colour.lightnessF() > 0.6 ? QColor(30, 30, 30) : Qt::white);
}

// Text the player reads, in Polish, painted into poker_info.png through helpPage. A change here
// shows only after the pictures are built again.
QStringList pokerRules()
{
    return {
        QStringLiteral("Grasz w pokera Texas Hold'em z jednym przeciwnikiem. Każdy dostaje dwie karty "
                       "zakryte, na stół trafia pięć kart wspólnych: najpierw trzy, potem czwarta i piąta."),
        QStringLiteral("Przed rozdaniem gracze wnoszą małą i dużą ciemną. W każdej rundzie licytacji "
                       "możesz czekać, sprawdzić stawkę, podbić ją suwakiem albo spasować."),
        QStringLiteral("Wygrywa najlepszy układ pięciu kart z siedmiu: od wysokiej karty, przez parę, "
                       "dwie pary, trójkę, strita, kolor, fula i karetę, do pokera."),
        QStringLiteral("Gra toczy się, aż jeden z graczy zgarnie wszystkie żetony. Dotknij ekranu, "
                       "aby zamknąć pomoc."),
    };
}

} // namespace poker_pictures

// Matches the numbered families by pattern first and then the single names one by one. A new table
// line needs a branch here, or the build stops at that picture.
bool drawPokerPicture(Canvas& c, const QString& name)
{
    using namespace poker_pictures;
    QPainter& p = c.painter;
    // "card_h_10.png" gives the suit h and the rank "10". The suit must be a single letter between
    // underscores, so "card_back.png" and "card_bg.png" do not match and reach their own branches.
    static const QRegularExpression cardName(QStringLiteral("^card_([cdhs])_(\\d+|[jqka])\\.png$"));
    static const QRegularExpression spinnerName(QStringLiteral("^spinner_poker_(\\d)\\.png$"));
    if (const auto match = cardName.match(name); match.hasMatch()) {
        cardFace(c, match.captured(1).front(), match.captured(2));
        return true;
    }
    if (const auto match = spinnerName.match(name); match.hasMatch()) {
        spinnerFrame(p, c.rect(), match.captured(1).toInt(), 8, QColor(255, 215, 90));
        return true;
    }
    if (name == QLatin1String("card_bg.png")) {
        cardBlank(p, c.rect());
    } else if (name == QLatin1String("card_back.png")) {
        cardBack(c);
    } else if (name == QLatin1String("card_lighted.png")) {
        p.setRenderHint(QPainter::Antialiasing);
        // Three rings, each 1 point further in and less transparent than the last: their alphas
        // are 90, 150 and 210, so the glow is strongest on the inside.
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(QColor(255, 220, 60, 90 + 60 * i), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(c.rect().adjusted(0.6 + i, 0.6 + i, -0.6 - i, -0.6 - i), 5, 5);
        }
    } else if (name == QLatin1String("chipss.png")) {
        p.setRenderHint(QPainter::Antialiasing);
        // The picture is a strip of seven equal bands, and chipBand's index is the band's place
        // from the top. More bands would need more colours there, since it repeats them after
        // seven.
        for (int band = 0; band < 7; ++band)
            chipBand(p, QRectF(0, band * c.h() / 7, c.w(), c.h() / 7), band);
    } else if (name == QLatin1String("bg_poker.png")) {
        felt(c, true);
    } else if (name == QLatin1String("intro_poker.png")) {
        felt(c, false);
        p.setRenderHint(QPainter::Antialiasing);
        // A fan of four aces over the title; the spinner turns under it.
        const char suits[] = {'s', 'h', 'c', 'd'};
        for (int i = 0; i < 4; ++i) {
            p.save();
            // The turning point of the fan, in the middle of the picture. The cards turn by -27,
            // -9, 9 and 27 degrees around it, and the later ones lie over the earlier.
            p.translate(c.w() / 2, 160);
            p.rotate(-27 + i * 18);
            // Puts the card's middle over the turning point and its lower edge 25 points above it,
            // since 95 less the height of 70 is 25.
            p.translate(-25, -95);
            // cardFace fills the canvas it is given, so the ace gets an image of its own at four
            // times its size, which is then drawn shrunk and turned.
            QImage face(QSize(50, 70) * 4, QImage::Format_ARGB32_Premultiplied);
            face.fill(Qt::transparent);
            {
                // This painter has to end with the block, before the image is drawn into the
                // picture.
                QPainter inner(&face);
                inner.scale(4, 4);
                Canvas card{inner, QSizeF(50, 70), c.scheme};
                cardFace(card, QChar::fromLatin1(suits[i]), QStringLiteral("a"));
            }
            p.drawImage(QRectF(0, 0, 50, 70), face);
            p.restore();
        }
        shadowedText(p, QRectF(0, 150, c.w(), 44), QStringLiteral("Poker"), 40, QColor(255, 225, 120));
        shadowedText(p, QRectF(0, 190, c.w(), 20), QStringLiteral("Texas Hold'em"), 15, Qt::white, false);
        // Five chips, 25 points apart from 110 to 210. The second and fourth are red and stand 6
        // points higher than the blue ones.
        for (int i = 0; i < 5; ++i)
            chip(p, QPointF(110 + i * 25, 420 - (i % 2) * 6), 12, i % 2 ? QColor(210, 40, 40) : QColor(40, 90, 200));
    } else if (name == QLatin1String("bottom_background.png") || name == QLatin1String("panel_dolny_2.png")) {
        // Of the two names that reach this line only one begins with b: bottom_background.png gets
        // the brown tint, the other the bluish one.
        darkStrip(c, name.startsWith(u'b') ? QColor(50, 40, 34) : QColor(38, 46, 56));
    } else if (name == QLatin1String("bottom_line.png")) {
        darkStrip(c, QColor(25, 25, 28));
    } else if (name == QLatin1String("box_opp.png")) {
        roundPanel(p, c.rect(), QColor(40, 45, 55, 235), QColor(15, 18, 24, 235), QColor(220, 190, 110), 8);
    } else if (name == QLatin1String("button_check.png")) {
        glossyButton(p, c.rect(), QColor(40, 120, 200), QStringLiteral("Sprawdzam"));
    } else if (name == QLatin1String("button_wait.png")) {
        glossyButton(p, c.rect(), QColor(40, 120, 200), QStringLiteral("Czekam"));
    } else if (name == QLatin1String("button_raise.png") || name == QLatin1String("button_raise_s.png")) {
        // Both names share this button; the last argument is true only for the "_s" picture.
        glossyButton(p, c.rect(), QColor(40, 150, 60), QStringLiteral("Podbijam"), name.endsWith(QLatin1String("_s.png")));
    } else if (name == QLatin1String("button_fold.png")) {
        glossyButton(p, c.rect(), QColor(190, 45, 40), QStringLiteral("Pasuję"));
    } else if (name == QLatin1String("button_show_cards.png")) {
        glossyButton(p, c.rect(), QColor(40, 150, 60), QStringLiteral("Pokaż karty"));
    } else if (name == QLatin1String("button_not_show_cards.png")) {
        glossyButton(p, c.rect(), QColor(110, 110, 120), QStringLiteral("Nie pokazuj"));
    } else if (name == QLatin1String("button_next_round.png")) {
        glossyButton(p, c.rect(), QColor(215, 150, 30), QStringLiteral("Następne rozdanie"));
    } else if (name == QLatin1String("button_allin.png")) {
        glossyButton(p, c.rect(), QColor(200, 40, 40), QStringLiteral("ALL IN"));
    } else if (name == QLatin1String("button_help.png")) {
        token(c, QColor(60, 110, 190), QStringLiteral("?"));
    } else if (name == QLatin1String("rate_field.png")) {
        // A dark inset field: the amount is written over it in white.
        roundPanel(p, c.rect(), QColor(10, 40, 25), QColor(25, 70, 45), QColor(200, 200, 200, 160), 4);
    } else if (name == QLatin1String("suwak.png")) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF groove(4, c.h() / 2 - 3, c.w() - 8, 6);
        roundPanel(p, groove, QColor(20, 20, 20), QColor(90, 90, 90), QColor(0, 0, 0), 3);
        p.setPen(QPen(QColor(255, 255, 255, 120), 1));
        // Eleven marks divide the groove into ten parts, 3 points in from its ends. Where i % 5 is
        // 0, at both ends and in the middle, the mark is 4 points long instead of 2.
        for (int i = 0; i <= 10; ++i) {
            const qreal x = groove.left() + 3 + i * (groove.width() - 6) / 10;
            p.drawLine(QPointF(x, c.h() / 2 + 5), QPointF(x, c.h() / 2 + (i % 5 ? 7 : 9)));
        }
    } else if (name == QLatin1String("suwak_b.png")) {
        p.setRenderHint(QPainter::Antialiasing);
        // The light spot and the three grip lines below have fixed coordinates around the point
        // (10, 10), while the disc follows the picture's size, so another size in the table would
        // put them off centre.
        QRadialGradient knob(QPointF(7, 7), 14);
        knob.setColorAt(0, QColor(255, 250, 220));
        knob.setColorAt(1, QColor(200, 150, 40));
        p.setBrush(knob);
        p.setPen(QPen(QColor(120, 80, 10), 1));
        p.drawEllipse(c.rect().adjusted(1, 1, -1, -1));
        p.setPen(QPen(QColor(120, 80, 10, 160), 1));
        for (qreal x : {7.0, 10.0, 13.0})
            p.drawLine(QPointF(x, 6), QPointF(x, 14));
    } else if (name == QLatin1String("my_cloud.png") || name == QLatin1String("opp_cloud.png")) {
        // The player's own cloud has its tail below the text, the opponent's has it above.
        cloud(c, name.startsWith(QLatin1String("my")));
    } else if (name == QLatin1String("dealer.png")) {
        token(c, QColor(245, 245, 240), QStringLiteral("D"));
    } else if (name == QLatin1String("big_blind.png")) {
        token(c, QColor(40, 90, 200), QStringLiteral("BB"));
    } else if (name == QLatin1String("small_blind.png")) {
        token(c, QColor(210, 40, 40), QStringLiteral("SB"));
    } else if (name == QLatin1String("pole_wynik_ukladu.png")) {
        roundPanel(p, c.rect(), QColor(255, 230, 120), QColor(220, 160, 30), QColor(120, 80, 0), 8);
    } else if (name == QLatin1String("poker_pop_up.png")) {
        // The title goes in white over the band, a third of the picture above its middle.
        popUpWindow(p, c.rect(), QColor(30, 120, 70), 40);
    } else if (name == QLatin1String("poker_info.png")) {
        helpPage(p, c.rect(), QColor(30, 120, 70), QStringLiteral("Poker – zasady gry"), pokerRules());
    } else if (name == QLatin1String("button_pop_up_yes.png") || name == QLatin1String("button_pop_up_no.png")) {
        // The pop-ups write their own words on these, "TAK" on either of them: no colour says yes or no.
        glossyButton(p, c.rect(), name.contains(QLatin1String("yes")) ? QColor(40, 120, 200) : QColor(70, 90, 120), QString());
    } else if (name == QLatin1String("button_once_again.png")) {
        // The label is left empty, so the picture is only the coloured button.
        glossyButton(p, c.rect(), QColor(40, 120, 200), QString());
    } else if (name == QLatin1String("button_jeszczeraz.png")) {
        choiceButton(p, c.rect(), Choice::Again);
    } else if (name == QLatin1String("button_pokazinnegry.png")) {
        choiceButton(p, c.rect(), Choice::OtherGames);
    } else if (name == QLatin1String("button_zamknij.png") || name == QLatin1String("button_zamknij_s.png")) {
        choiceButton(p, c.rect(), Choice::Close, name.endsWith(QLatin1String("_s.png")));
    } else {
        // drawArtwork reports the name as having no drawing and returns an empty picture, which
        // ends the run with an error.
        return false;
    }
    return true;
}

} // namespace artwork
