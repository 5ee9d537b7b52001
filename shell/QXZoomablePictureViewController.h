#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {
class BarButtonItem;
class ImageView;
class ScrollView;
class Toolbar;
}

// One picture full-screen on black, zoomable from "fit the screen" up to its own pixels, above
// a black toolbar whose items the screen built on it chooses.
class QXZoomablePictureViewController : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    static constexpr qreal kToolbarHeight = 49;

    const ui::Image& previewImage() const { return previewImage_; }
    void setPreviewImage(const ui::Image& image);

    void loadView() override;
    // Fits the picture into the area above the toolbar; that is also the least zoom.
    void viewWillAppear(bool animated) override;

    ui::View* viewForZoomingInScrollView(ui::ScrollView* scrollView) override;
    void scrollViewDidZoom(ui::ScrollView* scrollView) override;

    ui::ScrollView* zoomView() const { return zoomView_; }
    ui::ImageView* previewImageView() const { return previewImageView_; }
    ui::Toolbar* toolBarView() const { return toolBarView_; }

protected:
    // The toolbar's items, made while the view loads; `root` is the new view (the buttons'
    // target).
    virtual std::vector<std::shared_ptr<ui::BarButtonItem>> makeToolbarItems(ui::View* root) = 0;

private:
    void showImage();

    ui::Image previewImage_;
    ui::ScrollView* zoomView_ = nullptr;
    ui::ImageView* previewImageView_ = nullptr;
    ui::Toolbar* toolBarView_ = nullptr;
};
