#pragma once

#include "tests/app/DemoRestartSupport.h"

#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WindowHost.h"
#include "tests/peer/ArchiveService.h"

#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace app_test {

// The demo on its own data root with the chat screen as the user has it in the desktop window:
// the screen on top, the chat it shows, leaving it, a text typed and sent in it, and what its
// page and the chat's store then hold.
class DemoChatScreenTest : public DemoRestartTest {
protected:
    void TearDown() override
    {
        host.reset();
        DemoRestartTest::TearDown();
    }
    // The desktop window up and active, as the client has it.
    void showWindow()
    {
        host = std::make_unique<ui::WindowHost>();
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // Signed in, the desktop window up over "Ostatnie", and the chat with `number` open.
    void signInWithChatOpen(qint64 number, std::shared_ptr<QXChatsChat>& chat)
    {
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        ASSERT_NO_FATAL_FAILURE(showWindow());
        ASSERT_TRUE(recentList());
        chat = openChatWith(number);
        ASSERT_TRUE(chat);
    }
    std::shared_ptr<QXChatsChat> openChatWith(qint64 number)
    {
        QXChatsCaller::caller()->activeChatWithInterlocutor(number);
        ui::TestDriver::layout();
        return openedChat(QStringLiteral("p") + QString::number(number));
    }
    // The text typed into the open chat's field and sent with Return (ASCII only: the test
    // keyboard types no other letters).
    void typeAndSend(const QString& text)
    {
        const auto screen = chatScreen();
        ASSERT_TRUE(host && screen && screen->inputView());
        ui::TextField* field = screen->inputView()->textField();
        ASSERT_TRUE(field->becomeFirstResponder());
        QTest::keyClicks(host.get(), text);
        ASSERT_EQ(field->text(), text);
        QTest::keyClick(host.get(), Qt::Key_Return);
        ASSERT_TRUE(field->text().isEmpty());
    }
    // The rows of the open chat's page holding `body`; -1 without a page.
    qsizetype rowsOnPage(const QString& body) const
    {
        const auto screen = chatScreen();
        const auto page = screen ? screen->currChatView() : nullptr;
        const auto list = page ? page->dataSource() : nullptr;
        if (!list)
            return -1;
        return std::count_if(list->messages().cbegin(), list->messages().cend(), [&](const auto& m) { return m->body() == body; });
    }
    static std::vector<std::shared_ptr<QXChatsMessage>> storedTexts(const std::shared_ptr<QXChatsChat>& chat, const QString& body)
    {
        std::vector<std::shared_ptr<QXChatsMessage>> out;
        for (const auto& message : chat->messagesByOrder())
            if (message->body() == body)
                out.push_back(message);
        return out;
    }
    // The chat's texts with their delivery, for a failure's message.
    static std::string described(const std::shared_ptr<QXChatsChat>& chat)
    {
        QStringList out;
        for (const auto& m : chat->messagesByOrder())
            out << QStringLiteral("%1[acked %2 waiting %3 id %4]").arg(m->body()).arg(m->acked()).arg(m->waiting()).arg(m->messageId());
        return out.join(QStringLiteral(" | ")).toStdString();
    }
    bool archived(qint64 partner, const QString& body)
    {
        const auto history = demo->archive().history(QString::number(partner));
        return std::any_of(history.cbegin(), history.cend(), [&](const auto& entry) { return entry.content == body; });
    }
    std::shared_ptr<QXChatsModuleController> chatsModule() const
    {
        return std::dynamic_pointer_cast<QXChatsModuleController>(delegate->modalModuleController());
    }
    std::shared_ptr<QXChatsViewControllerChat> chatScreen() const
    {
        const auto module = chatsModule();
        return module ? std::dynamic_pointer_cast<QXChatsViewControllerChat>(module->topViewController()) : nullptr;
    }
    // The chat the chat screen shows, once it shows the conversation.
    std::shared_ptr<QXChatsChat> openedChat(const QString& conversation)
    {
        std::shared_ptr<QXChatsChat> shown;
        EXPECT_TRUE(qxtest::runUntil([&] {
            const auto screen = chatScreen();
            shown = screen && screen->dataSrcs() ? screen->dataSrcs()->currentChat() : nullptr;
            return shown && shown->conversationKey() == conversation;
        })) << conversation.toStdString();
        return shown;
    }
    // The chat screen closed with its back button, as the user leaves it.
    void leaveChat()
    {
        if (const auto module = chatsModule())
            module->backPressed();
        ASSERT_TRUE(qxtest::runUntil([&] { return delegate->modalModuleController() == nullptr; }));
    }
    void sendInOpenChat(const std::shared_ptr<QXChatsChat>& chat, const QString& text)
    {
        const auto me = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(own().toLongLong(), *context());
        ASSERT_TRUE(chatsModule()->sendInChatPlainTextMessageFrom(chat, text, me));
    }

    std::unique_ptr<ui::WindowHost> host;
};

} // namespace app_test
