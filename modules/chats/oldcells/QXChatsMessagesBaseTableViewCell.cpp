/*
 * Keeps what the hand-drawn message cells share, a bubble picture with its bounds and an avatar,
 * and paints the bubble. The setters store a value and ask for a redraw, so nothing is painted
 * until drawRect runs. An observed avatar comes in through the forwarder under the key "avatar",
 * which setValueForKey turns into a call of setAvatar.
 */
#include "modules/chats/oldcells/QXChatsMessagesBaseTableViewCell.h"

#include "Framework/QXFramework/QXKVForwarder/QXKVForwarder.h"
#include "platform/ui/StringDrawing.h"

#include <algorithm>

QXChatsMessagesBaseTableViewCell::QXChatsMessagesBaseTableViewCell(ui::TableViewCellStyle style,
                                                                   const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier), forwarder_(std::make_unique<QXKVForwarder>())
{
}

QXChatsMessagesBaseTableViewCell::~QXChatsMessagesBaseTableViewCell()
{
    // The forwards write into this cell: they end before it does.
    forwarder_.reset();
}

void QXChatsMessagesBaseTableViewCell::setAvatarObservable(const std::shared_ptr<fnd::Observable>& observable,
                                                           const QString& keyPath)
{
    // The old forward goes first: removal is by target and key path, so after the add it would
    // name the new forward as well.
    forwarder_->removeForwardWithForwardTargetKeyPath(this, QStringLiteral("avatar"));
    forwarder_->addForwardWithObserveTargetKeyPathForwardTargetKeyPath(observable, keyPath, this, QStringLiteral("avatar"));
}

void QXChatsMessagesBaseTableViewCell::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == QStringLiteral("avatar")) {
        // A null value clears the avatar, and a value holding no image gives an empty one too.
        setAvatar(value.isNull() ? ui::Image() : value.value<ui::Image>());
        return;
    }
    ui::TableViewCell::setValueForKey(value, key);
}

// className() is virtual, so a subclass gets its own name here without overriding this method.
QString QXChatsMessagesBaseTableViewCell::defaultReuseIdentifier() const
{
    const QString name = className();
    return name == QStringLiteral("QXChatsMessagesBaseTableViewCell") ? QString() : name;
}

QSizeF QXChatsMessagesBaseTableViewCell::sizeForPreparedMessage(const QString& message, const ui::Font& font,
                                                                 qreal fontHeight, qreal cellWidth)
{
    // For a cell 320 wide and a font height of 20, the text wraps at 300 and may be at most 2009 -
    // 20 - 10 = 1979 high.
    const qreal width = widthLeftForContentFrom(cellWidth);
    const QSizeF limit(width, kMaximumRowHeight - fontHeight - 10);
    const QSizeF drawn = ui::sizeWithFontConstrainedToSizeLineBreakMode(message, font, limit, ui::LineBreakMode::WordWrap);
    return {width, std::min(drawn.height(), limit.height())};
}

void QXChatsMessagesBaseTableViewCell::setBubble(const ui::Image& bubble)
{
    bubble_ = bubble;
    setNeedsDisplay();
}

void QXChatsMessagesBaseTableViewCell::setAvatar(const ui::Image& avatar)
{
    avatar_ = avatar;
    setNeedsDisplay();
}

void QXChatsMessagesBaseTableViewCell::setBubbleBounds(const QRectF& bounds)
{
    bubbleBounds_ = bounds;
    setNeedsDisplay();
}

QRectF QXChatsMessagesBaseTableViewCell::bubbleDrawingRect() const
{
    QRectF rect = bubbleBounds_;
    // The top edge stays: bounds 30 high with a picture 40 high grow downwards to 40.
    if (!bubble_.isNull())
        rect.setHeight(std::max(rect.height(), bubble_.size().height()));
    return rect;
}

void QXChatsMessagesBaseTableViewCell::drawRect(const QRectF& rect)
{
    ui::TableViewCell::drawRect(rect);
    if (!bubble_.isNull())
        bubble_.drawInRect(bubbleDrawingRect());
}
