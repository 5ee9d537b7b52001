#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsKeyboard.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/TextField.h"
#include "protocol/QXClient.h"

namespace {

constexpr auto kTypingTick = std::chrono::seconds(5);

bool typingNoticesEnabled()
{
    return QXPreferences::sharedPreferences()->isTypingNotificationEnabled();
}

} // namespace

void QXChatsViewControllerChat::inputScreenDidInit()
{
    scheduleTimer();
    if (const auto client = context() ? context()->client() : nullptr)
        client->addDelegate(sharedSelf());
}

void QXChatsViewControllerChat::inputInterlocutorDidChange()
{
    // The next tick tells the new partner how much is already written to them.
    typingSinceTimer_ = true;
    showCurrentChatInput();
}

void QXChatsViewControllerChat::inputViewWillAppear()
{
    // The bar already shows the draft: the chat on screen was just announced again, which puts
    // it in. The timer is restarted, so that notices go on after a card or a game was shown
    // over the chat, and the next tick still reports that draft.
    const bool owed = typingSinceTimer_;
    scheduleTimer();
    typingSinceTimer_ = owed;
}

void QXChatsViewControllerChat::inputViewWillDisappear()
{
    shouldHideEmoticonsView();
    unscheduleTimer();
}

void QXChatsViewControllerChat::inputViewDidUnload()
{
    // The bar went with the view; a new one is built when the view loads again.
    if (emoticonsKeyboard_)
        emoticonsKeyboard_->removeEmoticonsView();
    emoticonsKeyboard_.reset();
    inputObservations_.clear();
}

void QXChatsViewControllerChat::scheduleTimer()
{
    std::lock_guard lock(screenLock_);
    if (typingTimer_)
        return;
    typingTimer_ = fnd::Timer::scheduled(fnd::toDuration(kTypingTick), true,
                                         sharedSelf(),
                                         &QXChatsViewControllerChat::notifyTypingTimeout);
    typingSinceTimer_ = false;
}

void QXChatsViewControllerChat::unscheduleTimer()
{
    std::lock_guard lock(screenLock_);
    if (typingTimer_)
        typingTimer_->invalidate();
    typingTimer_.reset();
}

void QXChatsViewControllerChat::typing()
{
    typingSinceTimer_ = true;
}

void QXChatsViewControllerChat::notifyTypingTimeout(fnd::Timer&)
{
    if (!typingSinceTimer_)
        return;
    typingSinceTimer_ = false;
    const qint32 length = inputView_ ? qint32(inputView_->textField()->text().size()) : 0;
    const auto number = partnerNumberOfChat(dataSrcs_->currentChat());
    const auto client = context() ? context()->client() : nullptr;
    if (number && client && typingNoticesEnabled())
        client->sendTypingNotifyToQXNumber(length, qint32(*number));
}

void QXChatsViewControllerChat::clientDidReceiveTypingNotifyByQXNumberCharsCount(QXClient&, qint32 number, qint32 count)
{
    if (!typingNoticesEnabled())
        return;
    // A conference has no one partner whose name the line could show.
    const auto chat = dataSrcs_->currentChat();
    const auto partner = partnerNumberOfChat(chat);
    if (!partner || (number != *partner && number != 0))
        return;
    QXChatsActiveChatView* page = currChatView();
    if (!page)
        return;
    const auto manager = context() ? context()->interlocutorsManager() : nullptr;
    const auto contact = manager ? manager->contactWithUin(partner) : nullptr;
    page->setTypingIndicatorVisibleAnimatedWithShowName(count > 0, true, contact ? contact->showName() : QString());
}
