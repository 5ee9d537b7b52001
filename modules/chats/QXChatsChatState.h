#pragma once

#include "modules/archive/QXArchiveChatStateReading.h"

#include "accounts/QXProfileManagedObject.h"

#include <QDateTime>

#include <optional>

class QXChatsChat;

// Whether a chat is active (a page of the chat screen) or latest (an entry of the recent list),
// since when, and the draft of its input field. A state always belongs to a chat: one without
// is refused when the store saves it (domain "ChatsCoreData", code 1550).
class QXChatsChatState : public QXProfileManagedObject, public QXArchiveChatStateReading {
public:
    static QString className() { return QStringLiteral("QXChatsChatState"); }

    static inline const QString kErrorDomain = QStringLiteral("ChatsCoreData");
    static constexpr int kErrorChatMissing = 1550;
    static inline const QString kChatMissingReason = QStringLiteral("QXChatsChat for QXChatsChatState is nil");
    static inline const QString kFailureReasonKey = QStringLiteral("FailureReason");

    std::shared_ptr<QXChatsChat> chat() const;
    void setChat(const std::shared_ptr<QXChatsChat>& chat);
    QDateTime timestamp() const override { return dateForKey(QStringLiteral("timestamp")); }
    void setTimestamp(const QDateTime& timestamp) { setValueForKey(timestamp, QStringLiteral("timestamp")); }
    // Absent on a state that never had it.
    std::optional<bool> active() const override;
    void setActive(std::optional<bool> active);
    QString input() const { return stringForKey(QStringLiteral("input")); }
    void setInput(const QString& input) { setValueForKey(input, QStringLiteral("input")); }

    bool validateForInsert(std::optional<fnd::Error>& error) override;
};
