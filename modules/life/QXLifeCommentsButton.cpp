/*
 * Draws the wide button under a post, which shows either a prompt text or the like and comment
 * counts. Setters store the state and request a redraw, and drawRect lays everything out anew from
 * left to right, each part starting where the measured width of the one before ends. The dimmed
 * state, set by pressing or by disabling, changes the fill, moves the drawing down a point and
 * flattens the shadow.
 */
#include "modules/life/QXLifeCommentsButton.h"

#include "Framework/QXFramework/QXDrawing/QXShadowPainter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/StringDrawing.h"

#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace {

const QString kLikeWord = QStringLiteral("Dobre!");

ui::Font textFont()
{
    return ui::Font::boldSystemFontOfSize(13);
}

ui::Font badgeFont()
{
    return ui::Font::boldSystemFontOfSize(11);
}

// The platform's default shadow: black at a third.
QColor defaultShadowColor()
{
    return QColor(0, 0, 0, 85);
}

} // namespace

QXLifeCommentsButton::QXLifeCommentsButton(const QRectF& frame) : QXLifeDimmingButton(frame, kUndimDelay)
{
    setContentMode(ui::ContentMode::Redraw);
    // The rounded body does not fill the whole frame, so the view must be see-through for the
    // corners and the bottom strip to show what lies behind.
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
    shouldDrawArrow_ = true;
    setEnabled(true);
    // The prompt that drawRect shows while both counts are 0.
    text_ = QStringLiteral("Skomentuj");
}

// Picks the Polish plural form and looks it up in the string table. The test up to 21 comes before
// the last-digit test, so 12 gives "12 komentarzy" although it ends in 2, while 22 gives "22
// komentarze" and 25 "25 komentarzy".
QString QXLifeCommentsButton::commentsLabelStringForCount(quint32 count)
{
    QString word;
    if (count == 1)
        word = QStringLiteral("komentarz");
    else if (count == 0)
        word = QStringLiteral("komentarzy");
    else if (count <= 4)
        word = QStringLiteral("komentarze");
    else if (count <= 21)
        word = QStringLiteral("komentarzy");
    else if (const quint32 last = count % 10; last >= 2 && last <= 4)
        word = QStringLiteral("komentarze");
    else
        word = QStringLiteral("komentarzy");
    return QStringLiteral("%1 ").arg(count) + fnd::localizedString(word);
}

void QXLifeCommentsButton::setText(const QString& text)
{
    text_ = text;
    setNeedsDisplay();
}

void QXLifeCommentsButton::setEnabled(bool enabled)
{
    // A repeated call with the same value leaves the dimmed look alone, so it cannot undo a press
    // in progress.
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // A disabled button keeps the pressed look.
    setDimmed(!enabled);
    setUserInteractionEnabled(enabled);
    setNeedsDisplay();
}

void QXLifeCommentsButton::setShouldDrawArrow(bool draw)
{
    if (shouldDrawArrow_ == draw)
        return;
    shouldDrawArrow_ = draw;
    setNeedsDisplay();
}

void QXLifeCommentsButton::setLikesCount(qint32 count)
{
    if (likesCount_ == count)
        return;
    likesCount_ = count;
    setNeedsDisplay();
}

void QXLifeCommentsButton::setCommentsCount(qint32 count)
{
    if (commentsCount_ == count)
        return;
    commentsCount_ = count;
    setNeedsDisplay();
}

void QXLifeCommentsButton::setLikesCountCommentsCount(qint32 likes, qint32 comments)
{
    // Each setter compares for itself, so nothing is redrawn when both counts stay the same.
    setLikesCount(likes);
    setCommentsCount(comments);
}

ui::Color QXLifeCommentsButton::baseColor() const
{
    // An invalid colour counts as unset here and in the two getters below; the default is stored
    // on first reading.
    if (!baseColor_.isValid())
        baseColor_ = ui::Color::whiteColor();
    return baseColor_;
}

void QXLifeCommentsButton::setBaseColor(const ui::Color& color)
{
    baseColor_ = color;
    setNeedsDisplay();
}

ui::Color QXLifeCommentsButton::baseDimmedColor() const
{
    if (!baseDimmedColor_.isValid())
        baseDimmedColor_ = ui::Color::colorWithWhiteAlpha(250.0 / 255.0, 1);
    return baseDimmedColor_;
}

void QXLifeCommentsButton::setBaseDimmedColor(const ui::Color& color)
{
    baseDimmedColor_ = color;
    setNeedsDisplay();
}

ui::Color QXLifeCommentsButton::contentColor() const
{
    if (!contentColor_.isValid())
        contentColor_ = ui::Color::colorWithWhiteAlpha(153.0 / 255.0, 1);
    return contentColor_;
}

void QXLifeCommentsButton::setContentColor(const ui::Color& color)
{
    contentColor_ = color;
    setNeedsDisplay();
}

void QXLifeCommentsButton::setIcon(const ui::Image& icon)
{
    icon_ = icon;
    setNeedsDisplay();
}

// No default is stored for this one: while it is invalid, the badge falls back to white as it is
// drawn.
void QXLifeCommentsButton::setBadgeTextColor(const ui::Color& color)
{
    badgeTextColor_ = color;
    setNeedsDisplay();
}

qreal QXLifeCommentsButton::badgeWidthForLabelWidth(qreal labelWidth)
{
    // The width is always even: a label 7.6 wide gives 7 + 8 = 15, cut to 14, and one 8.2 wide
    // gives 16.
    qint64 width = qint64(std::floor(labelWidth)) + 8;
    if (width % 2 != 0)
        --width;
    return qreal(width);
}

// Returns the size drawn, which drawRect needs to place the word after the badge; without a
// context it draws nothing and returns an empty size. The text calls take no painter, and drawRect
// passes the current context here.
QSizeF QXLifeCommentsButton::drawBadgeWithLabelAtPointInContext(const QString& label, const QPointF& point,
                                                                QPainter* context) const
{
    if (!context)
        return {};
    context->save();
    const ui::Font font = badgeFont();
    const QSizeF labelSize = ui::sizeWithFont(label, font);
    const qreal width = badgeWidthForLabelWidth(labelSize.width());
    const QRectF badge(std::floor(point.x()), std::floor(point.y()), width, 20);
    QPainterPath outline;
    outline.addRoundedRect(badge, 3, 3);
    // A second save inside the first, so that the clip and the half-point shift end before the
    // label is drawn.
    context->save();
    context->setRenderHint(QPainter::Antialiasing);
    context->fillPath(outline, contentColor().brush());
    // The inner line: the outline stroked half a point lower, inside the outline only.
    context->setClipPath(outline);
    context->translate(0, 0.5);
    context->strokePath(outline, QPen(QColor(0, 0, 0, 51), 1));
    context->restore();
    const qreal x = badge.left() + 4;
    // Centres the label in the 20-high badge: at point y 6 a label 14 high starts at 9.
    const qreal y = std::floor(point.y() + (20 - labelSize.height()) / 2);
    ui::Color::colorWithWhiteAlpha(0, 0.2).setFill();
    // The faint dark copy goes first, one point lower, so that the label proper covers it and only
    // its lower edge shows.
    ui::drawAtPointWithFont(label, QPointF(x, y + 1), font);
    (badgeTextColor_.isValid() ? badgeTextColor_ : ui::Color::whiteColor()).setFill();
    ui::drawAtPointWithFont(label, QPointF(x, y), font);
    context->restore();
    return QSizeF(width, 20);
}

void QXLifeCommentsButton::drawRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    const qreal W = rect.width();
    const qreal H = rect.height();
    // The height of the body; the 2 points left below it make room for the shadow and for the
    // one-point shift when dimmed.
    const qreal B = H - 2;
    const ui::Color fill = isDimmed() ? baseDimmedColor() : baseColor();
    painter->save();
    if (isDimmed())
        painter->translate(0, 1);

    QPainterPath body;
    body.addRoundedRect(QRectF(rect.x() + 1, rect.y(), W - 2, H - 2), 3, 3);
    painter->setRenderHint(QPainter::Antialiasing);
    qxFillPathWithShadow(*painter, body, fill.brush(), defaultShadowColor(), isDimmed() ? QSizeF(0, 0) : QSizeF(0, 1), 1);

    const ui::Color content = contentColor();
    content.setFill();
    if (shouldDrawArrow_) {
        // Centres the 5-high arrow and reuses the gap above it as the gap to the right edge: H 31
        // and W 200 give c = 13 and an arrow from 177 to 187.
        const qreal c = (H - 5) / 2;
        const qreal a = W - (c + 10);
        QPainterPath arrow;
        arrow.moveTo(a, c);
        arrow.lineTo(a + 10, c);
        arrow.lineTo(a + 5, c + 5);
        arrow.closeSubpath();
        painter->fillPath(arrow, content.brush());
    }

    const ui::Font font = textFont();
    if (likesCount_ == 0 && commentsCount_ == 0) {
        const QSizeF size = ui::sizeWithFont(text_, font);
        const qreal x = textCentered_ ? (W - size.width()) / 2 : 5;
        const qreal y = std::round((B - size.height()) / 2);
        ui::drawInRectWithFont(text_, QRectF(QPointF(x, y), size), font);
    } else {
        // Where the comments part starts if no likes are drawn before it.
        qreal cursor = 10;
        if (likesCount_ >= 1) {
            const QSizeF badge = drawBadgeWithLabelAtPointInContext(QString::number(likesCount_), QPointF(6, 6), painter);
            // The badge set fill colours of its own for its label, so the content colour is set
            // again for the texts that follow.
            content.setFill();
            const QSizeF word = ui::sizeWithFont(kLikeWord, font);
            ui::drawAtPointWithFont(kLikeWord, QPointF(badge.width() + 12, std::round((B - word.height()) / 2) - 1), font);
            // A badge 14 wide puts the word at 26; with a word 40 wide the comments part starts at
            // 76.
            cursor = badge.width() + 12 + word.width() + 10;
        }
        if (commentsCount_ >= 1) {
            // Without an icon the size must count as zero wide: the label then starts 6 points
            // after the cursor.
            const QSizeF iconSize = icon_.isNull() ? QSizeF() : icon_.size();
            if (!icon_.isNull())
                icon_.drawAtPoint(QPointF(cursor, std::round((B - iconSize.height()) / 2) + 1));
            // The count is at least 1 here, so the cast to unsigned keeps its value.
            const QString label = commentsLabelStringForCount(quint32(commentsCount_));
            const QSizeF size = ui::sizeWithFont(label, font);
            ui::drawAtPointWithFont(label, QPointF(std::round(cursor + iconSize.width() + 6), std::round((B - size.height()) / 2) - 1),
                                    font);
        }
    }
    // Undoes the dimmed shift and the antialiasing hint set above.
    painter->restore();
}
