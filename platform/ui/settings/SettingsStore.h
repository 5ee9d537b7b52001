#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace fnd {
class UserDefaults;
}

namespace ui {

// Where the settings screens keep values: the user defaults (the standard ones unless given),
// where every set is written to disk at once and announced to the defaults' observers.
class SettingsStore {
public:
    explicit SettingsStore(std::shared_ptr<fnd::UserDefaults> userDefaults = {});

    const std::shared_ptr<fnd::UserDefaults>& userDefaults() const { return userDefaults_; }

    // The stored value, else the registered default; invalid when neither exists.
    QVariant objectForKey(const QString& key) const;
    void setObjectForKey(const QVariant& value, const QString& key);
    void setBoolForKey(bool value, const QString& key) { setObjectForKey(value, key); }
    void setFloatForKey(float value, const QString& key) { setObjectForKey(value, key); }

    // Writes out anything not yet written and takes in what others wrote; false on failure.
    bool synchronize();

private:
    std::shared_ptr<fnd::UserDefaults> userDefaults_;
};

} // namespace ui
