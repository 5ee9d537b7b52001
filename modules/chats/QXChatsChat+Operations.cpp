// What changes a conversation's life: appending, read marking with the server's read notices,
// moving between active and latest, closing, deleting and the start-up clean-up.
#include "modules/chats/QXChatsChat.h"

#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsCleanUpDelegate.h"
#include "modules/chats/QXChatsDataModel.h"
#include "modules/chats/QXChatsIds.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXChatsServerPlace.h"
#include "modules/chats/QXChatsStoreSupport.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/Predicate.h"
#include "protocol/QXClient.h"

#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <mutex>

namespace {

const QString kFetchingUnread = QStringLiteral("Fetching unread messages failed.");
const QString kFetchingContent = QStringLiteral("Fetching chat content failed.");
const QString kClearingContent = QStringLiteral("Clearing chat content failed.");
const QString kRemovingChat = QStringLiteral("Removing chat failed.");
const QString kCleanUpFetch = QStringLiteral("CleanUpChatsInContext not active chats fetch request failed.");

std::mutex cleanUpDelegateMutex;
std::weak_ptr<QXChatsCleanUpDelegate> cleanUpDelegate;

void post(const QString& name, const std::shared_ptr<QXChatsChat>& chat)
{
    fnd::NotificationCenter::defaultCenter().post(fnd::Notification{name, chat.get(), {}, chat});
}

// The chat's unread messages, at most `limit` (0: all); none when the fetch failed.
std::optional<std::vector<std::shared_ptr<QXChatsMessage>>> unreadMessages(const QXChatsChat& chat, int limit)
{
    auto fetch = qxchats::fetchInObjectContext<QXChatsMessage>(chat);
    if (!fetch)
        return std::nullopt;
    using store::key;
    const auto self = std::const_pointer_cast<QXChatsChat>(std::static_pointer_cast<const QXChatsChat>(chat.shared_from_this()));
    fetch->request.setPredicate(key(QStringLiteral("chat")) == self && key(QStringLiteral("read")) == false);
    if (limit > 0)
        fetch->request.setFetchLimit(limit);
    return fetch->objectsOrFailure<QXChatsMessage>(kFetchingUnread);
}

// Marks the messages read; with a client, each one with a server id is reported read.
void markRead(const QXChatsChat& chat, const std::vector<std::shared_ptr<QXChatsMessage>>& messages,
              const std::shared_ptr<QXClient>& client)
{
    const qint32 type = chat.isConference() ? 2 : 1;
    for (const auto& message : messages) {
        message->setRead(true);
        const std::uint64_t id = qxChatsIdValue(message->messageId());
        if (client && id != 0)
            client->sendMessageReadOfType(id, type);
    }
}

// Whether the two chats have the same members.
bool sameInterlocutors(const QXChatsChat& a, const QXChatsChat& b)
{
    auto left = a.interlocutors();
    auto right = b.interlocutors();
    if (left.size() != right.size())
        return false;
    const auto less = [](const auto& x, const auto& y) { return x.get() < y.get(); };
    std::sort(left.begin(), left.end(), less);
    std::sort(right.begin(), right.end(), less);
    return left == right;
}

void saveObjectContext(const QXChatsChat& chat, const QString* failure = nullptr)
{
    if (store::Context* context = chat.managedObjectContext()) {
        const auto error = context->save();
        if (failure)
            QXProfileManagedObject::logIfErrorWithMessage(error, *failure);
    }
}

} // namespace

void QXChatsCleanUpDelegate::setShared(std::weak_ptr<QXChatsCleanUpDelegate> delegate)
{
    std::lock_guard lock(cleanUpDelegateMutex);
    cleanUpDelegate = std::move(delegate);
}

std::shared_ptr<QXChatsCleanUpDelegate> QXChatsCleanUpDelegate::shared()
{
    std::lock_guard lock(cleanUpDelegateMutex);
    return cleanUpDelegate.lock();
}

void QXChatsChat::appendMessage(const std::shared_ptr<QXChatsMessage>& message)
{
    if (!message)
        return;
    message->setOrder(nextMessageOrder());
    if (!firstMessage())
        setFirstMessage(message);
    setLastMessage(message);
    addMessage(message);
    setHasNewMessages(true);
}

void QXChatsChat::appendMessages(const std::vector<std::shared_ptr<QXChatsMessage>>& messages)
{
    if (messages.empty())
        return;
    qint64 order = nextMessageOrder();
    for (const auto& message : messages)
        message->setOrder(order++);
    if (!firstMessage())
        setFirstMessage(messages.front());
    setLastMessage(messages.back());
    setHasNewMessages(true);
    for (const auto& message : messages)
        addMessage(message);
}

void QXChatsChat::appendMessageInServerOrder(const std::shared_ptr<QXChatsMessage>& message, double serverTimeInterval)
{
    const auto last = lastMessage();
    if (!message || !last || message->isStampedHere()) {
        appendMessage(message);
        return;
    }
    const QXChatsServerPlace place = QXChatsServerPlace::ofMessage(*message, serverTimeInterval);
    // Within one second only the archive's ids put a message before another: else the one
    // that came first stays first.
    const auto isLater = [&](const QXChatsMessage& other) {
        return !QXChatsServerPlace::ofMessage(other, serverTimeInterval).goesBefore(place);
    };
    if (!isLater(*last)) {
        appendMessage(message);
        return;
    }
    // The later ones are the run at the chat's end, read back from the last a few at a time:
    // an answer that crossed a text or two costs as much in a long chat as in a short one.
    constexpr qsizetype kBatch = 8;
    std::vector<std::shared_ptr<QXChatsMessage>> later;
    qint64 expected = last->order();
    for (bool more = true; more;) {
        auto fetch = qxchats::fetchInObjectContext<QXChatsMessage>(*this);
        if (!fetch)
            break;
        using store::key;
        fetch->request.setPredicate(key(QStringLiteral("chat")) == objectID() && key(QStringLiteral("order")) <= expected);
        fetch->request.setSortDescriptors({store::SortDescriptor(QStringLiteral("order"), false)});
        fetch->request.setFetchLimit(kBatch);
        const auto batch = fetch->objects<QXChatsMessage>(QStringLiteral("Fetching the chat's latest messages failed."));
        more = qsizetype(batch.size()) == kBatch;
        for (const auto& candidate : batch) {
            if (candidate->order() != expected || !isLater(*candidate)) {
                more = false;
                break;
            }
            later.push_back(candidate);
            --expected;
        }
    }
    if (later.empty()) {
        appendMessage(message);
        return;
    }
    // The later ones move up by one, the last first, so no two share an order on the way.
    for (const auto& moved : later)
        moved->setOrder(moved->order() + 1);
    message->setOrder(later.back()->order() - 1);
    if (firstMessage() == later.back())
        setFirstMessage(message);
    addMessage(message);
    setHasNewMessages(true);
}

qint64 QXChatsChat::nextMessageOrder() const
{
    // The count would repeat an order once any message was deleted; the highest order is the
    // last message's, and only a chat whose ends were lost needs the store to find it.
    if (const auto last = lastMessage())
        return last->order() + 1;
    if (messagesCount() == 0)
        return 0;
    const auto ordered = messagesByOrder();
    return ordered.empty() ? 0 : ordered.back()->order() + 1;
}

void QXChatsChat::updateFirstLastMessage()
{
    const auto ordered = messagesByOrder();
    setFirstMessage(ordered.empty() ? nullptr : ordered.front());
    setLastMessage(ordered.empty() ? nullptr : ordered.back());
}

void QXChatsChat::clearChatContent()
{
    deleteMessagesWhere([](const QXChatsMessage&) { return true; });
}

bool QXChatsChat::clearArchivedChatContent()
{
    if (!deleteMessagesWhere([](const QXChatsMessage& message) { return message.hasArchiveIds(); }))
        return false;
    // What went is the archive's to give back: a page shown later reads the mark, the page on
    // screen now hears it from the notification.
    setShouldBeReloaded(true);
    post(kQXChatsChatLetGoOfArchivedTextsNotification, std::static_pointer_cast<QXChatsChat>(shared_from_this()));
    return true;
}

bool QXChatsChat::deleteMessagesWhere(const std::function<bool(const QXChatsMessage&)>& doomed)
{
    auto fetch = qxchats::fetchInObjectContext<QXChatsMessage>(*this);
    if (!fetch)
        return false;
    const auto self = std::static_pointer_cast<QXChatsChat>(shared_from_this());
    fetch->request.setPredicate(store::key(QStringLiteral("chat")) == self);
    const auto messages = fetch->objectsOrFailure<QXChatsMessage>(kFetchingContent);
    if (!messages)
        return false;
    bool deleted = false;
    for (const auto& message : *messages) {
        if (!doomed(*message))
            continue;
        removeObjectForKey(message, QStringLiteral("messages"));
        fetch->context->deleteObject(message);
        deleted = true;
    }
    if (deleted)
        updateFirstLastMessage();
    saveObjectContext(*this, &kClearingContent);
    // The pages list what they showed until told: one left holding deleted texts draws them as
    // empty rows (no sender, time or bubble) at its next reload.
    if (deleted)
        fnd::NotificationCenter::defaultCenter().post(kQXMessageWasRemovedNotification, this,
                                                      QVariantMap{{QStringLiteral("chat"), fnd::variantFromObject(self)}});
    return deleted;
}

void QXChatsChat::markAllMessagesReadInContext(QXContextMutable* context)
{
    setHasNewMessages(false);
    if (!hasUnreadMessages())
        return;
    willChangeUnreadMessagesCount();
    if (const auto messages = unreadMessages(*this, 0))
        markRead(*this, *messages, context ? context->client() : nullptr);
    didChangeUnreadMessagesCount();
}

void QXChatsChat::markAllMessagesReadInWorkerInContext(const std::shared_ptr<QXContextMutable>& context)
{
    setHasNewMessages(false);
    if (!hasUnreadMessages())
        return;
    willChangeUnreadMessagesCount();
    const auto messages = unreadMessages(*this, kReadRoundSize);
    if (messages)
        markRead(*this, *messages, context ? context->client() : nullptr);
    didChangeUnreadMessagesCount();
    if (!messages || messages->empty())
        return;
    // Saved each round: an abrupt end must not bring back as unread what the user has read.
    saveObjectContext(*this);
    // The next round runs while the chat is still loaded and the context alive.
    const std::weak_ptr<QXChatsChat> weakChat = std::static_pointer_cast<QXChatsChat>(shared_from_this());
    const std::weak_ptr<QXContextMutable> weakContext = context;
    fnd::dispatchAfter(kReadRoundInterval, [weakChat, weakContext] {
        const auto chat = weakChat.lock();
        const auto context = weakContext.lock();
        if (chat && context && chat->managedObjectContext())
            chat->markAllMessagesReadInWorkerInContext(context);
    });
}

void QXChatsChat::moveLatestToActive()
{
    auto state = activeOrLatest();
    const bool hadState = state != nullptr;
    if (!state) {
        // A chat kept only as history becomes active as well: a message stored in it must
        // show on a page, not in a chat no list shows.
        store::Context* context = managedObjectContext();
        state = context ? context->insertNewObjectForEntityForNameAs<QXChatsChatState>(QXChatsDataModel::kChatStateEntity)
                        : nullptr;
        if (!state)
            return;
        state->setTimestamp(fnd::Clock::shared()->now());
        setActiveOrLatest(state);
    }
    state->setActive(true);
    state->setInput(QString());
    saveObjectContext(*this);
    const auto self = std::static_pointer_cast<QXChatsChat>(shared_from_this());
    if (hadState)
        post(kQXChatsChatRemovedFromActiveOrLatestsNotification, self);
    post(kQXChatsActiveChatWasCreatedNotification, self);
}

void QXChatsChat::moveActiveToLatest()
{
    std::shared_ptr<QXChatsChat> replaced;
    for (const auto& latest : chatsWithActiveOrLatest(false)) {
        if (latest.get() != this && sameInterlocutors(*latest, *this)) {
            if (const auto state = latest->activeOrLatest())
                if (store::Context* context = state->managedObjectContext())
                    context->deleteObject(state);
            replaced = latest;
            break;
        }
    }
    if (const auto state = activeOrLatest()) {
        state->setActive(false);
        state->setInput(QString());
    }
    markAllMessagesRead();
    saveObjectContext(*this);
    post(kQXChatsActiveChatMovedToLatestNotification, std::static_pointer_cast<QXChatsChat>(shared_from_this()));
    if (replaced)
        post(kQXChatsChatRemovedFromActiveOrLatestsNotification, replaced);
}

void QXChatsChat::stopObservingBotAutoMessage()
{
    botAutoMessageObservation_.reset();
    setObservesBotAutoMessage(false);
}

void QXChatsChat::moveActiveToLatestOrDeleteInContext(QXContextMutable& context)
{
    if (isConference()) {
        const auto messages = context.messagesController();
        const auto conference = messages ? messages->conferenceForIdString(conferenceId()) : nullptr;
        if (!conference || conference->usersCount() < 2) {
            leaveConferenceInContext(context);
            return;
        }
    } else if (observesBotAutoMessage()) {
        stopObservingBotAutoMessage();
        const auto interlocutors = QXChatsQXInterlocutor::qxNumbersWithInterlocutors(this->interlocutors());
        const auto contacts = context.contactsManager();
        if (contacts && !interlocutors.isEmpty()) {
            const auto found = contacts->contactWithUin(interlocutors.front().toLongLong());
            if (!found.empty() && found.front()->isBot())
                return;
        }
    }
    // The page's chat goes with its messages; what only this device had of its activity stays.
    if (const auto last = lastActivityMessage())
        keepActivityOfMessage(*last);
    deleteChat();
}

void QXChatsChat::keepActivityOfMessage(const QXChatsMessage& message)
{
    if (isConference() || message.isUndelivered() || !message.isStampedHere())
        return;
    const auto people = interlocutors();
    if (people.size() != 1)
        return;
    if (const auto partner = std::dynamic_pointer_cast<QXChatsQXInterlocutor>(*people.begin()))
        partner->keepActivityTimestamp(message.timestamp());
}

void QXChatsChat::leaveConferenceInContext(QXContextMutable& context)
{
    if (!isConference())
        return;
    const auto self = std::static_pointer_cast<QXChatsChat>(shared_from_this());
    if (const auto messages = context.messagesController())
        messages->leaveConferenceForChat(self);
    setConferenceActive(false);
    if (const auto latest = chatWithExactInterlocutorsActiveOrLatestInContext(interlocutors(), false, context);
        latest && latest != self) {
        latest->deleteProfileManagedObject();
    }
    if (isActive())
        deleteChat();
}

void QXChatsChat::deleteChat()
{
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    const auto keep = context->shared_from_this();
    deleteProfileManagedObject();
    logIfErrorWithMessage(keep->save(), kRemovingChat);
}

void QXChatsChat::cleanUpChatsInContext(QXContextMutable& context)
{
    auto fetch = qxchats::fetchInContext<QXChatsChat>(context);
    if (!fetch)
        return;
    using store::key;
    fetch->request.setPredicate(key(QStringLiteral("activeOrLatest")) == nullptr
                                || key(QStringLiteral("activeOrLatest.active")) != true);
    const auto chats = fetch->objectsOrFailure<QXChatsChat>(kCleanUpFetch);
    if (!chats || chats->empty())
        return;
    // The chats and the store belong to the main thread: each task hands its chat there and
    // waits, so the deletions keep the fetch order and run one at a time.
    auto queue = std::make_shared<fnd::SerialQueue>(QStringLiteral("chats clean-up"));
    auto pending = std::make_shared<QXChatsChats>(std::move(*chats));
    for (std::size_t index = 0; index < pending->size(); ++index) {
        queue->async([pending, index] {
            fnd::dispatchMainSync([&pending, index] {
                // Taken out here, so the chat is let go on the main thread as well.
                const auto chat = std::move((*pending)[index]);
                if (const auto delegate = QXChatsCleanUpDelegate::shared())
                    delegate->deleteChat(chat);
            });
        });
    }
    // The queue is let go on the main thread once its last task has run.
    queue->async([queue]() mutable { fnd::dispatchMain([queue = std::move(queue)] {}); });
}
