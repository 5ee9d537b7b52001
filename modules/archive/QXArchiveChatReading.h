#pragma once

#include "modules/archive/QXArchiveChatStateReading.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <compare>
#include <memory>
#include <optional>

// What the chat lists read of a chat, so that a stored chat and a conversation known only from
// the server (QXArchiveChatsChat) sit in one list. Code that needs the stored chat itself asks
// for the kind first.
class QXArchiveChatReading {
public:
    enum class Kind { Stored, Placeholder };

    virtual ~QXArchiveChatReading() = default;

    virtual Kind chatKind() const = 0;
    bool isPlaceholder() const { return chatKind() == Kind::Placeholder; }

    // The partners' QX numbers, in the set's order.
    virtual QList<qint64> qxNumbers() const = 0;
    // The QX number of any one partner; none without partners.
    virtual std::optional<qint64> anyQXNumber() const = 0;
    // The conference's id as unsigned decimal text; empty for a one-to-one chat.
    virtual QString conferenceId() const = 0;
    virtual QDateTime timestamp() const = 0;
    // The state that puts the chat into a list, if any.
    virtual std::shared_ptr<const QXArchiveChatStateReading> activeOrLatestReading() const = 0;
    virtual bool conferenceActive() const = 0;

    // By any one partner's number; a chat without partners sorts first, whatever the other, and
    // any chat with one sorts after one without. Stored chats and placeholders sort alike.
    std::weak_ordering compareByInterlocutors(const QXArchiveChatReading& other) const;

    // Which conversation the chat belongs to, the same for a stored chat and a placeholder of
    // it: "c" and the conference's id, else "p" and the partners' numbers in ascending order.
    QString conversationKey() const;
    static QString conversationKeyOf(const QString& conferenceId, QList<qint64> partners);
};
