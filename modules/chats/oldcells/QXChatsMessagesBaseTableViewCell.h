#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"

#include <QRectF>
#include <QSizeF>

#include <memory>

class QXKVForwarder;
namespace fnd {
class Observable;
}

// The common part of the older, hand-drawn message cells: a bubble picture behind the
// message, an avatar, and the measuring of a plain message.
class QXChatsMessagesBaseTableViewCell : public ui::TableViewCell {
public:
    // The tallest a message may be drawn: the rest of a row of at most 2009 points.
    static constexpr qreal kMaximumRowHeight = 2009;

    QXChatsMessagesBaseTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    ~QXChatsMessagesBaseTableViewCell() override;

    static qreal widthLeftForContentFrom(qreal width) { return width - 20; }
    static QString prepareMessage(const QString& message) { return message; }
    // The width left and the height of the text word-wrapped to it in the font, limited to what
    // a row can hold.
    static QSizeF sizeForPreparedMessage(const QString& message, const ui::Font& font, qreal fontHeight, qreal cellWidth);

    const ui::Image& bubble() const { return bubble_; }
    void setBubble(const ui::Image& bubble);
    const ui::Image& avatar() const { return avatar_; }
    void setAvatar(const ui::Image& avatar);
    // The avatar follows the observed key path (an image) until another one is given.
    void setAvatarObservable(const std::shared_ptr<fnd::Observable>& observable, const QString& keyPath);
    const QRectF& bubbleBounds() const { return bubbleBounds_; }
    void setBubbleBounds(const QRectF& bounds);

    // The rectangle the bubble is painted into: its bounds, at least as tall as the picture.
    QRectF bubbleDrawingRect() const;
    void drawRect(const QRectF& rect) override;
    void setValueForKey(const QVariant& value, const QString& key) override;
    QString className() const override { return QStringLiteral("QXChatsMessagesBaseTableViewCell"); }
    // The class name of a drawing cell; nothing for the base itself.
    QString defaultReuseIdentifier() const;

private:
    ui::Image bubble_;
    ui::Image avatar_;
    QRectF bubbleBounds_;
    std::unique_ptr<QXKVForwarder> forwarder_;
};
