#pragma once

#include "modules/chats/QXChatsMessage.h"

// A message of text with formatting.
class QXChatsRichTextMessage : public QXChatsMessage {
public:
    static QString className() { return QStringLiteral("QXChatsRichTextMessage"); }
};
