#pragma once

#include "platform/ui/AlertViewDelegate.h"
#include "shell/QXZoomablePictureViewController.h"

#include <memory>

// One picture full-screen, zoomable, with "Wróć" and "Zapisz w Rolce Aparatu". The desktop has no photo album: saving writes the
// picture as a PNG under a new name into the user's Pictures folder.
class QXImagePreviewViewController : public QXZoomablePictureViewController, public ui::AlertViewDelegate {
public:
    QXImagePreviewViewController();

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) override { return true; }

    void cancelPressed();
    void savePressed();

    // The folder saved pictures go to: the desktop's Pictures folder, or "Pictures" under a
    // chosen data root (tests, a second client).
    static QString picturesFolder();
    // Where the last save wrote, empty before one.
    const QString& savedPath() const { return savedPath_; }

    const std::shared_ptr<ui::BarButtonItem>& cancelBarButton() const { return cancelBarButton_; }
    const std::shared_ptr<ui::BarButtonItem>& saveBarButton() const { return saveBarButton_; }

protected:
    std::vector<std::shared_ptr<ui::BarButtonItem>> makeToolbarItems(ui::View* root) override;

private:
    void didFinishSavingWithError(bool failed);

    std::shared_ptr<ui::BarButtonItem> cancelBarButton_;
    std::shared_ptr<ui::BarButtonItem> saveBarButton_;
    QString savedPath_;
};
