#pragma once

#include "Framework/QXFramework/QXAppDelegateServices/QXThemeChangeObserver.h"
#include "shell/QXPicturePicker.h"

#include <functional>
#include <memory>

// What the extended view and navigation controllers add to their bases, kept once: the theme
// observation (ended with the controller) and the picture picker made on first use.
class QXControllerExtension {
public:
    // Calls `updateTheme` on every change of the application's theme from now on.
    explicit QXControllerExtension(std::function<void()> updateTheme);
    ~QXControllerExtension();

    // Null while the media subsystem offers no picker.
    std::shared_ptr<QXPicturePicker> picturePicker();
    void setPicturePicker(std::shared_ptr<QXPicturePicker> picker) { picturePicker_ = std::move(picker); }

private:
    QXThemeChangeObserver themeObserver_;
    std::shared_ptr<QXPicturePicker> picturePicker_;
};
