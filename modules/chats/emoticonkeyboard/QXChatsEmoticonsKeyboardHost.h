#pragma once

#include <QString>

// What the chat screen does for its emoticon keyboard: sending (the right button in send mode
// and the keyboard's send key both act as the return key) and keeping the chat's unsent text
// when a key of the keyboard changed the field.
class QXChatsEmoticonsKeyboardHost {
public:
    virtual ~QXChatsEmoticonsKeyboardHost() = default;
    virtual void onSendMessage() = 0;
    virtual void emoticonsKeyboardDidChangeText(const QString&) {}
};
