/*
 * Builds the message list of one chat page: it finds the interlocutor of the own number, starts
 * the list and fills it from the active chat, if there is one.
 */
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"

std::shared_ptr<QXChatsActiveChatTableViewDataSource>
QXChatsActiveChatTableViewDataSource::initWithContactsManagerModuleControllerActiveChatLatestChatTag(
    std::weak_ptr<QXChatsInterlocutorContactManager> contactsManager, std::weak_ptr<QXChatsModuleController> moduleController,
    const std::shared_ptr<QXChatsChat>& activeChat, const std::shared_ptr<QXChatsChat>&, qsizetype tag)
{
    // Stays null without a module, context or profile; unread messages then count as waiting
    // whoever wrote them.
    std::shared_ptr<QXChatsQXInterlocutor> me;
    if (const auto module = moduleController.lock())
        if (const auto& context = module->context(); context && context->profile())
            me = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(context->profile()->qxId().toLongLong(),
                                                                                   *context);
    std::shared_ptr<QXChatsActiveChatTableViewDataSource> list(
        new QXChatsActiveChatTableViewDataSource(std::move(contactsManager), std::move(moduleController), std::move(me)));
    // The shared pointer must exist by now, as start() takes a weak pointer from it.
    list->start();
    if (activeChat) {
        list->activeChat_ = activeChat;
        // With no table to reload, this call posts the change notification instead.
        list->tableViewSetMessages(nullptr, activeChat->messagesByOrder());
    }
    list->tag_ = tag;
    return list;
}
