#pragma once

#include "modules/chats/page/QXChatsChatCustomData.h"

#include "platform/foundation/KeyValueChange.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

class QXChatsActiveChatTableViewDataSource;
class QXChatsChat;
class QXChatsMessage;
class QXChatsModuleController;
class QXContextMutable;

// The chat screen's pages: the profile's active chats, newest state first, each page's message
// list (made on demand, dropped on a memory warning), each page's scroll memory and the current
// page. Parked between two chat screens it follows chats and their messages itself (auto mode),
// so the next screen finds every list up to date. Main thread only.
class QXChatsActiveChatsDataSourcesArray : public std::enable_shared_from_this<QXChatsActiveChatsDataSourcesArray> {
public:
    using Chat = std::shared_ptr<QXChatsChat>;
    using List = std::shared_ptr<QXChatsActiveChatTableViewDataSource>;
    static constexpr qsizetype kNotFound = -1;

    // The active ones of the given chats, in the given order.
    static std::shared_ptr<QXChatsActiveChatsDataSourcesArray>
    initWithContextActiveAndLatestChatsCurrent(const std::shared_ptr<QXContextMutable>& context,
                                               const std::vector<Chat>& activeAndLatestChats, qsizetype current);
    ~QXChatsActiveChatsDataSourcesArray();
    QXChatsActiveChatsDataSourcesArray(const QXChatsActiveChatsDataSourcesArray&) = delete;
    QXChatsActiveChatsDataSourcesArray& operator=(const QXChatsActiveChatsDataSourcesArray&) = delete;

    qsizetype count() const { return qsizetype(activeChats_.size()); }
    const std::vector<Chat>& activeChats() const { return activeChats_; }
    qsizetype currentChatIdx() const { return currentChatIdx_; }
    void setCurrentChatIdx(qsizetype index) { currentChatIdx_ = index; }
    void incCurrentChatIdx() { ++currentChatIdx_; }
    void decCurrentChatIdx() { --currentChatIdx_; }
    Chat currentChat() const { return activeChatAtIndex(currentChatIdx_); }
    Chat activeChatAtIndex(qsizetype index) const;
    std::shared_ptr<QXChatsChatCustomData> customDataAtIndex(qsizetype index) const;
    qsizetype indexOfActiveChat(const Chat& chat) const;

    List dataSrcAtIndex(qsizetype index) const;
    List dataSrcAtIndexWithModuleController(qsizetype index, const std::shared_ptr<QXChatsModuleController>& moduleController);

    qsizetype addActiveChat(const Chat& chat);
    void removeActiveChatAtIndex(qsizetype index);

    void didReceiveMemoryWarning();
    void didReceiveMemoryWarningWithUsedDataSources(qsizetype used0, qsizetype used1, qsizetype used2);

    void beginAutoMode();
    void endAutoMode();
    bool isAutoMode() const { return !autoModeObservations_.empty(); }

    void handleApplicationSignificantTimeChangeNotification(const fnd::Notification& notification);
    void notificationMessageWasRemoved(const fnd::Notification& notification);
    void observeActiveChatMessagesChange(const Chat& chat, const fnd::KeyValueChange& change);
    // The messages a "messages" insertion brought, oldest first, as a list appends them.
    static std::vector<std::shared_ptr<QXChatsMessage>> insertedMessagesOfChange(const fnd::KeyValueChange& change);

private:
    explicit QXChatsActiveChatsDataSourcesArray(const std::shared_ptr<QXContextMutable>& context);
    void observeChat(const Chat& chat);
    void stopObservingChat(const QXChatsChat* chat);
    void renumberFrom(qsizetype index);

    std::weak_ptr<QXContextMutable> context_;
    std::vector<Chat> activeChats_;
    std::vector<List> dataSources_;
    std::vector<std::shared_ptr<QXChatsChatCustomData>> chatsCustomData_;
    qsizetype currentChatIdx_ = 0;
    fnd::ObserverRegistration messageRemovedObservation_;
    std::vector<fnd::ObserverRegistration> autoModeObservations_;
    struct ChatObservation {
        fnd::Observation messages;
        fnd::ObserverRegistration moved;
        fnd::ObserverRegistration removed;
    };
    QHash<const QXChatsChat*, std::shared_ptr<ChatObservation>> chatObservations_;
};
