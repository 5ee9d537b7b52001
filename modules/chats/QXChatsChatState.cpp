#include "modules/chats/QXChatsChatState.h"

#include "modules/chats/QXChatsChat.h"

#include "platform/foundation/StringTable.h"
#include "platform/store/Errors.h"

std::shared_ptr<QXChatsChat> QXChatsChatState::chat() const
{
    return objectForKeyAs<QXChatsChat>(QStringLiteral("chat"));
}

void QXChatsChatState::setChat(const std::shared_ptr<QXChatsChat>& chat)
{
    setObjectForKey(chat, QStringLiteral("chat"));
}

std::optional<bool> QXChatsChatState::active() const
{
    const QVariant value = valueForKey(QStringLiteral("active"));
    if (value.isNull())
        return std::nullopt;
    return value.toBool();
}

void QXChatsChatState::setActive(std::optional<bool> active)
{
    setValueForKey(active ? QVariant(*active) : QVariant(), QStringLiteral("active"));
}

bool QXChatsChatState::validateForInsert(std::optional<fnd::Error>& error)
{
    bool valid = QXProfileManagedObject::validateForInsert(error);
    if (objectIDForKey(QStringLiteral("chat")).isNull()) {
        const QString reason = fnd::StringTable::main().lookup(kChatMissingReason);
        store::appendValidationError(error, fnd::Error(kErrorDomain, kErrorChatMissing, reason,
                                                       {{kFailureReasonKey, reason},
                                                        {store::kValidationObjectKey, objectID().URIRepresentation()}}));
        valid = false;
    }
    return valid;
}
