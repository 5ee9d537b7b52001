#pragma once

#include "Framework/QXFramework/QXAppDelegateServices/QXThemeChangeObserver.h"
#include "platform/ui/ViewController.h"
#include "shell/QXPicturePicker.h"

#include <memory>

// The base of the application's screens: repaints itself on theme changes (updateTheme) and
// offers a picture picker made on first use.
class QXViewControllerExtended : public ui::ViewController, public QXPicturePickerDelegate {
public:
    // Observes the application's theme manager from here on.
    QXViewControllerExtended();
    ~QXViewControllerExtended() override;

    // Called on every theme change; the base draws nothing of its own.
    virtual void updateTheme() {}

    // Made on first read (null while the media subsystem offers no picker).
    std::shared_ptr<QXPicturePicker> picturePicker();
    void setPicturePicker(std::shared_ptr<QXPicturePicker> picker) { picturePicker_ = std::move(picker); }

private:
    QXThemeChangeObserver themeObserver_;
    std::shared_ptr<QXPicturePicker> picturePicker_;
};
