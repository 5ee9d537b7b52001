#pragma once

#include <memory>

class QXChatsActiveChatView;
class QXContextMutable;

// The chat screen as its pages see it: told after every change of a page's table height or
// content, and the profile whose archive the pages ask.
class QXChatsActiveChatViewOwner {
public:
    virtual ~QXChatsActiveChatViewOwner() = default;
    virtual void updateScrollInChatView(QXChatsActiveChatView* view) = 0;
    virtual std::shared_ptr<QXContextMutable> context() = 0;
};
