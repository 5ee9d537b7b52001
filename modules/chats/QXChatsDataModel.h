#pragma once

#include "accounts/QXModuleDataModel.h"

#include <QString>

#include <memory>

namespace store {
class Model;
}

// The chats module's records in the profile store ("QXChatsDataModel"):
//
//   ChatsChat             conferenceId, exportedToAOL, interlocutors <<->> ChatsInterlocutor.chats,
//                         messages <->> ChatsMessage.chat (deleted with the chat), firstMessage,
//                         lastMessage, activeOrLatest <-> ChatsChatState.chat (deleted with the chat)
//   ChatsChatState        timestamp, active, input, chat
//   ChatsInterlocutor     (abstract) chats;  ChatsQXInterlocutor adds qxNumber and, from
//                         version 1.1, keptActivityTimestamp
//   ChatsMessage          (abstract) body, timestamp, order, read, acked, waiting, messageId,
//                         conversationId, attachments, chat, interlocutor (the author);
//                         kinds ChatsPlainTextMessage, ChatsHTMLMessage, ChatsRichTextMessage,
//                         ChatsSMSMessage
//
// Each entity's objects are made by the class of the entity's name with "QX" in front.
class QXChatsDataModel {
public:
    static inline const QString kName = QStringLiteral("QXChatsDataModel");
    static inline const QString kFirstVersionName = QStringLiteral("QXChatsDataModel_1_0");
    static inline const QString kCurrentVersionName = QStringLiteral("QXChatsDataModel_1_1");
    static inline const QString kModuleControllerClassName = QStringLiteral("QXChatsModuleController");
    static inline const QString kURLScheme = QStringLiteral("qx-chats");

    static inline const QString kChatEntity = QStringLiteral("ChatsChat");
    static inline const QString kChatStateEntity = QStringLiteral("ChatsChatState");
    static inline const QString kInterlocutorEntity = QStringLiteral("ChatsInterlocutor");
    static inline const QString kQXInterlocutorEntity = QStringLiteral("ChatsQXInterlocutor");
    static inline const QString kMessageEntity = QStringLiteral("ChatsMessage");
    static inline const QString kPlainTextMessageEntity = QStringLiteral("ChatsPlainTextMessage");
    static inline const QString kHTMLMessageEntity = QStringLiteral("ChatsHTMLMessage");
    static inline const QString kRichTextMessageEntity = QStringLiteral("ChatsRichTextMessage");
    static inline const QString kSMSMessageEntity = QStringLiteral("ChatsSMSMessage");

    // A new, finalised model of the current version; the record classes are registered with the
    // object factory on first use.
    static std::shared_ptr<store::Model> managedObjectModel();
    // The versions the profile store may find, and the current one.
    static QXModuleDataModel dataModel();
    // The module's entry for the profile stores' model registry.
    static QXModuleDataModelEntry moduleDataModelEntry();
    // Adds the entry to the registry unless a module of the same scheme is registered already.
    static void registerInProfileStore();
};
