/*
 * Draws the building blocks of the pictures on a caller's painter, the larger ones composed from
 * the smaller: a help page is laid on a pop-up window, whose frame is a round panel, and a
 * choice's button is a glossy button with fixed words and colour. Text reaches the painter through
 * one routine, which shrinks the font until the measured text fits and then draws it with the same
 * flags. The family name is the one piece of state that changes between calls, so it has to be set
 * before anything is measured or drawn. Functions that alter the painter put its state back before
 * they return, so they can be called in any order.
 */
#include "ArtworkKit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>

namespace artwork {

// Named rather than anonymous: the unity build joins these files.
namespace kit_internals {

QString& family()
{
    // Created on first use, so a font can be asked for before any family has been set.
    static QString name = QStringLiteral("sans-serif");
    return name;
}

// The largest size (in steps of half a point) at which the text fits the box.
qreal fittingSize(const QRectF& box, const QString& text, qreal maxSize, bool bold, int flags)
{
    // Tries the sizes downwards from maxSize. When nothing above 4 fits, the first value at or
    // below 4 is returned unmeasured, so a very long text can still overflow its box. A maxSize of
    // 4 or less comes back unchanged.
    qreal size = maxSize;
    for (; size > 4; size -= 0.5) {
        // textFont rounds to whole pixels, so two neighbouring steps can measure the same font: 18
        // and 17.5 both give 18 pixels, 17 gives 17.
        const QFontMetricsF metrics(textFont(size, bold));
        // The width is the box's own, so lines break here where they will break when drawn; the
        // height of 10000 leaves room to report how tall the text really gets. The width is still
        // compared afterwards because a single long word cannot be wrapped and sticks out.
        const QRectF needed = metrics.boundingRect(QRectF(0, 0, box.width(), 10000), flags, text);
        if (needed.width() <= box.width() && needed.height() <= box.height())
            break;
    }
    return size;
}

void drawFitted(QPainter& painter, const QRectF& box, const QString& text, qreal maxSize, const QColor& colour, bool bold,
                int flags)
{
    // The font and pen are the caller's again after the text is drawn.
    painter.save();
    painter.setFont(textFont(fittingSize(box, text, maxSize, bold, flags), bold));
    painter.setPen(colour);
    painter.drawText(box, flags, text);
    painter.restore();
}

} // namespace kit_internals

void setTextFamily(const QString& name)
{
    // Applies to fonts made from now on; a QFont already handed out keeps its family.
    kit_internals::family() = name;
}

QFont textFont(qreal pixelSize, bool bold)
{
    QFont font(kit_internals::family());
    // Qt accepts only pixel sizes above 0, so anything that rounds to 0 becomes 1.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Unhinted glyphs scale evenly, so a text measured in points keeps its proportions on a scaled
    // painter.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QColor mix(const QColor& a, const QColor& b, qreal t)
{
    // Each channel, alpha included, moves in a straight line from a (t = 0) to b (t = 1): 0.2 and
    // 0.6 at t = 0.25 give 0.3. t is not clamped, so callers keep it within 0 to 1.
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

void fittedText(QPainter& painter, const QRectF& box, const QString& text, qreal maxSize, const QColor& colour, bool bold,
                int alignment)
{
    kit_internals::drawFitted(painter, box, text, maxSize, colour, bold, alignment | Qt::TextWordWrap);
}

void fittedLine(QPainter& painter, const QRectF& box, const QString& text, qreal maxSize, const QColor& colour, bool bold)
{
    // The single-line flag makes a line break count as a space, so a long label gets smaller
    // instead of wrapping.
    kit_internals::drawFitted(painter, box, text, maxSize, colour, bold, Qt::AlignCenter | Qt::TextSingleLine);
}

void shadowedText(QPainter& painter, const QRectF& box, const QString& text, qreal maxSize, const QColor& colour, bool bold,
                  int alignment)
{
    // The shadow goes first so that the text covers it. Both boxes have the same size, so both
    // passes settle on the same font size and the shadow lies exactly one point lower.
    fittedText(painter, box.translated(0, 1), text, maxSize, QColor(0, 0, 0, 110), bold, alignment);
    fittedText(painter, box, text, maxSize, colour, bold, alignment);
}

void glossyButton(QPainter& painter, const QRectF& box, const QColor& base, const QString& label, bool pressed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A raised button leaves 2 points free at the bottom for its shadow; a pressed one has no
    // shadow and takes one of them back.
    const QRectF body = box.adjusted(1, 1, -1, pressed ? -1 : -2);
    // The corners follow the height up to a limit: a body 11 high gets a radius of 5, one 30 high
    // gets 9 instead of 13.6.
    const qreal radius = std::min(body.height() / 2.2, 9.0);
    // The shadow under the button, gone when it is pressed down.
    if (!pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 70));
        painter.drawRoundedRect(body.translated(0, 1.5), radius, radius);
    }
    const QColor face = pressed ? base.darker(125) : base;
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, face.lighter(135));
    fill.setColorAt(0.5, face);
    fill.setColorAt(1, face.darker(130));
    painter.setBrush(fill);
    painter.setPen(QPen(face.darker(170), 1));
    painter.drawRoundedRect(body, radius, radius);
    // The gloss over the upper half.
    QLinearGradient gloss(body.topLeft(), QPointF(body.left(), body.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, pressed ? 40 : 110));
    gloss.setColorAt(1, QColor(255, 255, 255, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gloss);
    painter.drawRoundedRect(body.adjusted(2, 1.5, -2, -body.height() / 2), radius * 0.8, radius * 0.8);
    painter.restore();
    if (!label.isEmpty()) {
        // The label sinks by one point together with the pressed button.
        const QRectF text = body.adjusted(6, 2, -6, -2).translated(0, pressed ? 1 : 0);
        // Decided from the base colour, not the darkened face, so the label keeps its colour while
        // the button is pressed. Light buttons get dark text without a shadow, the others white
        // text over a dark one.
        const bool light = base.lightnessF() > 0.72;
        const qreal size = std::min(18.0, body.height() * 0.5);
        if (!light)
            fittedLine(painter, text.translated(0, 1), label, size, QColor(0, 0, 0, 110));
        fittedLine(painter, text, label, size, light ? QColor(40, 40, 40) : QColor(Qt::white));
    }
}

std::optional<Choice> choiceNamed(const QString& word)
{
    // Built once, on the first call. The lookup is exact and case-sensitive, and an unlisted word
    // gives nullopt, which callers must rule out before they dereference the result.
    static const QHash<QString, Choice> choices = {
        {QStringLiteral("pop_up_new"), Choice::Again}, {QStringLiteral("jeszczeraz"), Choice::Again},
        {QStringLiteral("more"), Choice::Again},        {QStringLiteral("pokazinnegry"), Choice::OtherGames},
        {QStringLiteral("other"), Choice::OtherGames},  {QStringLiteral("zamknij"), Choice::Close},
        {QStringLiteral("close"), Choice::Close},       {QStringLiteral("anuluj"), Choice::Cancel},
        {QStringLiteral("cancel"), Choice::Cancel},     {QStringLiteral("yes"), Choice::Yes},
        {QStringLiteral("no"), Choice::No},             {QStringLiteral("ok"), Choice::Ok},
    };
    const auto found = choices.constFind(word);
    return found == choices.constEnd() ? std::nullopt : std::optional<Choice>(*found);
}

void choiceButton(QPainter& painter, const QRectF& box, Choice choice, bool pressed)
{
    const QColor green(40, 150, 60);
    const QColor blue(40, 120, 200);
    const QColor grey(120, 120, 130);
    const QColor red(190, 45, 40);
    // There is no default branch, so a compiler can warn when a new Choice is left without a
    // button.
    switch (choice) {
    case Choice::Again: glossyButton(painter, box, green, QStringLiteral("Jeszcze raz"), pressed); break;
    case Choice::OtherGames: glossyButton(painter, box, blue, QStringLiteral("Pokaż inne gry"), pressed); break;
    case Choice::Close: glossyButton(painter, box, grey, QStringLiteral("Zamknij"), pressed); break;
    case Choice::Cancel: glossyButton(painter, box, grey, QStringLiteral("Anuluj"), pressed); break;
    case Choice::Yes: glossyButton(painter, box, green, QStringLiteral("Tak"), pressed); break;
    case Choice::No: glossyButton(painter, box, red, QStringLiteral("Nie"), pressed); break;
    case Choice::Ok: glossyButton(painter, box, green, QStringLiteral("OK"), pressed); break;
    }
}

void roundPanel(QPainter& painter, const QRectF& box, const QColor& top, const QColor& bottom, const QColor& border,
                qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setBrush(fill);
    // A fully transparent border means no outline at all.
    painter.setPen(border.alpha() == 0 ? QPen(Qt::NoPen) : QPen(border, 1.2));
    // The pen is centred on the outline, so an inset of 0.6, half its width of 1.2, keeps the
    // border inside the box.
    painter.drawRoundedRect(box.adjusted(0.6, 0.6, -0.6, -0.6), radius, radius);
    painter.restore();
}

void popUpWindow(QPainter& painter, const QRectF& box, const QColor& accent, qreal band)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom gives up 3 points, so the shadow, shifted 2 down, still ends inside the box.
    const QRectF outer = box.adjusted(2, 2, -2, -3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 80));
    painter.drawRoundedRect(outer.translated(0, 2), 16, 16);
    roundPanel(painter, outer, accent.lighter(125), accent.darker(115), accent.darker(160), 16);
    const QRectF inner = outer.adjusted(7, 7, -7, -7);
    QLinearGradient paper(inner.topLeft(), inner.bottomLeft());
    paper.setColorAt(0, QColor(255, 253, 246));
    paper.setColorAt(1, QColor(236, 230, 214));
    painter.setBrush(paper);
    painter.setPen(QPen(accent.darker(140), 1));
    painter.drawRoundedRect(inner, 11, 11);
    if (band > 0) {
        QPainterPath top;
        top.addRoundedRect(inner, 11, 11);
        QPainterPath cut;
        // The band is measured from the frame's top edge, and the card begins 7 below that, hence
        // the subtraction: a band of 40 covers 33 points of the card. It must exceed 7 to show.
        cut.addRect(QRectF(inner.left(), inner.top(), inner.width(), band - 7));
        QLinearGradient fill(inner.topLeft(), inner.topLeft() + QPointF(0, band));
        fill.setColorAt(0, accent.lighter(115));
        fill.setColorAt(1, accent.darker(125));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Cutting the rectangle with the card's outline rounds the band's upper corners like the
        // card's and leaves its lower edge straight.
        painter.drawPath(top.intersected(cut));
    }
    // A few light dots on the frame, like rivets.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 150));
    for (const QPointF& corner : {outer.topLeft() + QPointF(4.5, 4.5), outer.topRight() + QPointF(-4.5, 4.5),
                                  outer.bottomLeft() + QPointF(4.5, -4.5), outer.bottomRight() + QPointF(-4.5, -4.5)})
        painter.drawEllipse(corner, 1.6, 1.6);
    painter.restore();
}

void helpPage(QPainter& painter, const QRectF& box, const QColor& accent, const QString& title,
              const QStringList& paragraphs, qreal textSize)
{
    popUpWindow(painter, box, accent);
    const QRectF inner = box.adjusted(16, 14, -16, -16);
    const QRectF head(inner.left(), inner.top(), inner.width(), 26);
    fittedText(painter, head, title, 18, accent.darker(150));
    painter.save();
    painter.setPen(QPen(accent, 1.5));
    painter.drawLine(QPointF(inner.left() + 20, head.bottom() + 3), QPointF(inner.right() - 20, head.bottom() + 3));
    painter.restore();
    // Takes what the title and the rule leave over: in a box 300 high the inner area is 270, and
    // minus 26 for the title and 9 for the gap the body gets 235.
    const QRectF body(inner.left(), head.bottom() + 9, inner.width(), inner.bottom() - head.bottom() - 9);
    const QString text = paragraphs.join(QStringLiteral("\n\n"));
    // The rules as large as fit; each paragraph starts on its own line.
    fittedText(painter, body, text, textSize, QColor(45, 40, 35), false, Qt::AlignLeft | Qt::AlignTop);
}

void spinnerFrame(QPainter& painter, const QRectF& box, int frame, int frames, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = box.center();
    const qreal radius = std::min(box.width(), box.height()) * 0.36;
    const qreal dot = std::min(box.width(), box.height()) * 0.09;
    // At least 7 dots, so a spinner of few frames still looks like a ring; its lead dot then skips
    // some places. With 4 frames it stands at dots 0, 1, 3 and 5. Frames count from 1.
    const int dots = std::max(frames, 7);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < dots; ++i) {
        // Dot 0 is at the top, and as y grows downwards the numbers run clockwise.
        const qreal angle = 2 * M_PI * i / dots - M_PI / 2;
        // The lead dot is the frame's; the ones behind it fade out.
        const int behind = ((frame - 1) * dots / std::max(1, frames) - i + 2 * dots) % dots;
        QColor c = colour;
        // Each step behind the lead costs 0.16 of opacity: 1, 0.84, 0.68 and so on, with 0.18 as
        // the floor. This replaces the alpha that came with the colour.
        c.setAlphaF(float(std::max(0.18, 1.0 - behind * 0.16)));
        painter.setBrush(c);
        const qreal size = dot * (behind == 0 ? 1.35 : 1.0);
        painter.drawEllipse(centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius), size, size);
    }
    painter.restore();
}

void star(QPainter& painter, const QPointF& centre, qreal outer, qreal inner, const QColor& fill)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting with a tip straight up; even ones lie on the outer
        // radius, odd ones on the inner.
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal r = i % 2 ? inner : outer;
        const QPointF p = centre + QPointF(std::cos(angle) * r, std::sin(angle) * r);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(fill.darker(150), 0.8));
    painter.setBrush(fill);
    painter.drawPath(path);
    painter.restore();
}

} // namespace artwork
