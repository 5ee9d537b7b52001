#pragma once

#include "shell/QXCaller.h"

#include <QVariantList>

// The URLs into a chat, for every part of the system that opens one: the chat screen of the
// chats module ("qx-chats:/chat") with the chat's members, a game or a message to put in the
// input field (or send at once), or a conference; and the recent list as the module's index.
//
// Every value in the query is escaped, so nothing in a member, a game id, a conference id or a
// message can add a parameter. The message is escaped twice: the module framework decodes the
// query once, and the chat screen decodes the message once more
// (chatMessageFromParameterValue), which gives back exactly the text given here.
class QXChatsCaller : public QXCaller {
public:
    static inline const QString kClassName = QStringLiteral("QXChatsCaller");
    static inline const QString kChatPathComponent = QStringLiteral("chat");

    using QXCaller::QXCaller;
    static std::shared_ptr<QXChatsCaller> caller() { return callerOfClass<QXChatsCaller>(); }

    // ---- Building ----
    // "qx-chats:/chat"
    QUrl chatURL() const;
    // The recent list's index, "qx-recent:/index".
    QUrl indexURL() const override;
    // "?chat_interlocutors=" and the members' numbers (numbers or decimal texts) joined by "+".
    QUrl activeChatURLWithInterlocutors(const QVariantList& interlocutors) const;
    QUrl activeChatURLWithInterlocutorsAndGameId(const QVariantList& interlocutors, const QString& gameId) const;
    // "&chat_message=" and the message; "&chat_forceSend=1" only when asked to send at once.
    QUrl activeChatURLWithInterlocutorsAndMessageForceSend(const QVariantList& interlocutors, const QString& message,
                                                           bool forceSend) const;
    QUrl activeChatURLWithInterlocutorsAndMessage(const QVariantList& interlocutors, const QString& message) const
    {
        return activeChatURLWithInterlocutorsAndMessageForceSend(interlocutors, message, false);
    }
    // "?chat_conferenceId=" and the id.
    QUrl activeChatURLWithConferenceId(const QString& conferenceId) const;

    // ---- Opening ----
    void activeChatWithInterlocutor(qint64 number);
    void activeChatWithInterlocutors(const QVariantList& interlocutors);
    void activeChatWithInterlocutorAndGameId(qint64 number, const QString& gameId);
    void activeChatWithInterlocutorAndMessageForceSend(qint64 number, const QString& message, bool forceSend);
    void activeChatWithInterlocutorAndMessage(qint64 number, const QString& message)
    {
        activeChatWithInterlocutorAndMessageForceSend(number, message, false);
    }
    void activeChatWithConferenceId(const QString& conferenceId);
    // The recent list.
    void chats();

    // The chat screen's reading of its "message" parameter (as the module framework hands it).
    static QString chatMessageFromParameterValue(const QString& value);
};
