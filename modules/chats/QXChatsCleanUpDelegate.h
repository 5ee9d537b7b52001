#pragma once

#include <memory>

class QXChatsChat;

// Who deletes the chats of the start-up clean-up (the application delegate): each chat is
// handed over on the main thread, one at a time, in the order of the clean-up; it deletes it
// (QXChatsChat::deleteChat), counts it and shows the progress.
class QXChatsCleanUpDelegate {
public:
    virtual ~QXChatsCleanUpDelegate() = default;
    virtual void deleteChat(const std::shared_ptr<QXChatsChat>& chat) = 0;

    static void setShared(std::weak_ptr<QXChatsCleanUpDelegate> delegate);
    static std::shared_ptr<QXChatsCleanUpDelegate> shared();
};
