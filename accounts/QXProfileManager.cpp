/*
 * Keeps the in-memory QXProfile list in step with the profile records of the root store. Records
 * are the lasting state: changes go to the manager model first and are then saved through the root
 * data manager, while reloadData rebuilds the wrappers from the records. Each root save comes back
 * through a notification that lets the model raise its versions. Deletion has two stages, since a
 * removed profile's record is only detached at first and is deleted by a later cleanup.
 */
#include "accounts/QXProfileManager.h"

#include "accounts/QXProfile.h"
#include "accounts/QXProfileManagerModel.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/store/Context.h"
#include "platform/store/StoreFiles.h"

#include <QSet>

#include <algorithm>

std::shared_ptr<QXProfileManager> QXProfileManager::initWithRootDataManager(std::shared_ptr<QXRootDataManager> rootDataManager)
{
    // The manager must be owned by a shared_ptr before reloadData runs, because reloadData hands
    // shared_from_this() to new profiles; that is why this work is not in the constructor.
    std::shared_ptr<QXProfileManager> manager(new QXProfileManager(std::move(rootDataManager)));
    const std::weak_ptr<QXProfileManager> weak = manager;
    // Registered before reloadData, so the save made on a first start already passes through
    // rootDataWillSave. The callbacks hold a weak pointer and so do not keep the manager alive.
    manager->willSaveObservation_ = fnd::ObserverRegistration(
        fnd::NotificationCenter::defaultCenter(),
        fnd::NotificationCenter::defaultCenter().addObserver(
            QXRootDataManagerWillSaveNotification, manager->rootDataManager_.get(),
            [weak](const fnd::Notification& notification) {
                if (auto self = weak.lock())
                    self->rootDataWillSave(notification);
            }));
    manager->reloadData();
    fnd::dispatchMain([weak] {
        if (auto self = weak.lock())
            self->deleteDetachedProfiles();
    });
    return manager;
}

QXProfileManager::QXProfileManager(std::shared_ptr<QXRootDataManager> rootDataManager)
    : rootDataManager_(std::move(rootDataManager)), model_(rootDataManager_->profileManager())
{
}

QXProfileManager::~QXProfileManager() = default;

void QXProfileManager::reloadData()
{
    const auto records = model_->profiles();
    std::vector<std::shared_ptr<QXProfile>> list;
    list.reserve(records.size());
    for (const auto& record : records) {
        // Lookup runs against the old profiles_, which is why the new list is built aside and
        // swapped in afterwards. A record that already has a QXProfile keeps that same object, so
        // pointers held elsewhere stay current.
        auto kept = profileWithModel(record);
        list.push_back(kept ? kept : QXProfile::initWithModelProfileManager(record, shared_from_this()));
    }
    profiles_ = std::move(list);

    if (profiles_.empty()) {
        const auto first = rootDataManager_->createProfileForIdentifier(1);
        if (first) {
            first->setWithDictionary(QXProfileModel::templateWithoutIdentity(rootDataManager_->profileToolboxTemplate()));
            model_->setActiveProfile(first);
            profiles_.push_back(QXProfile::initWithModelProfileManager(first, shared_from_this()));
            rootDataManager_->save();
        }
    }
    // Covers a list whose active record is gone: the first record takes over. The records were
    // read before the first-start branch, which chooses its own active profile.
    if (!model_->activeProfile() && !records.empty())
        model_->setActiveProfile(records.front());
}

std::shared_ptr<QXProfile> QXProfileManager::activeProfile() const
{
    return profileWithModel(model_->activeProfile());
}

void QXProfileManager::setActiveProfile(const std::shared_ptr<QXProfile>& profile)
{
    // Choosing the profile that is already active changes nothing, so the switch counter goes up
    // only on a real change.
    if (!profile || profile->model() == model_->activeProfile())
        return;
    model_->setActiveProfile(profile->model());
    incSwitchCntr();
    // The counter must be raised before it is copied: going from 7, both the manager and the newly
    // active profile end up with 8, and profiles activated earlier keep their lower values.
    profile->setSwitchCntr(switchCntr());
    rootDataManager_->save();
    if (const auto context = profile->managedObjectContextInitIfNotPresent(false)) {
        if (auto error = context->save())
            qCWarning(lcQXStore) << "The active profile's store was not saved:" << error->description;
    }
}

qint64 QXProfileManager::switchCntr() const
{
    return model_->switchCntr();
}

void QXProfileManager::incSwitchCntr()
{
    model_->setSwitchCntr(model_->switchCntr() + 1);
}

qint64 QXProfileManager::generateProfieId()
{
    qint64 identifier = model_->nextProfileId().toLongLong();
    // With a stored value of 2 and profiles 1 and 3, the result is max(2, 2, 4) = 4, and 4 is
    // stored. The stored value is the identifier just given, so if profile 4 is then deleted, the
    // next call can return 4 again.
    for (const auto& profile : profiles_)
        identifier = std::max(identifier, profile->identifier() + 1);
    model_->setNextProfileId(identifier);
    return identifier;
}

std::shared_ptr<QXProfile> QXProfileManager::emptyProfile()
{
    for (const auto& profile : profiles_) {
        if (profile->isEditable() && profile->qxId().isEmpty())
            return profile;
    }
    const auto record = rootDataManager_->createProfileForIdentifier(generateProfieId());
    if (!record)
        return nullptr;
    record->setWithDictionary(QXProfileModel::templateWithoutIdentity(rootDataManager_->profileToolboxTemplate()));
    // The new record is saved before reloadData wraps it; the lookup by record then finds the
    // wrapper, or gives null if the record is not in the model's list.
    rootDataManager_->save();
    reloadData();
    return profileWithModel(record);
}

std::shared_ptr<QXProfile> QXProfileManager::profileWithModel(const std::shared_ptr<QXProfileModel>& model) const
{
    if (!model)
        return nullptr;
    for (const auto& profile : profiles_) {
        if (profile->model() == model)
            return profile;
    }
    return nullptr;
}

std::shared_ptr<QXProfile> QXProfileManager::profileWithId(qint64 identifier) const
{
    for (const auto& profile : profiles_) {
        if (profile->identifier() == identifier)
            return profile;
    }
    return nullptr;
}

void QXProfileManager::deleteProfile(const std::shared_ptr<QXProfile>& profile)
{
    if (!profile)
        return;
    const qint64 identifier = profile->identifier();
    model_->removeObjectForKey(profile->model(), QStringLiteral("profiles"));
    profiles_.erase(std::remove(profiles_.begin(), profiles_.end(), profile), profiles_.end());
    // The list is saved without the profile before its file goes. If the run ends in between, the
    // detached record remains and deleteDetachedProfiles removes the file later.
    rootDataManager_->save();
    store::StoreFiles::remove(QXProfile::persistentStoreURLWithIdentifier(identifier).toLocalFile());
    // A later profile given this identifier must not find the old password.
    rootDataManager_->removeKeyChainItemForIdentifier(identifier);
}

void QXProfileManager::deleteDetachedProfiles()
{
    store::Context& context = *rootDataManager_->managedObjectContext();
    store::FetchRequest request(QStringLiteral("ProfileModel"));
    // A record without a manager is one that was taken off the profile list.
    request.setPredicate(store::key(QStringLiteral("manager")) == nullptr);
    request.setReturnsObjectsAsFaults(false);
    const store::FetchResult detached = context.executeFetchRequest(request);
    if (!detached.ok()) {
        qCWarning(lcQXStore).noquote() << "Fetching detached profiles failed:" << detached.error->debugDescription();
        return;
    }
    // An identifier given again since belongs to a live profile now: its store stays.
    QSet<qint64> live;
    for (const auto& profile : profiles_)
        live.insert(profile->identifier());
    for (const auto& record : detached.objectsAs<QXProfileModel>()) {
        const qint64 identifier = record->identifierValue();
        if (!live.contains(identifier))
            store::StoreFiles::remove(QXProfile::persistentStoreURLWithIdentifier(identifier).toLocalFile());
        // The record is deleted even when its identifier is in use again; only the store file is
        // spared in that case.
        context.deleteObject(record);
    }
    rootDataManager_->save();
}

void QXProfileManager::save()
{
    for (const auto& profile : profiles_) {
        if (const auto context = profile->managedObjectContextInitIfNotPresent(false))
            context->save();
    }
}

void QXProfileManager::rootDataWillSave(const fnd::Notification&)
{
    // Runs before the root store is written, so the raised versions go into the same save as the
    // changes they count.
    model_->updateLocalVersion();
}
