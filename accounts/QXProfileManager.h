#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <vector>

class QXProfile;
class QXProfileManagerModel;
class QXProfileModel;
class QXRootDataManager;

// The profiles on the device: keeps one QXProfile per record of the root store's profile list,
// chooses and changes the active profile, hands out new empty profiles, deletes profiles with
// their stores and keychain items, and keeps the profile-switch counter by which module states
// of an earlier activation are recognised as stale. One per application, on the main thread.
class QXProfileManager : public std::enable_shared_from_this<QXProfileManager> {
public:
    // Builds the list (making the first profile on a first start) and, on the next turn of the
    // main loop, removes the profiles deleted in an earlier run.
    static std::shared_ptr<QXProfileManager> initWithRootDataManager(std::shared_ptr<QXRootDataManager> rootDataManager);
    ~QXProfileManager();
    QXProfileManager(const QXProfileManager&) = delete;
    QXProfileManager& operator=(const QXProfileManager&) = delete;

    const std::shared_ptr<QXRootDataManager>& rootDataManager() const { return rootDataManager_; }
    const std::shared_ptr<QXProfileManagerModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<QXProfile>>& profiles() const { return profiles_; }

    std::shared_ptr<QXProfile> activeProfile() const;
    // Makes the profile active (when it is not): raises the switch counter, gives the profile
    // the new value and saves the root store and the profile's open store.
    void setActiveProfile(const std::shared_ptr<QXProfile>& profile);
    qint64 switchCntr() const;
    void incSwitchCntr();
    // A new identifier: above every profile's and not below the last one given.
    qint64 generateProfieId();
    // The first editable profile without a number, else a new one filled from the template.
    std::shared_ptr<QXProfile> emptyProfile();
    std::shared_ptr<QXProfile> profileWithModel(const std::shared_ptr<QXProfileModel>& model) const;
    std::shared_ptr<QXProfile> profileWithId(qint64 identifier) const;
    // Takes the profile off the list (its record stays detached until the next start), saves,
    // and deletes its store file and its keychain item.
    void deleteProfile(const std::shared_ptr<QXProfile>& profile);
    // Deletes the records left detached by deleteProfile, with their store files, then saves.
    void deleteDetachedProfiles();
    // Saves the store of every profile whose store is open.
    void save();
    void reloadData();
    // Before each root-store save: the records raise their local versions.
    void rootDataWillSave(const fnd::Notification& notification);

private:
    explicit QXProfileManager(std::shared_ptr<QXRootDataManager> rootDataManager);
    void addProfileFromTemplate(const std::shared_ptr<QXProfileModel>& record);

    std::shared_ptr<QXRootDataManager> rootDataManager_;
    std::shared_ptr<QXProfileManagerModel> model_;
    std::vector<std::shared_ptr<QXProfile>> profiles_;
    fnd::ObserverRegistration willSaveObservation_;
};
