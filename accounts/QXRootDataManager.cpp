/*
 * Opens the root store and keeps its profile records at hand by identifier. The constructor
 * depends on its order: the store is added to the coordinator, the context is made on it, the
 * singleton records are fetched or inserted through that context, and only then come the catalog
 * JSON, the keychain and a first save. Lookups are answered from profilesByIdentifier_, an index
 * rebuilt from the manager record's "profiles" list when that list changes. Later saves pass
 * through save(), which writes the keychain before the store.
 */
#include "accounts/QXRootDataManager.h"

#include "accounts/QXPersistentStoreCoordinator.h"
#include "accounts/QXProfileManagerModel.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataModel.h"
#include "accounts/catalog/QXBundlesArrayModel.h"
#include "accounts/catalog/QXModulesArrayModel.h"
#include "accounts/catalog/QXPackagesArrayModel.h"

#include "Framework/QXFramework/QXJSONModel/QXIconManagerVersions.h"
#include "Framework/QXFramework/QXKeychain/QXKeychainWrapper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Context.h"
#include "platform/store/Errors.h"
#include "platform/store/StoreFiles.h"

#include <QDir>
#include <QFileInfo>

QXRootDataManager::QXRootDataManager()
{
    // Asked before openStore(), which adds a store at the same path; asked afterwards, the check
    // could find the file just made and miss a first run.
    const bool firstRun = isApplicationRunningForFirstTime();
    QXRootDataModel::registerClasses();
    coordinator_ = QXPersistentStoreCoordinator::initWithManagedObjectModel(QXRootDataModel::model());
    openStore();

    managedObjectContext_ = store::Context::create(coordinator_);
    // The helper returns the base type, so each cast yields null if the record is of another
    // class; that is why the members are tested before use below.
    packages_ = std::dynamic_pointer_cast<QXPackagesArrayModel>(singletonModelForEntity(QStringLiteral("PackagesArrayModel")));
    bundles_ = std::dynamic_pointer_cast<QXBundlesArrayModel>(singletonModelForEntity(QStringLiteral("BundlesArrayModel")));
    modules_ = std::dynamic_pointer_cast<QXModulesArrayModel>(singletonModelForEntity(QStringLiteral("ModulesArrayModel")));
    profileManager_ = std::dynamic_pointer_cast<QXProfileManagerModel>(
        singletonModelForEntity(QStringLiteral("ProfileManagerModel")));

    if (profileManager_) {
        profilesObservation_ = profileManager_->observe(QStringLiteral("profiles"), {},
                                                        [this](const fnd::KeyValueChange&) { rebuildProfilesByIdentifier(); });
    }
    // Indexes the profiles already in the store, which no change of the list would announce.
    rebuildProfilesByIdentifier();

    updateWithJSON(readJSONFromFile());

    // A device seen for the first time (or whose store had to be replaced) takes over no
    // keychain items left behind, unless another application of the catalog shares them.
    if (!((firstRun || storeReplaced_) && !areOthersApplicationsInstalled()))
        loadFromKeyChain();
    // Runs even when the load was skipped. A first run with no other application skips it; a first
    // run beside another one, or a later run on a store that opened, loads first.
    saveToKeyChain();
    saveToStore();
}

QXRootDataManager::~QXRootDataManager()
{
    // Ended first, because the callback captures this and would rebuild the index while the
    // records are being turned back into faults.
    profilesObservation_.reset();
    if (packages_)
        packages_->forceFault();
    if (bundles_)
        bundles_->forceFault();
    if (modules_)
        modules_->forceFault();
    for (const auto& profile : std::as_const(profilesByIdentifier_))
        profile->forceFault();
    if (profileManager_ && managedObjectContext_)
        managedObjectContext_->refreshObjectMergeChanges(profileManager_, false);
}

QString QXRootDataManager::rootDataStorePath()
{
    return QDir(fnd::paths::ensureFolder(fnd::paths::documents())).filePath(QStringLiteral("RootData.db"));
}

// Judged by the file alone, so a deleted store counts as a first run too. A store replaced during
// the start did exist at this check, hence the separate storeReplaced_.
bool QXRootDataManager::isApplicationRunningForFirstTime()
{
    return !QFileInfo::exists(rootDataStorePath());
}

void QXRootDataManager::openStore()
{
    const QString path = rootDataStorePath();
    // Comes before the store is added: the model used for that declares qxPassword transient, so a
    // password kept in the file would not come through it.
    if (QFileInfo::exists(path))
        scrubPasswordsKeptInFile(path);

    store::StoreOptions options;
    options.migratePersistentStoresAutomatically = true;
    options.inferMappingModelAutomatically = true;
    auto error = coordinator_->addPersistentStore(path, options);
    if (!error)
        return;

    logErrorWithMessage(*error, QStringLiteral("Root Data Store Configuration Failure"));
    // Stays set even if the second attempt succeeds: it tells why the original store failed, not
    // whether one is open now.
    storeError_ = error;
    // A store that cannot be opened now (a full disk, a file-size limit) is whole: set aside,
    // it would leave the next start with room on an empty store. It stays, and is opened as
    // soon as it can be (the coordinator tries again).
    if (store::isPassingFailure(*error)) {
        qCWarning(lcQXStore).noquote() << "The root store cannot be used now; it stays where it is.";
        return;
    }
    // Kept for whoever can recover it, never overwritten: the damaged or unreadable store moves
    // aside (a damaged one already has) and a new store takes its place.
    if (store::StoreFiles::exists(path)) {
        const QString movedTo = store::StoreFiles::moveAside(path);
        // Stopping here keeps a new store from being opened over the file that is still in place;
        // storeReplaced_ stays false.
        if (movedTo.isEmpty()) {
            qCCritical(lcQXStore) << "The root store could not be moved aside; going on without a store.";
            return;
        }
        storeError_->userInfo.insert(store::kMovedToPathKey, movedTo);
        qCWarning(lcQXStore).noquote() << "The root store was moved to" << movedTo;
    }
    // Set before the second attempt, so the constructor sees it whatever that attempt gives. A
    // second failure is only logged.
    storeReplaced_ = true;
    if (auto again = coordinator_->addPersistentStore(path, options))
        logErrorWithMessage(*again, QStringLiteral("Root Data Store Configuration Failure"));
}

// A failed fetch is logged and then handled like an empty one: a new record is inserted. If
// several records exist the last one fetched is used and the others are left alone.
std::shared_ptr<store::Object> QXRootDataManager::singletonModelForEntity(const QString& entityName)
{
    store::FetchRequest request(entityName);
    request.setReturnsObjectsAsFaults(false);
    const store::FetchResult result = managedObjectContext_->executeFetchRequest(request);
    if (!result.ok())
        qCWarning(lcQXStore).noquote() << QStringLiteral("Fetching %1 entity failed.").arg(entityName)
                                       << result.error->debugDescription();
    if (result.ok() && !result.objects.empty())
        return result.objects.back();
    return managedObjectContext_->insertNewObjectForEntityForName(entityName);
}

// Starts from an empty index so that removed profiles drop out. If two records share an
// identifier, the later one in the list replaces the earlier.
void QXRootDataManager::rebuildProfilesByIdentifier()
{
    profilesByIdentifier_.clear();
    if (!profileManager_)
        return;
    for (const auto& profile : profileManager_->profiles())
        profilesByIdentifier_.insert(profile->identifierValue(), profile);
}

std::vector<std::shared_ptr<QXProfileModel>> QXRootDataManager::profiles() const
{
    return std::vector<std::shared_ptr<QXProfileModel>>(profilesByIdentifier_.cbegin(), profilesByIdentifier_.cend());
}

std::shared_ptr<QXProfileModel> QXRootDataManager::profileForIdentifier(qint64 identifier) const
{
    // An unknown identifier gives a null pointer, the default value of the hash.
    return profilesByIdentifier_.value(identifier);
}

std::shared_ptr<QXProfileModel> QXRootDataManager::createProfileForIdentifier(qint64 identifier)
{
    if (auto existing = profileForIdentifier(identifier))
        return existing;
    auto profile = managedObjectContext_->insertNewObjectForEntityForNameAs<QXProfileModel>(QStringLiteral("ProfileModel"));
    if (!profile)
        return nullptr;
    // Set before the record joins the list, since the observer indexes it at once by this
    // identifier.
    profile->setIdentifier(identifier);
    // Decided before save() below, whose keychain step depends on which items this run may write.
    if (coordinator_->hasPersistentStore())
        keychainItemsOwned_.insert(identifier);
    else
        keychainItemsNotOwned_.insert(identifier);
    profileManager_->addObjectForKey(profile, QStringLiteral("profiles"));
    // The list is observed; a manager made without an observer still finds the new record.
    profilesByIdentifier_.insert(identifier, profile);
    save();
    return profile;
}

// The notification goes first so that changes observers make to the records are still part of this
// save. The result of the store write is dropped; saveToStore() reports it, but skips the
// notification and the keychain.
void QXRootDataManager::save()
{
    fnd::NotificationCenter::defaultCenter().post(QXRootDataManagerWillSaveNotification, this);
    saveToKeyChain();
    saveToStore();
}

bool QXRootDataManager::saveToStore()
{
    if (auto error = managedObjectContext_->save()) {
        logErrorWithMessage(*error, QStringLiteral("Could not save Root Data to store."));
        return false;
    }
    return true;
}

// Both failures return an empty list, so only the log tells them from a store without such
// records.
std::vector<std::shared_ptr<QXIconManagerVersions>> QXRootDataManager::iconManagerVersions() const
{
    store::FetchRequest request(QStringLiteral("IconManagerVersions"));
    const auto count = managedObjectContext_->countForFetchRequest(request);
    if (!count) {
        logErrorWithMessage(*count.error, QStringLiteral("Counting IconManagerVersions failed."));
        return {};
    }
    const store::FetchResult result = managedObjectContext_->executeFetchRequest(request);
    if (!result.ok()) {
        logErrorWithMessage(*result.error, QStringLiteral("Fetching IconManagerVersions failed."));
        return {};
    }
    return result.objectsAs<QXIconManagerVersions>();
}

void QXRootDataManager::logErrorWithMessage(const fnd::Error& error, const QString& message)
{
    qCWarning(lcQXStore).noquote() << message << error.debugDescription();
    // One error can wrap several others, so each gets its own log line.
    for (const fnd::Error& inner : store::detailedErrors(error))
        qCWarning(lcQXStore).noquote() << "### Inner error" << inner.debugDescription();
}
