#pragma once

#include "modules/chats/list/QXChatsMessagesTableViewDataSource.h"

class QXChatsChat;

// The message list of one chat page: the page's active chat and its messages, the page index
// (renumbered by the page model) and whether the archive had nothing older for it.
class QXChatsActiveChatTableViewDataSource : public QXChatsMessagesTableViewDataSource {
public:
    // The latest chat is not used.
    static std::shared_ptr<QXChatsActiveChatTableViewDataSource> initWithContactsManagerModuleControllerActiveChatLatestChatTag(
        std::weak_ptr<QXChatsInterlocutorContactManager> contactsManager, std::weak_ptr<QXChatsModuleController> moduleController,
        const std::shared_ptr<QXChatsChat>& activeChat, const std::shared_ptr<QXChatsChat>& latestChat, qsizetype tag);

    std::shared_ptr<QXChatsChat> activeChat() const { return activeChat_; }
    qsizetype tag() const { return tag_; }
    void setTag(qsizetype tag) { tag_ = tag; }
    bool loadFromAOLViewIsHidden() const { return loadFromAOLViewIsHidden_; }
    void setLoadFromAOLViewIsHidden(bool hidden) { loadFromAOLViewIsHidden_ = hidden; }

private:
    using QXChatsMessagesTableViewDataSource::QXChatsMessagesTableViewDataSource;

    std::shared_ptr<QXChatsChat> activeChat_;
    qsizetype tag_ = 0;
    bool loadFromAOLViewIsHidden_ = false;
};
