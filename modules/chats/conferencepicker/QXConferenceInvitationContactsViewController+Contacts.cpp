#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"

#include "modules/chats/QXConference.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/list/QXContactsSorting.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXStatusCodes.h"
#include "platform/ui/IndexedCollation.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

namespace {

using PickerContact = QXConferenceInvitationContactsViewController::Contact;

// A contact's place in the picker's order: four marks (favourites first, people before bots,
// available before the rest, blocked contacts and status 6 last), then the name in the locale's
// collation ("(null)" for none). The marks are one-character digits ahead of the name in the
// text the order is defined on; a collation decides on them before anything after them, so
// comparing them apart from the name gives the same order without building that text.
struct PickerSortEntry {
    int marks;
    QCollatorSortKey name;
    QChar sectionMark;
    PickerContact* contact;

    bool operator<(const PickerSortEntry& other) const
    {
        return marks != other.marks ? marks < other.marks : name.compare(other.name) < 0;
    }
};

// `botByFlag`: the contact's bot flag stands for the bot status, so that a contact put back
// among the others keeps its place even before its bot status has arrived.
PickerSortEntry pickerSortEntry(const QCollator& collator, PickerContact& contact, qint64 number, bool botByFlag)
{
    const bool favourite = contact->flagFavourite();
    const qint32 status = contact->statusCode();
    const bool bot = !favourite && (botByFlag ? contact->flagBot() : contact->hasBotExtendedStatus());
    const QString name = contact->showName();
    const int marks = (favourite ? 0 : 8) | (bot ? 4 : 0) | (QXStatusCodeIsAvailable(status) ? 0 : 2)
                      | ((contact->flagBlocked() || status == 6) ? 1 : 0);
    // The section goes by the lower-cased name's first character, the number's without a name.
    const QChar sectionMark = (name.isEmpty() ? QString::number(number) : name).front().toLower();
    PickerSortEntry entry{marks, collator.sortKey(name.isNull() ? QStringLiteral("(null)") : name), sectionMark, &contact};
    return entry;
}

// The stored number with one look-up (the accessor makes two); the whole list is read at once.
std::optional<qint64> pickerNumberOf(const QXContactDataModel& contact)
{
    static const QString key = QStringLiteral("uin");
    const QVariant value = contact.primitiveValueForKey(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

} // namespace

void QXConferenceInvitationContactsViewController::setContacts(const Contacts& contacts)
{
    contacts_ = contacts;
    QXSortContactsByCompare(contacts_);
}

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
    const qsizetype section = place->section() - kFirstContactSection;
    if (section < 0 || section >= qsizetype(contactSections_.size()))
        return {};
    Contacts& contacts = contactSections_[std::size_t(section)];
    contacts.push_back(contact);
    const QCollator collator = ui::IndexedCollation::nameCollator();
    std::vector<PickerSortEntry> entries;
    entries.reserve(contacts.size());
    for (Contact& each : contacts)
        entries.push_back(pickerSortEntry(collator, each, each->uin().value_or(0), true));
    std::stable_sort(entries.begin(), entries.end());
    Contacts sorted;
    sorted.reserve(entries.size());
    for (const PickerSortEntry& entry : entries)
        sorted.push_back(*entry.contact);
    contacts = std::move(sorted);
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
    for (qint64 member : interlocutors())
        leftOut.insert(member);
    for (qint64 number : added_)
        leftOut.insert(number);

    // Each contact's number and marks are read once; leaving contacts out before sorting gives
    // the same order.
    const QCollator collator = ui::IndexedCollation::nameCollator();
    std::vector<PickerSortEntry> entries;
    entries.reserve(all.size());
    for (Contact& contact : all) {
        const std::optional<qint64> uin = pickerNumberOf(*contact);
        if (uin && !leftOut.contains(*uin))
            entries.push_back(pickerSortEntry(collator, contact, *uin, false));
    }
    std::stable_sort(entries.begin(), entries.end());

    contacts_.clear();
    contacts_.reserve(entries.size());
    contactSections_.clear();
    rememberedPlaces_.clear(); // they point into the sections cut before
    QChar previous;
    for (const PickerSortEntry& entry : entries) {
        const QChar mark = entry.sectionMark;
        const bool joins = !contactSections_.empty() && (mark == previous || (mark.isDigit() && previous.isDigit()));
        if (!joins)
            contactSections_.emplace_back();
        contacts_.push_back(*entry.contact);
        contactSections_.back().push_back(std::move(*entry.contact));
        previous = mark;
    }
}
