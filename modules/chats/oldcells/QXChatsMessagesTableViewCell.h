#pragma once

#include "modules/chats/oldcells/QXChatsMessagesBaseTableViewCell.h"

#include "platform/ui/Color.h"

#include <QString>

namespace ui {
class ActivityIndicatorView;
}

// The older, hand-drawn message cell: the sender's name and the time on a line above the
// message, the bubble around both. Subclasses draw the message itself.
class QXChatsMessagesTableViewCell : public QXChatsMessagesBaseTableViewCell {
public:
    // Space above the label line, between it and the message, and below the message.
    static constexpr qreal kTopMargin = 5;
    static constexpr qreal kLabelsGap = 2;
    static constexpr qreal kBottomMargin = 7;

    // "QXChatsMessagesCGTableViewCell" (plain string drawing) below system version 3.2 of the
    // device setting, else "QXChatsMessagesCTTableViewCell" (laid-out text with emoticons and
    // addresses).
    static QString bestImplementation();

    static const ui::Font& nameFont();
    static const ui::Font& timeFont();
    static const ui::Font& messageFont();
    static qreal nameFontHeight();
    static qreal messageFontHeight();
    // The row height for a message measured at the width left.
    static qreal cellHeightForMessageHeight(qreal messageHeight);
    static qreal cellHeightForWidthPreparedMessageFont(qreal width, const QString& preparedMessage, const ui::Font& font);

    QXChatsMessagesTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);

    const QString& nameLabel() const { return nameLabel_; }
    void setNameLabel(const QString& name);
    const QString& timeLabel() const { return timeLabel_; }
    void setTimeLabel(const QString& time);
    const ui::Color& nameColor() const { return nameColor_; }
    void setNameColor(const ui::Color& color) { nameColor_ = color; setNeedsDisplay(); }
    const ui::Color& timeColor() const { return timeColor_; }
    void setTimeColor(const ui::Color& color) { timeColor_ = color; setNeedsDisplay(); }
    const ui::Color& messageColor() const { return messageColor_; }
    void setMessageColor(const ui::Color& color) { messageColor_ = color; setNeedsDisplay(); }
    const QRectF& messageBounds() const { return messageBounds_; }
    const QRectF& labelsBounds() const { return labelsBounds_; }
    bool waiting() const { return spinner_ != nullptr; }
    void setWaiting(bool waiting);
    ui::ActivityIndicatorView* spinner() const { return spinner_; }

    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;

protected:
    virtual void drawMessage() = 0;

private:
    QString nameLabel_;
    QString timeLabel_;
    ui::Color nameColor_ = ui::Color::blackColor();
    ui::Color timeColor_ = ui::Color::blackColor();
    ui::Color messageColor_ = ui::Color::darkGrayColor();
    QRectF messageBounds_;
    QRectF labelsBounds_;
    ui::ActivityIndicatorView* spinner_ = nullptr;
};
