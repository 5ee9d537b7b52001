/*
 * Builds the feed's addresses and opens an event by passing its address to openURL; the event
 * address extends indexURL(), so a change to the index path moves both.
 */
#include "modules/life/QXLifeCaller.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

QUrl QXLifeCaller::indexURL() const
{
    return QUrl(scheme() + QStringLiteral(":/index"));
}

QUrl QXLifeCaller::eventURLWithId(const QString& eventId) const
{
    return QUrl(indexURL().toString() + QLatin1Char('/') + kEventPathComponent + QStringLiteral("?event_id=")
                + qxStringByAddingPercentEscapes(eventId));
}

void QXLifeCaller::eventWithId(const QString& eventId)
{
    openURL(eventURLWithId(eventId));
}
