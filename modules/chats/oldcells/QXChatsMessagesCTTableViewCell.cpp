/*
 * Draws a prepared message with its emoticons and links and handles touches on it. Touch, long
 * press and painting all go through urlRangeAtPoint or rectsForRange, which rebuild the layout at
 * the width of the message bounds, so what is hit is what was drawn. A tap opens an address, a
 * long press offers a sheet to open or copy it, and a double tap shows the menu that copies the
 * whole message. Ranges count characters of the current message's text and mean nothing after the
 * message changes.
 */
#include "modules/chats/oldcells/QXChatsMessagesCTTableViewCell.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <QPainterPath>

// Passes a click in the sheet on to the cell. The cell owns this object, so the pointer back is a
// plain one: a shared one would keep both alive for ever. It is valid only while the cell lives.
class QXChatsMessagesCTTableViewCell::SheetDelegate : public ui::ActionSheetDelegate {
public:
    explicit SheetDelegate(QXChatsMessagesCTTableViewCell* cell) : cell_(cell) {}
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override
    {
        cell_->sheetClickedButton(sheet, index);
    }

private:
    QXChatsMessagesCTTableViewCell* cell_;
};

std::shared_ptr<QXChatsMessagesCTRunDelegate> QXChatsMessagesCTTableViewCell::emotWithImage(const ui::Image& image)
{
    return std::make_shared<QXChatsMessagesCTRunDelegate>(image);
}

// The empty pattern makes the constructor skip the emoticons, so their codes stay in the text.
std::shared_ptr<QXChatsMessagesCTPreparedMessage> QXChatsMessagesCTTableViewCell::prepareMessage(const QString& message)
{
    return std::make_shared<QXChatsMessagesCTPreparedMessage>(message, QRegularExpression(), QHash<QString, ui::Image>());
}

std::shared_ptr<QXChatsMessagesCTPreparedMessage> QXChatsMessagesCTTableViewCell::prepareMessageWithEmotsRegexEmotsDict(
    const QString& message, const QRegularExpression& emotsRegex, const QHash<QString, ui::Image>& emotsDict)
{
    return std::make_shared<QXChatsMessagesCTPreparedMessage>(message, emotsRegex, emotsDict);
}

qreal QXChatsMessagesCTTableViewCell::cellHeightForWidthPreparedMessageFont(qreal width,
                                                                          const QXChatsMessagesCTPreparedMessage& message,
                                                                          const ui::Font& font)
{
    // Measures with the same layout that drawMessage paints, at the width left for the content, so
    // a cell 320 wide wraps its text at 300. The cap matches that of sizeForPreparedMessage: with
    // a font height of 20, at most 1979 of the message counts.
    const qreal height = message.suggestedSizeForWidth(widthLeftForContentFrom(width), font).height();
    return cellHeightForMessageHeight(std::min(height, kMaximumRowHeight - messageFontHeight() - 10));
}

QXChatsMessagesCTTableViewCell::QXChatsMessagesCTTableViewCell(ui::TableViewCellStyle style,
                                                               const QString& reuseIdentifier)
    : QXChatsMessagesTableViewCell(style, reuseIdentifier), sheetDelegate_(std::make_shared<SheetDelegate>(this))
{
    auto longPress = std::make_shared<ui::LongPressGestureRecognizer>(
        nullptr, [this](ui::GestureRecognizer* recognizer) { longPressed(recognizer); });
    addGestureRecognizer(longPress);
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>(
        nullptr, [this](ui::GestureRecognizer* recognizer) { doubleTapped(recognizer); });
    doubleTap->setNumberOfTapsRequired(2);
    addGestureRecognizer(doubleTap);
}

QXChatsMessagesCTTableViewCell::~QXChatsMessagesCTTableViewCell() = default;

void QXChatsMessagesCTTableViewCell::setPreparedMessage(const std::shared_ptr<QXChatsMessagesCTPreparedMessage>& message)
{
    message_ = message;
    // Drawing and hit testing read the address ranges without marking them, so they are marked
    // here. A message set a second time is not searched again.
    if (message_)
        message_->markURLs();
    // The touched range belongs to the old text and would highlight wrong characters in the new
    // one.
    touchedURLRange_.reset();
    setNeedsDisplay();
}

void QXChatsMessagesCTTableViewCell::prepareForReuse()
{
    QXChatsMessagesTableViewCell::prepareForReuse();
    // Setting null drops the old message along with its touch highlight.
    setPreparedMessage(nullptr);
}

std::optional<ui::Range> QXChatsMessagesCTTableViewCell::urlRangeAtPoint(const QPointF& point) const
{
    if (!message_ || !messageBounds().contains(point))
        return std::nullopt;
    const auto layout = message_->layoutForWidth(messageBounds().width(), messageFont());
    // Line positions are relative to the layout, which is drawn from the top left corner of the
    // bounds.
    const QPointF at = point - messageBounds().topLeft();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // The test against the text width is needed because xToCursor gives a position even for a
        // point beyond the line's end; a tap in the blank space after a closing address would
        // otherwise hit it. The lower edge of a line does not belong to it.
        if (at.y() < line.y() || at.y() >= line.y() + line.height() || at.x() > line.naturalTextWidth())
            continue;
        // CursorOnCharacter names the character under the point; the gap nearest to it could
        // already be the next character.
        const qsizetype position = line.xToCursor(at.x(), QTextLine::CursorOnCharacter);
        for (const ui::Range& range : message_->urlRanges())
            if (position >= range.location && position < range.end())
                return range;
    }
    return std::nullopt;
}

QList<QRectF> QXChatsMessagesCTTableViewCell::rectsForRange(const ui::Range& range) const
{
    QList<QRectF> rects;
    if (!message_)
        return rects;
    const auto layout = message_->layoutForWidth(messageBounds().width(), messageFont());
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // The range is cut to each line it touches: characters 5 to 24 over lines of ten give the
        // pieces 5-9, 10-19 and 20-24, one rectangle each. Lines outside the range come out with
        // start >= end and are skipped.
        const qsizetype start = std::max<qsizetype>(range.location, line.textStart());
        const qsizetype end = std::min<qsizetype>(range.end(), line.textStart() + line.textLength());
        if (start >= end)
            continue;
        const qreal left = line.cursorToX(int(start));
        const qreal right = line.cursorToX(int(end));
        rects << QRectF(left, line.y(), right - left, line.height()).translated(messageBounds().topLeft());
    }
    return rects;
}

void QXChatsMessagesCTTableViewCell::drawMessage()
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter || !message_)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The backgrounds are filled without an outline and come first, so that pictures and text lie
    // on top of them.
    painter->setPen(Qt::NoPen);
    if (isFirstResponder()) {
        painter->setBrush(QColor(255, 255, 255, 128));
        painter->drawRoundedRect(messageBounds().adjusted(2, 2, -2, -2), 4, 4);
    }
    if (touchedURLRange_) {
        painter->setBrush(QColor(128, 128, 128, 128));
        for (const QRectF& rect : rectsForRange(*touchedURLRange_))
            painter->drawRoundedRect(rect, 3, 3);
    }
    const auto layout = message_->layoutForWidth(messageBounds().width(), messageFont());
    const QPointF origin = messageBounds().topLeft();
    QList<QTextLayout::FormatRange> looks;
    for (auto it = message_->runDelegates().cbegin(); it != message_->runDelegates().cend(); ++it) {
        const QTextLine line = layout->lineForTextPosition(int(it.key()));
        if (!line.isValid())
            continue;
        const auto& run = *it.value();
        // The picture's top lies its own ascent above the baseline. With the line at y 8, a text
        // ascent of 12 and a picture 24 high (ascent 20), it starts at 8 + 12 - 20 = 0.
        const QPointF at(line.cursorToX(int(it.key())), line.y() + line.ascent() - run.ascent());
        run.image().drawInRect(QRectF(origin + at, run.image().size()));
        QTextLayout::FormatRange hidden;
        hidden.start = int(it.key());
        hidden.length = 1;
        hidden.format.setForeground(Qt::transparent);
        looks << hidden;
    }
    for (const ui::Range& range : message_->urlRanges()) {
        QTextLayout::FormatRange link;
        link.start = int(range.location);
        link.length = int(range.length);
        link.format.setForeground(QColor(Qt::blue));
        link.format.setFontUnderline(true);
        looks << link;
    }
    // The layout paints text with the painter's pen, which is still NoPen from the backgrounds.
    painter->setPen(messageColor().qColor());
    layout->draw(painter, origin, looks);
    painter->restore();
}

// The range is cut from text(), the string it was found in, not from origMessage().
QString QXChatsMessagesCTTableViewCell::addressText(const ui::Range& range) const
{
    return message_ ? message_->text().mid(range.location, range.length) : QString();
}

void QXChatsMessagesCTTableViewCell::openAddress(const QString& address)
{
    ui::Application::sharedApplication().openURL(ui::LinkLabel::urlForAddress(address));
}

void QXChatsMessagesCTTableViewCell::setTouchedURLRange(std::optional<ui::Range> range)
{
    touchedURLRange_ = range;
    setNeedsDisplay();
}

void QXChatsMessagesCTTableViewCell::touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    // A touch beside every address gives no range, which also clears an earlier highlight.
    if (!touches.empty())
        setTouchedURLRange(urlRangeAtPoint(touches.front()->locationInView(this)));
    QXChatsMessagesTableViewCell::touchesBeganWithEvent(touches, event);
}

void QXChatsMessagesCTTableViewCell::touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    // Copied before the highlight is cleared, since the comparison below still needs it.
    const auto touched = touchedURLRange_;
    setTouchedURLRange(std::nullopt);
    if (touched && !touches.empty()) {
        const auto released = urlRangeAtPoint(touches.front()->locationInView(this));
        // The address opens only when the finger lifts on the one it went down on, so sliding off
        // it calls the tap off. Two ranges are the same when they start at the same character. The
        // base class does not get the end of a touch that opened an address.
        if (released && released->location == touched->location) {
            openAddress(addressText(*touched));
            return;
        }
    }
    QXChatsMessagesTableViewCell::touchesEndedWithEvent(touches, event);
}

void QXChatsMessagesCTTableViewCell::touchesCancelledWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    setTouchedURLRange(std::nullopt);
    QXChatsMessagesTableViewCell::touchesCancelledWithEvent(touches, event);
}

void QXChatsMessagesCTTableViewCell::longPressed(ui::GestureRecognizer* recognizer)
{
    // Acting on the beginning alone keeps one long press from showing several sheets.
    if (recognizer->state() != ui::GestureRecognizer::State::Began)
        return;
    const auto range = urlRangeAtPoint(recognizer->locationInView(this));
    if (!range)
        return;
    // The text is kept and not the range: the cell may get another message while the sheet is
    // open, and the choice must still mean the address that was pressed.
    actionSheetURL_ = addressText(*range);
    auto* sheet = new ui::ActionSheet(actionSheetURL_, sheetDelegate_, QStringLiteral("Anuluj"), QString(),
                                      {QStringLiteral("Otwórz"), QStringLiteral("Kopiuj")});
    // A cell outside a window shows the sheet in itself.
    sheet->showInView(window() ? static_cast<ui::View*>(window()) : this);
}

void QXChatsMessagesCTTableViewCell::sheetClickedButton(ui::ActionSheet* sheet, qsizetype index)
{
    // Taking the address out clears it, so a further click report finds nothing and does nothing.
    const QString address = std::exchange(actionSheetURL_, QString());
    if (index == sheet->cancelButtonIndex() || address.isEmpty())
        return;
    // The choice is made by title, not by index, so these strings must stay the same as those
    // given to the sheet in longPressed.
    const QString title = sheet->buttonTitleAtIndex(index);
    if (title == QStringLiteral("Otwórz"))
        openAddress(address);
    else if (title == QStringLiteral("Kopiuj"))
        ui::Pasteboard::generalPasteboard().setString(address);
}

void QXChatsMessagesCTTableViewCell::doubleTapped(ui::GestureRecognizer*)
{
    // The cell must become first responder before the menu is shown; drawMessage then also paints
    // the light background behind the message.
    if (!message_ || !becomeFirstResponder())
        return;
    auto& menu = ui::MenuController::sharedMenuController();
    // Without items of its own the menu is left with the standard actions, of which
    // canPerformActionWithSender admits only "copy:".
    menu.setMenuItems({});
    menu.setTargetRectInView(messageBounds(), this);
    menu.setMenuVisibleAnimated(true, true);
}

bool QXChatsMessagesCTTableViewCell::canPerformActionWithSender(const QString& action, const void*) const
{
    return action == QStringLiteral("copy:");
}

// Copies the message with its emoticon codes; text() would put U+FFFC characters on the pasteboard
// in their place.
void QXChatsMessagesCTTableViewCell::copy(const void*)
{
    if (message_)
        ui::Pasteboard::generalPasteboard().setString(message_->origMessage());
}
