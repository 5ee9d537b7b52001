// Both draughts games' pictures: the board's fields and frame, men and kings, the markers and the
// pop-ups. The English game ("english" scheme) has a green board and red and cream pieces; the
// Brazilian one a wooden board and black and white pieces.
#include "GamePictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QRegularExpression>

namespace artwork {

// Named rather than anonymous: the unity build joins these files.
namespace draughts_pictures {

// A plain aggregate: paletteFor() fills it by position, so the order of the members is part of the
// contract. Six of them share the type QColor, so moving one here without moving it in both
// initialiser lists still compiles and swaps colours silently.
struct Palette {
    QColor dark;      // the fields the men stand on
    QColor light;
    QColor white;     // the first player's pieces
    QColor black;     // the second player's
    QColor table;     // round the board
    QColor accent;    // pop-ups and banners
    QString title;
    QStringList rules;
};

// Only the exact word "english" selects the first set; every other scheme, an empty one included,
// falls through to the wooden board. The whole palette, rules too, is built anew for each picture.
// The rules differ between the two games in how men capture and how far kings move, so a change to
// one text does not carry over to the other.
Palette paletteFor(const QString& scheme)
{
    if (scheme == QLatin1String("english"))
        return {QColor(46, 110, 60),
                QColor(235, 222, 180),
                QColor(245, 238, 215),
                QColor(190, 35, 35),
                QColor(70, 40, 25),
                QColor(40, 110, 60),
                QStringLiteral("Warcaby angielskie"),
                {QStringLiteral("Gra się na ciemnych polach planszy 8 × 8; każdy gracz ma 12 pionów."),
                 QStringLiteral("Pion idzie o jedno pole po skosie do przodu i bije tylko do przodu, "
                                "przeskakując piona przeciwnika na wolne pole za nim. Bicie jest "
                                "obowiązkowe; kolejne bicia tym samym pionem wykonuje się w jednym ruchu."),
                 QStringLiteral("Pion, który dojdzie do ostatniego rzędu, zostaje damką. Damka chodzi i bije "
                                "o jedno pole po skosie, do przodu i do tyłu."),
                 QStringLiteral("Wybierz piona, a potem jedno z zaznaczonych pól. Wygrywa ten, kto zbije "
                                "lub zablokuje wszystkie piony przeciwnika.")}};
    return {QColor(120, 70, 35),
            QColor(238, 210, 160),
            QColor(248, 246, 240),
            QColor(40, 36, 34),
            QColor(60, 35, 20),
            QColor(150, 90, 40),
            QStringLiteral("Warcaby"),
            {QStringLiteral("Gra się na ciemnych polach planszy 8 × 8; każdy gracz ma 12 pionów, "
                            "a ciemne pole leży w lewym dolnym rogu."),
             QStringLiteral("Pion idzie o jedno pole po skosie do przodu, a bije do przodu i do tyłu. "
                            "Bicie jest obowiązkowe i trzeba wybrać to, które zbija najwięcej pionów."),
             QStringLiteral("Pion, który kończy ruch w ostatnim rzędzie, zostaje damką. Damka chodzi "
                            "i bije po skosie o dowolną liczbę pól."),
             QStringLiteral("Wybierz piona, a potem jedno z zaznaczonych pól. Wygrywa ten, kto zbije "
                            "lub zablokuje wszystkie piony przeciwnika.")}};
}

// Fills the box with a gradient from its lighter top left to its darker bottom right corner, then
// rules the grain over it. The painter is saved only after the fill, which changes no state, so
// callers get their clip, pen and hints back as they were.
void wood(QPainter& p, const QRectF& box, const QColor& base)
{
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, base.lighter(115));
    fill.setColorAt(1, base.darker(115));
    p.fillRect(box, fill);
    // The grain.
    p.save();
    // The grain lines swing up to about a point off their starting height, so those near the top
    // or bottom would stray out of the box without the clip.
    p.setClipRect(box);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 22), 0.8));
    // Lines lie 3.1 points apart whatever the size of the box, so a bigger box gets more of them,
    // not coarser ones. A box 36 points high gets twelve, at 1.5, 4.6 and so on to 35.6.
    for (qreal y = box.top() + 1.5; y < box.bottom(); y += 3.1) {
        QPainterPath line(QPointF(box.left(), y));
        line.cubicTo(QPointF(box.left() + box.width() * 0.3, y + 1.2), QPointF(box.left() + box.width() * 0.6, y - 1.2),
                     QPointF(box.right(), y + 0.4));
        p.drawPath(line);
    }
    p.restore();
}

// Paints shadow, body, rings and, for a king, the crown, in that order, each over the last. Every
// measure is a share of the radius, so the same code serves the board's pieces at 15 and the mini
// ones at 5.3. The painter is not saved: pen, brush and antialiasing stay changed afterwards.
void piece(Canvas& c, const QColor& colour, bool king, qreal radius)
{
    QPainter& p = c.painter;
    p.setRenderHint(QPainter::Antialiasing);
    // The body sits 6% of the radius above the middle and its shadow 12% below the body, so the
    // pair stays balanced in the picture. With radius 15 the body is 0.9 points above the middle
    // and the shadow 0.9 below.
    const QPointF centre(c.w() / 2, c.h() / 2 - radius * 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(centre + QPointF(0, radius * 0.12), radius, radius);
    // The light comes from the upper left. The far lower right edge is about 1.53 radii from the
    // gradient's centre, beyond its 1.4, and there the last colour simply carries on.
    QRadialGradient body(centre - QPointF(radius * 0.35, radius * 0.4), radius * 1.4);
    body.setColorAt(0, colour.lighter(135));
    // Lightness above 128 counts as a light piece, which gets deeper shading, a darker outline and
    // dark rings; others get a lighter outline and white rings. The English red (190, 35, 35) has
    // a lightness of about 112, so it is treated like the black piece.
    body.setColorAt(1, colour.darker(colour.lightness() > 128 ? 125 : 110));
    p.setBrush(body);
    p.setPen(QPen(colour.lightness() > 128 ? colour.darker(160) : colour.lighter(180), radius * 0.06));
    p.drawEllipse(centre, radius, radius);
    // The rings carved in a man's top.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour.lightness() > 128 ? QColor(0, 0, 0, 50) : QColor(255, 255, 255, 50), radius * 0.06));
    p.drawEllipse(centre, radius * 0.72, radius * 0.72);
    p.drawEllipse(centre, radius * 0.45, radius * 0.45);
    if (king) {
        QPainterPath crown;
        // Half the crown's width. For radius 15 it is 8.25, so the crown is 16.5 points wide and
        // reaches about 5.8 above and 4.1 below the piece's centre, well inside the outline. It is
        // filled, so it hides the rings beneath it.
        const qreal s = radius * 0.55;
        crown.moveTo(centre.x() - s, centre.y() + s * 0.5);
        crown.lineTo(centre.x() - s, centre.y() - s * 0.45);
        crown.lineTo(centre.x() - s * 0.5, centre.y());
        crown.lineTo(centre.x(), centre.y() - s * 0.7);
        crown.lineTo(centre.x() + s * 0.5, centre.y());
        crown.lineTo(centre.x() + s, centre.y() - s * 0.45);
        crown.lineTo(centre.x() + s, centre.y() + s * 0.5);
        crown.closeSubpath();
        p.setPen(QPen(QColor(130, 80, 0), radius * 0.06));
        p.setBrush(QColor(245, 190, 30));
        p.drawPath(crown);
    }
}

// The inset is measured to the middle of the line, so half the width falls on either side of it.
// Inset 2 with width 3 covers 0.5 to 3.5 points from the edge; inset 1.5 with the same width
// starts right at the edge. An inset under half the width would reach outside the picture.
void ring(Canvas& c, const QColor& colour, qreal inset, qreal width)
{
    QPainter& p = c.painter;
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width));
    p.drawRoundedRect(c.rect().adjusted(inset, inset, -inset, -inset), 3, 3);
}

// Labels eight cells of 36 points, 288 in all, the same as the board's side in bg_draughts.png;
// the two must change together. Unreversed, letters run a to h from the left and numbers 8 to 1
// from the top. Reversed, the first cell has index 7, giving h or 8 - 7 = 1.
void strip(Canvas& c, bool letters, bool reversed)
{
    for (int i = 0; i < 8; ++i) {
        const int index = reversed ? 7 - i : i;
        const QString text = letters ? QString(QChar(u'a' + index)) : QString::number(8 - index);
        const QRectF box = letters ? QRectF(i * 36, 0, 36, c.h()) : QRectF(0, i * 36, c.w(), 36);
        fittedText(c.painter, box, text, letters ? 11 : 10, QColor(250, 235, 200));
    }
}

} // namespace draughts_pictures

// Paints the picture of the given name to fill the canvas and returns true. For a name it doesn't
// know it returns false with nothing painted. Apart from the spinner, names are compared whole, so
// a new picture needs its own branch before the last else.
bool drawDraughtsPicture(Canvas& c, const QString& name)
{
    using namespace draughts_pictures;
    QPainter& p = c.painter;
    const Palette palette = paletteFor(c.scheme);
    // Anchored at both ends and limited to one digit, so the capture always converts to a number
    // from 0 to 9. A two-digit name fails here and ends up at the final false.
    static const QRegularExpression spinnerName(QStringLiteral("^spinner_draughts_(\\d)\\.png$"));
    if (const auto match = spinnerName.match(name); match.hasMatch()) {
        spinnerFrame(p, c.rect(), match.captured(1).toInt(), 7, palette.light);
        return true;
    }
    if (name == QLatin1String("intro_d.png")) {
        wood(p, c.rect(), palette.table);
        // A corner of a board with a few men, leaning back.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        // Transformations apply to the shapes in reverse order: the squares are turned by 45
        // degrees first, then flattened to 55% and then moved. Scaling after the turn in this way
        // gives a diamond wider than it is high; with the two calls swapped the board would come
        // out skewed.
        p.translate(c.w() / 2, 330);
        p.scale(1, 0.55);
        p.rotate(45);
        // The six by six fields are centred on the origin, so the turn is about the board's
        // middle. Half the indices are negative, and an odd negative sum leaves -1, which still
        // counts as true: r -3 and col -2 give -5 % 2 = -1, a dark field.
        for (int r = -3; r < 3; ++r)
            for (int col = -3; col < 3; ++col)
                p.fillRect(QRectF(col * 30, r * 30, 30, 30), (r + col) % 2 ? palette.dark : palette.light);
        // Puts back the plain coordinates, or the title would be turned and flattened with the
        // board.
        p.restore();
        shadowedText(p, QRectF(10, 80, c.w() - 20, 60), palette.title, 38, palette.light);
    } else if (name == QLatin1String("bg_draughts.png")) {
        wood(p, c.rect(), palette.table);
        // The board's raised frame: on a 480-point window the fields lie at x 16-304, y 83-371 of
        // the picture (the top row ends 83 points under the top), the letters just above them.
        const QRectF board(16, 83, 288, 288);
        // The rim is 14 points wide at the sides, 16 at the top and 8 at the bottom, so the frame
        // runs from x 2 to 318 and y 67 to 379.
        const QRectF frame = board.adjusted(-14, -16, 14, 8);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        // Painted before the opaque rim and 3 points lower, so it shows only as a shadow under the
        // bottom edge.
        p.drawRoundedRect(frame.translated(0, 3), 6, 6);
        QLinearGradient rim(frame.topLeft(), frame.bottomLeft());
        rim.setColorAt(0, palette.table.lighter(170));
        rim.setColorAt(1, palette.table.lighter(110));
        p.setBrush(rim);
        p.setPen(QPen(palette.table.darker(150), 1));
        p.drawRoundedRect(frame, 6, 6);
        // One point larger than the fields on each side, which leaves a thin dark line between
        // them and the rim.
        p.fillRect(board.adjusted(-1, -1, 1, 1), palette.table.darker(160));
    } else if (name == QLatin1String("bg_letters.png") || name == QLatin1String("bg_letters_rev.png")) {
        strip(c, true, name.contains(QLatin1String("rev")));
    } else if (name == QLatin1String("bg_numbers.png") || name == QLatin1String("bg_numbers_rev.png")) {
        strip(c, false, name.contains(QLatin1String("rev")));
    } else if (name == QLatin1String("bg_my_turn.png") || name == QLatin1String("bg_opp_turn.png")) {
        // The banner's lower 16 points lie over the letters and the top row: it is drawn above them.
        const bool mine = name == QLatin1String("bg_my_turn.png");
        const QColor tint = mine ? QColor(40, 150, 60) : QColor(60, 60, 70);
        const QRectF band(0, 0, c.w(), c.h() - 16);
        QLinearGradient fill(band.topLeft(), band.bottomLeft());
        fill.setColorAt(0, tint.lighter(130));
        fill.setColorAt(1, tint.darker(140));
        p.fillRect(band, fill);
        p.fillRect(QRectF(0, band.bottom() - 1, c.w(), 1), QColor(0, 0, 0, 120));
        shadowedText(p, band.adjusted(0, 2, 0, -2), mine ? QStringLiteral("Twój ruch") : QStringLiteral("Ruch przeciwnika"),
                     15, Qt::white);
    } else if (name == QLatin1String("field0.png") || name == QLatin1String("field1.png")) {
        // The men stand on the "1" fields, one of which lies in each player's lower left corner.
        wood(p, c.rect(), name == QLatin1String("field1.png") ? palette.dark : palette.light);
    } else if (name == QLatin1String("checkerW.png") || name == QLatin1String("kingW.png")) {
        // The first letter alone tells kingW from checkerW, as the branch lets no other names in.
        piece(c, palette.white, name.startsWith(u'k'), 15);
    } else if (name == QLatin1String("checkerB.png") || name == QLatin1String("kingB.png")) {
        piece(c, palette.black, name.startsWith(u'k'), 15);
    } else if (name == QLatin1String("checkerW_mini.png")) {
        piece(c, palette.white, false, 5.3);
    } else if (name == QLatin1String("checkerB_mini.png")) {
        piece(c, palette.black, false, 5.3);
    } else if (name == QLatin1String("checkerEmpty_mini.png")) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 120), 1, Qt::DotLine));
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawEllipse(c.rect().center(), 4.8, 4.8);
    } else if (name == QLatin1String("frame.png")) {
        ring(c, QColor(90, 230, 90), 2, 3);
    } else if (name == QLatin1String("draughts_obligatory_move.png")) {
        ring(c, QColor(240, 60, 40), 1.5, 3);
    } else if (name == QLatin1String("draughts_last_move.png")) {
        p.setRenderHint(QPainter::Antialiasing);
        // A halo, not a disc: clear out to 55% of the radius, strongest at 80% and clear again at
        // the edge. In a picture 36 points wide it starts at 9.9 points from the centre and peaks
        // at 14.4, near the rim of a piece of radius 15.
        QRadialGradient glow(c.rect().center(), c.w() / 2);
        glow.setColorAt(0.55, QColor(255, 220, 60, 0));
        glow.setColorAt(0.8, QColor(255, 220, 60, 170));
        glow.setColorAt(1, QColor(255, 220, 60, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c.rect());
    } else if (name == QLatin1String("draughts_info.png")) {
        helpPage(p, c.rect(), palette.accent, palette.title + QStringLiteral(" – zasady"), palette.rules);
    } else if (name == QLatin1String("draughts_pop_up.png")) {
        popUpWindow(p, c.rect(), palette.accent);
    } else if (name == QLatin1String("draughts_button_yes.png")) {
        choiceButton(p, c.rect(), Choice::Yes);
    } else if (name == QLatin1String("draughts_button_no.png")) {
        choiceButton(p, c.rect(), Choice::No);
    } else if (name == QLatin1String("draughts_button_cancel.png")) {
        choiceButton(p, c.rect(), Choice::Cancel);
    } else if (name == QLatin1String("draughts_button_pop_up_new.png") || name == QLatin1String("draughts_button_pop_up_new_s.png")) {
        // Both names give the same choice; the "_s" ending only sets the last argument.
        choiceButton(p, c.rect(), Choice::Again, name.endsWith(QLatin1String("_s.png")));
    } else if (name == QLatin1String("draughts_button_pokazinnegry.png")) {
        choiceButton(p, c.rect(), Choice::OtherGames);
    } else if (name == QLatin1String("draughts_button_zamknij.png")) {
        choiceButton(p, c.rect(), Choice::Close);
    } else {
        return false;
    }
    return true;
}

} // namespace artwork
