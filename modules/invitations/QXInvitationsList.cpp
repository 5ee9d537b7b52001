#include "modules/invitations/QXInvitationsList.h"

template <class Item, class Matches>
void QXInvitationsList::removeAll(QList<Item>& items, Matches matches)
{
    // From the last to the first, so a removal leaves the indices still to visit unchanged.
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (matches(items[i]))
            items.removeAt(i);
}

void QXInvitationsList::addToListInvitationIdAndObjectIdAndUserIdAndType(const QString& invitationId,
                                                                         const QString& objectId, const QString& userId,
                                                                         const QString& type)
{
    if (type == kGameType)
        removeInvitationWithUserIdAndType(userId, kPreGameType);
    invitationsList_.append({invitationId, userId, type, objectId});
}

std::optional<QVariantMap> QXInvitationsList::getDataForInvitation(const QString& invitationId) const
{
    for (const Entry& entry : invitationsList_)
        if (entry.invitationId == invitationId)
            return QVariantMap{{kInvitationIdKey, entry.invitationId},
                               {kUserIdKey, entry.userId},
                               {kTypeKey, entry.type},
                               {kObjectIdKey, entry.objectId}};
    return std::nullopt;
}

std::optional<QString> QXInvitationsList::invitationWithUserIdAndType(const QString& userId, const QString& type) const
{
    for (const Entry& entry : invitationsList_)
        if (entry.userId == userId && entry.type == type)
            return entry.invitationId;
    return std::nullopt;
}

void QXInvitationsList::removeInvitation(const QString& invitationId)
{
    removeAll(invitationsList_, [&](const Entry& entry) { return entry.invitationId == invitationId; });
}

void QXInvitationsList::removeInvitationWithUserIdAndType(const QString& userId, const QString& type)
{
    removeAll(invitationsList_, [&](const Entry& entry) { return entry.userId == userId && entry.type == type; });
}

std::optional<QString> QXInvitationsList::getCacheForInvitation(const QString& invitationId) const
{
    for (const CachedAnswer& cached : invitationsCache_)
        if (cached.invitationId == invitationId)
            return cached.data;
    return std::nullopt;
}

void QXInvitationsList::setCacheForInvitationWithData(const QString& invitationId, const QString& data)
{
    removeAll(invitationsCache_, [&](const CachedAnswer& cached) { return cached.invitationId == invitationId; });
    invitationsCache_.append({invitationId, data});
}
