#pragma once

#include "platform/ui/NavigationController.h"
#include "shell/QXControllerExtension.h"

#include <memory>

// The base of the application's navigation controllers (the modules): repaints itself on
// theme changes (updateTheme) and offers a picture picker made on first use.
class QXNavigationControllerExtended : public ui::NavigationController, public QXPicturePickerDelegate {
public:
    // Observes the application's theme manager from here on; updateTheme is virtual and the
    // first change comes only after construction, so a subclass's repaint runs.
    QXNavigationControllerExtended() : extension_([this] { updateTheme(); }) {}

    // Called on every theme change; the base draws nothing of its own.
    virtual void updateTheme() {}

    std::shared_ptr<QXPicturePicker> picturePicker() { return extension_.picturePicker(); }
    void setPicturePicker(std::shared_ptr<QXPicturePicker> picker) { extension_.setPicturePicker(std::move(picker)); }

private:
    QXControllerExtension extension_;
};
