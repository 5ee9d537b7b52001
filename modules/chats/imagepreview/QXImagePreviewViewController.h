#pragma once

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {
class BarButtonItem;
class ImageView;
class ScrollView;
class Toolbar;
}

// One picture full-screen on black, zoomable from "fit the screen" up to its own pixels, with
// "Wróć" and "Zapisz w Rolce Aparatu". The desktop has no photo album: saving writes the
// picture as a PNG under a new name into the user's Pictures folder.
class QXImagePreviewViewController : public ui::ViewController,
                                     public ui::ScrollViewDelegate,
                                     public ui::AlertViewDelegate {
public:
    static constexpr qreal kToolbarHeight = 49;

    QXImagePreviewViewController();

    void setPreviewImage(const ui::Image& image);
    const ui::Image& previewImage() const { return previewImage_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) override { return true; }

    ui::View* viewForZoomingInScrollView(ui::ScrollView*) override;
    void scrollViewDidZoom(ui::ScrollView* scrollView) override;

    void cancelPressed();
    void savePressed();

    // The folder saved pictures go to: the desktop's Pictures folder, or "Pictures" under a
    // chosen data root (tests, a second client).
    static QString picturesFolder();
    // Where the last save wrote, empty before one.
    const QString& savedPath() const { return savedPath_; }

    ui::ScrollView* zoomView() const { return zoomView_; }
    ui::ImageView* previewImageView() const { return previewImageView_; }
    ui::Toolbar* toolBarView() const { return toolBarView_; }
    const std::shared_ptr<ui::BarButtonItem>& cancelBarButton() const { return cancelBarButton_; }
    const std::shared_ptr<ui::BarButtonItem>& saveBarButton() const { return saveBarButton_; }

private:
    void showImage();
    void didFinishSavingWithError(bool failed);

    ui::Image previewImage_;
    ui::ScrollView* zoomView_ = nullptr;
    ui::ImageView* previewImageView_ = nullptr;
    ui::Toolbar* toolBarView_ = nullptr;
    std::shared_ptr<ui::BarButtonItem> cancelBarButton_;
    std::shared_ptr<ui::BarButtonItem> saveBarButton_;
    QString savedPath_;
};
