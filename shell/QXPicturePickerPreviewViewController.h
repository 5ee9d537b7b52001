#pragma once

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

class QXPicturePickerPreviewViewController;

class QXPicturePickerPreviewViewControllerDelegate {
public:
    virtual ~QXPicturePickerPreviewViewControllerDelegate() = default;
    virtual void picturePickerPreviewViewControllerDidAcceptImage(QXPicturePickerPreviewViewController*, const ui::Image&) {}
    virtual void picturePickerPreviewViewControllerDidCancel(QXPicturePickerPreviewViewController*) {}
};

// The picked picture, zoomable between fitting the screen and its own size, with "Anuluj"
// (back to choosing) and "Wyślij" (deliver it) under it. Portrait only.
class QXPicturePickerPreviewViewController : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    static constexpr qreal kToolbarHeight = 49;

    void setDelegate(std::weak_ptr<QXPicturePickerPreviewViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const ui::Image& previewImage() const { return previewImage_; }
    void setPreviewImage(const ui::Image& image);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    void cancelButtonPressed();
    // Both buttons go off at once and the picture is delivered a moment later, once.
    void acceptButtonPressed();

    ui::View* viewForZoomingInScrollView(ui::ScrollView* scrollView) override;
    void scrollViewDidZoom(ui::ScrollView* scrollView) override;

    ui::Toolbar* toolBarView() const { return toolBarView_; }
    ui::ScrollView* zoomView() const { return zoomView_; }

private:
    void showImage();

    std::weak_ptr<QXPicturePickerPreviewViewControllerDelegate> delegate_;
    ui::Image previewImage_;
    ui::ScrollView* zoomView_ = nullptr;
    ui::ImageView* previewImageView_ = nullptr;
    ui::Toolbar* toolBarView_ = nullptr;
    std::shared_ptr<ui::BarButtonItem> cancelBarButton_;
    std::shared_ptr<ui::BarButtonItem> acceptBarButton_;
};
