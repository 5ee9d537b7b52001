/*
 * Builds the texts shown for an event: both models pass their own template, `message()` or
 * `format()`, with the event map to one shared placeholder expander.
 */
#include "accounts/catalog/QXModuleNotificationAlertModel.h"
#include "accounts/catalog/QXModuleNotificationModel.h"

#include "Framework/QXFramework/QXCategories/NSDictionary+QXCategories.h"

QString QXModuleNotificationModel::formattedMessge(const QVariantMap& event) const
{
    return qxStringByExpandingPlaceholders(message(), event);
}

QString QXModuleNotificationAlertModel::alertMessageForEvent(const QVariantMap& event) const
{
    return qxStringByExpandingPlaceholders(format(), event);
}
