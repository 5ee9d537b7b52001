/*
 * Keeps three vectors in step, the chats, their message lists and their custom data, so that one
 * index names a page in all of them. Lists start as null, are built when a page asks for one with
 * a module controller, and may be dropped again, so code that walks them checks for null. Message
 * removals reach the existing lists from construction on, while insertions, new and departing
 * chats, memory warnings and time changes are followed only between beginAutoMode() and
 * endAutoMode(). The registered handlers hold the array weakly and do nothing once it is gone.
 */
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/messages/QXMessagesController.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/ui/Application.h"
#include "platform/ui/SignificantTimeChangeMonitor.h"

#include <algorithm>

namespace {


} // namespace

std::shared_ptr<QXChatsActiveChatsDataSourcesArray> QXChatsActiveChatsDataSourcesArray::initWithContextActiveAndLatestChatsCurrent(
    const std::shared_ptr<QXContextMutable>& context, const std::vector<Chat>& activeAndLatestChats, qsizetype current)
{
    // The constructor is private, so std::make_shared cannot reach it. The object must still be
    // owned by a shared_ptr, because auto mode calls weak_from_this().
    std::shared_ptr<QXChatsActiveChatsDataSourcesArray> model(new QXChatsActiveChatsDataSourcesArray(context));
    // A guess that only saves reallocations: 10 given chats reserve room for 6, and push_back
    // grows past that if more of them are active.
    model->activeChats_.reserve(activeAndLatestChats.size() / 2 + 1);
    for (const auto& chat : activeAndLatestChats) {
        if (!chat || !chat->isActive())
            continue;
        // Each vector gets an entry, the null list included, so their indexes agree from the
        // start.
        model->activeChats_.push_back(chat);
        model->dataSources_.push_back(nullptr);
        model->chatsCustomData_.push_back(std::make_shared<QXChatsChatCustomData>());
    }
    // Stored unchecked and read as an index into the filtered chats: if one inactive chat was
    // skipped at the front, given position 2 is page 1. currentChat() returns null when it is out
    // of range.
    model->currentChatIdx_ = current;
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<QXChatsActiveChatsDataSourcesArray> weak = model;
    model->messageRemovedObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(kQXMessageWasRemovedNotification, nullptr, [weak](const fnd::Notification& n) {
            if (const auto self = weak.lock())
                self->notificationMessageWasRemoved(n);
        }));
    return model;
}

QXChatsActiveChatsDataSourcesArray::QXChatsActiveChatsDataSourcesArray(const std::shared_ptr<QXContextMutable>& context)
    : context_(context)
{
}

QXChatsActiveChatsDataSourcesArray::~QXChatsActiveChatsDataSourcesArray()
{
    endAutoMode();
}

QXChatsActiveChatsDataSourcesArray::Chat QXChatsActiveChatsDataSourcesArray::activeChatAtIndex(qsizetype index) const
{
    return index >= 0 && index < count() ? activeChats_[size_t(index)] : nullptr;
}

std::shared_ptr<QXChatsChatCustomData> QXChatsActiveChatsDataSourcesArray::customDataAtIndex(qsizetype index) const
{
    return index >= 0 && index < count() ? chatsCustomData_[size_t(index)] : nullptr;
}

qsizetype QXChatsActiveChatsDataSourcesArray::indexOfActiveChat(const Chat& chat) const
{
    // Compares pointers, so a second object for the same conversation would count as another chat.
    const auto found = std::find(activeChats_.begin(), activeChats_.end(), chat);
    return found == activeChats_.end() ? kNotFound : qsizetype(found - activeChats_.begin());
}

QXChatsActiveChatsDataSourcesArray::List QXChatsActiveChatsDataSourcesArray::dataSrcAtIndex(qsizetype index) const
{
    return index >= 0 && index < count() ? dataSources_[size_t(index)] : nullptr;
}

QXChatsActiveChatsDataSourcesArray::List
QXChatsActiveChatsDataSourcesArray::dataSrcAtIndexWithModuleController(qsizetype index,
                                                                       const std::shared_ptr<QXChatsModuleController>& moduleController)
{
    if (index < 0 || index >= count())
        return nullptr;
    // A reference into the vector, so the list made below is stored as well as returned. Later
    // calls get the same list until its slot is cleared, and the module controller they pass is
    // then ignored.
    auto& slot = dataSources_[size_t(index)];
    if (!slot) {
        const auto context = context_.lock();
        // The page index becomes the list's tag, which renumberFrom() corrects when pages shift.
        // If the context is gone, the list is made with a null contacts manager.
        slot = QXChatsActiveChatTableViewDataSource::initWithContactsManagerModuleControllerActiveChatLatestChatTag(
            context ? context->interlocutorsManager() : nullptr, moduleController, activeChats_[size_t(index)], nullptr, index);
    }
    return slot;
}

void QXChatsActiveChatsDataSourcesArray::renumberFrom(qsizetype index)
{
    // A negative start counts as 0, and a start at or past the end changes nothing. Pages without
    // a list need no tag, since they get the right one when the list is made.
    for (qsizetype i = std::max<qsizetype>(index, 0); i < count(); ++i)
        if (const auto& list = dataSources_[size_t(i)])
            list->setTag(i);
}

qsizetype QXChatsActiveChatsDataSourcesArray::addActiveChat(const Chat& chat)
{
    // The chat must not be null, and duplicates are not looked for here, so a caller checks both
    // first. The chat picks its place among the others before it joins them, and the clamp keeps
    // the answer between 0 and count(), where count() appends.
    const qsizetype index = std::clamp<qsizetype>(chat->findIndexForSelfInActiveChats(activeChats_), 0, count());
    activeChats_.insert(activeChats_.begin() + index, chat);
    dataSources_.insert(dataSources_.begin() + index, nullptr);
    chatsCustomData_.insert(chatsCustomData_.begin() + index, std::make_shared<QXChatsChatCustomData>());
    // With lists at pages 0, 1 and 2, an insertion at 1 moves the last two to 2 and 3, so tags are
    // set from 2 on. The new page itself has no list yet.
    renumberFrom(index + 1);
    return index;
}

void QXChatsActiveChatsDataSourcesArray::removeActiveChatAtIndex(qsizetype index)
{
    // This also ends the call for kNotFound, so the result of indexOfActiveChat() can be passed in
    // directly.
    if (index < 0 || index >= count())
        return;
    activeChats_.erase(activeChats_.begin() + index);
    dataSources_.erase(dataSources_.begin() + index);
    chatsCustomData_.erase(chatsCustomData_.begin() + index);
    // The index now names the page that followed the removed one: after removing page 0 of 3, the
    // old pages 1 and 2 are tagged 0 and 1.
    renumberFrom(index);
}

void QXChatsActiveChatsDataSourcesArray::didReceiveMemoryWarning()
{
    // The slots stay, only emptied, so the indexes still agree. Chats and custom data are kept, so
    // the scroll memory survives and a list can be made again on demand.
    std::fill(dataSources_.begin(), dataSources_.end(), nullptr);
}

void QXChatsActiveChatsDataSourcesArray::didReceiveMemoryWarningWithUsedDataSources(qsizetype used0, qsizetype used1,
                                                                                    qsizetype used2)
{
    // An index that names no page, such as -1, protects nothing. With 6 pages and 1, 2 and 3 in
    // use, the lists of 0, 4 and 5 are dropped.
    for (qsizetype i = 0; i < count(); ++i)
        if (i != used0 && i != used1 && i != used2)
            dataSources_[size_t(i)] = nullptr;
}

void QXChatsActiveChatsDataSourcesArray::handleApplicationSignificantTimeChangeNotification(const fnd::Notification& notification)
{
    for (const auto& list : dataSources_)
        if (list)
            list->handleApplicationSignificantTimeChangeNotification(notification);
}

void QXChatsActiveChatsDataSourcesArray::notificationMessageWasRemoved(const fnd::Notification& notification)
{
    const auto chat = fnd::objectFromVariant<QXChatsChat>(notification.userInfo.value(QStringLiteral("chat")));
    const qsizetype index = indexOfActiveChat(chat);
    if (!chat || index == kNotFound)
        return;
    // A page showing the list hears of the change from the list itself.
    if (const auto& list = dataSources_[size_t(index)])
        list->tableViewSetMessages(nullptr, chat->messagesByOrder());
}

void QXChatsActiveChatsDataSourcesArray::observeActiveChatMessagesChange(const Chat& chat, const fnd::KeyValueChange& change)
{
    const qsizetype index = indexOfActiveChat(chat);
    // Kinds other than insertion are passed over here; removed messages arrive through
    // notificationMessageWasRemoved().
    if (index == kNotFound || change.kind != fnd::KeyValueChange::Insertion)
        return;
    const auto& list = dataSources_[size_t(index)];
    if (!list)
        return;
    list->tableViewAppendMessages(nullptr, insertedMessagesOfChange(change));
}

std::vector<std::shared_ptr<QXChatsMessage>> QXChatsActiveChatsDataSourcesArray::insertedMessagesOfChange(const fnd::KeyValueChange& change)
{
    std::vector<std::shared_ptr<QXChatsMessage>> inserted;
    for (const QVariant& value : change.newValue.toList())
        if (auto message = fnd::objectFromVariant<QXChatsMessage>(value))
            inserted.push_back(std::move(message));
    // Stable, so messages with equal timestamps keep the order in which the change brought them:
    // timestamps 5, 3, 5 become 3, then the first 5, then the second.
    std::stable_sort(inserted.begin(), inserted.end(),
                     [](const auto& a, const auto& b) { return a->timestamp() < b->timestamp(); });
    return inserted;
}

void QXChatsActiveChatsDataSourcesArray::observeChat(const Chat& chat)
{
    // A chat has at most one observation, and a repeated call leaves the first in place.
    if (!chat || chatObservations_.contains(chat.get()))
        return;
    auto observation = std::make_shared<ChatObservation>();
    std::weak_ptr<QXChatsActiveChatsDataSourcesArray> weak = weak_from_this();
    // The handlers are registered on the chat and stored by this array, so they hold both weakly
    // rather than prolong the life of either.
    std::weak_ptr<QXChatsChat> weakChat = chat;
    observation->messages = chat->observe(QStringLiteral("messages"), fnd::ObservingOption::New,
                                          [weak, weakChat](const fnd::KeyValueChange& change) {
                                              const auto self = weak.lock();
                                              const auto chat = weakChat.lock();
                                              if (self && chat)
                                                  self->observeActiveChatMessagesChange(chat, change);
                                          });
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Both ways of leaving the active chats share this handler, and whichever notification comes
    // first ends both registrations.
    const auto leave = [weak, weakChat](const fnd::Notification&) {
        const auto self = weak.lock();
        const auto chat = weakChat.lock();
        if (!self || !chat)
            return;
        // From here on only the locals self and chat are used, because the registration that owns
        // this handler and its captures has just been ended.
        self->stopObservingChat(chat.get());
        self->removeActiveChatAtIndex(self->indexOfActiveChat(chat));
    };
    // The handler does not look at the notification, so it relies on chat.get() as the sender to
    // be called for this chat alone.
    observation->moved = fnd::ObserverRegistration(center, center.addObserver(kQXChatsActiveChatMovedToLatestNotification, chat.get(), leave));
    observation->removed =
        fnd::ObserverRegistration(center, center.addObserver(kQXChatsChatRemovedFromActiveOrLatestsNotification, chat.get(), leave));
    chatObservations_.insert(chat.get(), observation);
}

void QXChatsActiveChatsDataSourcesArray::stopObservingChat(const QXChatsChat* chat)
{
    // Taken out first: the registrations end while the handler that called this still runs.
    const auto observation = chatObservations_.take(chat);
    Q_UNUSED(observation);
}

void QXChatsActiveChatsDataSourcesArray::beginAutoMode()
{
    if (isAutoMode())
        return;
    std::weak_ptr<QXChatsActiveChatsDataSourcesArray> weak = weak_from_this();
    auto& center = fnd::NotificationCenter::defaultCenter();
    autoModeObservations_.emplace_back(center, center.addObserver(ui::ApplicationDidReceiveMemoryWarningNotification, nullptr,
                                                                  [weak](const fnd::Notification&) {
                                                                      if (const auto self = weak.lock())
                                                                          self->didReceiveMemoryWarning();
                                                                  }));
    autoModeObservations_.emplace_back(center, center.addObserver(ui::ApplicationSignificantTimeChangeNotification, nullptr,
                                                                  [weak](const fnd::Notification& n) {
                                                                      if (const auto self = weak.lock())
                                                                          self->handleApplicationSignificantTimeChangeNotification(n);
                                                                  }));
    autoModeObservations_.emplace_back(center, center.addObserver(kQXChatsActiveChatWasCreatedNotification, nullptr,
                                                                  [weak](const fnd::Notification& n) {
                                                                      const auto self = weak.lock();
                                                                      // The pointer form of any_cast gives null for a
                                                                      // payload of another type instead of throwing, and
                                                                      // the check below then drops the notification.
                                                                      const auto* held = std::any_cast<Chat>(&n.payload);
                                                                      const Chat chat = held ? *held : nullptr;
                                                                      // A chat that already has a page is skipped, since
                                                                      // addActiveChat() would give it a second one.
                                                                      if (!self || !chat || self->indexOfActiveChat(chat) != kNotFound)
                                                                          return;
                                                                      self->observeChat(chat);
                                                                      self->addActiveChat(chat);
                                                                  }));
    for (const auto& chat : activeChats_)
        observeChat(chat);
}

void QXChatsActiveChatsDataSourcesArray::endAutoMode()
{
    // Emptying this vector is also what makes isAutoMode() false, so beginAutoMode() can register
    // afresh. The observation of removed messages is separate and goes on.
    autoModeObservations_.clear();
    chatObservations_.clear();
}
