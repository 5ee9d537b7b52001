#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

class QXProfileModel;

// The one profile-list record of the root store (entity "ProfileManagerModel"): the profiles,
// the active one, the profile-switch counter and the next free profile identifier.
class QXProfileManagerModel : public QXJSONModel {
public:
    // Only a newer "local_ver" is read: then "active_profile_profile" (a profile record the
    // caller put there), "switch_cntr" and "next_profile_id", each when present.
    void setWithDictionary(const QVariantMap& dictionary) override;
    // Level 1 only: "local_ver", "active_profile" (its identifier), "switch_cntr",
    // "next_profile_id".
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;
    // Raises the local version of each profile record with unsaved changes, then its own when
    // it has unsaved changes itself.
    void updateLocalVersion();

    std::vector<std::shared_ptr<QXProfileModel>> profiles() const;
    std::shared_ptr<QXProfileModel> activeProfile() const;
    void setActiveProfile(const std::shared_ptr<QXProfileModel>& profile);
    qint64 switchCntr() const { return int64ForKey(QStringLiteral("switchCntr")); }
    void setSwitchCntr(qint64 value) { setValueForKey(value, QStringLiteral("switchCntr")); }
    QVariant nextProfileId() const { return valueForKey(QStringLiteral("nextProfileId")); }
    void setNextProfileId(qint64 value) { setValueForKey(value, QStringLiteral("nextProfileId")); }
    qint64 localVersion() const { return int64ForKey(QStringLiteral("localVersion")); }
};
