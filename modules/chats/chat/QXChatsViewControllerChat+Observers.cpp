#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/SignificantTimeChangeMonitor.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXModuleController.h"

#include <algorithm>
#include <utility>

void QXChatsViewControllerChat::startObserving()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
    const auto on = [&](const QString& name, std::function<void(QXChatsViewControllerChat&, const fnd::Notification&)> act) {
        centerObservations_.emplace_back(center, center.addObserver(name, nullptr, [weak, act](const fnd::Notification& n) {
            if (const auto screen = weak.lock())
                act(*screen, n);
        }));
    };
    on(kQXChatsActiveChatWasCreatedNotification, [](QXChatsViewControllerChat& screen, const fnd::Notification& n) {
        screen.handleActiveChatCreatedNotification(QXChatsChat::chatOfNotification(n));
    });
    on(kProfileDidLogoutNotification, [](QXChatsViewControllerChat& screen, const fnd::Notification&) {
        screen.keepChatsAtLogout();
    });
    on(kQXChatsConferenceEndsNotification, [](QXChatsViewControllerChat& screen, const fnd::Notification& n) {
        screen.handleConferenceEnds(QXChatsChat::chatOfNotification(n), n.userInfo.value(kQXChatsConferenceLeftKey).toBool());
    });
    on(kProfileDidReceiveAccessTokenNotification, [](QXChatsViewControllerChat& screen, const fnd::Notification&) {
        screen.reloadActiveChat();
    });
    // What came while another window was in front was only seen once the window is back: the
    // chat on screen is read then, as a page that comes into view is.
    on(ui::ApplicationDidBecomeActiveNotification, [](QXChatsViewControllerChat& screen, const fnd::Notification&) {
        screen.readShownChat();
    });
    on(ui::ApplicationSignificantTimeChangeNotification, [](QXChatsViewControllerChat& screen, const fnd::Notification& n) {
        screen.dataSrcs_->handleApplicationSignificantTimeChangeNotification(n);
        screen.reloadPageTables();
    });
    for (const auto& chat : dataSrcs_->activeChats())
        addObserverToChat(chat);
}

void QXChatsViewControllerChat::addObserverToChat(const std::shared_ptr<QXChatsChat>& chat)
{
    if (!chat || chatObservations_.count(chat.get()))
        return;
    auto& center = fnd::NotificationCenter::defaultCenter();
    const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
    const std::weak_ptr<QXChatsChat> weakChat = chat;
    auto& registrations = chatObservations_[chat.get()];
    for (const QString& name : {kQXChatsActiveChatMovedToLatestNotification, kQXChatsChatRemovedFromActiveOrLatestsNotification})
        registrations.emplace_back(center, center.addObserver(name, chat.get(), [weak, weakChat](const fnd::Notification&) {
            const auto screen = weak.lock();
            const auto left = weakChat.lock();
            if (screen && left)
                screen->handleActiveChatActiveOrLatestChange(left);
        }));
    registrations.emplace_back(center, center.addObserver(kQXChatsChatLetGoOfArchivedTextsNotification, chat.get(),
                                                          [weak, weakChat](const fnd::Notification&) {
        const auto screen = weak.lock();
        const auto cleared = weakChat.lock();
        if (screen && cleared)
            screen->handleArchivedTextsLetGo(cleared);
    }));
    observeChatMessages(chat);
}

void QXChatsViewControllerChat::removeObserverFromChat(const std::shared_ptr<QXChatsChat>& chat)
{
    // Taken out first: the registration may be the one whose handler runs now.
    const auto found = chatObservations_.find(chat.get());
    if (found == chatObservations_.end())
        return;
    const auto registrations = std::move(found->second);
    chatObservations_.erase(found);
    stopObservingChatMessages(chat);
}

void QXChatsViewControllerChat::handleActiveChatCreatedNotification(const std::shared_ptr<QXChatsChat>& chat)
{
    if (!chat || !moduleController() || dataSrcs_->indexOfActiveChat(chat) != QXChatsActiveChatsDataSourcesArray::kNotFound)
        return;
    addObserverToChat(chat);
    const qsizetype page = dataSrcs_->addActiveChat(chat);
    if (page <= dataSrcs_->currentChatIdx())
        dataSrcs_->incCurrentChatIdx();
    pagesDidInsertChatAtPage(page);
    if (forcePagesReload_) {
        // The screen had no page left: the new chat is the one on screen.
        dataSrcs_->setCurrentChatIdx(page);
        forcePagesReload_ = false;
        interlocutorDidChange();
    }
}

void QXChatsViewControllerChat::handleConferenceEnds(const std::shared_ptr<QXChatsChat>& chat, bool left)
{
    // Only the conversation the user has open: any other page simply goes.
    if (!chat || !viewVisible_ || chat != dataSrcs_->currentChat() || endedChat_ == chat)
        return;
    dropEndedChat();
    endedChat_ = chat;
    if (inputView_)
        inputView_->textField()->resignFirstResponder();
    updateInputState();
    const qreal height = 30;
    // Above the page dots, which stay: the other pages are still there to move to.
    auto* line = new ui::Label(QRectF(0, inputBarTop() - kPageControlHeight - height, view()->bounds().width(), height));
    line->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    line->setText(left ? QStringLiteral("Opuszczono tę konferencję na innym urządzeniu.")
                       : QStringLiteral("Ta konferencja została zakończona."));
    line->setTextAlignment(ui::TextAlignment::Center);
    line->setFont(ui::Font::systemFontOfSize(13));
    line->setTextColor(ui::Color::whiteColor());
    line->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0.25, 0.85));
    view()->addSubview(line);
    endedLine_ = line;
}

ui::Label* QXChatsViewControllerChat::endedLine() const
{
    return endedLine_.data();
}

void QXChatsViewControllerChat::dropEndedChat()
{
    const auto chat = std::exchange(endedChat_, nullptr);
    if (endedLine_) {
        endedLine_->removeFromSuperview();
        delete endedLine_.data();
    }
    if (!chat)
        return;
    handleActiveChatActiveOrLatestChange(chat);
    updateInputState();
}

void QXChatsViewControllerChat::handleActiveChatActiveOrLatestChange(const std::shared_ptr<QXChatsChat>& chat)
{
    const qsizetype page = dataSrcs_->indexOfActiveChat(chat);
    if (page == QXChatsActiveChatsDataSourcesArray::kNotFound)
        return;
    // The ended conversation on screen keeps its page until the user leaves it.
    if (chat == endedChat_) {
        removeObserverFromChat(chat);
        return;
    }
    const qsizetype current = dataSrcs_->currentChatIdx();
    if (page == current && dataSrcs_->count() > 1)
        leaveClosedPageForPage(page);
    removeObserverFromChat(chat);
    dataSrcs_->removeActiveChatAtIndex(page);
    if (dataSrcs_->currentChatIdx() > page)
        dataSrcs_->decCurrentChatIdx();
    pagesDidRemoveChatAtPage(page);
    if (dataSrcs_->count() == 0) {
        // The last page went: the screen leaves and the next chat made fills it again.
        dataSrcs_->setCurrentChatIdx(-1);
        forcePagesReload_ = true;
        // A screen under it in the module (the recent list) comes back; a chat opened on its
        // own leaves with its module for the module it was opened from.
        if (auto* module = moduleController(); module && module->viewControllers().size() > 1)
            module->popViewControllerAnimated(true);
        else if (viewVisible_)
            backPressed();
    }
}

void QXChatsViewControllerChat::handleArchivedTextsLetGo(const std::shared_ptr<QXChatsChat>& chat)
{
    // A screen not in view fetches for the chat's mark when it appears (pagesViewDidAppear), as
    // a page does when it comes into view.
    if (viewVisible_ && chat == dataSrcs_->currentChat())
        fetchArchivePageIfWanted(*chat);
}

void QXChatsViewControllerChat::keepChatsAtLogout()
{
    if (presentedViewController())
        dismissModalViewControllerAnimated(false);
}

void QXChatsViewControllerChat::fetchArchivePageIfWanted(const QXChatsChat& chat, bool settling)
{
    QXChatsActiveChatView* page = currChatView();
    if (!page)
        return;
    // Asked before the session's token came, the archive would refuse the page: the token's
    // arrival asks for it (reloadActiveChat).
    if (const auto context = this->context(); !context || context->profileAccessToken().isEmpty()) {
        archiveWaitsForToken_ = true;
        return;
    }
    if (settling)
        page->forceChatReloadFromAOL(true);
    else if (chat.shouldBeReloaded())
        page->forceChatReloadFromAOL();
    else if (!chat.lastMessage())
        page->forceChatReloadFromAOL(true);
}

std::shared_ptr<QXChatsChat> QXChatsViewControllerChat::settleShownChat()
{
    const auto chat = dataSrcs_->currentChat();
    if (!chat || !isViewLoaded() || !view()->window())
        return nullptr;
    const auto messages = chat->messages();
    const auto* module = dynamic_cast<const QXChatsModuleController*>(moduleController());
    if (std::any_of(messages.cbegin(), messages.cend(), [module](const auto& message) {
            return module ? module->mayBeSettledByArchive(*message) : message->waiting();
        }))
        fetchArchivePageIfWanted(*chat, true);
    return chat;
}

void QXChatsViewControllerChat::reloadActiveChat()
{
    // The page view that fetches the history again comes with the pages; until then the mark
    // is what a page reads when it is shown.
    for (const auto& chat : dataSrcs_->activeChats())
        if (chat->messagesCount() > 0)
            chat->setShouldBeReloaded(true);
    // A session that came back may find a text the link took with it stored by the server.
    if (!std::exchange(archiveWaitsForToken_, false)) {
        settleShownChat();
        return;
    }
    if (const auto chat = dataSrcs_->currentChat(); chat && isViewLoaded() && view()->window())
        fetchArchivePageIfWanted(*chat);
}
