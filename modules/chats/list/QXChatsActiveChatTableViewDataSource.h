#pragma once

#include "modules/chats/list/QXChatsMessagesTableViewDataSource.h"

#include <QString>

#include <optional>

class QXChatsChat;

// The message list of one chat page: the page's active chat and its messages, the page index
// (renumbered by the page model), whether the archive had nothing older for it and what of it
// is still to be read between.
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
    // The archive's texts between what the chat held and the oldest page a reload read, left
    // unread when the reload had to stop: the page to ask next is the one before `messageId`.
    struct UnreadSpan {
        QString messageId;
        QString conversationId;
    };
    const std::optional<UnreadSpan>& unreadSpan() const { return unreadSpan_; }
    void setUnreadSpan(std::optional<UnreadSpan> span) { unreadSpan_ = std::move(span); }

private:
    using QXChatsMessagesTableViewDataSource::QXChatsMessagesTableViewDataSource;

    std::shared_ptr<QXChatsChat> activeChat_;
    qsizetype tag_ = 0;
    bool loadFromAOLViewIsHidden_ = false;
    std::optional<UnreadSpan> unreadSpan_;
};
