/*
 * Shows one picture in a scroll view that zooms it, with a toolbar below filled by the derived
 * screen. loadView builds the views and shows the picture set so far; a later setPreviewImage only
 * changes the image and its sizes. The fitting scale is worked out in viewWillAppear, once the
 * scroll view has its area, and scrollViewDidZoom recentres the picture.
 */
#include "shell/QXZoomablePictureViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toolbar.h"

#include <algorithm>

void QXZoomablePictureViewController::loadView()
{
    const QRectF screen = ui::Screen::mainScreen().bounds();
    auto* root = new ui::View(screen);
    root->setBackgroundColor(ui::Color::blackColor());

    toolBarView_ = new ui::Toolbar(QRectF(0, screen.height() - kToolbarHeight, screen.width(), kToolbarHeight));
    toolBarView_->setBarStyle(ui::BarStyle::Black);
    toolBarView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);

    zoomView_ = new ui::ScrollView(QRectF(0, 0, screen.width(), screen.height() - kToolbarHeight));
    zoomView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    zoomView_->setMinimumZoomScale(1.0);
    zoomView_->setMaximumZoomScale(1.0);
    zoomView_->setDecelerationRate(0.99);
    // shared_from_this needs the screen to be owned by a shared pointer already; the scroll view
    // gets only a weak one and does not keep the screen alive.
    if (auto self = std::dynamic_pointer_cast<QXZoomablePictureViewController>(shared_from_this()))
        zoomView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));

    previewImageView_ = new ui::ImageView(previewImage_);
    previewImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    previewImageView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight
                                           | ui::View::FlexibleLeftMargin);
    zoomView_->addSubview(previewImageView_);

    // The new view is handed over because setView has not run yet.
    toolBarView_->setItems(makeToolbarItems(root));
    root->addSubview(zoomView_);
    root->addSubview(toolBarView_);
    setView(root);
    showImage();
}

void QXZoomablePictureViewController::setPreviewImage(const ui::Image& image)
{
    previewImage_ = image;
    // Before loading there are no views to update; loadView calls showImage itself.
    if (isViewLoaded())
        showImage();
}

void QXZoomablePictureViewController::showImage()
{
    previewImageView_->setImage(previewImage_);
    const QSizeF size = previewImage_ ? previewImage_.size() : QSizeF();
    zoomView_->setContentSize(size);
    previewImageView_->setFrame(QRectF(QPointF(), size));
}

void QXZoomablePictureViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    const QSizeF picture = previewImage_ ? previewImage_.size() : QSizeF();
    const QSizeF area = zoomView_->bounds().size();
    // Without a picture the size is Qt's invalid one, -1 by -1, and these tests also keep the
    // divisions below from a zero area.
    if (picture.width() > 0 && picture.height() > 0 && area.width() > 0 && area.height() > 0) {
        // The tighter side decides: 640 by 480 in an area of 320 by 431 gives ratios 2 and about
        // 1.11, so the scale is 0.5.
        const qreal fit = 1.0 / std::max(picture.width() / area.width(), picture.height() / area.height());
        zoomView_->setMinimumZoomScale(fit);
        zoomView_->setZoomScaleAnimated(fit, false);
    }
    scrollViewDidZoom(zoomView_);
}

ui::View* QXZoomablePictureViewController::viewForZoomingInScrollView(ui::ScrollView*)
{
    return previewImageView_;
}

void QXZoomablePictureViewController::scrollViewDidZoom(ui::ScrollView* scrollView)
{
    if (!scrollView)
        return;
    // A picture smaller than the area stays in its middle.
    const QSizeF content = scrollView->contentSize();
    const QSizeF area = scrollView->bounds().size();
    // Half the spare room is added on each side: content of 320 by 240 in an area of 320 by 431
    // gives dx 0 and dy 95.5, so the centre is (160, 215.5).
    const qreal dx = area.width() > content.width() ? (area.width() - content.width()) / 2 : 0;
    const qreal dy = area.height() > content.height() ? (area.height() - content.height()) / 2 : 0;
    previewImageView_->setCenter(QPointF(content.width() / 2 + dx, content.height() / 2 + dy));
}
