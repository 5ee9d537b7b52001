#include "modules/chats/oldcells/QXChatsMessagesTableViewCell.h"

#include "platform/ui/Device.h"

#include <QVersionNumber>

QString QXChatsMessagesTableViewCell::bestImplementation()
{
    const QVersionNumber system = QVersionNumber::fromString(ui::Device::currentDevice().systemVersion());
    if (QVersionNumber::compare(system, QVersionNumber(3, 2)) < 0)
        return QStringLiteral("QXChatsMessagesCGTableViewCell");
    return QStringLiteral("QXChatsMessagesCTTableViewCell");
}
