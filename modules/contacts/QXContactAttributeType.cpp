#include "modules/contacts/QXContactAttributeType.h"

bool QXContactAttributeTypeIsLocal(const QString& type)
{
    return type.startsWith(QLatin1Char('_'));
}

bool QXContactAttributeTypeIsExported(const QString& type)
{
    return !QXContactAttributeTypeIsLocal(type) || QXContactAttributeTypeGroupId(type) != 0;
}

qint64 QXContactAttributeTypeGroupId(const QString& type)
{
    if (type == kQXContactAttributeTypeFlagBlocked)
        return kQXContactGroupBlocked;
    if (type == kQXContactAttributeTypeFlagFavourite)
        return kQXContactGroupFavourites;
    if (type == kQXContactAttributeTypeFlagBot)
        return kQXContactGroupBots;
    return 0;
}
