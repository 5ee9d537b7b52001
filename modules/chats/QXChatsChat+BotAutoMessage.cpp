// The bot auto-message of a contact, looked at when a finder makes a one-to-one chat.
#include "modules/chats/QXChatsChat.h"

// Which contact is a bot and what it says first is known to the chat operations, which are
// not part of this library yet; until they are, a new chat stays as the finder made it.
void QXChatsChat::checkBotAutoMessageInContext(QXContextMutable&)
{
}
