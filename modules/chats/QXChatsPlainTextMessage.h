#pragma once

#include "modules/chats/QXChatsMessage.h"

// A message of plain text (texts typed in a chat among them).
class QXChatsPlainTextMessage : public QXChatsMessage {
public:
    static QString className() { return QStringLiteral("QXChatsPlainTextMessage"); }
};
