// The drawing kit shared by the games' pictures: fitted texts, buttons, panels, pop-up windows,
// help pages and spinners, all drawn in points on a painter already scaled to the archive's pixels.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace artwork {

// One picture being drawn: its painter (in points) and its size in points.
struct Canvas {
    QPainter& painter;
    QSizeF size;
    QString scheme; // the colour scheme of the picture's folder; empty for the plain one

    qreal w() const { return size.width(); }
    qreal h() const { return size.height(); }
    QRectF rect() const { return {QPointF(0, 0), size}; }
};

// The families the texts are set in; fixed once before drawing.
void setTextFamily(const QString& family);
QFont textFont(qreal pixelSize, bool bold = true);

QColor mix(const QColor& a, const QColor& b, qreal t);

// A text as large as fits the box, at most maxSize, word-wrapped when the box has room for lines.
void fittedText(QPainter& painter, const QRectF& box, const QString& text, qreal maxSize, const QColor& colour,
                bool bold = true, int alignment = Qt::AlignCenter);
// One line as large as fits the box, at most maxSize, centred.
void fittedLine(QPainter& painter, const QRectF& box, const QString& text, qreal maxSize, const QColor& colour,
                bool bold = true);
// The same with a soft dark shadow below it, for text on coloured or patterned ground.
void shadowedText(QPainter& painter, const QRectF& box, const QString& text, qreal maxSize, const QColor& colour,
                  bool bold = true, int alignment = Qt::AlignCenter);

// A rounded glossy button in the given colour with its label; a pressed one is darker and sunk.
void glossyButton(QPainter& painter, const QRectF& box, const QColor& base, const QString& label, bool pressed = false);
// The buttons the games' pop-ups share, by what they do.
enum class Choice { Again, OtherGames, Close, Cancel, Yes, No, Ok };
// The choice a word of a button's file name stands for ("pop_up_new", "jeszczeraz", "more",
// "pokazinnegry", "other", "zamknij", "close", "anuluj", "cancel", "yes", "no", "ok").
std::optional<Choice> choiceNamed(const QString& word);
// Its button: the choice's Polish words in its colour.
void choiceButton(QPainter& painter, const QRectF& box, Choice choice, bool pressed = false);
// A rounded panel with a vertical gradient and a thin border.
void roundPanel(QPainter& painter, const QRectF& box, const QColor& top, const QColor& bottom, const QColor& border,
                qreal radius);
// A pop-up window: a light card in a coloured frame, with a band of the frame's colour across its
// top when `band` is more than 0 (for a title written over it in white).
void popUpWindow(QPainter& painter, const QRectF& box, const QColor& accent, qreal band = 0);
// A help page: a card with a title and the rules as paragraphs.
void helpPage(QPainter& painter, const QRectF& box, const QColor& accent, const QString& title,
              const QStringList& paragraphs, qreal textSize = 15);
// One frame of a spinner of `frames` frames: dots on a ring, the brightest one moving round.
void spinnerFrame(QPainter& painter, const QRectF& box, int frame, int frames, const QColor& colour);
// A five-pointed star.
void star(QPainter& painter, const QPointF& centre, qreal outer, qreal inner, const QColor& fill);

} // namespace artwork
