#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

class QXChatsChat;
class QXChatsMessage;

// One page of a chat's history as the online archive answers it (QXArchiveAPI::lastMessages),
// read oldest first, once per id, and the settling of the chat's own texts against it: a text
// not known to be delivered whose copy the page holds takes that copy in its own row. The chat
// page and the chats module both settle through it, so a text is matched the same way whether
// its chat is on screen or not.
class QXChatsArchivePage {
public:
    struct Entry {
        QString id;           // decimal
        QString conversation; // decimal, "0" when the archive gave none
        QDateTime sent;       // the server's clock
        QVariantMap entry;
        QVariantList attachments; // as the chat stores them
    };

    // Whom the archive files a chat's history under: its conference (type 2) or its partner's
    // number (type 1; empty when the chat names none).
    struct Interlocutor {
        QString id;
        int type = 1;
    };
    static Interlocutor interlocutorOfChat(const QXChatsChat& chat);

    // The texts a page holds at most.
    static constexpr int kPageSize = 20;

    explicit QXChatsArchivePage(const QVariantList& answer);

    const std::vector<Entry>& entries() const { return entries_; }
    bool holds(const QString& id) const { return ids_.contains(id); }
    // The text of an entry as the chat stores it, and its sender's number.
    static QString bodyOfEntry(const QVariantMap& entry);
    static qint64 senderOfEntry(const QVariantMap& entry);

    // The own texts of `chat` not known to be delivered (the first in the chat's order first)
    // that the entries the chat does not hold yet are copies of take them, one entry per text;
    // the texts settled so. Nothing is saved.
    QSet<const QXChatsMessage*> settleOwnTexts(QXChatsChat& chat, qint64 ownNumber, double serverTimeInterval) const;
    // Whether the page reaches back far enough to hold the server's copy of the text, had the
    // server taken it: a page short of full holds the whole history, a full one what came after
    // its oldest entry.
    bool spansTimeOf(const QXChatsMessage& text, double serverTimeInterval) const;

private:
    std::vector<Entry> entries_;
    QSet<QString> ids_;
};
