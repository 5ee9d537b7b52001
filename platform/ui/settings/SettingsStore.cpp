/*
 * Passes reads and writes on to the user defaults but stops empty keys here: reading one gives an
 * invalid QVariant, and writing one does nothing, without an error.
 */
#include "platform/ui/settings/SettingsStore.h"

#include "platform/foundation/UserDefaults.h"

namespace ui {

SettingsStore::SettingsStore(std::shared_ptr<fnd::UserDefaults> userDefaults)
    : userDefaults_(userDefaults ? std::move(userDefaults) : fnd::UserDefaults::standardUserDefaults())
{
}

QVariant SettingsStore::objectForKey(const QString& key) const
{
    return key.isEmpty() ? QVariant() : userDefaults_->objectForKey(key);
}

void SettingsStore::setObjectForKey(const QVariant& value, const QString& key)
{
    if (!key.isEmpty())
        userDefaults_->setObjectForKey(value, key);
}

bool SettingsStore::synchronize()
{
    return userDefaults_->synchronize();
}

} // namespace ui
