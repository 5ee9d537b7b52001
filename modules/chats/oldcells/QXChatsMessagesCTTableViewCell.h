#pragma once

#include "modules/chats/oldcells/QXChatsMessagesCTPreparedMessage.h"
#include "modules/chats/oldcells/QXChatsMessagesCTRunDelegate.h"
#include "modules/chats/oldcells/QXChatsMessagesTableViewCell.h"

#include "platform/ui/Range.h"

#include <QHash>
#include <QRegularExpression>

#include <memory>
#include <optional>

namespace ui {
class ActionSheet;
class ActionSheetDelegate;
class GestureRecognizer;
}

// The laid-out-text cell of the older family: emoticons stand inline as objects of their
// picture's metric, web addresses are underlined. A tap on an address opens it, a long press
// offers to open or copy it, a double tap offers to copy the whole message.
class QXChatsMessagesCTTableViewCell : public QXChatsMessagesTableViewCell {
public:
    static std::shared_ptr<QXChatsMessagesCTRunDelegate> emotWithImage(const ui::Image& image);
    static std::shared_ptr<QXChatsMessagesCTPreparedMessage> prepareMessage(const QString& message);
    static std::shared_ptr<QXChatsMessagesCTPreparedMessage> prepareMessageWithEmotsRegexEmotsDict(
        const QString& message, const QRegularExpression& emotsRegex, const QHash<QString, ui::Image>& emotsDict);
    static qreal cellHeightForWidthPreparedMessageFont(qreal width, const QXChatsMessagesCTPreparedMessage& message,
                                                       const ui::Font& font);

    QXChatsMessagesCTTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    ~QXChatsMessagesCTTableViewCell() override;

    // Marks the message's addresses (once per prepared message).
    void setPreparedMessage(const std::shared_ptr<QXChatsMessagesCTPreparedMessage>& message);
    const std::shared_ptr<QXChatsMessagesCTPreparedMessage>& preparedMessage() const { return message_; }
    // The address under a touch while the finger is down.
    const std::optional<ui::Range>& touchedURLRange() const { return touchedURLRange_; }
    // The address of an open action sheet.
    const QString& actionSheetURL() const { return actionSheetURL_; }
    // The address under a point of the cell, if any.
    std::optional<ui::Range> urlRangeAtPoint(const QPointF& point) const;
    // The rectangles of a range of the text, line by line, in the cell's coordinates.
    QList<QRectF> rectsForRange(const ui::Range& range) const;

    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformActionWithSender(const QString& action, const void* sender) const override;
    void copy(const void* sender) override;
    void didBecomeFirstResponder() override { setNeedsDisplay(); }
    void didResignFirstResponder() override { setNeedsDisplay(); }
    void touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelledWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void prepareForReuse() override;

    QString className() const override { return QStringLiteral("QXChatsMessagesCTTableViewCell"); }

protected:
    void drawMessage() override;

private:
    class SheetDelegate;
    QString addressText(const ui::Range& range) const;
    void openAddress(const QString& address);
    void longPressed(ui::GestureRecognizer* recognizer);
    void doubleTapped(ui::GestureRecognizer* recognizer);
    void sheetClickedButton(ui::ActionSheet* sheet, qsizetype index);
    void setTouchedURLRange(std::optional<ui::Range> range);

    std::shared_ptr<QXChatsMessagesCTPreparedMessage> message_;
    std::optional<ui::Range> touchedURLRange_;
    QString actionSheetURL_;
    std::shared_ptr<ui::ActionSheetDelegate> sheetDelegate_;
};
