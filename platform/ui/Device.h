#pragma once

#include <QString>

namespace ui {

enum class UserInterfaceIdiom { Phone, Pad };
enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

// The device the application runs on. Its model, system name and version and name are settings
// (the keys "Device/model", "Device/systemName", "Device/systemVersion" and "Device/name" of
// "<data root>/Library/Preferences/device.ini"); without them it reports a phone ("iPhone",
// "iPhone OS" 4.3) named after the host.
class Device {
public:
    static Device& currentDevice();

    QString name() const;
    QString model() const;
    QString localizedModel() const { return model(); }
    QString systemName() const;
    QString systemVersion() const;
    UserInterfaceIdiom userInterfaceIdiom() const { return UserInterfaceIdiom::Phone; }
    DeviceOrientation orientation() const { return orientation_; }
    bool isMultitaskingSupported() const { return true; }

    // Reads the settings file again (values set with the setters win).
    void reloadSettings();
    void setName(const QString& name) { name_ = name; }
    void setModel(const QString& model) { model_ = model; }
    void setSystemName(const QString& name) { systemName_ = name; }
    void setSystemVersion(const QString& version) { systemVersion_ = version; }
    void setOrientation(DeviceOrientation orientation) { orientation_ = orientation; }

private:
    Device() = default;
    void loadIfNeeded() const;

    mutable bool loaded_ = false;
    mutable QString settingsName_, settingsModel_, settingsSystemName_, settingsSystemVersion_;
    QString name_, model_, systemName_, systemVersion_;
    DeviceOrientation orientation_ = DeviceOrientation::Portrait;
};

} // namespace ui
