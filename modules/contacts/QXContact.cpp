/*
 * Orders two contacts by show name with the name collator, giving exactly -1, 0 or 1.
 */
#include "modules/contacts/QXContact.h"

#include "platform/ui/IndexedCollation.h"

#include <QCollator>

int QXContact::compare(const QXContact& other) const
{
    const QCollator collator = ui::IndexedCollation::nameCollator();
    const int order = collator.compare(showName_, other.showName_);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
