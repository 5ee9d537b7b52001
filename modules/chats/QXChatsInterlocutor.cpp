/*
 * Reads an interlocutor's chats from its stored relationship as typed objects.
 */
#include "modules/chats/QXChatsInterlocutor.h"

#include "modules/chats/QXChatsChat.h"

std::vector<std::shared_ptr<QXChatsChat>> QXChatsInterlocutor::chats() const
{
    return objectsForKeyAs<QXChatsChat>(QStringLiteral("chats"));
}
