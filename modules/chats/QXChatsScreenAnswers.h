#pragma once

#include "platform/ui/Image.h"

#include <QString>

#include <memory>

class QXChatsChat;
class QXClient;

// What the chats module asks of the screen on top of its stack, when that screen answers it:
// the chat screen gives the action bar's title and icon, clears the partner's typing line and
// reloads the table of its current chat; the recent list restarts a chat's new-message
// highlight.
class QXChatsScreenAnswers {
public:
    virtual ~QXChatsScreenAnswers() = default;
    // Only the chat screen is one.
    virtual bool isChatScreen() const { return false; }
    virtual QString actionBarTitle() const { return QString(); }
    virtual ui::Image actionBarIcon() const { return ui::Image(); }
    virtual void clientDidReceiveTypingNotifyByQXNumberCharsCount(QXClient&, qint32 /*number*/, qint32 /*count*/) {}
    virtual void reloadCurrentChatTable() {}
    // Asks the archive, without a word on failure, about the texts not known yet of the chat
    // on screen; that chat (null when none is shown).
    virtual std::shared_ptr<QXChatsChat> settleShownChat() { return nullptr; }
    virtual void resetHasNewMessagesTimerForChat(const std::shared_ptr<QXChatsChat>&) {}
    // True when the screen lays itself out for a rotation (its view controller's
    // willRotateToInterfaceOrientationDuration); otherwise the module collapses the header in
    // landscape and expands it in portrait.
    virtual bool rotatesItself() const { return false; }
    // The root screen's content area is about to move by `dy` and grow by `dh`.
    virtual void viewWillMoveVerticallyAndResizeBy(qreal /*dy*/, qreal /*dh*/) {}
};
