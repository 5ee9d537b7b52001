#pragma once

#include "shell/QXZoomablePictureViewController.h"

#include <memory>

class QXPicturePickerPreviewViewController;

class QXPicturePickerPreviewViewControllerDelegate {
public:
    virtual ~QXPicturePickerPreviewViewControllerDelegate() = default;
    virtual void picturePickerPreviewViewControllerDidAcceptImage(QXPicturePickerPreviewViewController*, const ui::Image&) {}
    virtual void picturePickerPreviewViewControllerDidCancel(QXPicturePickerPreviewViewController*) {}
};

// The picked picture, zoomable between fitting the screen and its own size, with "Anuluj"
// (back to choosing) and "Wyślij" (deliver it) under it. Portrait only.
class QXPicturePickerPreviewViewController : public QXZoomablePictureViewController {
public:
    void setDelegate(std::weak_ptr<QXPicturePickerPreviewViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    void cancelButtonPressed();
    // Both buttons go off at once and the picture is delivered a moment later, once.
    void acceptButtonPressed();

protected:
    std::vector<std::shared_ptr<ui::BarButtonItem>> makeToolbarItems(ui::View* root) override;

private:
    std::weak_ptr<QXPicturePickerPreviewViewControllerDelegate> delegate_;
    std::shared_ptr<ui::BarButtonItem> cancelBarButton_;
    std::shared_ptr<ui::BarButtonItem> acceptBarButton_;
};
