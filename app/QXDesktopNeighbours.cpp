#include "app/QXDesktopNeighbours.h"

#include "accounts/QXContextMutable.h"
#include "modules/chats/QXChatsCaller.h"
#include "modules/contacts/QXContactsManager.h"

QUrl QXDesktopNeighbours::chatURLWithInterlocutorAndMessage(qint64 number, const QString& message)
{
    const auto caller = QXChatsCaller::caller();
    if (!caller)
        return {};
    const QVariantList interlocutors{number};
    return message.isEmpty() ? caller->activeChatURLWithInterlocutors(interlocutors)
                             : caller->activeChatURLWithInterlocutorsAndMessage(interlocutors, message);
}

bool QXDesktopNeighbours::contactExistsWithNumber(const std::shared_ptr<QXContextMutable>& context, qint64 number)
{
    const auto contacts = context ? context->contactsManager() : nullptr;
    return contacts && !contacts->contactWithUin(number).empty();
}

void QXDesktopNeighbours::bufferContactStatusChanges(const std::shared_ptr<QXContextMutable>& context)
{
    if (const auto contacts = context ? context->contactsManager() : nullptr)
        contacts->bufferStatusChangesUntilNotifingServer();
}
