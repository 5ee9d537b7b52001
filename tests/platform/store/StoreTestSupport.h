#pragma once

#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Model.h"

#include <QTemporaryDir>

#include <memory>

namespace store::tests {

inline const QString kChat = QStringLiteral("ChatsChat");
inline const QString kState = QStringLiteral("ChatsChatState");
inline const QString kMessage = QStringLiteral("ChatsMessage");
inline const QString kPlain = QStringLiteral("ChatsPlainTextMessage");
inline const QString kSms = QStringLiteral("ChatsSMSMessage");
inline const QString kInterlocutor = QStringLiteral("ChatsQXInterlocutor");

// A chat store shaped like the profile store's chats: an abstract message entity with kinds,
// an abstract interlocutor with one kind, a chat with a one-to-one state, and a many-to-many
// between chats and interlocutors.
// Version 2 adds a mandatory attribute with a default (ChatsMessage.acked) and an entity
// (ChatsDraft); version 3 then drops an attribute (ChatsChat.exportedToAOL) and an entity
// (ChatsSMSMessage).
std::shared_ptr<store::Model> makeChatModel(int version = 1);

// A contact list shaped like the contact store: lists, contacts and attribute records.
std::shared_ptr<store::Model> makeContactModel();

// A temporary folder and a store path in it, for one test.
class TempStore {
public:
    TempStore();
    QString path(const QString& name = QStringLiteral("test.db")) const;

private:
    QTemporaryDir dir_;
};

// A coordinator with a store at `path` (fails the test when it cannot be added).
std::shared_ptr<store::Coordinator> openCoordinator(const std::shared_ptr<const store::Model>& model, const QString& path,
                                                    int strategy = store::Coordinator::ContextPool);

} // namespace store::tests
