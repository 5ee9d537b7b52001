/*
 * Shared fixture for tests of a chat's message list. It builds on the messages fixture's context,
 * clock and window and adds helpers used in this order: chatWith() finds or makes a chat,
 * message() stores texts at its end, and makeList() builds the data source over that chat and
 * hands it to the table. Calling makeList() again replaces the list, which lets a test see what
 * the chat itself would show.
 */
#pragma once

#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"
#include "modules/edisc/QXEdiscManager.h"

#include "platform/ui/Application.h"

#include <QList>
#include <QUrl>

namespace chatlist_test {

using namespace messages_test;

// The profile (number kOwn) with the chats module, a key window holding a 320 x 400 message
// table, and the application's URL opener recording instead of launching anything.
class ChatListTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        profile->setQxId(QString::number(kOwn));
        ui::Application::sharedApplication().setURLOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        table = new QXTableViewWithPinchRecognition(QRectF(0, 0, 320, 400));
        window->addSubview(table);
    }
    void TearDown() override
    {
        // The opener set in SetUp captures this fixture, so the shared application must drop it
        // before the fixture dies.
        ui::Application::sharedApplication().setURLOpener({});
        // The list was built on the module and the module on the context, so they are released in
        // that order, ahead of the base teardown.
        list.reset();
        module.reset();
        MessagesTest::TearDown();
    }
    void extraMakers(QXContextMemberMakers& makers) override { QXEdiscManager::registerMemberMaker(makers); }

    std::shared_ptr<QXChatsChat> chatWith(qint64 number)
    {
        const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context);
        return QXChatsChat::activeChatWithInterlocutorsInContext({person}, *context);
    }
    // A stored message of the chat, `seconds` after the clock's now.
    std::shared_ptr<QXChatsMessage> message(const std::shared_ptr<QXChatsChat>& chat, qint64 author, const QString& body,
                                            bool read = true, int seconds = 0)
    {
        auto made = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
        // Read before the new text is linked in: its order is one past the last one's, or 0 in an
        // empty chat. A negative `seconds` makes the time earlier but not the order, so the two
        // can disagree.
        const auto last = chat->lastMessage();
        made->setBody(body);
        made->setRead(read);
        made->setAcked(true);
        made->setOrder(last ? last->order() + 1 : 0);
        made->setTimestamp(clock->now().addSecs(seconds));
        made->setInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(author, *context));
        made->setChat(chat);
        if (!chat->firstMessage())
            chat->setFirstMessage(made);
        chat->setLastMessage(made);
        return made;
    }
    // The list of the chat's page, shown in the table.
    void makeList(const std::shared_ptr<QXChatsChat>& chat)
    {
        // The module is made with the first list and kept, so later lists of the same test share
        // it.
        if (!module)
            module = QXModuleController::initWithContext<QXChatsModuleController>(context);
        list = QXChatsActiveChatTableViewDataSource::initWithContactsManagerModuleControllerActiveChatLatestChatTag(
            context->interlocutorsManager(), module, chat, nullptr, 0);
        table->setDataSource(list);
    }

    QXTableViewWithPinchRecognition* table = nullptr;
    std::shared_ptr<QXChatsModuleController> module;
    std::shared_ptr<QXChatsActiveChatTableViewDataSource> list;
    QList<QUrl> opened;
};

} // namespace chatlist_test
