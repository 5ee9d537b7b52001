#include "shell/QXPicturePickerPreviewViewController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toolbar.h"

#include <algorithm>
#include <chrono>

void QXPicturePickerPreviewViewController::loadView()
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
    if (auto self = std::dynamic_pointer_cast<QXPicturePickerPreviewViewController>(shared_from_this()))
        zoomView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));

    previewImageView_ = new ui::ImageView(previewImage_);
    previewImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    previewImageView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight | ui::View::FlexibleLeftMargin);
    zoomView_->addSubview(previewImageView_);

    auto* title = new ui::Label(QRectF(0, 0, 150, 40));
    title->setBackgroundColor(ui::Color::clearColor());
    title->setTextColor(ui::Color::lightGrayColor());
    title->setShadowColor(ui::Color::blackColor());
    title->setShadowOffset(QSizeF(0, -1));
    title->setFont(ui::Font::boldSystemFontOfSize(12));
    title->setNumberOfLines(2);
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setText(fnd::localizedString(QStringLiteral("Wybrany obrazek")));

    cancelBarButton_ = std::make_shared<ui::BarButtonItem>(fnd::localizedString(QStringLiteral("Anuluj")),
                                                           ui::BarButtonItem::Style::Bordered, ui::Target(root),
                                                           [this](ui::BarButtonItem*) { cancelButtonPressed(); });
    acceptBarButton_ = std::make_shared<ui::BarButtonItem>(fnd::localizedString(QStringLiteral("Wyślij")),
                                                           ui::BarButtonItem::Style::Done, ui::Target(root),
                                                           [this](ui::BarButtonItem*) { acceptButtonPressed(); });
    const auto space = [] {
        return std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::FlexibleSpace, ui::Target(), nullptr);
    };
    toolBarView_->setItems({cancelBarButton_, space(), std::make_shared<ui::BarButtonItem>(title), space(), acceptBarButton_});

    root->addSubview(zoomView_);
    root->addSubview(toolBarView_);
    setView(root);
    showImage();
}

void QXPicturePickerPreviewViewController::setPreviewImage(const ui::Image& image)
{
    previewImage_ = image;
    if (isViewLoaded())
        showImage();
}

void QXPicturePickerPreviewViewController::showImage()
{
    previewImageView_->setImage(previewImage_);
    const QSizeF size = previewImage_ ? previewImage_.size() : QSizeF();
    zoomView_->setContentSize(size);
    previewImageView_->setFrame(QRectF(QPointF(), size));
}

void QXPicturePickerPreviewViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    const QSizeF picture = previewImage_ ? previewImage_.size() : QSizeF();
    const QSizeF area = zoomView_->bounds().size();
    if (picture.width() > 0 && picture.height() > 0 && area.width() > 0 && area.height() > 0) {
        const qreal fit = 1.0 / std::max(picture.width() / area.width(), picture.height() / area.height());
        zoomView_->setMinimumZoomScale(fit);
        zoomView_->setZoomScaleAnimated(fit, false);
    }
    scrollViewDidZoom(zoomView_);
}

bool QXPicturePickerPreviewViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::Portrait;
}

ui::View* QXPicturePickerPreviewViewController::viewForZoomingInScrollView(ui::ScrollView*)
{
    return previewImageView_;
}

void QXPicturePickerPreviewViewController::scrollViewDidZoom(ui::ScrollView* scrollView)
{
    if (!scrollView)
        return;
    const QSizeF content = scrollView->contentSize();
    const QSizeF area = scrollView->bounds().size();
    const qreal dx = area.width() > content.width() ? (area.width() - content.width()) / 2 : 0;
    const qreal dy = area.height() > content.height() ? (area.height() - content.height()) / 2 : 0;
    previewImageView_->setCenter(QPointF(content.width() / 2 + dx, content.height() / 2 + dy));
}

void QXPicturePickerPreviewViewController::cancelButtonPressed()
{
    if (!cancelBarButton_->isEnabled())
        return;
    cancelBarButton_->setEnabled(false);
    acceptBarButton_->setEnabled(false);
    if (const auto delegate = delegate_.lock())
        delegate->picturePickerPreviewViewControllerDidCancel(this);
}

void QXPicturePickerPreviewViewController::acceptButtonPressed()
{
    if (!acceptBarButton_->isEnabled())
        return;
    cancelBarButton_->setEnabled(false);
    acceptBarButton_->setEnabled(false);
    auto items = toolBarView_->items();
    if (items.size() > 2) {
        auto* spinner = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::White);
        spinner->startAnimating();
        items[2] = std::make_shared<ui::BarButtonItem>(spinner);
        toolBarView_->setItems(items);
    }
    // The spinner shows before the (slow) delivery starts.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    fnd::dispatchAfter(std::chrono::milliseconds(100), [weakSelf] {
        const auto self = std::static_pointer_cast<QXPicturePickerPreviewViewController>(weakSelf.lock());
        if (!self)
            return;
        if (const auto delegate = self->delegate_.lock())
            delegate->picturePickerPreviewViewControllerDidAcceptImage(self.get(), self->previewImage_);
        ui::Application::sharedApplication().setStatusBarStyleAnimated(ui::StatusBarStyle::BlackOpaque, true);
    });
}
