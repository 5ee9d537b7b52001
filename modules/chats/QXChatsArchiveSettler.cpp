/*
 * Works through a queue of chats, requesting a page for one and moving on when the archive reports
 * back. A request starts in askNext, its result arrives through the delegate methods, and those
 * call askNext again until the queue is empty. The chat being asked about is kept apart from the
 * queue, so an answer can be tied to it. The callbacks may clear or even release this object,
 * which fixes the order of steps after an answer.
 */
#include "modules/chats/QXChatsArchiveSettler.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/chats/QXChatsArchivePage.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/store/Context.h"

#include <algorithm>
#include <utility>

QXChatsArchiveSettler::QXChatsArchiveSettler(std::weak_ptr<QXContextMutable> context, std::function<void(const Texts&)> settled,
                                             std::function<void(const QXChatsChat&, const Spans&)> answered)
    : context_(std::move(context)), settled_(std::move(settled)), answered_(std::move(answered))
{
}

QXChatsArchiveSettler::~QXChatsArchiveSettler()
{
    clear();
}

void QXChatsArchiveSettler::ask(const std::shared_ptr<QXChatsChat>& chat)
{
    // Duplicates are recognised by object identity, both in the queue and in the request under
    // way.
    if (!chat || chat == asked_ || std::find(queued_.begin(), queued_.end(), chat) != queued_.end())
        return;
    queued_.push_back(chat);
    if (!asked_)
        askNext();
}

void QXChatsArchiveSettler::clear()
{
    queued_.clear();
    asked_.reset();
    if (archive_) {
        // The delegate is detached before cancelling, so nothing the cancellation reports can come
        // back here and start another chat.
        archive_->setDelegate({});
        archive_->cancelConnection();
        archive_.reset();
    }
}

void QXChatsArchiveSettler::askNext()
{
    // After a failed request the chat is still set here; the success path has already taken it
    // out.
    asked_.reset();
    const auto context = context_.lock();
    while (!queued_.empty() && context) {
        auto chat = std::move(queued_.front());
        queued_.pop_front();
        // A chat that went (deleted, or its store closed) has nothing left to settle.
        if (!chat->managedObjectContext() || chat->isDeleted())
            continue;
        const auto interlocutor = QXChatsArchivePage::interlocutorOfChat(*chat);
        if (interlocutor.id.isEmpty())
            continue;
        // Made on first need rather than in the constructor, where weak_from_this would still be
        // empty, then reused until clear() drops it.
        if (!archive_)
            archive_ = QXArchiveAPI::initWithContextAndDelegate(context, weak_from_this());
        asked_ = std::move(chat);
        archive_->lastMessagesRequestWithInterlocutorIDAndInterlocutorTypeAndNumberOfMessagesAndReferenceQxMessageIdAndReferenceConversationID(
            interlocutor.id, interlocutor.type, QXChatsArchivePage::kPageSize, QString(), QString());
        return;
    }
    // Reached with chats still waiting only when the context is gone; they are dropped.
    queued_.clear();
}

void QXChatsArchiveSettler::AOLDataReceived()
{
    // Taking the chat out first means an answer that finds none set settles nothing.
    const auto chat = std::exchange(asked_, nullptr);
    const auto context = context_.lock();
    if (chat && context && archive_ && chat->managedObjectContext() && !chat->isDeleted()) {
        const auto profile = context->profile();
        const qint64 ownNumber = profile ? profile->qxId().toLongLong() : 0;
        // The page is a local with its own entries, so it outlives a clear() made from either
        // callback.
        const QXChatsArchivePage page(archive_->lastMessages());
        const double offset = context->serverTimeInterval();
        const auto settled = page.settleOwnTexts(*chat, ownNumber, offset);
        // Told before the next chat is asked: what hears of it may clear this one.
        const std::weak_ptr<QXChatsArchiveSettler> alive = weak_from_this();
        if (!settled.isEmpty()) {
            if (store::Context* store = chat->managedObjectContext())
                store->save(); // a failed save keeps the changes for the next one
            // The set holds bare pointers, so the owning ones are collected from the chat, in its
            // own order.
            Texts texts;
            for (const auto& message : chat->messages())
                if (settled.contains(message.get()))
                    texts.push_back(message);
            settled_(texts);
            if (alive.expired())
                return;
        }
        // The function passed refers to the local page and must not be kept beyond the call.
        answered_(*chat, [&page, offset](const QXChatsMessage& text) { return page.spansTimeOf(text, offset); });
        if (alive.expired())
            return;
    }
    askNext();
}

// The failed chat is not queued again, and neither callback hears of it.
void QXChatsArchiveSettler::AOLDataNotReceived()
{
    // The next retry of the texts asks again.
    askNext();
}

void QXChatsArchiveSettler::AOLRequestEndedWithSession()
{
    clear();
}
