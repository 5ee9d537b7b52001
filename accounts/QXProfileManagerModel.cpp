/*
 * Holds the root record of the profile list and turns it to and from dictionaries. A local version
 * number decides which side wins: an incoming dictionary replaces the local fields only when its
 * version is higher, and updateLocalVersion raises the number when there are unsaved changes.
 */
#include "accounts/QXProfileManagerModel.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "accounts/QXProfileModel.h"

#include "platform/foundation/KeyValueCoding.h"

void QXProfileManagerModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    const std::optional<qint64> served = qxCheckedNumber<qint64>(dictionary.value(QStringLiteral("local_ver")));
    // With a local version of 5, a served 5 is ignored and a served 6 is taken. A missing or
    // unusable number also stops here, but the base class has already applied its part by then.
    if (!served || *served <= localVersion())
        return;
    setValueForKey(*served, QStringLiteral("localVersion"));
    if (dictionary.contains(QStringLiteral("active_profile_profile")))
        setActiveProfile(fnd::objectFromVariant<QXProfileModel>(dictionary.value(QStringLiteral("active_profile_profile"))));
    // A key that is absent leaves the local value as it was.
    if (dictionary.contains(QStringLiteral("switch_cntr")))
        setValueForKey(dictionary.value(QStringLiteral("switch_cntr")), QStringLiteral("switchCntr"));
    if (dictionary.contains(QStringLiteral("next_profile_id")))
        setValueForKey(dictionary.value(QStringLiteral("next_profile_id")), QStringLiteral("nextProfileId"));
}

QVariantMap QXProfileManagerModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXJSONModel::proxyForJsonWithDetailLevel(level);
    // Other detail levels get only the base fields, so the version, active profile and counters
    // stay out of them.
    if (level != kLocalDetailLevel)
        return proxy;
    proxy.insert(QStringLiteral("local_ver"), localVersion());
    if (const auto active = activeProfile())
        proxy.insert(QStringLiteral("active_profile"), active->identifier());
    proxy.insert(QStringLiteral("switch_cntr"), switchCntr());
    proxy.insert(QStringLiteral("next_profile_id"), nextProfileId());
    return proxy;
}

void QXProfileManagerModel::updateLocalVersion()
{
    // Each changed profile raises its own version; unchanged ones keep theirs.
    for (const auto& profile : profiles()) {
        if (profile->hasChanges())
            profile->updateLocalVersion();
    }
    // The qualified call asks the store object itself, bypassing any override of hasChanges in
    // between.
    if (store::Object::hasChanges())
        setValueForKey(localVersion() + 1, QStringLiteral("localVersion"));
}

std::vector<std::shared_ptr<QXProfileModel>> QXProfileManagerModel::profiles() const
{
    return objectsForKeyAs<QXProfileModel>(QStringLiteral("profiles"));
}

std::shared_ptr<QXProfileModel> QXProfileManagerModel::activeProfile() const
{
    return objectForKeyAs<QXProfileModel>(QStringLiteral("activeProfile"));
}

void QXProfileManagerModel::setActiveProfile(const std::shared_ptr<QXProfileModel>& profile)
{
    setObjectForKey(profile, QStringLiteral("activeProfile"));
}
