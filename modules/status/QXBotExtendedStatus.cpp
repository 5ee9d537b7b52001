/*
 * Reads the status's data text as a flag through qxBoolValue.
 */
#include "modules/status/QXBotExtendedStatus.h"

#include "modules/status/QXTextValues.h"

bool QXBotExtendedStatus::isBot() const
{
    return qxBoolValue(applicationDataAsString());
}
