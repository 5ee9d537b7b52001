// The contact store: opening it, loading the profile's list, resetting and deleting lists.
#include "modules/contacts/QXContactsManagerImpl.h"

#include "modules/contacts/QXContactAttribute.h"
#include "modules/contacts/QXContactCUDOperationDataModel.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactorModel.h"
#include "modules/contacts/QXContactsManagerDataModel.h"
#include "modules/contacts/QXContactsManagerServices.h"
#include "modules/status/QXContactExternals.h"
#include "modules/status/QXTextValues.h"

#include "accounts/QXContextMutable.h"
#include "platform/store/Coordinator.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Context.h"
#include "platform/store/FetchRequest.h"

void QXContactsManagerImpl::openStore()
{
    // Without a model there is neither a coordinator nor a context; dataModel then returns null
    // and the methods built on it do nothing or return empty results.
    const auto model = QXContactorModel::managedObjectModel();
    if (!model)
        return;
    const QString path = fnd::paths::ensureFolder(fnd::paths::documents()) + QLatin1Char('/') + QXContactorModel::kStoreFileName;
    // Every profile's list is in the one file, written through the one coordinator that serves it.
    std::optional<fnd::Error> plain;
    // The first attempt passes no migration options, so an error in plain shows that the file did
    // not open as it stands. Only if no store was attached is it added again with automatic
    // migration.
    storeCoordinator_ = store::Coordinator::forStoreFile(path, model, {}, store::Coordinator::NewContextPerRequest, &plain);
    if (plain && !storeCoordinator_->hasPersistentStore()) {
        store::StoreOptions migrating;
        migrating.migratePersistentStoresAutomatically = true;
        migrating.inferMappingModelAutomatically = true;
        if (const auto error = storeCoordinator_->addPersistentStore(path, migrating))
            qCWarning(lcQXStore) << "the contact store cannot be opened:" << error->debugDescription();
    }
    // The context has to exist before the versions are reset below, because that method returns at
    // once without one.
    managedObjectContext_ = storeCoordinator_->newManagedObjectContext();
    // A store that had to be migrated (or made anew) may hold lists that no longer match the
    // server's versions: every profile imports its whole list again.
    if (plain)
        resetContactListsVersionsForAllUins();
}

QString QXContactsManagerImpl::profileNumberText() const
{
    // Gives an empty text when the profile's context is gone; the methods here take an empty text
    // as having no number.
    const auto owner = context();
    return owner ? owner->profileQxId() : QString();
}

bool QXContactsManagerImpl::isOwnNumber(qint64 number) const
{
    const QString own = profileNumberText();
    // Compares as integers, not as text. Without a profile number the answer is false for every
    // argument, even 0.
    return !own.isEmpty() && qxIntegerValue(own) == number;
}

std::shared_ptr<QXContactsManagerDataModel> QXContactsManagerImpl::dataModel()
{
    // Loading is tried again on each call until it succeeds, so a profile that gets its number
    // later still gets its list. Callers must expect null until then.
    if (!dataModel_ && managedObjectContext_ && !profileNumberText().isEmpty())
        loadDataModel();
    return dataModel_;
}

void QXContactsManagerImpl::loadDataModel()
{
    const QString number = profileNumberText();
    store::FetchRequest request(QXContactorModel::kListEntity);
    request.setPredicate(store::key(QStringLiteral("uin")) == number);
    request.setRelationshipKeyPathsForPrefetching({QStringLiteral("contacts")});
    request.setReturnsObjectsAsFaults(false);
    const store::FetchResult fetched = managedObjectContext_->executeFetchRequest(request);
    if (!fetched)
        qCWarning(lcQXStore) << "fetching the contact list failed:" << fetched.error->debugDescription();
    {
        // The block lets go of the lock before the list is set up, since contactExternalsWithUin
        // takes the same non-recursive mutex. Live data held elsewhere stays alive but is no
        // longer found through the table.
        std::lock_guard lock(externalsMutex_);
        contactExternals_ = {};
    }
    const auto lists = fetched.objectsAs<QXContactsManagerDataModel>();
    // Should several lists carry the same number, the last one fetched is used.
    std::shared_ptr<QXContactsManagerDataModel> list = lists.empty() ? nullptr : lists.back();
    if (!list) {
        list = managedObjectContext_->insertNewObjectForEntityForNameAs<QXContactsManagerDataModel>(
            QXContactorModel::kListEntity);
        if (!list)
            return;
        // A new list is saved at once, so the next start finds it, and the data counts as not
        // ready because the list is still empty.
        list->setUin(number);
        saveManagedObjectContext();
        setDataReady(false);
    }
    list->setOwner(shared_from_this());
    // Set before the caches are filled, so that a call to dataModel during the filling gets this
    // list instead of loading it a second time.
    dataModel_ = list;

    loadAttributesCaches(*list);
}

void QXContactsManagerImpl::loadAttributesCaches(QXContactsManagerDataModel& list)
{
    // Every contact gets an empty cache first, so those without any attribute have one as well.
    // The attributes then come in a single fetch for the whole list rather than one per contact.
    for (const auto& contact : list.contacts())
        contact->bindEmptyAttributesCache();
    store::FetchRequest attributes(QXContactorModel::kAttributeEntity);
    attributes.setPredicate(store::key(QStringLiteral("contact.contactsManager")) == list.shared_from_this());
    attributes.setRelationshipKeyPathsForPrefetching({QStringLiteral("contact")});
    attributes.setReturnsObjectsAsFaults(false);
    const store::FetchResult found = managedObjectContext_->executeFetchRequest(attributes);
    for (const auto& attribute : found.objectsAs<QXContactAttribute>()) {
        if (const auto contact = attribute->contact())
            contact->bindCachedAttribute(*attribute);
    }
}

// Empties the list but keeps the list object itself. Version 0 makes the next version the server
// reports count as newer. Nothing is saved here; that is left to the caller.
void QXContactsManagerImpl::resetList(QXContactsManagerDataModel& list)
{
    store::Context* context = list.managedObjectContext();
    if (!context)
        return;
    for (const auto& contact : list.contacts())
        context->deleteObject(contact);
    for (const auto& record : list.cudOperations())
        context->deleteObject(record);
    list.setListVersion(0);
}

void QXContactsManagerImpl::resetContactList()
{
    if (const auto list = dataModel()) {
        resetList(*list);
        saveManagedObjectContext();
    }
}

void QXContactsManagerImpl::resetContactListsVersionsForAllUins()
{
    if (!managedObjectContext_)
        return;
    // Fetches the lists of all profiles in the file, not just this one's. Only the versions
    // change; the contacts stay until an import replaces or merges them.
    const store::FetchResult lists = managedObjectContext_->executeFetchRequest(store::FetchRequest(QXContactorModel::kListEntity));
    for (const auto& list : lists.objectsAs<QXContactsManagerDataModel>())
        list->setListVersion(0);
    saveManagedObjectContext();
}

void QXContactsManagerImpl::deleteDataModel()
{
    const auto list = dataModel();
    if (!list)
        return;
    // The contacts are cut off from the live data and the list from its manager before the
    // deletion, while the objects are still usable.
    for (const auto& contact : list->contacts())
        contact->unbindExternals();
    list->setOwner(nullptr);
    managedObjectContext_->deleteObject(list);
    // Removal observing is off only for the save that writes the deletion. The two calls belong
    // together: a return between them would leave it off for good.
    if (services_)
        services_->disableContactRemovalObserving();
    saveManagedObjectContext();
    if (services_)
        services_->enableContactRemovalObserving();
    // With the pointer cleared, the next call to dataModel creates a fresh list if the profile
    // still has a number.
    dataModel_.reset();
}

void QXContactsManagerImpl::releaseDataModel()
{
    // Tests the member and not dataModel(), which could load a list just to release it. The
    // destructor relies on this: loading calls shared_from_this, which throws once the last shared
    // owner is gone.
    if (!dataModel_)
        return;
    for (const auto& contact : dataModel_->contacts()) {
        contact->unbindExternals();
        managedObjectContext_->refreshObjectMergeChanges(contact, false);
    }
    dataModel_->setOwner(nullptr);
    managedObjectContext_->refreshObjectMergeChanges(dataModel_, false);
    dataModel_.reset();
}

void QXContactsManagerImpl::saveManagedObjectContext()
{
    if (managedObjectContext_)
        saveManagedObjectContext(*managedObjectContext_);
}

void QXContactsManagerImpl::saveManagedObjectContext(store::Context& context)
{
    if (!context.hasChanges())
        return;
    // A failed save is only logged. Callers get no result and carry on as if it had been written.
    if (const auto error = context.save())
        qCWarning(lcQXStore) << "saving the contact store failed:" << error->debugDescription();
}
