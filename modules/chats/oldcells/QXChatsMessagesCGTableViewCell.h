#pragma once

#include "modules/chats/oldcells/QXChatsMessagesTableViewCell.h"

// The older cell drawing its message with plain string drawing, word-wrapped.
class QXChatsMessagesCGTableViewCell : public QXChatsMessagesTableViewCell {
public:
    QXChatsMessagesCGTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);

    const QString& message() const { return message_; }
    void setMessage(const QString& message);

    QString className() const override { return QStringLiteral("QXChatsMessagesCGTableViewCell"); }

protected:
    void drawMessage() override;

private:
    QString message_;
};
