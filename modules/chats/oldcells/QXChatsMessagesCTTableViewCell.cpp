#include "modules/chats/oldcells/QXChatsMessagesCTTableViewCell.h"

std::shared_ptr<QXChatsMessagesCTRunDelegate> QXChatsMessagesCTTableViewCell::emotWithImage(const ui::Image& image)
{
    return std::make_shared<QXChatsMessagesCTRunDelegate>(image);
}

std::shared_ptr<QXChatsMessagesCTPreparedMessage> QXChatsMessagesCTTableViewCell::prepareMessage(const QString& message)
{
    return std::make_shared<QXChatsMessagesCTPreparedMessage>(message, QRegularExpression(), QHash<QString, ui::Image>());
}

std::shared_ptr<QXChatsMessagesCTPreparedMessage> QXChatsMessagesCTTableViewCell::prepareMessageWithEmotsRegexEmotsDict(
    const QString& message, const QRegularExpression& emotsRegex, const QHash<QString, ui::Image>& emotsDict)
{
    return std::make_shared<QXChatsMessagesCTPreparedMessage>(message, emotsRegex, emotsDict);
}
