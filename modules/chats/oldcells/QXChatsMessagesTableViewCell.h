#pragma once

#include <QString>

// The older, hand-drawn family of message cells. No screen shows them; what the rest of the
// system asks of the family is which drawing class suits the running system.
class QXChatsMessagesTableViewCell {
public:
    // "QXChatsMessagesCGTableViewCell" (plain string drawing) below system version 3.2 of the
    // device setting, else "QXChatsMessagesCTTableViewCell" (laid-out text with emoticons and
    // addresses).
    static QString bestImplementation();
};
