/*
 * Answers reads by key of the contact list and its readiness through the virtual getters, so a
 * subclass's own values are what a reader gets; other keys go to the base class.
 */
#include "modules/contacts/QXContactsManager.h"

#include "modules/contacts/QXContactDataModel.h"

#include <QVariantList>

QVariant QXContactsManager::valueForKey(const QString& key) const
{
    if (key == QLatin1String("contacts")) {
        QVariantList list;
        for (const auto& contact : const_cast<QXContactsManager*>(this)->contacts())
            list.append(fnd::variantFromObject(contact));
        return list;
    }
    if (key == QLatin1String("dataReady"))
        return isDataReady();
    return Observable::valueForKey(key);
}
