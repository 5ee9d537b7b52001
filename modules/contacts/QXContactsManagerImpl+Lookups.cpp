// Look-ups over the profile's list.
#include "modules/contacts/QXContactsManagerImpl.h"

#include "modules/contacts/QXContactAttribute.h"
#include "modules/contacts/QXContactAttributeType.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactorModel.h"
#include "modules/contacts/QXContactsManagerDataModel.h"

#include "platform/foundation/Log.h"
#include "platform/store/Context.h"
#include "platform/store/FetchRequest.h"

#include <unordered_set>

// Answers look-ups over the profile's list in three ways: by walking the contacts in memory, by
// asking the list's data model for numbers, and by running a store query for typed text. Without a
// list, the number and text look-ups give an empty result instead of failing. The methods change
// nothing on the contacts.
QXContactsManager::Contacts QXContactsManagerImpl::contactsWithValidUin()
{
    Contacts found;
    for (const auto& contact : contacts()) {
        if (contact->uin())
            found.push_back(contact);
    }
    return found;
}

QXContactsManager::Contacts QXContactsManagerImpl::contactWithUin(qint64 uin)
{
    const auto list = dataModel();
    return list ? list->contactsWithUin(uin) : Contacts();
}

QXContactsManager::Contacts QXContactsManagerImpl::contactsWithUins(const QSet<qint64>& uins)
{
    const auto list = dataModel();
    return list ? list->contactsWithUins(uins) : Contacts();
}

QXContactsManager::Contacts QXContactsManagerImpl::contactWithCid(qint64 cid)
{
    // A cid is optional, and a contact without one equals no number, not even 0, so contacts still
    // lacking a cid are never found here.
    Contacts found;
    for (const auto& contact : contacts()) {
        if (contact->cid() == cid)
            found.push_back(contact);
    }
    return found;
}

QXContactsManager::Contacts QXContactsManagerImpl::contactsWithQuery(const QString& text)
{
    const auto list = dataModel();
    if (!list || !managedObjectContext_)
        return {};
    // The typed "*" and "?" stay wildcards; the escape character is the one thing taken
    // literally. The pattern reaches the store as a bound value, compared with case and
    // diacritics folded on both sides.
    QString typed = text;
    typed.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // The added stars make the search match anywhere in the value: "an?a" becomes "*an?a*". Empty
    // text gives "**", which narrows nothing.
    const QString pattern = QLatin1Char('*') + typed + QLatin1Char('*');
    const auto folded = store::ComparisonOption::CaseInsensitive | store::ComparisonOption::DiacriticInsensitive;
    store::FetchRequest request(QXContactorModel::kAttributeEntity);
    // The query runs over attribute rows, not contacts. Each type is tied to its own value test,
    // so text in other attributes cannot match, and the first condition keeps out contacts that
    // are not on this list.
    request.setPredicate(store::key(QStringLiteral("contact.contactsManager")) == list
                         && ((store::key(QStringLiteral("type")) == kQXContactAttributeTypeShowName
                              && store::like(store::key(QStringLiteral("value")), pattern, folded))
                             || (store::key(QStringLiteral("type")) == kQXContactAttributeTypeQXNumber
                                 && store::like(store::key(QStringLiteral("value")), pattern, folded))));
    // Loads the contacts along with the rows, since the loop below asks every row for its contact.
    request.setRelationshipKeyPathsForPrefetching({QStringLiteral("contact")});
    const store::FetchResult fetched = managedObjectContext_->executeFetchRequest(request);
    // A failed fetch is logged and then looks to the caller like a search without matches.
    if (!fetched) {
        qCWarning(lcQXStore) << "searching the contact list failed:" << fetched.error->debugDescription();
        return {};
    }
    Contacts found;
    // A contact can match by both name and number: "12" finds the name "Anna 12" and the number
    // 5123 as two rows, yet the contact is added once, at its first row.
    std::unordered_set<const QXContactDataModel*> seen;
    for (const auto& attribute : fetched.objectsAs<QXContactAttribute>()) {
        const auto contact = attribute->contact();
        if (contact && seen.insert(contact.get()).second)
            found.push_back(contact);
    }
    return found;
}

QSet<qint64> QXContactsManagerImpl::contactUins()
{
    QSet<qint64> uins;
    for (const auto& contact : contacts()) {
        // Tests whether a number is present, not its value. Contacts sharing a number yield one
        // entry, so the set can be smaller than the result of contactsWithValidUin.
        if (const auto uin = contact->uin())
            uins.insert(*uin);
    }
    return uins;
}

QSet<QString> QXContactsManagerImpl::contactStringUins()
{
    QSet<QString> uins;
    for (const auto& contact : contacts()) {
        // The same numbers as contactUins, in plain decimal text.
        if (const auto uin = contact->uin())
            uins.insert(QString::number(*uin));
    }
    return uins;
}
