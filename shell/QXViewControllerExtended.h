#pragma once

#include "platform/ui/ViewController.h"
#include "shell/QXControllerExtension.h"

#include <memory>

// The base of the application's screens: repaints itself on theme changes
// (updateTheme) and offers a picture picker made on first use.
class QXViewControllerExtended : public ui::ViewController, public QXPicturePickerDelegate {
public:
    // Observes the application's theme manager from here on; updateTheme is virtual and the
    // first change comes only after construction, so a subclass's repaint runs.
    QXViewControllerExtended() : extension_([this] { updateTheme(); }) {}

    // Called on every theme change; the base draws nothing of its own.
    virtual void updateTheme() {}

    std::shared_ptr<QXPicturePicker> picturePicker() { return extension_.picturePicker(); }
    void setPicturePicker(std::shared_ptr<QXPicturePicker> picker) { extension_.setPicturePicker(std::move(picker)); }

private:
    QXControllerExtension extension_;
};
