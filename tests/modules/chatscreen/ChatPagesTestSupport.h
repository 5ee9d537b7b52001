#pragma once

#include "tests/modules/chats/MessagesTestSupport.h"
#include "tests/modules/chatscreen/KeyboardNotice.h"

#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXChatsActiveChatPageControl.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "modules/contacts/list/QXStatusView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"

namespace chatpages_test {

using namespace messages_test;

// The chat screen on top of the chats module in the key window, over one-to-one chats made
// here, the newest first as the pages go.
class ChatPagesTest : public MessagesTest {
protected:
    void TearDown() override
    {
        closeScreen();
        MessagesTest::TearDown();
    }
    void extraMakers(QXContextMemberMakers& makers) override
    {
        QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    }

    // A new active chat with the number; it becomes page 0.
    std::shared_ptr<QXChatsChat> chatWith(qint64 number)
    {
        clock->advance(fnd::seconds(1));
        return QXChatsChat::activeChatWithInterlocutorsInContext(
            QXChatsQXInterlocutor::interlocutorsWithQXNumbersAsStringInContext(QString::number(number), *context), *context);
    }
    // Chats with first, first + 1, …; the last made is page 0.
    std::vector<std::shared_ptr<QXChatsChat>> makeChats(int count, qint64 first = 100001)
    {
        std::vector<std::shared_ptr<QXChatsChat>> chats;
        for (int i = 0; i < count; ++i)
            chats.push_back(chatWith(first + i));
        return chats;
    }
    // A text from the chat's partner (or the given number) at `at`.
    std::shared_ptr<QXChatsMessage> say(const std::shared_ptr<QXChatsChat>& chat, const QString& text, const QDateTime& at,
                                        bool read = true, std::optional<qint64> from = std::nullopt)
    {
        auto message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
        message->setBody(text);
        message->setTimestamp(at);
        message->setRead(read);
        const qint64 number = from.value_or(chat->interlocutors().empty() ? kAla : partnerOf(chat));
        message->setInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context));
        chat->appendMessage(message);
        return message;
    }
    // `count` texts, a minute apart, each long enough for a few lines.
    void fill(const std::shared_ptr<QXChatsChat>& chat, int count)
    {
        const QDateTime start = fnd::Clock::shared()->now().addSecs(-3600);
        for (int i = 0; i < count; ++i)
            say(chat, QStringLiteral("Wiadomość numer %1, dość długa, żeby zająć więcej niż jeden wiersz na stronie").arg(i),
                start.addSecs(60 * i));
    }
    static qint64 partnerOf(const std::shared_ptr<QXChatsChat>& chat)
    {
        const QString numbers = QXChatsQXInterlocutor::qxNumbersAsStringWithInterlocutors(chat->interlocutors());
        return numbers.section(QLatin1Char('+'), 0, 0).toLongLong();
    }

    void openScreen(qsizetype page = 0)
    {
        module = QXModuleController::initWithContext<QXChatsModuleController>(context);
        screen = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(context);
        if (page > 0)
            screen->scrollToChatAtPageAnimated(page, false);
        module->pushViewControllerAnimated(screen, false);
        window->setRootViewController(module);
        ui::TestDriver::layout();
    }
    void closeScreen()
    {
        if (window)
            window->setRootViewController(nullptr);
        screen.reset();
        module.reset();
    }

    void postKeyboard(const QString& name) { chatscreen_test::postKeyboardNotice(*window, name); }
    static constexpr qreal kKeyboard = chatscreen_test::kKeyboardHeight;

    std::shared_ptr<QXChatsActiveChatsDataSourcesArray> pages() const { return screen->dataSrcs(); }
    qsizetype current() const { return pages()->currentChatIdx(); }
    qreal pageWidth() const { return screen->horizScrollView()->bounds().width(); }
    // The chat a page view shows, or none.
    static std::shared_ptr<QXChatsChat> chatIn(QXChatsActiveChatView* view)
    {
        return view && !view->isHidden() && view->dataSource() ? view->dataSource()->activeChat() : nullptr;
    }
    QXTableViewWithPinchRecognition* table() const { return screen->currChatView()->tableView(); }
    // How far the end of the current list is below the table's bottom edge.
    qreal distanceToEnd() const
    {
        return table()->contentSize().height() - table()->bounds().height() - table()->contentOffset().y();
    }
    // Scrolls the current table by the user's hand (the wheel), as only such a scroll is a
    // place the page keeps.
    void scrollTableTo(qreal y) { table()->scrollByUser(QPointF(0, y - table()->contentOffset().y())); }
    qsizetype lastVisibleRow() const
    {
        const auto rows = table()->indexPathsForVisibleRows();
        return rows.isEmpty() ? -1 : rows.last().row();
    }

    std::shared_ptr<QXChatsModuleController> module;
    std::shared_ptr<QXChatsViewControllerChat> screen;
};

} // namespace chatpages_test
