/*
 * Lays text out into lines and draws them from the top down in the node's space. Text, box, font
 * and line-break mode are the input; layout() derives the lines and the content size from them, so
 * it has to run after a change to any of these, as the factory, setString() and fitBetween() see
 * to. Drawing and textBoundingBox() then work from that result.
 */
#include "platform/game/Label.h"

#include <QFontDatabase>
#include <QHash>

#include <algorithm>

namespace game {

namespace {

bool isFontFile(const QString& name)
{
    return name.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive)
           || name.endsWith(QStringLiteral(".otf"), Qt::CaseInsensitive);
}

// The family of a font file, loaded on first use; empty when it cannot be loaded.
QString familyOfFontFile(const QString& path)
{
    static QHash<QString, QString> families;
    if (auto it = families.constFind(path); it != families.constEnd())
        return *it;
    const int id = QFontDatabase::addApplicationFont(path);
    const QString family = id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
    // A failed load is stored too, as an empty family, so the same path is not tried again.
    families.insert(path, family);
    return family;
}

} // namespace

ui::Font Label::fontForNameSize(const QString& fontName, qreal size)
{
    if (isFontFile(fontName)) {
        const QString family = familyOfFontFile(fontName);
        return family.isEmpty() ? ui::Font::systemFontOfSize(size) : ui::Font::fontWithNameSize(family, size);
    }
    const ui::Font font = ui::Font::fontWithNameSize(fontName, size);
    return font.isNull() ? ui::Font::systemFontOfSize(size) : font;
}

Label::Label()
{
    setAnchorPoint(QPointF(0.5, 0.5));
}

std::shared_ptr<Label> Label::labelWithStringFontNameFontSize(const QString& text, const QString& fontName,
                                                              qreal fontSize)
{
    return labelWithStringDimensionsAlignmentLineBreakModeFontNameFontSize(
        text, QSizeF(), ui::TextAlignment::Center, ui::LineBreakMode::WordWrap, fontName, fontSize);
}

std::shared_ptr<Label> Label::labelWithStringDimensionsAlignmentFontNameFontSize(const QString& text,
                                                                                 const QSizeF& dimensions,
                                                                                 ui::TextAlignment alignment,
                                                                                 const QString& fontName,
                                                                                 qreal fontSize)
{
    return labelWithStringDimensionsAlignmentLineBreakModeFontNameFontSize(text, dimensions, alignment,
                                                                           ui::LineBreakMode::WordWrap, fontName,
                                                                           fontSize);
}

std::shared_ptr<Label> Label::labelWithStringDimensionsAlignmentLineBreakModeFontNameFontSize(
    const QString& text, const QSizeF& dimensions, ui::TextAlignment alignment, ui::LineBreakMode mode,
    const QString& fontName, qreal fontSize)
{
    auto label = std::make_shared<Label>();
    label->text_ = text;
    label->dimensions_ = dimensions;
    label->alignment_ = alignment;
    label->mode_ = mode;
    label->fontName_ = fontName;
    label->font_ = fontForNameSize(fontName, fontSize);
    label->layout();
    return label;
}

void Label::setString(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    layout();
}

void Label::layout()
{
    drawingChanged();
    // QSizeF counts as empty when either side is zero or less, so a box with a width but no height
    // also gives a single unwrapped line.
    if (dimensions_.isEmpty()) {
        lines_ = text_.isEmpty() ? QStringList() : QStringList{text_};
        setContentSize(text_.isEmpty() ? QSizeF() : ui::sizeWithFont(text_, font_));
        return;
    }
    lines_ = text_.isEmpty() ? QStringList()
                             : ui::linesWithFontConstrainedToSizeLineBreakMode(text_, font_, dimensions_, mode_);
    setContentSize(dimensions_);
}

QRectF Label::textBoundingBox() const
{
    const QRectF box = boundingBox();
    if (dimensions_.isEmpty())
        return box;
    const qreal height = std::min(box.height(), qreal(lines_.size()) * font_.lineHeight() * scaleY());
    // With y upwards the text hangs from the box's upper edge: in a box 100 high at scale 1, two
    // lines of 20 take 40 and start 60 above its lower edge.
    return QRectF(box.x(), box.y() + box.height() - height, box.width(), height);
}

void Label::fitBetween(qreal top, qreal bottom, qreal minimumFontSize)
{
    // The heights are in the parent's units and the box in the label's own, hence the division:
    // 200 to 100 at a vertical scale of 2 leaves a room of 50. The lower limit on the scale avoids
    // dividing by zero.
    const QSizeF room(dimensions_.width(), std::max<qreal>(top - bottom, 0) / std::max<qreal>(scaleY(), 1e-6));
    dimensions_ = room;
    // Wraps at the real width but with a height of 1e6, so the count includes lines that the room
    // itself would cut.
    const auto whole = [&] {
        const QStringList all = ui::linesWithFontConstrainedToSizeLineBreakMode(text_, font_, QSizeF(room.width(), 1e6), mode_);
        return qreal(all.size()) * font_.lineHeight() <= room.height();
    };
    // The next size is tested before stepping, so from 14 with a minimum of 12 the sizes tried are
    // 14, 13 and 12. If 12 is still too large, layout() cuts the text.
    while (!text_.isEmpty() && !room.isEmpty() && font_.pointSize() - 1 >= minimumFontSize && !whole())
        font_ = fontForNameSize(fontName_, font_.pointSize() - 1);
    // Has to come before the measuring below, which reads the new lines and box.
    layout();
    const qreal textHeight = textBoundingBox().height();
    const qreal boxAbove = (1 - anchorPoint().y()) * room.height() * scaleY();
    // For a room from 100 to 200, text 40 high and a centred anchor at scale 1, y is 150 + 20 - 50
    // = 120. The box then spans 70 to 170 and the text 130 to 170, centred on 150.
    setPosition(QPointF(position().x(), (top + bottom) / 2 + textHeight / 2 - boxAbove));
}

void Label::draw(QPainter& painter, qreal opacity)
{
    if (lines_.isEmpty() || opacity <= 0)
        return;
    const QSizeF size = contentSize();
    const qreal lineHeight = font_.lineHeight();
    painter.setTransform(contentTransform(painter.worldTransform()));
    painter.setFont(font_.qFont());
    painter.setPen(color().qColor());
    Qt::Alignment align = Qt::AlignLeft;
    if (alignment_ == ui::TextAlignment::Center)
        align = Qt::AlignHCenter;
    else if (alignment_ == ui::TextAlignment::Right)
        align = Qt::AlignRight;
    // Here y grows downwards from the top of the box: with a height of 100 and lines of 20, they
    // start at -100, -80 and so on.
    qreal y = -size.height();
    for (const QString& line : lines_) {
        painter.drawText(QRectF(0, y, size.width(), lineHeight), int(align | Qt::AlignTop) | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

} // namespace game
