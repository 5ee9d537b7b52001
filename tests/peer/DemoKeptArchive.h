#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace peer {

class ArchiveService;
class DemoHistory;
class DemoState;

// The online archive as the user left it: the texts it took since the first run (with contacts
// and in conferences) and the interlocutors and conversations the user deleted from it, kept in
// a log of the demo's state in the order they came; the next run on the same data root makes its
// history again and then does each change once more, so that it answers what it answered before
// plus what came since. A text is one line more of the log; a deletion takes the texts it
// deletes out of the log (it stays itself, for the history the demo makes again), so the log
// holds what the archive holds.
class DemoKeptArchive {
public:
    // `publicLinkBase`: where the demo's e-disc public links begin ("https://127.0.0.1:<port>/p/").
    DemoKeptArchive(DemoState& state, ArchiveService& archive, DemoHistory& history, const QString& publicLinkBase);

    // Once the demo has made its history: the kept changes are done again, each read on its own
    // (one that cannot be read is left undone, kept as it is, with a line on the standard
    // error; a line that cannot be read goes to "demo-state.archive.log.bad"), and the client's
    // deletions are kept from now on.
    void takeKeptArchive();
    // The highest message ids of the kept texts, with contacts and in conferences (their
    // membership notices too) (0: none).
    std::uint64_t highestTextId() const { return highestTextId_; }
    std::uint64_t highestConferenceTextId() const { return highestConferenceTextId_; }
    // The highest conference and conversation ids of the kept conferences' texts (0: none).
    std::uint64_t highestConferenceId() const { return highestConferenceId_; }
    std::uint64_t highestConferenceConversationId() const { return highestConferenceConversationId_; }
    // The highest e-disc public link of the demo's own the kept texts name (0: none).
    int highestPublicLink() const { return highestPublicLink_; }
    // A text between the account and a contact, into the record's log and then the archive
    // (DemoHistory::addText); whether it is kept (when its line cannot be written, the archive
    // does not show it either: it is refused).
    bool addText(std::int32_t contact, const QString& senderId, const QString& text, qint64 time, quint64 messageId,
                 quint64 conversation, const QStringList& links = {});
    // The same in a conference (DemoHistory::addConferenceText).
    bool addConferenceText(const QString& conferenceId, const QString& participants, const QString& senderId,
                           const QString& text, qint64 time, quint64 messageId, quint64 conversation);

    // The message id of a conference's membership notice, which no text shows: kept in the log
    // all the same, so that a run whose record is lost gives none of them again.
    void addConferenceNotice(quint64 messageId);

private:
    // Whether the change could be read and was done.
    bool replay(const QJsonObject& change);
    // The ids and public links a text shows, taken into the highest.
    void see(const QString& text, const QStringList& links);
    void seeConference(const QString& conferenceId, std::uint64_t conversation);
    // The change at the log's end: a text appended, a deletion with the log compacted.
    void keep(const QJsonObject& change);
    // A text's line written at once; whether it is on the disc.
    bool keepNow(const QJsonObject& change);
    // Takes out of changes_ what the deletion deletes (and the same deletion made earlier);
    // whether anything went.
    bool compact(const QJsonObject& deletion);

    DemoState& state_;
    ArchiveService& archive_;
    DemoHistory& history_;
    QString publicLinkBase_;
    QList<QJsonObject> changes_;
    std::uint64_t highestTextId_ = 0;
    std::uint64_t highestConferenceTextId_ = 0;
    std::uint64_t highestConferenceId_ = 0;
    std::uint64_t highestConferenceConversationId_ = 0;
    int highestPublicLink_ = 0;
};

} // namespace peer
