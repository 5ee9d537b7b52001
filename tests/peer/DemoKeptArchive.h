#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace peer {

class ArchiveService;
class DemoHistory;
class DemoState;

// The online archive as the user left it: the texts it took since the first run (with contacts
// and in conferences) and the
// interlocutors and conversations the user deleted from it, kept in the demo's state in
// the order they came; the next run on the same data root makes its history again and then does
// each change once more, so that it answers what it answered before plus what came since.
class DemoKeptArchive {
public:
    DemoKeptArchive(DemoState& state, ArchiveService& archive, DemoHistory& history);

    // Once the demo has made its history: the kept changes are done again (a record that cannot
    // be read leaves the history as made, with a line on the standard error), and the client's
    // deletions are kept from now on.
    void takeKeptArchive();
    // A text between the account and a contact, into the archive (DemoHistory::addText) and the
    // record.
    void addText(std::int32_t contact, const QString& senderId, const QString& text, qint64 time, quint64 messageId,
                 quint64 conversation, const QStringList& links = {});
    // The same in a conference (DemoHistory::addConferenceText).
    void addConferenceText(const QString& conferenceId, const QString& participants, const QString& senderId,
                           const QString& text, qint64 time, quint64 messageId, quint64 conversation);

private:
    // Whether the change could be read and was done.
    bool replay(const QJsonObject& change);
    void keep(const QJsonObject& change);

    DemoState& state_;
    ArchiveService& archive_;
    DemoHistory& history_;
    QJsonArray changes_;
};

} // namespace peer
