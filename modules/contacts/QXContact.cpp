#include "modules/contacts/QXContact.h"

#include <QCollator>

int QXContact::compare(const QXContact& other) const
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int order = collator.compare(showName_, other.showName_);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
