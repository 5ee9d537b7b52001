/*
 * Keeps a strong, cached copy of the list's contacts beside the stored relationship, with an index
 * from number to places in that copy, and repeats changes of the relationship to the owning
 * manager. Lookups by number go through uinIndex(), which first has heldContacts() bring the copy
 * up to date; a refill also voids the index, whose places fit only the copy they were made from.
 * Two observations of "contacts" serve this: one marks the copy stale, the other exists only while
 * there is an owner and relays. Turning into a fault or being deleted drops copy, index and the
 * first observation.
 */
#include "modules/contacts/QXContactsManagerDataModel.h"

#include "modules/contacts/QXContactCUDOperationDataModel.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"

#include <algorithm>

QXContactsManagerDataModel::QXContactsManagerDataModel() = default;

QXContactsManagerDataModel::~QXContactsManagerDataModel() = default;

std::optional<qint64> QXContactsManagerDataModel::listVersion() const
{
    if (!hasValueForKey(QStringLiteral("listVersion")))
        return std::nullopt;
    return int64ForKey(QStringLiteral("listVersion"));
}

void QXContactsManagerDataModel::setListVersion(std::optional<qint64> version)
{
    // No version is written as an invalid QVariant and not as 0, because 0 is a version of its
    // own, that of a new list.
    setValueForKey(version ? QVariant(*version) : QVariant(), QStringLiteral("listVersion"));
}

std::vector<std::shared_ptr<QXContactDataModel>> QXContactsManagerDataModel::contacts() const
{
    // Returned by value, so a caller may go on walking its vector when the list changes meanwhile;
    // only the held copy goes stale.
    return heldContacts();
}

// The reference is to the member itself, which the next call after a change refills: don't keep it
// across anything that may change the list. Without a context the answer is a shared empty list,
// and neither the watch nor the cache is touched.
const std::vector<std::shared_ptr<QXContactDataModel>>& QXContactsManagerDataModel::heldContacts() const
{
    static const std::vector<std::shared_ptr<QXContactDataModel>> none;
    if (!managedObjectContext())
        return none;
    if (!contactsWatch_.isActive()) {
        // Started before the first fill, so that no change after the fill goes unseen. A change
        // only marks the copy stale; the fetch waits for the next reader, and several changes in a
        // row cost one refill.
        contactsWatch_ = const_cast<QXContactsManagerDataModel*>(this)->observe(
            QStringLiteral("contacts"), {}, [this](const fnd::KeyValueChange&) {
                contactsHeldValid_ = false;
                uinIndexGeneration_.reset();
            });
    }
    if (!contactsHeldValid_) {
        contactsHeld_ = objectsForKeyAs<QXContactDataModel>(QStringLiteral("contacts"));
        contactsHeldValid_ = true;
        // The index stores places in the vector just replaced; after a refill the same place may
        // hold another contact.
        uinIndexGeneration_.reset();
    }
    return contactsHeld_;
}

const QHash<qint64, std::vector<std::size_t>>& QXContactsManagerDataModel::uinIndex() const
{
    // Must come before the comparison below: a refill resets uinIndexGeneration_, so that one
    // comparison covers both a changed list and changed numbers.
    const auto& held = heldContacts();
    const quint64 generation = QXContactDataModel::uinGeneration();
    if (uinIndexGeneration_ == generation)
        return uinIndex_;
    uinIndex_.clear();
    uinIndex_.reserve(qsizetype(held.size()));
    for (std::size_t i = 0; i < held.size(); ++i) {
        // Contacts without a number are left out, and a number may have several places: for held
        // numbers 7, none, 7 the index holds 7 with the places 0 and 2.
        if (const auto uin = held[i]->uin())
            uinIndex_[*uin].push_back(i);
    }
    uinIndexGeneration_ = generation;
    return uinIndex_;
}

std::vector<std::shared_ptr<QXContactDataModel>> QXContactsManagerDataModel::contactsWithUin(qint64 uin) const
{
    std::vector<std::shared_ptr<QXContactDataModel>> found;
    const auto& index = uinIndex();
    const auto places = index.constFind(uin);
    if (places == index.cend())
        return found;
    // The places are valid for contactsHeld_ here because uinIndex() has just refreshed both.
    for (const std::size_t place : *places)
        found.push_back(contactsHeld_[place]);
    return found;
}

std::vector<std::shared_ptr<QXContactDataModel>> QXContactsManagerDataModel::contactsWithUins(const QSet<qint64>& uins) const
{
    const auto& index = uinIndex();
    std::vector<std::size_t> places;
    for (const qint64 uin : uins) {
        const auto found = index.constFind(uin);
        if (found != index.cend())
            places.insert(places.end(), found->begin(), found->end());
    }
    // A QSet is walked in no particular order; sorting the places brings back the list's order.
    // Places gathered as 5, 0, 3 give the contacts at 0, 3 and 5. None repeats, since a contact is
    // indexed under one number and the set holds each number once.
    std::sort(places.begin(), places.end());
    std::vector<std::shared_ptr<QXContactDataModel>> found;
    found.reserve(places.size());
    for (const std::size_t place : places)
        found.push_back(contactsHeld_[place]);
    return found;
}

// Ends the strong references that keep the contacts alive through this object. With the watch gone
// too, the next heldContacts() starts both again. The relay to the owner is not touched.
void QXContactsManagerDataModel::dropHeldContacts()
{
    contactsWatch_.reset();
    contactsHeld_.clear();
    contactsHeldValid_ = false;
    uinIndex_.clear();
    uinIndexGeneration_.reset();
}

void QXContactsManagerDataModel::willTurnIntoFault()
{
    dropHeldContacts();
    Object::willTurnIntoFault();
}

void QXContactsManagerDataModel::prepareForDeletion()
{
    dropHeldContacts();
    Object::prepareForDeletion();
}

std::vector<std::shared_ptr<QXContactCUDOperationDataModel>> QXContactsManagerDataModel::cudOperations() const
{
    return objectsForKeyAs<QXContactCUDOperationDataModel>(QStringLiteral("cudOperations"));
}

std::vector<std::shared_ptr<QXContactCUDOperationDataModel>> QXContactsManagerDataModel::cudOperationsInOrder() const
{
    auto records = cudOperations();
    // combineRecords() folds each later record into the earlier one of the same contact, so the
    // export depends on this order.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return a->identifier() < b->identifier();
    });
    return records;
}

void QXContactsManagerDataModel::setOwner(const std::shared_ptr<QXContactsManagerImpl>& owner)
{
    // The relay to the former owner ends first, so that no change is told to two managers; with a
    // null owner none takes its place.
    contactsRelay_.reset();
    owner_ = owner;
    if (!owner)
        return;
    const std::weak_ptr<QXContactsManagerImpl> weakOwner = owner;
    // Passed on in the form it came: an insertion or a removal stays one with its contacts,
    // so that an observer that follows them one by one (the picker) sees who joined or left.
    contactsRelay_ = observe(QStringLiteral("contacts"),
                             fnd::ObservingOptions(fnd::ObservingOption::Prior) | fnd::ObservingOption::New
                                 | fnd::ObservingOption::Old,
                             [this, weakOwner](const fnd::KeyValueChange& change) {
                                 const auto relayTo = weakOwner.lock();
                                 if (!relayTo)
                                     return;
                                 // While an import is merging, the owner hears nothing from here.
                                 // The copy is still marked stale, and only after the change, so
                                 // that the next read fetches the new list.
                                 if (relayTo->isMergingImport()) {
                                     if (!change.isPrior)
                                         contactsHeldValid_ = false;
                                     return;
                                 }
                                 // An import's merge is announced by the manager as one new
                                 // whole list around it; contact by contact it would cost a
                                 // sorted insertion each.
                                 const bool setMutation = (change.kind == fnd::KeyValueChange::Insertion
                                                           || change.kind == fnd::KeyValueChange::Removal)
                                                          && !relayTo->importInProgress();
                                 // Inserted objects are known only after the change, removed
                                 // ones before it already.
                                 const QVariantList objects =
                                     change.kind == fnd::KeyValueChange::Insertion ? change.newValue.toList()
                                                                                  : change.oldValue.toList();
                                 if (change.isPrior) {
                                     // The prior call announces and the later one completes, and
                                     // both choose the form by the same test. They pair up only if
                                     // importInProgress() has the same answer at both calls.
                                     if (setMutation)
                                         relayTo->willChangeValueForKeyWithSetMutationUsingObjects(QStringLiteral("contacts"),
                                                                                                   change.kind, objects);
                                     else
                                         relayTo->willChangeValueForKey(QStringLiteral("contacts"));
                                     return;
                                 }
                                 // The manager's observers read the list at once: it must not
                                 // answer from before the change.
                                 contactsHeldValid_ = false;
                                 if (setMutation)
                                     relayTo->didChangeValueForKeyWithSetMutationUsingObjects(QStringLiteral("contacts"),
                                                                                              change.kind, objects);
                                 else
                                     relayTo->didChangeValueForKey(QStringLiteral("contacts"));
                             });
}
