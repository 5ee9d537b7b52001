/*
 * Answers what device the application claims to run on, from three layers: a value given to a
 * setter, the settings file, then built-in defaults. The getters load the file on first use and
 * cache it until `reloadSettings()`.
 */
#include "platform/ui/Device.h"

#include "platform/foundation/Paths.h"

#include <QSettings>
#include <QSysInfo>

namespace ui {

Device& Device::currentDevice()
{
    static Device device;
    return device;
}

void Device::reloadSettings()
{
    // Only the cached file values are replaced; values from the setters are kept apart and still
    // win.
    loaded_ = false;
    loadIfNeeded();
}

void Device::loadIfNeeded() const
{
    if (loaded_)
        return;
    loaded_ = true;
    const QString file = fnd::paths::library() + QStringLiteral("/Preferences/device.ini");
    QSettings settings(file, QSettings::IniFormat);
    settingsName_ = settings.value(QStringLiteral("Device/name"), QSysInfo::machineHostName()).toString();
    settingsModel_ = settings.value(QStringLiteral("Device/model"), QStringLiteral("iPhone")).toString();
    settingsSystemName_ = settings.value(QStringLiteral("Device/systemName"), QStringLiteral("iPhone OS")).toString();
    settingsSystemVersion_ = settings.value(QStringLiteral("Device/systemVersion"), QStringLiteral("4.3")).toString();
}

QString Device::name() const
{
    loadIfNeeded();
    // Empty means not set, so passing an empty name to the setter brings the settings' value back.
    return name_.isEmpty() ? settingsName_ : name_;
}

QString Device::model() const
{
    loadIfNeeded();
    return model_.isEmpty() ? settingsModel_ : model_;
}

QString Device::systemName() const
{
    loadIfNeeded();
    return systemName_.isEmpty() ? settingsSystemName_ : systemName_;
}

QString Device::systemVersion() const
{
    loadIfNeeded();
    return systemVersion_.isEmpty() ? settingsSystemVersion_ : systemVersion_;
}

} // namespace ui
