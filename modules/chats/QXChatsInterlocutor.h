#pragma once

#include "accounts/QXProfileManagedObject.h"

#include <memory>
#include <vector>

class QXChatsChat;
class QXChatsInterlocutor;

// A set of interlocutors: distinct objects, in the caller's order.
using QXChatsInterlocutorSet = std::vector<std::shared_ptr<QXChatsInterlocutor>>;

// A partner of chats (abstract; the kind made by the system is QXChatsQXInterlocutor).
class QXChatsInterlocutor : public QXProfileManagedObject {
public:
    static QString className() { return QStringLiteral("QXChatsInterlocutor"); }

    std::vector<std::shared_ptr<QXChatsChat>> chats() const;
};
