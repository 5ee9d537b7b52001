// Conference creations whose answer a dead link took with it, settled by the service's own list
// of the account's conferences at the next sign-in.
#include "modules/chats/messages/QXMessagesController.h"

#include "modules/chats/QXChatsChat.h"

#include "accounts/QXContextMutable.h"
#include "protocol/QXClient.h"

#include <utility>

// Moves the creation from the map keyed by sequence number to the end of the unsettled queue,
// where settleCreationWithListedConference or settleCreationsNotListed takes it up.
void QXMessagesController::clientDidLoseAnswerWithSequenceNumber(QXClient&, qint32 sequenceNumber)
{
    // What a sign-out ended is gone from the list already (endSessionRequests).
    const auto entry = createdConferences_.find(sequenceNumber);
    if (entry == createdConferences_.end())
        return;
    unsettledCreations_.push_back(std::move(entry->second));
    createdConferences_.erase(entry);
}

bool QXMessagesController::settleCreationWithListedConference(std::uint64_t conference, const QVariantMap& users)
{
    if (unsettledCreations_.empty() || conferenceForId(conference))
        return false;
    const auto context = context_.lock();
    // A listed conference is matched to a lost creation only when this account is its sole member
    // and no chat stands for it yet; otherwise false tells the caller that nothing was settled.
    if (!context || users.size() != 1 || users.firstKey().toLongLong() != ownNumber()
        || QXChatsChat::chatWithConferenceInContext(conferencesKeyForId(conference), *context))
        return false;
    // The oldest loss is settled first, and it leaves the queue before the conference opens, so
    // one request cannot settle two conferences.
    const CreatedConference request = std::move(unsettledCreations_.front());
    unsettledCreations_.erase(unsettledCreations_.begin());
    openCreatedConference(conference, request);
    return true;
}

void QXMessagesController::settleCreationsNotListed(QXClient& client)
{
    const auto context = context_.lock();
    // The exchange empties the queue before the loop, so anything added to it meanwhile does not
    // disturb the iteration.
    for (CreatedConference& request : std::exchange(unsettledCreations_, {})) {
        RefusedCreation refused{std::move(request), std::weak_ptr<QXClient>()};
        // The client is kept only while it is still the context's own; otherwise the weak pointer
        // stays empty.
        if (context && context->client().get() == &client)
            refused.client = context->client();
        offerCreationRetry(std::move(refused));
    }
}

void QXMessagesController::endSessionRequests()
{
    withdrawCreationRetries();
    createdConferences_.clear();
    unsettledCreations_.clear();
    sentInvitations_.clear();
}
