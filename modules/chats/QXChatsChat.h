#pragma once

#include "modules/chats/QXChatsInterlocutor.h"

#include "modules/archive/QXArchiveChatReading.h"

#include "accounts/QXProfileManagedObject.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Observable.h"
#include "platform/store/ObjectID.h"

#include <QDateTime>
#include <QString>

#include <compare>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QXChatsChatState;
class QXChatsMessage;
class QXContextMutable;
namespace fnd {
struct Notification;
}

// Posted on the default centre with the chat as object (and as payload, a
// std::shared_ptr<QXChatsChat>; the interlocutor for the cleared-archive one).
inline const QString kQXChatsActiveChatWasCreatedNotification = QStringLiteral("kQXChatsActiveChatWasCreatedNotification");
inline const QString kQXChatsLatestChatWasCreatedNotification = QStringLiteral("kQXChatsLatestChatWasCreatedNotification");
inline const QString kQXChatsChatRemovedFromActiveOrLatestsNotification =
    QStringLiteral("kQXChatsChatRemovedFromActiveOrLatestsNotification");
inline const QString kQXChatsActiveChatMovedToLatestNotification =
    QStringLiteral("kQXChatsActiveChatMovedToLatestNotification");
// Posted after every announced change of a chat's unread count (object and payload as above).
inline const QString kQXChatsUnreadMessagesCountChangedNotification =
    QStringLiteral("kQXChatsUnreadMessagesCountChangedNotification");
inline const QString kQXChatsChatClearedArchiveNotification = QStringLiteral("kQXChatsChatClearedArchiveNotification");
// Posted when a chat let go of the texts the online archive gives back, to have them fetched
// again (clearArchivedChatContent): a page showing the chat fetches them now.
inline const QString kQXChatsChatLetGoOfArchivedTextsNotification =
    QStringLiteral("kQXChatsChatLetGoOfArchivedTextsNotification");
// Posted before the server's word takes a conference's chat away (the account left it on
// another device, or it was closed): a screen showing the chat keeps it. Its user info tells
// which under kQXChatsConferenceLeftKey (true: left elsewhere).
inline const QString kQXChatsConferenceEndsNotification = QStringLiteral("kQXChatsConferenceEndsNotification");
inline const QString kQXChatsConferenceLeftKey = QStringLiteral("left");

using QXChatsChats = std::vector<std::shared_ptr<QXChatsChat>>;

// One conversation of a profile: one-to-one (identified by its interlocutor) or a conference
// (identified by its conference id). Its state makes it active (a page of the chat screen) or
// latest (an entry of the recent list); without a state it is history only.
//
// Besides its stored values a loaded chat keeps a few values in memory only; they start afresh
// whenever the chat is loaded from the store or turned back into a fault. Its unread count is
// counted in the store when first read and kept until something that could change it happens:
// a change of its messages, of a message's "read", a fault, or any announced change of
// "unreadMessagesCount" (announce through willChange/didChangeUnreadMessagesCount, which drop
// the kept count before the observers hear of it).
//
// The finders take the profile context and work in the profile's object context; none of them
// saves. Main thread only.
class QXChatsChat : public QXProfileManagedObject, public QXArchiveChatReading {
public:
    static QString className() { return QStringLiteral("QXChatsChat"); }
    static inline const QString kUnreadMessagesCountKey = QStringLiteral("unreadMessagesCount");

    QXChatsChat();
    // The chat an announcement of the chats above is about (its payload); null for another.
    static std::shared_ptr<QXChatsChat> chatOfNotification(const fnd::Notification& notification);

    // ---- Stored ----
    // The conference's id as unsigned decimal text; null or empty for a one-to-one chat.
    QString conferenceId() const override { return stringForKey(QStringLiteral("conferenceId")); }
    void setConferenceId(const QString& id) { setValueForKey(id, QStringLiteral("conferenceId")); }
    bool isConference() const { return !conferenceId().isEmpty(); }
    // Absent on chats stored before the flag existed.
    std::optional<bool> exportedToAOL() const;
    void setExportedToAOL(std::optional<bool> exported);
    QXChatsInterlocutorSet interlocutors() const;
    void setInterlocutors(const QXChatsInterlocutorSet& interlocutors);
    void addInterlocutor(const std::shared_ptr<QXChatsInterlocutor>& interlocutor);
    std::vector<std::shared_ptr<QXChatsMessage>> messages() const;
    void addMessage(const std::shared_ptr<QXChatsMessage>& message);
    std::shared_ptr<QXChatsMessage> firstMessage() const;
    void setFirstMessage(const std::shared_ptr<QXChatsMessage>& message);
    std::shared_ptr<QXChatsMessage> lastMessage() const;
    // The last message that counts as activity of the chat: the last one, passing over own
    // texts that were not delivered. None when no message counts.
    std::shared_ptr<QXChatsMessage> lastActivityMessage() const;
    void setLastMessage(const std::shared_ptr<QXChatsMessage>& message);
    std::shared_ptr<QXChatsChatState> activeOrLatest() const;
    void setActiveOrLatest(const std::shared_ptr<QXChatsChatState>& state);

    // ---- In memory ----
    bool conferenceActive() const override { return conferenceActive_; }
    void setConferenceActive(bool active) { changeValueForKey(QStringLiteral("conferenceActive"), conferenceActive_, active); }
    // Whether the chat's page fetches the archive's latest page when shown: set for a chat read
    // from the store and for those with texts when a session's token comes, cleared once the page
    // has merged it.
    bool shouldBeReloaded() const { return shouldBeReloaded_; }
    void setShouldBeReloaded(bool reload) { changeValueForKey(QStringLiteral("shouldBeReloaded"), shouldBeReloaded_, reload); }
    // The archive's texts between what the chat held and the oldest page a reload read, left
    // unread when the reload had to stop: the page to ask next is the one before `messageId`.
    struct UnreadArchiveSpan {
        QString messageId;
        QString conversationId;
    };
    const std::optional<UnreadArchiveSpan>& unreadArchiveSpan() const { return unreadArchiveSpan_; }
    void setUnreadArchiveSpan(std::optional<UnreadArchiveSpan> span) { unreadArchiveSpan_ = std::move(span); }
    bool hasNewMessages() const { return hasNewMessages_; }
    void setHasNewMessages(bool has) { changeValueForKey(QStringLiteral("hasNewMessages"), hasNewMessages_, has); }
    QDateTime hasNewMessagesTimestamp() const { return hasNewMessagesTimestamp_; }
    void setHasNewMessagesTimestamp(const QDateTime& at)
    {
        changeValueForKey(QStringLiteral("hasNewMessagesTimestamp"), hasNewMessagesTimestamp_, at);
    }
    QDateTime activityTimestamp() const { return activityTimestamp_; }
    void setActivityTimestamp(const QDateTime& at) { changeValueForKey(QStringLiteral("activityTimestamp"), activityTimestamp_, at); }
    bool observesBotAutoMessage() const { return observesBotAutoMessage_; }
    void setObservesBotAutoMessage(bool observes) { observesBotAutoMessage_ = observes; }
    // The kept unread count; -1 while unknown.
    int cachedUnreadMessagesCount() const { return unreadMessagesCountCache_; }

    // ---- Derived ----
    int unreadMessagesCount() const;
    bool hasUnreadMessages() const { return unreadMessagesCount() > 0; }
    // The last message's time stamp, else the state's.
    QDateTime timestamp() const override;
    // Only with a state whose "active" is present and YES.
    bool isActive() const;
    qsizetype messagesCount() const;
    // The chat's messages by "order", ascending, with their authors.
    std::vector<std::shared_ptr<QXChatsMessage>> messagesByOrder() const;
    // The first messages' time stamps, ascending / descending.
    std::weak_ordering compareByTimestamp(const QXChatsChat& other) const;
    std::weak_ordering compareByTimestampDescending(const QXChatsChat& other) const;
    // compareByInterlocutors (of QXArchiveChatReading) sorts by these.
    Kind chatKind() const override { return Kind::Stored; }
    QList<qint64> qxNumbers() const override;
    std::optional<qint64> anyQXNumber() const override;
    // Whether qxNumbers() has any number, reading the members only up to the first with one.
    bool hasQXNumbers() const;
    std::shared_ptr<const QXArchiveChatStateReading> activeOrLatestReading() const override;
    // Where this chat goes in a list ordered newest state first: the index of the first chat
    // whose state is not later than this one's, or the list's size.
    qsizetype findIndexForSelfInActiveChats(const QXChatsChats& chats) const;

    void willChangeUnreadMessagesCount();
    void didChangeUnreadMessagesCount();

    // Posts "removed from active or latest" first when the chat has a state, then deletes it
    // (with its state and messages) from its object context, without saving.
    void deleteProfileManagedObject();
    // The loaded graph back into faults, unsaved changes dropped: the state, the loaded
    // messages, the first and last message, the loaded interlocutors, and last the chat.
    void forceFault();
    // The contact's bot auto-message after a one-to-one chat was made by a finder: sent once,
    // the first time an active chat with a bot is opened, or as soon as the bot's text arrives.
    void checkBotAutoMessageInContext(QXContextMutable& context);

    // ---- Operations (none saves unless it says so) ----
    // The message gets the next order and becomes the last (and the first of an empty chat);
    // the chat has new messages.
    void appendMessage(const std::shared_ptr<QXChatsMessage>& message);
    void appendMessages(const std::vector<std::shared_ptr<QXChatsMessage>>& messages);
    // A message the server stamped that comes after later ones (an answer in flight while the
    // user wrote on) takes its place among them by the server's order, so the chat reads as
    // the archive does and its last message stays the newest; otherwise as appendMessage.
    void appendMessageInServerOrder(const std::shared_ptr<QXChatsMessage>& message, double serverTimeInterval);
    void updateFirstLastMessage();
    // One above the highest order of the chat's messages (0 for an empty chat): orders stay
    // distinct after deletions.
    qint64 nextMessageOrder() const;
    // Deletes every message of the chat and saves.
    void clearChatContent();
    // Deletes only the messages the online archive can give back (those with its ids) and
    // saves: local lines (e-disc tickets, server notifications) and own texts the server has
    // not acknowledged stay. Answers whether any message was deleted; when one was, the chat is
    // to be reloaded from the archive and kQXChatsChatLetGoOfArchivedTextsNotification is posted.
    bool clearArchivedChatContent();
    // Marks every unread message read in one pass; with a context each one with a server id
    // is reported read to the server (no context, no report).
    void markAllMessagesReadInContext(QXContextMutable* context);
    void markAllMessagesRead() { markAllMessagesReadInContext(nullptr); }
    // Marks at most kReadRoundSize messages per round, rounds kReadRoundInterval apart on the
    // shared clock, until a round finds none unread.
    void markAllMessagesReadInWorkerInContext(const std::shared_ptr<QXContextMutable>& context);
    static constexpr int kReadRoundSize = 10;
    static constexpr fnd::Duration kReadRoundInterval = std::chrono::milliseconds(100);
    // Saves, then posts "removed" and "active created".
    void moveLatestToActive();
    // The latest chat with the same members loses its state; this one becomes latest, read;
    // saves; posts "moved to latest" (and "removed" for the one replaced).
    void moveActiveToLatest();
    // Closing the chat's page: leaves a conference with fewer than two users, keeps a chat
    // waiting for a bot's auto-message, deletes the rest (the partner keeping the time of the
    // last activity only this device had, keepActivityOfMessage).
    void moveActiveToLatestOrDeleteInContext(QXContextMutable& context);
    void leaveConferenceInContext(QXContextMutable& context);
    // Deletes the chat and saves ("Removing chat failed." on failure).
    void deleteChat();
    // The message of this chat is about to leave the store: when it counts as activity and only
    // this device has it (a local line, an own text the server has not taken), a one-to-one
    // chat's partner keeps its time, so the conversation's time does not go back with it. Not
    // saved.
    void keepActivityOfMessage(const QXChatsMessage& message);
    // Deletes the chats that are not active, one at a time, through the clean-up's delegate
    // (the application's), each deletion on the main thread in fetch order. Returns at once.
    static void cleanUpChatsInContext(QXContextMutable& context);
    // Ends observing the contact's auto-message (when the chat observes one).
    void stopObservingBotAutoMessage();
    // The server-notification list's "count" changed: the newest notification, when it comes
    // from this one-to-one chat's partner and was not shown yet, becomes a line of the chat.
    void serverNotificationsCountChangedInContext(QXContextMutable& context);
    // The stored line of the server notification with this id: the newest "qx-notification"
    // line whose link names exactly that id (a text that merely holds its digits is no such
    // line); null when there is none.
    static std::shared_ptr<QXChatsMessage> serverNotificationLineInContext(const QString& notificationId,
                                                                         QXContextMutable& context);
    // Deletes that line (its partner keeps its time, keepActivityOfMessage), lets its chat find
    // its first and last message again and saves; the chat that held it, or null when there was
    // no line.
    static std::shared_ptr<QXChatsChat> deleteServerNotificationLineInContext(const QString& notificationId,
                                                                            QXContextMutable& context);

    // ---- Finders (class operations) ----
    static std::shared_ptr<QXChatsChat> chatWithConferenceInContext(const QString& conferenceId, QXContextMutable& context);
    static std::shared_ptr<QXChatsChat> chatWithConferenceActiveOrLatestInContext(const QString& conferenceId, bool active,
                                                                                  QXContextMutable& context);
    static std::shared_ptr<QXChatsChat> anyChatWithConferenceInContext(const QString& conferenceId, QXContextMutable& context);
    // The active chat of the conference; else its latest chat, made active; else a new one.
    static std::shared_ptr<QXChatsChat> activeChatWithConferenceInContext(const QString& conferenceId,
                                                                          QXContextMutable& context);
    static std::shared_ptr<QXChatsChat> latestChatWithConferenceInContext(const QString& conferenceId,
                                                                          QXContextMutable& context);
    static std::shared_ptr<QXChatsChat> chatWithConferenceLatestAfterInContext(const QString& conferenceId,
                                                                               const QDateTime& date,
                                                                               QXContextMutable& context);
    static std::shared_ptr<QXChatsChat> anyChatWithInterlocutorInContext(const std::shared_ptr<QXChatsInterlocutor>& interlocutor,
                                                                         QXContextMutable& context);
    static std::shared_ptr<QXChatsChat> activeChatWithInterlocutorsInContext(const QXChatsInterlocutorSet& interlocutors,
                                                                             QXContextMutable& context);
    // The active one-to-one chat with exactly these people, never made: none when there is none.
    static std::shared_ptr<QXChatsChat> existingActiveChatWithInterlocutorsInContext(
        const QXChatsInterlocutorSet& interlocutors, QXContextMutable& context);
    static std::shared_ptr<QXChatsChat> chatWithInterlocutorsActiveOrLatestInContext(const QXChatsInterlocutorSet& interlocutors,
                                                                                     bool active, QXContextMutable& context);
    static std::shared_ptr<QXChatsChat> chatWithExactInterlocutorsActiveOrLatestInContext(
        const QXChatsInterlocutorSet& interlocutors, bool active, QXContextMutable& context);
    static std::shared_ptr<QXChatsChat> chatWithInterlocutorsLatestAfterInContext(const QXChatsInterlocutorSet& interlocutors,
                                                                                  const QDateTime& date,
                                                                                  QXContextMutable& context);
    static QXChatsChats chatsByTimestampDescendingWithInterlocutorsInContext(const QXChatsInterlocutorSet& interlocutors,
                                                                            QXContextMutable& context);
    static QXChatsChats chatsWithInterlocutorsByLastMessageTimestampDescendingFromInContext(
        const QXChatsInterlocutorSet& interlocutors, const QDateTime& from, QXContextMutable& context);
    static qint64 countChatsWithInterlocutorsTimestampInContext(const QXChatsInterlocutorSet& interlocutors,
                                                                const QDateTime& timestamp, QXContextMutable& context);
    static QXChatsChats chatsWithActiveOrLatestInContext(bool active, QXContextMutable& context);
    // The IDs of the same chats in the same order, without loading them: tells a caller that
    // keeps the chats whether they are still the ones to keep. None when the fetch failed.
    static std::optional<std::vector<store::ObjectID>> chatIDsWithActiveOrLatestInContext(bool active,
                                                                                         QXContextMutable& context);
    static QXChatsChats chatsWithActiveOrLatestOrderedByTimestampDescendingInContext(bool active, QXContextMutable& context);
    static QXChatsChats chatsByStateTimestampDescendingWithActiveOrLatestInContext(bool active, QXContextMutable& context);
    static QXChatsChats chatsByLastMessageTimestampDescendingWithActiveOrLatestInContext(bool active,
                                                                                        QXContextMutable& context);
    static QXChatsChats chatsByStateTimestampWithActiveAndLatestInContext(QXContextMutable& context);
    static QXChatsChats chatsInContext(QXContextMutable& context);
    static qint64 chatsCountInContext(QXContextMutable& context);
    static QXChatsChats chatsExportedToAOLInContextLimit(bool exported, QXContextMutable& context, qsizetype limit);
    // The same as the class operation, in this chat's object context.
    QXChatsChats chatsWithActiveOrLatest(bool active) const;

    // ---- Changes of many chats ----
    // Deletes every latest one-to-one chat with one interlocutor of the given chat; no save.
    static void deleteInactiveChatsLikeInContext(const std::shared_ptr<QXChatsChat>& chat, QXContextMutable& context);
    // Empties the interlocutor's active chats and deletes its other chats (conferences among
    // them), saves and posts "cleared archive"; false when the fetch or the save failed.
    static bool clearChatHistoryForInterlocutorInContext(const std::shared_ptr<QXChatsInterlocutor>& interlocutor,
                                                         QXContextMutable& context);

    QVariant valueForKey(const QString& key) const override;

    void awakeFromInsert() override;
    void awakeFromFetch() override;
    void didTurnIntoFault() override;

protected:
    void storedValueWillChangeForKey(const QString& key) override;
    void storedValueDidChangeForKey(const QString& key) override;

private:
    void resetTransientValues();
    // The active one-to-one chat with exactly `wanted` (distinct people): a null chat when
    // there is none, no answer when the store failed or nobody was wanted.
    static std::optional<std::shared_ptr<QXChatsChat>> activeChatWithInterlocutorsLookingInContext(
        const QXChatsInterlocutorSet& wanted, QXContextMutable& context);
    // Deletes the chat's messages that `doomed` picks and saves; answers whether any went.
    bool deleteMessagesWhere(const std::function<bool(const QXChatsMessage&)>& doomed);

    bool conferenceActive_ = false;
    bool shouldBeReloaded_ = false;
    std::optional<UnreadArchiveSpan> unreadArchiveSpan_;
    bool hasNewMessages_ = false;
    QDateTime hasNewMessagesTimestamp_;
    QDateTime activityTimestamp_;
    bool observesBotAutoMessage_ = false;
    fnd::Observation botAutoMessageObservation_;
    mutable int unreadMessagesCountCache_ = -1;
};
