/*
 * Every entry lives once in a map keyed by a rising filing number, and two indexes, by invitation
 * id and by user and type, hold sets of those numbers. Look-ups take the smallest number in a set,
 * which is the entry filed first, and removals collect the numbers and hand them to removeFiling,
 * the one place that takes an entry out of the map and both indexes together. The answer cache
 * stands apart: removing an invitation leaves its cached text in place.
 */
#include "modules/invitations/QXInvitationsList.h"

void QXInvitationsList::addToListInvitationIdAndObjectIdAndUserIdAndType(const QString& invitationId,
                                                                         const QString& objectId, const QString& userId,
                                                                         const QString& type)
{
    // This runs before the duplicate check, so a repeated "game" entry still clears the user's
    // "preGame" ones. It must also come before sameId is taken, because a removal can erase
    // buckets of the same hash and leave that reference dangling.
    if (type == kGameType)
        removeInvitationWithUserIdAndType(userId, kPreGameType);
    const Entry entry{invitationId, userId, type, objectId};
    Filings& sameId = byInvitationId_[invitationId];
    // Only an entry equal in all four fields counts as a duplicate; the same id with another type
    // or object is filed beside it.
    for (const quint64 filing : sameId)
        if (invitationsList_.at(filing) == entry)
            return;
    const quint64 filing = nextFiling_++;
    invitationsList_.emplace(filing, entry);
    sameId.insert(filing);
    byUserIdAndType_[{userId, type}].insert(filing);
}

std::optional<QVariantMap> QXInvitationsList::getDataForInvitation(const QString& invitationId) const
{
    const auto found = byInvitationId_.constFind(invitationId);
    if (found == byInvitationId_.constEnd() || found->empty())
        return std::nullopt;
    const Entry& entry = invitationsList_.at(*found->begin());
    return QVariantMap{{kInvitationIdKey, entry.invitationId},
                       {kUserIdKey, entry.userId},
                       {kTypeKey, entry.type},
                       {kObjectIdKey, entry.objectId}};
}

std::optional<QString> QXInvitationsList::invitationWithUserIdAndType(const QString& userId, const QString& type) const
{
    const auto found = byUserIdAndType_.constFind({userId, type});
    if (found == byUserIdAndType_.constEnd() || found->empty())
        return std::nullopt;
    return invitationsList_.at(*found->begin()).invitationId;
}

void QXInvitationsList::removeFiling(quint64 filing)
{
    const auto found = invitationsList_.find(filing);
    if (found == invitationsList_.end())
        return;
    // This refers into the map, so both indexes are cleaned before the entry is erased.
    const Entry& entry = found->second;
    const auto drop = [filing](auto& index, const auto& key) {
        const auto bucket = index.find(key);
        if (bucket == index.end())
            return;
        bucket->erase(filing);
        // Emptied buckets go too, so the indexes don't grow with ids that are no longer listed.
        if (bucket->empty())
            index.erase(bucket);
    };
    drop(byInvitationId_, entry.invitationId);
    drop(byUserIdAndType_, qMakePair(entry.userId, entry.type));
    invitationsList_.erase(found);
}

void QXInvitationsList::removeInvitation(const QString& invitationId)
{
    // A copy is walked, since removeFiling shrinks the indexed set and finally erases it.
    const Filings filings = byInvitationId_.value(invitationId);
    for (const quint64 filing : filings)
        removeFiling(filing);
}

void QXInvitationsList::removeInvitationWithUserIdAndType(const QString& userId, const QString& type)
{
    const Filings filings = byUserIdAndType_.value({userId, type});
    for (const quint64 filing : filings)
        removeFiling(filing);
}

std::optional<QString> QXInvitationsList::getCacheForInvitation(const QString& invitationId) const
{
    const auto found = invitationsCache_.constFind(invitationId);
    if (found == invitationsCache_.constEnd())
        return std::nullopt;
    return *found;
}

void QXInvitationsList::setCacheForInvitationWithData(const QString& invitationId, const QString& data)
{
    invitationsCache_.insert(invitationId, data);
}
