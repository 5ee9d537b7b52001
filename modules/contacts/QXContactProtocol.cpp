/*
 * Builds a text that sorts contacts when compared: four digits, the weightiest criterion first,
 * then the show name. An available, unblocked favourite "Anna" gives "1111Anna".
 */
#include "modules/contacts/QXContactProtocol.h"

#include "accounts/QXStatusCodes.h"

QString QXContactSortKey(const QXContactProtocol& contact)
{
    const bool favourite = contact.flagFavourite();
    const qint32 status = contact.statusCode();
    const QString showName = contact.showName();
    QString key;
    key.reserve(4 + showName.size());
    key += favourite ? QLatin1Char('1') : QLatin1Char('2');
    // A favourite gets "1" here even with a bot's extended status.
    key += (!favourite && contact.hasBotExtendedStatus()) ? QLatin1Char('2') : QLatin1Char('1');
    key += QXStatusCodeIsAvailable(status) ? QLatin1Char('1') : QLatin1Char('2');
    key += (contact.flagBlocked() || status == 6) ? QLatin1Char('2') : QLatin1Char('1');
    key += showName.isNull() ? QStringLiteral("(null)") : showName;
    return key;
}
