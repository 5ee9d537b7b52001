/*
 * Tells attribute types apart by their text: prefixes mark the local and base types, and a fixed
 * mapping gives the group flags their groups.
 */
#include "modules/contacts/QXContactAttributeType.h"

#include "modules/status/QXTextValues.h"

bool QXContactAttributeTypeIsLocal(const QString& type)
{
    return type.startsWith(QLatin1Char('_'));
}

bool QXContactAttributeTypeIsExported(const QString& type)
{
    // The group flags begin with "_" too, so being local does not rule a type out: "_FlagBot" is
    // exported, "_PrevFlagBot" is not.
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

QString QXContactAttributeTypeBaseOf(const QString& type)
{
    return kQXContactAttributeTypeBasePrefix + type;
}

bool QXContactAttributeTypeIsBase(const QString& type)
{
    return type.startsWith(kQXContactAttributeTypeBasePrefix);
}

bool QXContactAttributeValuesEqual(const QString& type, const std::optional<QString>& a, const std::optional<QString>& b)
{
    // The "_Prev" flags are not listed here and so are compared as texts.
    if (QXContactAttributeTypeGroupId(type) != 0 || type == kQXContactAttributeTypeFlagFriend
        || type == kQXContactAttributeTypeNoArchive)
        return (a && qxBoolValue(*a)) == (b && qxBoolValue(*b));
    return a.value_or(QString()) == b.value_or(QString());
}
