#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QXContextMutable;

// The invitations the user sent or received during this run of the profile's context, and
// the answer-button answers of the invitations service (asked once per invitation while the
// context lives). Nothing is stored. Entries keep their filing order and may repeat (a list
// event and a new-notification event carry the same invitation): look-ups give the first
// match, removals remove every match. Main thread only.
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

    qsizetype count() const { return invitationsList_.size(); }

private:
    struct Entry {
        QString invitationId;
        QString userId;
        QString type;
        QString objectId;
    };
    struct CachedAnswer {
        QString invitationId;
        QString data;
    };
    template <class Item, class Matches>
    static void removeAll(QList<Item>& items, Matches matches);

    QList<Entry> invitationsList_;
    QList<CachedAnswer> invitationsCache_;
};
