/*
 * Keeps a plain string and draws it with the message font into the message bounds; setMessage only
 * stores the text and asks for a redraw, and drawMessage paints it later.
 */
#include "modules/chats/oldcells/QXChatsMessagesCGTableViewCell.h"

#include "platform/ui/StringDrawing.h"

QXChatsMessagesCGTableViewCell::QXChatsMessagesCGTableViewCell(ui::TableViewCellStyle style,
                                                               const QString& reuseIdentifier)
    : QXChatsMessagesTableViewCell(style, reuseIdentifier)
{
}

void QXChatsMessagesCGTableViewCell::setMessage(const QString& message)
{
    message_ = message;
    setNeedsDisplay();
}

void QXChatsMessagesCGTableViewCell::drawMessage()
{
    ui::drawInRectWithFontLineBreakMode(message_, messageBounds(), messageFont(), ui::LineBreakMode::WordWrap);
}
