#pragma once

#include "modules/chats/QXChatsMessage.h"

// A message of text in HTML.
class QXChatsHTMLMessage : public QXChatsMessage {
public:
    static QString className() { return QStringLiteral("QXChatsHTMLMessage"); }
};
