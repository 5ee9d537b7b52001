#pragma once

#include "modules/archive/QXArchiveChatReading.h"
#include "modules/archive/QXArchiveChatsChatState.h"
#include "modules/archive/QXArchiveChatsInterlocutor.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// A conversation known only from the server's list of last conversations, shown beside the
// stored chats under the same property names; never stored, no messages of its own.
class QXArchiveChatsChat : public QXArchiveChatReading {
public:
    using Interlocutors = std::vector<std::shared_ptr<QXArchiveChatsInterlocutor>>;

    // Copied: later changes of the given set do not reach the chat.
    void setInterlocutors(const Interlocutors& interlocutors);
    const Interlocutors& interlocutors() const { return interlocutors_; }
    QDateTime timestamp() const override { return timestamp_; }
    void setTimestamp(const QDateTime& timestamp) { timestamp_ = timestamp; }
    QString conferenceId() const override { return conferenceId_; }
    void setConferenceId(const QString& conferenceId) { conferenceId_ = conferenceId; }
    // Shared: the state object itself is kept.
    const std::shared_ptr<QXArchiveChatsChatState>& activeOrLatest() const { return activeOrLatest_; }
    void setActiveOrLatest(std::shared_ptr<QXArchiveChatsChatState> state) { activeOrLatest_ = std::move(state); }
    bool conferenceActive() const override { return conferenceActive_; }
    void setConferenceActive(bool active) { conferenceActive_ = active; }
    // A placeholder is never made active this way.
    void moveLatestToActive() {}

    Kind chatKind() const override { return Kind::Placeholder; }
    // The partners' numbers, in the set's order (partners without a number left out).
    QList<qint64> qxNumbers() const override;
    std::optional<qint64> anyQXNumber() const override;
    std::shared_ptr<const QXArchiveChatStateReading> activeOrLatestReading() const override { return activeOrLatest_; }

private:
    Interlocutors interlocutors_;
    QDateTime timestamp_;
    QString conferenceId_;
    std::shared_ptr<QXArchiveChatsChatState> activeOrLatest_;
    bool conferenceActive_ = false;
};
