/*
 * Keeps the two sides of the choice in step: the chosen numbers in receivers_ and the remaining
 * contacts in sections_. The old path of a chosen contact waits in defaultIndexPaths_ until
 * restoreContact uses it to put the contact back. reloadContacts cuts the sections afresh from the
 * contacts manager and forgets those paths.
 */
#include "modules/webapps/QXExternalAppsNotificationContactsViewController.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/list/QXContactsPickerSections.h"

#include "accounts/QXContextMutable.h"

#include <QSet>

#include <algorithm>

QXExternalAppsNotificationContactsViewController::Contacts QXExternalAppsNotificationContactsViewController::contacts() const
{
    Contacts all;
    for (const Contacts& section : sections_)
        all.insert(all.end(), section.begin(), section.end());
    return all;
}

// A number already chosen is not added again, so the row answered is then its existing one.
qsizetype QXExternalAppsNotificationContactsViewController::addInterlocutor(qint64 number)
{
    if (!receivers_.contains(number))
        receivers_ << number;
    updateDoneButton();
    return receivers_.indexOf(number);
}

std::optional<qint64> QXExternalAppsNotificationContactsViewController::removeInterlocutorAtIndex(qsizetype row)
{
    if (row < 0 || row >= receivers_.size())
        return std::nullopt;
    const qint64 number = receivers_.takeAt(row);
    updateDoneButton();
    return number;
}

// Null when there is no context or manager, or when the number is not found; callers must be ready
// for that.
QXExternalAppsNotificationContactsViewController::Contact
QXExternalAppsNotificationContactsViewController::contactWithUin(qint64 number) const
{
    const auto manager = context() ? context()->contactsManager() : nullptr;
    if (!manager)
        return nullptr;
    const auto found = manager->contactWithUin(number);
    return found.empty() ? nullptr : found.front();
}

ui::IndexPath QXExternalAppsNotificationContactsViewController::restoreContact(const Contact& contact)
{
    if (!contact)
        return {};
    const auto place = defaultIndexPaths_.constFind(contact->uinString());
    if (place == defaultIndexPaths_.cend())
        return {};
    // Path sections count the recipients first, so path section 3 is sections_[2].
    const qsizetype index = place->section() - kFirstContactSection;
    if (index < 0 || index >= qsizetype(sections_.size()))
        return {};
    Contacts& section = sections_[std::size_t(index)];
    // The comparison is by pointer: the same contact object is not listed twice.
    if (std::find(section.begin(), section.end(), contact) == section.end())
        section.push_back(contact);
    QXContactsPickerSections::sortSection(section);
    // The remembered place is used up; choosing the contact again records a new one.
    defaultIndexPaths_.erase(place);
    // Where the sort put it, which is where the table must show it: its remembered row only
    // while the section is as it was.
    const auto at = std::find(section.begin(), section.end(), contact);
    return ui::IndexPath(qsizetype(at - section.begin()), kFirstContactSection + index);
}

void QXExternalAppsNotificationContactsViewController::reloadContacts()
{
    const auto manager = context() ? context()->contactsManager() : nullptr;
    QSet<qint64> chosen;
    for (qint64 number : receivers_)
        chosen.insert(number);
    sections_ = QXContactsPickerSections::sortAndCut(manager ? manager->contacts() : Contacts(), chosen);
    defaultIndexPaths_.clear(); // they point into the sections cut before
}
