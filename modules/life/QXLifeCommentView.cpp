/*
 * Measures and draws one comment row. A static method gives the height for a width, avatar size
 * and texts before a view exists, and drawRect lays out the same parts: avatar at the left, name
 * at the top, comment below it. Both use the same fonts, the same 10-point gap and the same line
 * breaking, so a change to one must be made in the other or text will be cut or leave a gap.
 */
#include "modules/life/QXLifeCommentView.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/StringDrawing.h"

#include <QPainterPath>

#include <algorithm>

QXLifeCommentView::QXLifeCommentView(const QRectF& frame) : ui::View(frame)
{
    setContentMode(ui::ContentMode::Redraw);
}

ui::Font QXLifeCommentView::senderShowNameFont()
{
    return ui::Font::boldSystemFontOfSize(14);
}

ui::Font QXLifeCommentView::commentFont()
{
    return ui::Font::systemFontOfSize(12);
}

ui::Color QXLifeCommentView::defaultSenderShowNameColor()
{
    return ui::Color::colorWithWhiteAlpha(0.4, 1);
}

ui::Color QXLifeCommentView::defaultCommentColor()
{
    return ui::Color::darkGrayColor();
}

qreal QXLifeCommentView::viewHeightForWidthAvatarWidthSenderShowNameComment(qreal width, qreal avatarWidth,
                                                                          const QString& senderShowName, const QString& comment)
{
    // Width 300 and avatar 30 leave 260 for text. A name 18 high and a comment 30 high then give 5
    // + 18 + 30 = 53; with both texts empty the 5 gives way to the avatar's 30.
    const qreal t = width - avatarWidth - 10;
    qreal h = 5;
    if (!senderShowName.isEmpty())
        h += ui::sizeWithFontForWidthLineBreakMode(senderShowName, senderShowNameFont(), t, ui::LineBreakMode::TailTruncation).height();
    if (!comment.isEmpty())
        h += ui::sizeWithFontConstrainedToSizeLineBreakMode(comment, commentFont(), QSizeF(t, 1e6), ui::LineBreakMode::WordWrap).height();
    return std::max(h, avatarWidth);
}

void QXLifeCommentView::setAvatar(const ui::Image& avatar)
{
    avatar_ = avatar;
    setNeedsDisplay();
}

void QXLifeCommentView::setAvatarWidth(qreal width)
{
    // An unchanged width costs no redraw; the row's height is not recomputed here, so the owner
    // has to measure again after a change.
    if (avatarWidth_ == width)
        return;
    avatarWidth_ = width;
    setNeedsDisplay();
}

void QXLifeCommentView::setAvatarCornerRadius(qreal radius)
{
    if (avatarCornerRadius_ == radius)
        return;
    avatarCornerRadius_ = radius;
    setNeedsDisplay();
}

void QXLifeCommentView::setSenderShowNameColor(const ui::Color& color)
{
    senderShowNameColor_ = color;
    setNeedsDisplay();
}

void QXLifeCommentView::setCommentColor(const ui::Color& color)
{
    commentColor_ = color;
    setNeedsDisplay();
}

QRectF QXLifeCommentView::textColumn() const
{
    // The same offset as in drawRect: an avatar of 30 in a view 300 wide gives a column from 40,
    // 260 wide.
    const qreal x = avatarWidth_ + 10;
    return QRectF(x, 0, bounds().width() - x, bounds().height());
}

void QXLifeCommentView::drawRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    const qreal a = avatarWidth_;
    if (!avatar_.isNull()) {
        // The saved state confines the rounded clip to the avatar; without the restore the texts,
        // which lie outside it, would be clipped away.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, a, a), avatarCornerRadius_, avatarCornerRadius_);
        painter->setClipPath(clip, Qt::IntersectClip);
        avatar_.drawInRect(QRectF(0, 0, a, a));
        painter->restore();
    }
    const qreal x = a + 10;
    const qreal t = rect.width() - a - 10;
    // Stays 0 without a name, so the comment moves up to the top edge.
    qreal top = 0;
    if (!senderShowName_.isEmpty()) {
        senderShowNameColor_.setFill();
        top = ui::drawAtPointForWidthWithFontLineBreakMode(senderShowName_, QPointF(x, 0), t, senderShowNameFont(),
                                                           ui::LineBreakMode::TailTruncation)
                  .height();
    }
    if (!comment_.isEmpty()) {
        // The height limit of 1e6 is in effect no limit, so the comment wraps to as many lines as
        // it needs and is drawn in exactly the size measured.
        const QSizeF size = ui::sizeWithFontConstrainedToSizeLineBreakMode(comment_, commentFont(), QSizeF(t, 1e6),
                                                                           ui::LineBreakMode::WordWrap);
        commentColor_.setFill();
        ui::drawInRectWithFontLineBreakModeAlignment(comment_, QRectF(QPointF(x, top), size), commentFont(),
                                                     ui::LineBreakMode::WordWrap, ui::TextAlignment::Left);
    }
}
