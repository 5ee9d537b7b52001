// The chat store's finders and the operations that change many chats.
#include "modules/chats/QXChatsChat.h"

#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsStoreSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/Predicate.h"

namespace {

using store::key;
using store::Predicate;
using store::SortDescriptor;

// Finds, counts, creates and clears chats through store fetches in a given context. A chat's
// activeOrLatest state places it: active, latest (a state whose active is false), or no state at
// all, which leaves it as history only. Small helpers build the conditions and sort orders, and
// the finders combine them. The creating finders keep a failed fetch apart from an empty one and
// make a chat only after the store has answered that there is none. Lists of interlocutors are
// cleaned of nulls and repeats before their first member is used to narrow a fetch.
const QString kFetchingChatsForState = QStringLiteral("Fetching chats for state failed.");
const QString kFetchingAnyChat = QStringLiteral("Fetching any chat failed.");
const QString kFetchingChatsForConference = QStringLiteral("Fetching chats for conference failed.");
const QString kFetchingChatsWithInterlocutor = QStringLiteral("Fetching chats with interlocutor failed.");

// Finders that leave this condition out also return chats kept only as history, which have no
// state.
Predicate hasState()
{
    return key(QStringLiteral("activeOrLatest")) != nullptr;
}

// The state must exist first, so asking for false gives the latest chats and not those that merely
// lack a state.
Predicate inState(bool active)
{
    return hasState() && key(QStringLiteral("activeOrLatest.active")) == active;
}

// Both a missing and an empty conference id count. The number of members is not tested, so a chat
// with several interlocutors and no conference id passes too.
Predicate isOneToOne()
{
    return key(QStringLiteral("conferenceId")) == nullptr || key(QStringLiteral("conferenceId")).length() == 0;
}

// Tests membership only: a chat of this interlocutor together with others matches as well. Finders
// that need the exact members must check the rest themselves.
Predicate hasInterlocutor(const std::shared_ptr<QXChatsInterlocutor>& interlocutor)
{
    return store::in(store::Expression::object(std::static_pointer_cast<store::Object>(interlocutor)),
                     key(QStringLiteral("interlocutors")));
}

// The bound is strict: a chat whose last message carries exactly this date is left out.
Predicate lastMessageBefore(const QDateTime& date)
{
    return key(QStringLiteral("lastMessage.timestamp")) < date;
}

SortDescriptor byLastMessageDescending()
{
    return SortDescriptor(QStringLiteral("lastMessage.timestamp"), false);
}

// Orders by the time stamped on the state, which makeChat sets when the chat is created, and not
// by the time of the last message.
SortDescriptor byStateDescending()
{
    return SortDescriptor(QStringLiteral("activeOrLatest.timestamp"), false);
}

// A request for chats, returning them whole with what list screens read of them.
std::optional<qxchats::Fetch> chatsFetch(QXContextMutable& context)
{
    auto fetch = qxchats::fetchInContext<QXChatsChat>(context);
    if (fetch) {
        fetch->request.setReturnsObjectsAsFaults(false);
        // Loads these related objects along with the chats; otherwise a list would fetch them chat
        // by chat as its rows read them.
        fetch->request.setRelationshipKeyPathsForPrefetching(
            {QStringLiteral("activeOrLatest"), QStringLiteral("firstMessage"), QStringLiteral("lastMessage"),
             QStringLiteral("interlocutors")});
    }
    return fetch;
}

// Nothing means that the request could not be made or failed, while an empty list means that the
// store answered and no chat matched. Callers that go on to create a chat depend on this
// difference.
std::optional<QXChatsChats> chatsOrFailure(QXContextMutable& context, const Predicate& predicate,
                                           const std::vector<SortDescriptor>& order, qsizetype limit,
                                           const QString& failure)
{
    auto fetch = chatsFetch(context);
    if (!fetch)
        return std::nullopt;
    fetch->request.setPredicate(predicate);
    fetch->request.setSortDescriptors(order);
    fetch->request.setFetchLimit(limit);
    return fetch->objectsOrFailure<QXChatsChat>(failure);
}

// Turns a failure into an empty list, which suits plain lookups. Code that creates a chat when
// none is found must use chatsOrFailure instead, or a failed fetch would lead to a duplicate. The
// default limit of 0 asks for all matches.
QXChatsChats chats(QXContextMutable& context, const Predicate& predicate, const std::vector<SortDescriptor>& order,
                   const QString& failure, qsizetype limit = 0)
{
    return chatsOrFailure(context, predicate, order, limit, failure).value_or(QXChatsChats());
}

// The callers pass no sort order, so with several matches this is the last one in whatever order
// the store returned them.
std::shared_ptr<QXChatsChat> lastOf(const QXChatsChats& found)
{
    return found.empty() ? nullptr : found.back();
}

// A failed count gives 0 as well, so callers cannot tell it from having no matching chats.
qint64 count(QXContextMutable& context, const Predicate& predicate, const QString& failure)
{
    auto fetch = qxchats::fetchInContext<QXChatsChat>(context);
    if (!fetch)
        return 0;
    fetch->request.setPredicate(predicate);
    return fetch->count(failure).value_or(0);
}

// Compares the members as objects and without regard to order. Both directions are needed: with
// {A} and {A, B} the first loop finds A and passes, and only the second notices that B is missing.
bool sameSet(const QXChatsInterlocutorSet& a, const QXChatsInterlocutorSet& b)
{
    const auto contains = [](const QXChatsInterlocutorSet& set, const std::shared_ptr<QXChatsInterlocutor>& x) {
        return std::find(set.begin(), set.end(), x) != set.end();
    };
    for (const auto& x : a)
        if (!contains(b, x))
            return false;
    for (const auto& x : b)
        if (!contains(a, x))
            return false;
    return true;
}

// Keeps the first occurrence of each member in the given order, so {A, null, A, B} becomes {A, B}.
// When the result is not empty its front is never null, which the finders rely on when they build
// a condition from it.
QXChatsInterlocutorSet distinct(const QXChatsInterlocutorSet& interlocutors)
{
    QXChatsInterlocutorSet out;
    for (const auto& x : interlocutors)
        if (x && std::find(out.begin(), out.end(), x) == out.end())
            out.push_back(x);
    return out;
}

// A new chat with a new state; the created notification when asked. Not saved.
std::shared_ptr<QXChatsChat> makeChat(QXContextMutable& context, bool active, const QString& conferenceId,
                                      const QXChatsInterlocutorSet& interlocutors, bool notify)
{
    auto state = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsChatState>(context);
    auto chat = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsChat>(context);
    // A chat and its state are of use only together: when one insertion fails, the other object is
    // removed again so that no half of the pair stays in the context.
    if (!state || !chat) {
        if (state)
            state->deleteProfileManagedObject();
        // The qualified call runs the base class's deletion directly, past any override in the
        // chat class.
        if (chat)
            chat->QXProfileManagedObject::deleteProfileManagedObject();
        return nullptr;
    }
    state->setActive(active);
    state->setTimestamp(fnd::Clock::shared()->now());
    chat->setExportedToAOL(true);
    // The test is for null and not for empty: a null id means a chat without a conference, which
    // gets the given members. A conference chat gets its id only, and the members passed are
    // ignored.
    if (!conferenceId.isNull())
        chat->setConferenceId(conferenceId);
    else
        chat->setInterlocutors(interlocutors);
    // Attached before the notification goes out, so observers already find the chat in its state.
    chat->setActiveOrLatest(state);
    if (notify) {
        fnd::NotificationCenter::defaultCenter().post(
            fnd::Notification{active ? kQXChatsActiveChatWasCreatedNotification : kQXChatsLatestChatWasCreatedNotification,
                              chat.get(), {}, chat});
    }
    return chat;
}

std::shared_ptr<QXChatsChat> firstWithConference(const QXChatsChats& chats, const QString& conferenceId)
{
    for (const auto& chat : chats)
        if (chat->conferenceId() == conferenceId)
            return chat;
    return nullptr;
}

// The first chat of the conference among the chats of each state in turn (store order); when
// there is none, a new chat in the state `made`, announced. Nothing after a failed fetch.
std::shared_ptr<QXChatsChat> conferenceChatLookingInStates(QXContextMutable& context, const QString& conferenceId,
                                                           std::initializer_list<bool> states, bool made)
{
    if (conferenceId.isEmpty())
        return nullptr;
    for (const bool active : states) {
        const auto inThisState = chatsOrFailure(context, inState(active), {}, 0, kFetchingChatsForState);
        // A chat may exist that the failed fetch could not show, so going on to create one could
        // give the conference a second chat.
        if (!inThisState)
            return nullptr;
        if (auto chat = firstWithConference(*inThisState, conferenceId))
            return chat;
    }
    return makeChat(context, made, conferenceId, {}, true);
}

} // namespace

// ---- Conference chats ----

std::shared_ptr<QXChatsChat> QXChatsChat::chatWithConferenceInContext(const QString& conferenceId, QXContextMutable& context)
{
    // Sets no condition on the state, so a chat kept only as history can be the answer.
    return lastOf(chats(context, key(QStringLiteral("conferenceId")) == conferenceId, {}, kFetchingChatsForConference));
}

std::shared_ptr<QXChatsChat> QXChatsChat::chatWithConferenceActiveOrLatestInContext(const QString& conferenceId, bool active,
                                                                                    QXContextMutable& context)
{
    return lastOf(chats(context, inState(active) && key(QStringLiteral("conferenceId")) == conferenceId, {},
                        kFetchingChatsForConference));
}

// An empty conference id names no conference: the creating finders find and make nothing for it.
std::shared_ptr<QXChatsChat> QXChatsChat::anyChatWithConferenceInContext(const QString& conferenceId, QXContextMutable& context)
{
    if (conferenceId.isEmpty())
        return nullptr;
    // Sorting the active flag in descending order puts true before false, and the last message's
    // time decides only between chats of the same state. An active chat last written to at 11:00
    // therefore wins over a latest one from 12:00. Chats without a state are not considered, so a
    // conference with nothing but history gets a new chat.
    const auto found = chatsOrFailure(context, key(QStringLiteral("conferenceId")) == conferenceId && hasState(),
                                      {SortDescriptor(QStringLiteral("activeOrLatest.active"), false), byLastMessageDescending()},
                                      1, kFetchingAnyChat);
    if (!found)
        return nullptr;
    if (!found->empty())
        return found->front();
    // The new chat is a latest one and is made without a notification, unlike those of the two
    // finders below.
    return makeChat(context, false, conferenceId, {}, false);
}

std::shared_ptr<QXChatsChat> QXChatsChat::activeChatWithConferenceInContext(const QString& conferenceId,
                                                                            QXContextMutable& context)
{
    // A conference is one conversation: its latest chat (the one the recent list shows) becomes
    // the page, rather than a second chat beside it that would split its messages and its rows.
    const auto chat = conferenceChatLookingInStates(context, conferenceId, {true, false}, true);
    // A chat just made is already active and announced. One found among the latest still has to be
    // moved, which also clears its input, saves and posts the notifications.
    if (chat && !chat->isActive())
        chat->moveLatestToActive();
    return chat;
}

std::shared_ptr<QXChatsChat> QXChatsChat::latestChatWithConferenceInContext(const QString& conferenceId,
                                                                            QXContextMutable& context)
{
    // The active chats are searched first, so the result may be an active chat; only a newly made
    // one is sure to start as latest.
    return conferenceChatLookingInStates(context, conferenceId, {true, false}, false);
}

std::shared_ptr<QXChatsChat> QXChatsChat::chatWithConferenceLatestAfterInContext(const QString& conferenceId,
                                                                                 const QDateTime& date,
                                                                                 QXContextMutable& context)
{
    if (!date.isValid())
        return nullptr;
    // Gives the chat whose last message is nearest before the date, whatever its state. With chats
    // ending at 9:00, 10:00 and 11:00 and a date of 11:00, the strict bound drops the last and the
    // answer is the one from 10:00.
    const auto found = chats(context, key(QStringLiteral("conferenceId")) == conferenceId && lastMessageBefore(date),
                             {byLastMessageDescending()}, QStringLiteral("Fetching latest chat with conference after date."), 1);
    return found.empty() ? nullptr : found.front();
}

// ---- One-to-one chats ----

std::shared_ptr<QXChatsChat> QXChatsChat::anyChatWithInterlocutorInContext(
    const std::shared_ptr<QXChatsInterlocutor>& interlocutor, QXContextMutable& context)
{
    if (!interlocutor)
        return nullptr;
    // Prefers an active chat to a latest one and then the most recent last message, as the
    // conference finder does.
    const auto found = chatsOrFailure(context, isOneToOne() && hasState() && hasInterlocutor(interlocutor),
                                      {SortDescriptor(QStringLiteral("activeOrLatest.active"), false), byLastMessageDescending()},
                                      1, kFetchingAnyChat);
    if (!found)
        return nullptr;
    if (!found->empty())
        return found->front();
    auto chat = makeChat(context, false, QString(), {interlocutor}, false);
    if (chat)
        chat->checkBotAutoMessageInContext(context);
    return chat;
}

std::shared_ptr<QXChatsChat> QXChatsChat::existingActiveChatWithInterlocutorsInContext(
    const QXChatsInterlocutorSet& interlocutors, QXContextMutable& context)
{
    // A failed fetch and the lack of a matching chat both come out as null here; the finder that
    // creates chats needs them apart and calls the looking method itself.
    return activeChatWithInterlocutorsLookingInContext(distinct(interlocutors), context).value_or(nullptr);
}

// Has three outcomes: nothing when there are no members or the store failed, a null chat when the
// store answered without a match, and the chat itself. Callers must check both levels. The list
// has to come from distinct, since its front goes straight into the condition.
std::optional<std::shared_ptr<QXChatsChat>> QXChatsChat::activeChatWithInterlocutorsLookingInContext(
    const QXChatsInterlocutorSet& wanted, QXContextMutable& context)
{
    if (wanted.empty())
        return std::nullopt;
    // Only chats with the first member can match: the store finds those through the member,
    // so one incoming text costs the same with ten chats or a thousand.
    const auto active = chatsOrFailure(context, inState(true) && hasInterlocutor(wanted.front()), {}, 0,
                                       kFetchingChatsForState);
    if (!active)
        return std::nullopt;
    for (const auto& chat : *active) {
        // The fetch guarantees only the first member, so the full set is compared here. For {A, B}
        // the chats {A} and {A, B, C} are passed over and {A, B} is returned.
        if (chat->conferenceId().isEmpty() && sameSet(chat->interlocutors(), wanted))
            return chat;
    }
    return std::shared_ptr<QXChatsChat>();
}

std::shared_ptr<QXChatsChat> QXChatsChat::activeChatWithInterlocutorsInContext(const QXChatsInterlocutorSet& interlocutors,
                                                                               QXContextMutable& context)
{
    const QXChatsInterlocutorSet wanted = distinct(interlocutors);
    // No answer of the store (none, or it failed): nothing is made either.
    const auto found = activeChatWithInterlocutorsLookingInContext(wanted, context);
    if (!found)
        return nullptr;
    if (*found)
        return *found;
    auto chat = makeChat(context, true, QString(), wanted, true);
    // Must follow makeChat, because the check reads the chat's members and whether it is active.
    if (chat)
        chat->checkBotAutoMessageInContext(context);
    return chat;
}

std::shared_ptr<QXChatsChat> QXChatsChat::chatWithInterlocutorsActiveOrLatestInContext(
    const QXChatsInterlocutorSet& interlocutors, bool active, QXContextMutable& context)
{
    const QXChatsInterlocutorSet wanted = distinct(interlocutors);
    if (wanted.empty())
        return nullptr;
    // Only the first member goes into the condition, so for {A, B} a chat with A and without B can
    // be returned. The finder below compares all the members.
    return lastOf(chats(context,
                        key(QStringLiteral("conferenceId")) == nullptr && inState(active) && hasInterlocutor(wanted.front()),
                        {}, kFetchingChatsWithInterlocutor));
}

std::shared_ptr<QXChatsChat> QXChatsChat::chatWithExactInterlocutorsActiveOrLatestInContext(
    const QXChatsInterlocutorSet& interlocutors, bool active, QXContextMutable& context)
{
    const QXChatsInterlocutorSet wanted = distinct(interlocutors);
    if (wanted.empty())
        return nullptr;
    // Counted after repeats are dropped; with {A, A} taken as two members, no chat of A alone
    // could match.
    const qlonglong n = qlonglong(wanted.size());
    const Predicate members = store::in(store::Expression::evaluatedObject(), store::Expression::from(wanted));
    // The first count requires that all wanted members are in the chat, the second that nobody
    // else is. For {A, B}, the chat {A} counts 1 and 1, {A, B, C} counts 2 and 3, and only {A, B}
    // gives 2 twice. There is no condition on the conference id, so conference chats can match
    // too.
    return lastOf(chats(context,
                        inState(active) && store::Expression::subqueryCount(QStringLiteral("interlocutors"), members) == n
                            && key(QStringLiteral("interlocutors")).count() == n,
                        {}, kFetchingChatsWithInterlocutor));
}

std::shared_ptr<QXChatsChat> QXChatsChat::chatWithInterlocutorsLatestAfterInContext(const QXChatsInterlocutorSet& interlocutors,
                                                                                    const QDateTime& date,
                                                                                    QXContextMutable& context)
{
    const QXChatsInterlocutorSet wanted = distinct(interlocutors);
    if (!date.isValid() || wanted.empty())
        return nullptr;
    // Searches chats of any state that include the first member; the descending order with a limit
    // of 1 leaves the most recent one before the date.
    const auto found = chats(context, hasInterlocutor(wanted.front()) && lastMessageBefore(date), {byLastMessageDescending()},
                             QStringLiteral("Fetching latest chat with interlocutors after date."), 1);
    return found.empty() ? nullptr : found.front();
}

QXChatsChats QXChatsChat::chatsByTimestampDescendingWithInterlocutorsInContext(const QXChatsInterlocutorSet& interlocutors,
                                                                              QXContextMutable& context)
{
    const QXChatsInterlocutorSet wanted = distinct(interlocutors);
    if (wanted.empty())
        return {};
    // Active, latest and history chats are all included, as no state is asked for.
    return chats(context, hasInterlocutor(wanted.front()), {byLastMessageDescending()},
                 QStringLiteral("Fetching chats with interlocutors by timestamps failed."));
}

QXChatsChats QXChatsChat::chatsWithInterlocutorsByLastMessageTimestampDescendingFromInContext(
    const QXChatsInterlocutorSet& interlocutors, const QDateTime& from, QXContextMutable& context)
{
    // An invalid date means no bound, so the whole list is returned rather than an empty one.
    if (!from.isValid())
        return chatsByTimestampDescendingWithInterlocutorsInContext(interlocutors, context);
    const QXChatsInterlocutorSet wanted = distinct(interlocutors);
    if (wanted.empty())
        return {};
    // The bound is inclusive: a chat whose last message came exactly at the given time is kept.
    return chats(context, hasInterlocutor(wanted.front()) && key(QStringLiteral("lastMessage.timestamp")) >= from,
                 {byLastMessageDescending()},
                 QStringLiteral("Fetching chats with interlocutors by timestamps with upper bound failed."));
}

qint64 QXChatsChat::countChatsWithInterlocutorsTimestampInContext(const QXChatsInterlocutorSet& interlocutors,
                                                                  const QDateTime& timestamp, QXContextMutable& context)
{
    const QXChatsInterlocutorSet wanted = distinct(interlocutors);
    if (wanted.empty())
        return 0;
    // Counts only exact matches of the last message's time; a chat that ended a moment earlier or
    // later does not count.
    return count(context, hasInterlocutor(wanted.front()) && key(QStringLiteral("lastMessage.timestamp")) == timestamp,
                 QStringLiteral("Counting chats with interlocutors and timestamp."));
}

// ---- Active and latest chats ----

QXChatsChats QXChatsChat::chatsWithActiveOrLatestInContext(bool active, QXContextMutable& context)
{
    return chats(context, inState(active), {}, kFetchingChatsForState);
}

std::optional<std::vector<store::ObjectID>> QXChatsChat::chatIDsWithActiveOrLatestInContext(bool active,
                                                                                           QXContextMutable& context)
{
    auto fetch = qxchats::fetchInContext<QXChatsChat>(context);
    if (!fetch)
        return std::nullopt;
    fetch->request.setPredicate(inState(active));
    // Asks for identifiers instead of chats, so a caller that needs only these does not have the
    // objects loaded for it.
    fetch->request.setResultType(store::FetchRequest::ResultType::ManagedObjectID);
    store::FetchResult result = fetch->context->executeFetchRequest(fetch->request);
    // A failure gives nothing rather than an empty list, so callers can tell it from a state
    // without chats.
    if (QXProfileManagedObject::logIfErrorWithMessage(result.error, kFetchingChatsForState))
        return std::nullopt;
    return std::move(result.objectIDs);
}

QXChatsChats QXChatsChat::chatsWithActiveOrLatestOrderedByTimestampDescendingInContext(bool active, QXContextMutable& context)
{
    return chats(context, inState(active), {byStateDescending()},
                 QStringLiteral("Fetching chats for state ordered by timestamp failed."));
}

QXChatsChats QXChatsChat::chatsByStateTimestampDescendingWithActiveOrLatestInContext(bool active, QXContextMutable& context)
{
    // The same condition and order as in the finder above; only the text logged on failure
    // differs.
    return chats(context, inState(active), {byStateDescending()},
                 QStringLiteral("Fetching chats for state ordered by state timestamp failed."));
}

QXChatsChats QXChatsChat::chatsByLastMessageTimestampDescendingWithActiveOrLatestInContext(bool active,
                                                                                          QXContextMutable& context)
{
    return chats(context, inState(active), {byLastMessageDescending()},
                 QStringLiteral("Fetching chats for state ordered by last messatimestamp failed."));
}

QXChatsChats QXChatsChat::chatsByStateTimestampWithActiveAndLatestInContext(QXContextMutable& context)
{
    return chats(context, hasState(), {byStateDescending()}, QStringLiteral("Fetching active and latest chats failed."));
}

QXChatsChats QXChatsChat::chatsInContext(QXContextMutable& context)
{
    // The default predicate sets no condition, so chats kept only as history are returned as well.
    return chats(context, Predicate(), {}, QStringLiteral("Fetching chats failed."));
}

qint64 QXChatsChat::chatsCountInContext(QXContextMutable& context)
{
    return count(context, Predicate(), QStringLiteral("Counting chats failed."));
}

QXChatsChats QXChatsChat::chatsExportedToAOLInContextLimit(bool exported, QXContextMutable& context, qsizetype limit)
{
    // A chat with no stored value for the flag matches whichever value is asked for.
    return chats(context,
                 key(QStringLiteral("exportedToAOL")) == exported || key(QStringLiteral("exportedToAOL")) == nullptr, {},
                 QStringLiteral("Fetching chats for export failed."), limit);
}

QXChatsChats QXChatsChat::chatsWithActiveOrLatest(bool active) const
{
    // Fetches in the store context this chat belongs to, so no account context has to be passed
    // in. The move from active to latest uses it to look for another latest chat with the same
    // members.
    auto fetch = qxchats::fetchInObjectContext<QXChatsChat>(*this);
    if (!fetch)
        return {};
    fetch->request.setReturnsObjectsAsFaults(false);
    fetch->request.setRelationshipKeyPathsForPrefetching({QStringLiteral("activeOrLatest"), QStringLiteral("firstMessage"),
                                                          QStringLiteral("lastMessage"), QStringLiteral("interlocutors")});
    fetch->request.setPredicate(inState(active));
    return fetch->objects<QXChatsChat>(kFetchingChatsForState);
}

// ---- Changes of many chats ----

void QXChatsChat::deleteInactiveChatsLikeInContext(const std::shared_ptr<QXChatsChat>& chat, QXContextMutable& context)
{
    if (!chat)
        return;
    const QXChatsInterlocutorSet interlocutors = chat->interlocutors();
    if (interlocutors.empty())
        return;
    // Conference chats and active chats are left alone. The chat passed in serves only as the
    // pattern for its first member, but it meets the condition itself when it is a latest
    // one-to-one chat.
    const auto found = chats(context,
                             isOneToOne() && key(QStringLiteral("activeOrLatest.active")) == false
                                 && hasInterlocutor(interlocutors.front()),
                             {}, kFetchingChatsWithInterlocutor);
    for (const auto& inactive : found)
        inactive->deleteProfileManagedObject();
}

bool QXChatsChat::clearChatHistoryForInterlocutorInContext(const std::shared_ptr<QXChatsInterlocutor>& interlocutor,
                                                           QXContextMutable& context)
{
    const QString failure = QStringLiteral("Clearing chats history with interlocutor failed.");
    auto fetch = qxchats::fetchInContext<QXChatsChat>(context);
    if (!fetch || !interlocutor)
        return false;
    // Neither the state nor the conference id is tested, so every chat that includes the
    // interlocutor is cleared, those with other members too.
    fetch->request.setPredicate(hasInterlocutor(interlocutor));
    fetch->request.setReturnsObjectsAsFaults(false);
    fetch->request.setRelationshipKeyPathsForPrefetching({QStringLiteral("messages"), QStringLiteral("interlocutors")});
    const auto found = fetch->objectsOrFailure<QXChatsChat>(failure);
    if (!found)
        return false;
    for (const auto& chat : *found) {
        // An inactive chat goes entirely, while an active one stays as an empty chat because it is
        // still in use as a page.
        if (!chat->isActive()) {
            chat->deleteProfileManagedObject();
            continue;
        }
        // The chat's references to its first and last message are dropped before the messages are
        // deleted, so it does not go on pointing at deleted ones.
        chat->setLastMessage(nullptr);
        chat->setFirstMessage(nullptr);
        for (const auto& message : chat->messages())
            message->deleteProfileManagedObject();
    }
    // One save covers the changes to all the chats. When it fails, the method returns false and
    // the notification is not posted.
    if (logIfErrorWithMessage(fetch->context->save(), failure))
        return false;
    // Posted after the save, so an observer that reads the store again finds the history already
    // cleared. It is sent once for the interlocutor, even when there was no chat to clear.
    fnd::NotificationCenter::defaultCenter().post(
        fnd::Notification{kQXChatsChatClearedArchiveNotification, interlocutor.get(), {}, interlocutor});
    return true;
}
