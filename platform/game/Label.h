#pragma once

#include "platform/game/Node.h"
#include "platform/ui/Font.h"
#include "platform/ui/StringDrawing.h"

#include <QRectF>
#include <QSizeF>
#include <QStringList>

namespace game {

// Text in the engine, anchored at its centre, white unless coloured. Without a box size it is
// one line as wide as its text; with one it fills the box from the top, wrapped and cut by its
// line-break mode and aligned left, centred or right. The font name goes through the view
// layer's font names; a font file ("name.ttf", a path) is loaded once and its family used.
class Label : public Node {
public:
    static std::shared_ptr<Label> labelWithStringFontNameFontSize(const QString& text, const QString& fontName,
                                                                  qreal fontSize);
    static std::shared_ptr<Label> labelWithStringDimensionsAlignmentFontNameFontSize(
        const QString& text, const QSizeF& dimensions, ui::TextAlignment alignment, const QString& fontName,
        qreal fontSize);
    static std::shared_ptr<Label> labelWithStringDimensionsAlignmentLineBreakModeFontNameFontSize(
        const QString& text, const QSizeF& dimensions, ui::TextAlignment alignment, ui::LineBreakMode mode,
        const QString& fontName, qreal fontSize);

    Label();

    QString string() const { return text_; }
    void setString(const QString& text);
    QSizeF dimensions() const { return dimensions_; }
    ui::TextAlignment alignment() const { return alignment_; }
    ui::LineBreakMode lineBreakMode() const { return mode_; }
    QString fontName() const { return fontName_; }
    qreal fontSize() const { return font_.pointSize(); }
    const ui::Font& font() const { return font_; }
    // The lines shown, after wrapping and cutting.
    const QStringList& lines() const { return lines_; }
    // The part of the bounding box (in the parent's coordinates) that the lines take: a boxed
    // label fills its box from the top.
    QRectF textBoundingBox() const;
    // Puts a boxed label's whole text between two heights of its parent, keeping its width and its
    // horizontal place: the box becomes as high as the room, the font steps down a point at a time
    // while the text would be cut (never under `minimumFontSize`), and the lines are centred in
    // the room. A text of any length so stays clear of what lies above and below it.
    void fitBetween(qreal top, qreal bottom, qreal minimumFontSize);

    void draw(QPainter& painter, qreal opacity) override;

    // The font for a name or a font file.
    static ui::Font fontForNameSize(const QString& fontName, qreal size);

private:
    void layout();

    QString text_;
    QSizeF dimensions_;
    ui::TextAlignment alignment_ = ui::TextAlignment::Center;
    ui::LineBreakMode mode_ = ui::LineBreakMode::WordWrap;
    QString fontName_;
    ui::Font font_;
    QStringList lines_;
};

} // namespace game
