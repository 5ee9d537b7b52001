/*
 * Keeps the picker's people in three groups: the present members, read from the conference on each
 * call; the numbers added on this visit; and the remaining contacts, cut into sections.
 * reloadContacts rebuilds the sections without the first two groups, while restoreContact puts a
 * single contact back using the place remembered when it was tapped. contacts_ is a flat list of
 * the same people as the sections, so changes to one have to be matched in the other.
 */
#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"

#include "modules/chats/QXConference.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/list/QXContactsPickerSections.h"
#include "modules/contacts/list/QXContactsSorting.h"

#include "accounts/QXContextMutable.h"

#include <QSet>

#include <algorithm>

// Replaces the flat list only; contactSections_, from which the table takes its rows, stays as it
// is.
void QXConferenceInvitationContactsViewController::setContacts(const Contacts& contacts)
{
    contacts_ = contacts;
    QXSortContactsByCompare(contacts_);
}

// Empty for a new conference, without a context or controller, and when the controller does not
// find the id.
QList<qint64> QXConferenceInvitationContactsViewController::interlocutors() const
{
    const auto messages = context() ? context()->messagesController() : nullptr;
    const auto conference = messages && !isNewConference() ? messages->conferenceForIdString(conferenceId_) : nullptr;
    QList<qint64> members;
    if (conference)
        for (qint64 user : conference->users())
            members << user;
    return members;
}

qsizetype QXConferenceInvitationContactsViewController::addInterlocutor(qint64 number)
{
    // A number already present is not added again; the answer is then the index it already has.
    if (!added_.contains(number))
        added_ << number;
    updateDoneButton();
    return added_.indexOf(number);
}

std::optional<qint64> QXConferenceInvitationContactsViewController::removeAddedInterlocutorAtIndex(qsizetype index)
{
    if (index < 0 || index >= added_.size())
        return std::nullopt;
    const qint64 number = added_.takeAt(index);
    updateDoneButton();
    return number;
}

QXConferenceInvitationContactsViewController::Contact QXConferenceInvitationContactsViewController::contactWithUin(qint64 number) const
{
    const auto manager = context() ? context()->contactsManager() : nullptr;
    if (!manager)
        return nullptr;
    const auto found = manager->contactWithUin(number);
    return found.empty() ? nullptr : found.front();
}

ui::IndexPath QXConferenceInvitationContactsViewController::restoreContact(qint64 number)
{
    const Contact contact = contactWithUin(number);
    if (!contact)
        return {};
    const auto place = rememberedPlaces_.constFind(contact->uinString());
    if (place == rememberedPlaces_.cend())
        return {};
    // Remembered paths count the table's sections, so section 5 means contactSections_[3]. The
    // remembered row is not used, since other contacts may have left or returned meanwhile.
    const qsizetype section = place->section() - kFirstContactSection;
    if (section < 0 || section >= qsizetype(contactSections_.size()))
        return {};
    Contacts& contacts = contactSections_[std::size_t(section)];
    contacts.push_back(contact);
    // The bot flag stands for the bot status, so that a contact put back among the others keeps
    // its place even before its bot status has arrived.
    QXContactsPickerSections::sortSection(contacts, true);
    // Appended without sorting: the order on screen comes from the section, not from this list.
    contacts_.push_back(contact);
    // Where the re-sort put it, which is where the table must show it.
    const auto at = std::find(contacts.begin(), contacts.end(), contact);
    return ui::IndexPath(qsizetype(at - contacts.begin()), place->section());
}

void QXConferenceInvitationContactsViewController::reloadContacts()
{
    const auto manager = context() ? context()->contactsManager() : nullptr;
    Contacts all = manager ? manager->contacts() : Contacts();

    QSet<qint64> leftOut;
    // Members and added people already have rows in the two upper sections, so they are kept out
    // of the contact sections to avoid showing anyone twice.
    for (qint64 member : interlocutors())
        leftOut.insert(member);
    for (qint64 number : added_)
        leftOut.insert(number);

    contactSections_ = QXContactsPickerSections::sortAndCut(all, leftOut);
    rememberedPlaces_.clear(); // they point into the sections cut before
    contacts_.clear();
    for (const Contacts& section : contactSections_)
        contacts_.insert(contacts_.end(), section.begin(), section.end());
}
