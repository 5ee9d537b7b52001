#pragma once

#include "modules/archive/QXArchiveMessageReading.h"

#include "accounts/QXProfileManagedObject.h"

#include <QDateTime>
#include <QVariantList>

#include <compare>
#include <cstdint>
#include <memory>
#include <vector>

class QXChatsChat;
class QXChatsInterlocutor;
class QXContextMutable;

// One message of a chat (abstract; its kinds are the plain-text, HTML, rich-text and SMS
// messages). A change of "read" is announced to the chat as a change of its
// "unreadMessagesCount", around the message's own change.
class QXChatsMessage : public QXProfileManagedObject, public QXArchiveMessageReading {
public:
    static QString className() { return QStringLiteral("QXChatsMessage"); }

    // The body of the placeholder that stands for no text and only counts as unread.
    static inline const QString kCounterRaiserBody = QStringLiteral("qx-artificialmessage-counter-raiser://");
    // Keys of one attachment (a text, and a 64-bit number as quint64).
    static inline const QString kAttachmentContentKey = QStringLiteral("content");
    static inline const QString kAttachmentIdKey = QStringLiteral("id");

    QXChatsMessage();

    QString body() const override { return stringForKey(QStringLiteral("body")); }
    void setBody(const QString& body) { setValueForKey(body, QStringLiteral("body")); }
    QDateTime timestamp() const override { return dateForKey(QStringLiteral("timestamp")); }
    void setTimestamp(const QDateTime& timestamp) { setValueForKey(timestamp, QStringLiteral("timestamp")); }
    qint64 order() const { return int64ForKey(QStringLiteral("order")); }
    void setOrder(qint64 order) { setValueForKey(qlonglong(order), QStringLiteral("order")); }
    bool read() const { return boolForKey(QStringLiteral("read")); }
    void setRead(bool read) { setValueForKey(read, QStringLiteral("read")); }
    bool acked() const override { return boolForKey(QStringLiteral("acked")); }
    void setAcked(bool acked) { setValueForKey(acked, QStringLiteral("acked")); }
    bool waiting() const { return boolForKey(QStringLiteral("waiting")); }
    void setWaiting(bool waiting) { setValueForKey(waiting, QStringLiteral("waiting")); }
    // An own text the server refused, or whose wait ended without an acknowledgement: it was
    // not delivered, and it is no activity of its chat. A text still marked waiting that no
    // live wait holds (its sender ended: a restart, a sign-out) is not known yet: the server's
    // copy, or the archive answering for its time without it, settles it.
    bool isUndelivered() const { return !acked() && !waiting(); }
    // The texts stored as waiting: those a sender that is gone left are not known yet.
    static std::vector<std::shared_ptr<QXChatsMessage>> waitingMessagesInContext(QXContextMutable& context);
    // The server's copy of this own text came (its acknowledgement, the archive's entry): it is
    // delivered, under the server's ids, time and attachments.
    void takeServerCopy(const QString& messageId, const QString& conversationId, const QDateTime& serverTime,
                        const QVariantList& attachments);
    // Whether an entry of the server (its sender, body and time on the server's clock) is the
    // server's copy of this own text that is not known to be delivered: sent by `ownNumber`, the
    // same body, and a time from a little before this text to an hour after it (the server may
    // have taken it late), on the device's clock or on the server's by the measured offset. The caller keeps to one entry per text, first unmatched first.
    // The server's copy may be stamped this much before the text, the clocks being known to a
    // few seconds.
    static constexpr qint64 kCopyEarlierAllowanceSeconds = 120;
    bool mayBeServerCopy(qint64 ownNumber, qint64 sender, const QString& body, const QDateTime& serverTime,
                         double serverTimeInterval) const;
    // Unsigned decimal texts (see QXChatsIds.h); null until known.
    QString messageId() const { return stringForKey(QStringLiteral("messageId")); }
    void setMessageId(const QString& id) { setValueForKey(id, QStringLiteral("messageId")); }
    QString conversationId() const { return stringForKey(QStringLiteral("conversationId")); }
    void setConversationId(const QString& id) { setValueForKey(id, QStringLiteral("conversationId")); }
    // Maps of "content" (text) and "id" (quint64); the whole 64-bit range survives the store.
    QVariantList attachments() const override { return valueForKey(QStringLiteral("attachments")).toList(); }
    void setAttachments(const QVariantList& attachments) { setValueForKey(attachments, QStringLiteral("attachments")); }
    static QVariantMap attachment(const QString& content, std::uint64_t id);
    // The server's message and conversation ids are known (neither empty nor 0): the message
    // went through the server, and the online archive holds it under these ids.
    bool hasArchiveIds() const;
    // Whether the device's clock gave the time: a message the server has not taken in yet (or
    // never will: local lines). The server's acknowledgement, its deliveries and its archive
    // give the server's time together with the message id.
    bool isStampedHere() const;
    // The time on the server's clock, given how far the server's clock is ahead of the
    // device's, in seconds.
    QDateTime timestampOnServerClock(double serverTimeInterval) const;

    std::shared_ptr<QXChatsChat> chat() const;
    void setChat(const std::shared_ptr<QXChatsChat>& chat);
    // The author.
    std::shared_ptr<QXChatsInterlocutor> interlocutor() const;
    void setInterlocutor(const std::shared_ptr<QXChatsInterlocutor>& interlocutor);

    // By time stamp: this one against the other, and the other way round.
    std::weak_ordering compareByTimestamp(const QXChatsMessage& other) const;
    std::weak_ordering compareByTimestampDescending(const QXChatsMessage& other) const;

    // Its chat's loaded graph (when the chat is loaded), then the message, back into faults,
    // dropping unsaved changes.
    void forceFault();

    // Messages whose body holds the text anywhere ("*" and "?" in it match any characters and
    // any one character).
    static std::vector<std::shared_ptr<QXChatsMessage>> messagesWithTextInContext(const QString& text,
                                                                                 QXContextMutable& context);
    // The message of the server's message id (decimal text), or none.
    static std::shared_ptr<QXChatsMessage> messageForMidInContext(const QString& mid, QXContextMutable& context);
    // Whether a message of the server's message id (decimal text) from this interlocutor is
    // stored: a text the server hands on again after its acknowledgement was lost. Looked up by
    // the message id's index.
    static bool hasMessageForMidFromInterlocutorInContext(const QString& mid,
                                                          const std::shared_ptr<QXChatsInterlocutor>& interlocutor,
                                                          QXContextMutable& context);

    QVariant valueForKey(const QString& key) const override;
    void setValueForKey(const QVariant& value, const QString& key) override;

protected:
    void storedValueWillChangeForKey(const QString& key) override;
    void storedValueDidChangeForKey(const QString& key) override;

private:
    std::shared_ptr<QXChatsChat> registeredChat() const;
};
