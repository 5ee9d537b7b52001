/*
 * Lays out and paints the name, the time and the bubble's bounds of a message row, and leaves the
 * message itself to the subclass's drawMessage. The height functions add up the margins that
 * layoutSubviews later takes away again to find the message rectangle, so both sides must change
 * together. Drawing relies on the rectangles stored by the last layout.
 */
#include "modules/chats/oldcells/QXChatsMessagesTableViewCell.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Device.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/StringDrawing.h"

#include <QVersionNumber>

QString QXChatsMessagesTableViewCell::bestImplementation()
{
    const QVersionNumber system = QVersionNumber::fromString(ui::Device::currentDevice().systemVersion());
    if (QVersionNumber::compare(system, QVersionNumber(3, 2)) < 0)
        return QStringLiteral("QXChatsMessagesCGTableViewCell");
    return QStringLiteral("QXChatsMessagesCTTableViewCell");
}

const ui::Font& QXChatsMessagesTableViewCell::nameFont()
{
    static const ui::Font font = ui::Font::boldSystemFontOfSize(12);
    return font;
}

const ui::Font& QXChatsMessagesTableViewCell::timeFont()
{
    static const ui::Font font = ui::Font::italicSystemFontOfSize(9);
    return font;
}

const ui::Font& QXChatsMessagesTableViewCell::messageFont()
{
    static const ui::Font font = ui::Font::systemFontOfSize(12);
    return font;
}

// Measured once and then kept. The sample has a tall letter and one with a descender, standing for
// a full line.
qreal QXChatsMessagesTableViewCell::nameFontHeight()
{
    static const qreal height = ui::sizeWithFont(QStringLiteral("Ag"), nameFont()).height();
    return height;
}

qreal QXChatsMessagesTableViewCell::messageFontHeight()
{
    static const qreal height = ui::sizeWithFont(QStringLiteral("Ag"), messageFont()).height();
    return height;
}

// With a name line of 15 and a message of 30 this gives 5 + 15 + 2 + 30 + 7 = 59. In
// layoutSubviews a row of 59 puts the message at 22 and leaves it 59 - 22 - 7 = 30 again.
qreal QXChatsMessagesTableViewCell::cellHeightForMessageHeight(qreal messageHeight)
{
    return kTopMargin + nameFontHeight() + kLabelsGap + messageHeight + kBottomMargin;
}

qreal QXChatsMessagesTableViewCell::cellHeightForWidthPreparedMessageFont(qreal width, const QString& preparedMessage,
                                                                        const ui::Font& font)
{
    // The line height is measured from the font passed in, which need not be messageFont, so
    // messageFontHeight would not do here.
    const qreal fontHeight = ui::sizeWithFont(QStringLiteral("Ag"), font).height();
    return cellHeightForMessageHeight(sizeForPreparedMessage(preparedMessage, font, fontHeight, width).height());
}

QXChatsMessagesTableViewCell::QXChatsMessagesTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : QXChatsMessagesBaseTableViewCell(style, reuseIdentifier)
{
}

void QXChatsMessagesTableViewCell::setNameLabel(const QString& name)
{
    nameLabel_ = name;
    setNeedsDisplay();
}

void QXChatsMessagesTableViewCell::setTimeLabel(const QString& time)
{
    timeLabel_ = time;
    setNeedsDisplay();
}

void QXChatsMessagesTableViewCell::setWaiting(bool waiting)
{
    // The waiting state is the spinner's presence. Leaving early here prevents a second spinner
    // and keeps the removal below from meeting a null pointer.
    if (waiting == this->waiting())
        return;
    if (waiting) {
        spinner_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
        spinner_->setCenter(bubbleBounds().center());
        spinner_->startAnimating();
        addSubview(spinner_);
    } else {
        spinner_->removeFromSuperview();
        spinner_ = nullptr;
    }
}

void QXChatsMessagesTableViewCell::layoutSubviews()
{
    QXChatsMessagesBaseTableViewCell::layoutSubviews();
    const QRectF all = bounds();
    const qreal width = widthLeftForContentFrom(all.width());
    labelsBounds_ = QRectF(10, kTopMargin, width, nameFontHeight());
    const qreal messageTop = labelsBounds_.bottom() + kLabelsGap;
    // A row too low for the margins gives an empty message rectangle instead of one with a
    // negative height.
    messageBounds_ = QRectF(10, messageTop, width, std::max<qreal>(0, all.height() - messageTop - kBottomMargin));
    setBubbleBounds(all.adjusted(4, 2, -4, -2));
    // The bubble may have changed size since setWaiting placed the spinner, so it is centred
    // again.
    if (spinner_)
        spinner_->setCenter(bubbleBounds().center());
}

void QXChatsMessagesTableViewCell::drawRect(const QRectF& rect)
{
    QXChatsMessagesBaseTableViewCell::drawRect(rect);
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (painter) {
        painter->save();
        painter->setClipRect(labelsBounds_);
        nameColor_.set();
        ui::drawInRectWithFontLineBreakMode(nameLabel_, labelsBounds_, nameFont(), ui::LineBreakMode::Clip);
        QRectF timeRect = labelsBounds_;
        // Only the left edge moves, so the time keeps the right half of the line: labels from 10
        // to 310 leave it 160 to 310.
        timeRect.setLeft(labelsBounds_.center().x());
        timeColor_.set();
        ui::drawInRectWithFontLineBreakModeAlignment(timeLabel_, timeRect, timeFont(), ui::LineBreakMode::Clip,
                                                     ui::TextAlignment::Right);
        // The clip to the label line must end before drawMessage, or the message below that line
        // would be cut away.
        painter->restore();
    }
    // Set after the restore, so that the message colour is the current one when the subclass
    // starts drawing.
    messageColor_.set();
    drawMessage();
}
