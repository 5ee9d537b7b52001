#pragma once

#include <memory>

class QXChatsActiveChatView;
class QXChatsMessage;
class QXContextMutable;

// The chat screen as its pages see it: told after every change of a page's table height or
// content, the profile whose archive the pages ask, and the sender's waits.
class QXChatsActiveChatViewOwner {
public:
    virtual ~QXChatsActiveChatViewOwner() = default;
    virtual void updateScrollInChatView(QXChatsActiveChatView* view) = 0;
    virtual std::shared_ptr<QXContextMutable> context() = 0;
    // Whether the text waits for its acknowledgement in this run (rather than being left
    // waiting by an earlier one, not known yet).
    virtual bool isAwaitingAcknowledgement(const QXChatsMessage&) { return false; }
};
