#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>
#include <set>

class QXContextMutable;

// The invitations the user sent or received during this run of the profile's context, and
// the answer-button answers of the invitations service (asked once per invitation while the
// context lives). Nothing is stored. Entries keep their filing order: look-ups give the first
// match, removals remove every match. The events carry the same invitations again and again (a
// list event, then a new-notification event): filing an entry that is already there changes
// nothing, so the list holds each invitation once, and every look-up and removal goes through
// an index instead of walking the list. Main thread only.
class QXInvitationsList {
public:
    static inline const QString kPreGameType = QStringLiteral("preGame");
    static inline const QString kGameType = QStringLiteral("game");
    static inline const QString kContactType = QStringLiteral("contact");
    // Keys of an entry as getDataForInvitation gives it.
    static inline const QString kInvitationIdKey = QStringLiteral("invitationId");
    static inline const QString kUserIdKey = QStringLiteral("userId");
    static inline const QString kTypeKey = QStringLiteral("type");
    static inline const QString kObjectIdKey = QStringLiteral("objectId");

    // initWithContext: the context is not kept.
    explicit QXInvitationsList(const std::shared_ptr<QXContextMutable>& /*context*/ = nullptr) {}

    // A received invitation to a game replaces the ones the user sent to that person: filing a
    // "game" entry first removes the user's "preGame" entries.
    void addToListInvitationIdAndObjectIdAndUserIdAndType(const QString& invitationId, const QString& objectId,
                                                          const QString& userId, const QString& type);
    // {"invitationId", "userId", "type", "objectId"} of the first entry with that id.
    std::optional<QVariantMap> getDataForInvitation(const QString& invitationId) const;
    std::optional<QString> invitationWithUserIdAndType(const QString& userId, const QString& type) const;
    void removeInvitation(const QString& invitationId);
    void removeInvitationWithUserIdAndType(const QString& userId, const QString& type);

    std::optional<QString> getCacheForInvitation(const QString& invitationId) const;
    // Replaces the cached answer of that id.
    void setCacheForInvitationWithData(const QString& invitationId, const QString& data);

    qsizetype count() const { return qsizetype(invitationsList_.size()); }

private:
    struct Entry {
        QString invitationId;
        QString userId;
        QString type;
        QString objectId;
        bool operator==(const Entry&) const = default;
    };
    // Entries by their filing number, so the first match is the lowest number.
    using Filings = std::set<quint64>;

    void removeFiling(quint64 filing);

    std::map<quint64, Entry> invitationsList_;
    QHash<QString, Filings> byInvitationId_;
    QHash<QPair<QString, QString>, Filings> byUserIdAndType_;
    quint64 nextFiling_ = 0;
    QHash<QString, QString> invitationsCache_;
};
