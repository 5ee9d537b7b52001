#pragma once

#include "modules/chats/QXChatsMessage.h"

// A message of text to or from a phone.
class QXChatsSMSMessage : public QXChatsMessage {
public:
    static QString className() { return QStringLiteral("QXChatsSMSMessage"); }
};
