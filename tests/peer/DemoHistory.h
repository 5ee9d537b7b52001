#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace peer {

class ArchiveService;
class LastConversationsService;

// The demo account's server-side history: a few weeks of conversations with most of its
// contacts and one conference in the online archive, and the matching list of last
// conversations; later texts between the account and a contact are added as they pass.
class DemoHistory {
public:
    // The conference of the history (its id in hexadecimal as the services name it).
    static inline const QString kConferenceId = QStringLiteral("5eed");

    DemoHistory(ArchiveService& archive, LastConversationsService& conversations, QString ownNumber);

    // Conversations with these contacts (all but the last few), ending a day or more before
    // `now` (seconds since 1970), and a conference with the first two of them.
    void seed(const QList<std::int32_t>& contacts, qint64 now);
    // `texts` texts spread evenly over conversations with these contacts, a text a minute
    // back from a day before `now`, in conversations of twenty.
    void seedAtScale(const QList<std::int32_t>& contacts, int texts, qint64 now);
    // A text between the account and a contact at `time`, under the ids the IM server gave it,
    // so that the chat's own copy and the archived one are seen as one message; the web
    // addresses it carried are its attachments.
    void addText(std::int32_t contact, const QString& senderId, const QString& text, qint64 time, quint64 messageId,
                 quint64 conversation, const QStringList& links = {});
    // The same in a conference of the account (its id in hexadecimal, its members' numbers
    // joined by commas, as the archive lists them).
    void addConferenceText(const QString& conferenceId, const QString& participants, const QString& senderId,
                           const QString& text, qint64 time, quint64 messageId, quint64 conversation);

private:
    void append(int type, const QString& id, const QString& participants, const QString& senderId, const QString& text,
                qint64 time, quint64 messageId, quint64 conversation);
    // Above the IM server's own ids, which count from 1.
    quint64 nextMessageId() { return nextMessageId_++; }

    ArchiveService& archive_;
    LastConversationsService& conversations_;
    QString own_;
    quint64 nextMessageId_ = 0x100000;
    quint64 nextConversation_ = 0x1000;
};

} // namespace peer
