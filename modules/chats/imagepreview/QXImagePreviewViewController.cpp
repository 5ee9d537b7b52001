#include "modules/chats/imagepreview/QXImagePreviewViewController.h"

#include "Framework/QXFramework/QXCategories/NSString+DateStyle.h"
#include "modules/status/QXImageFiles.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toolbar.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

QXImagePreviewViewController::QXImagePreviewViewController() = default;

QString QXImagePreviewViewController::picturesFolder()
{
    const QString root = fnd::paths::dataRoot();
    const QString appData = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (root != appData || desktop.isEmpty())
        return root + QStringLiteral("/Pictures");
    return desktop;
}

void QXImagePreviewViewController::loadView()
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
    if (auto self = std::dynamic_pointer_cast<QXImagePreviewViewController>(shared_from_this()))
        zoomView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));

    previewImageView_ = new ui::ImageView(previewImage_);
    previewImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    previewImageView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight
                                           | ui::View::FlexibleLeftMargin);
    zoomView_->addSubview(previewImageView_);

    cancelBarButton_ = std::make_shared<ui::BarButtonItem>(QStringLiteral("Wróć"), ui::BarButtonItem::Style::Bordered,
                                                           ui::Target(root), [this](ui::BarButtonItem*) { cancelPressed(); });
    auto space = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::FlexibleSpace, ui::Target(), nullptr);
    saveBarButton_ = std::make_shared<ui::BarButtonItem>(QStringLiteral("Zapisz w Rolce Aparatu"),
                                                         ui::BarButtonItem::Style::Done, ui::Target(root),
                                                         [this](ui::BarButtonItem*) { savePressed(); });
    toolBarView_->setItems({cancelBarButton_, space, saveBarButton_});

    root->addSubview(zoomView_);
    root->addSubview(toolBarView_);
    setView(root);
    showImage();
}

void QXImagePreviewViewController::setPreviewImage(const ui::Image& image)
{
    previewImage_ = image;
    if (isViewLoaded())
        showImage();
}

void QXImagePreviewViewController::showImage()
{
    previewImageView_->setImage(previewImage_);
    const QSizeF size = previewImage_ ? previewImage_.size() : QSizeF();
    zoomView_->setContentSize(size);
    previewImageView_->setFrame(QRectF(QPointF(), size));
}

void QXImagePreviewViewController::viewWillAppear(bool animated)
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

ui::View* QXImagePreviewViewController::viewForZoomingInScrollView(ui::ScrollView*)
{
    return previewImageView_;
}

void QXImagePreviewViewController::scrollViewDidZoom(ui::ScrollView* scrollView)
{
    if (!scrollView)
        return;
    const QSizeF content = scrollView->contentSize();
    const QSizeF area = scrollView->bounds().size();
    QPointF centre(content.width() / 2, content.height() / 2);
    if (area.width() > content.width())
        centre.rx() += (area.width() - content.width()) / 2;
    if (area.height() > content.height())
        centre.ry() += (area.height() - content.height()) / 2;
    previewImageView_->setCenter(centre);
}

void QXImagePreviewViewController::cancelPressed()
{
    if (!cancelBarButton_->isEnabled())
        return;
    cancelBarButton_->setEnabled(false);
    saveBarButton_->setEnabled(false);
    if (ViewController* presenter = presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
    else
        dismissModalViewControllerAnimated(true);
}

void QXImagePreviewViewController::savePressed()
{
    if (!saveBarButton_->isEnabled())
        return;
    saveBarButton_->setEnabled(false);
    const QString folder = picturesFolder();
    const QString stamp = stringWithDateAndStyle(fnd::Clock::shared()->now(), 2);
    QString path = folder + QStringLiteral("/Obrazek_%1.png").arg(stamp);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + QStringLiteral("/Obrazek_%1 (%2).png").arg(stamp).arg(n);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const bool encoded = previewImage_ && previewImage_.qImage().save(&buffer, "PNG");
    const bool written = encoded && qximages::writeFileInFolder(folder, path, png);
    if (written)
        savedPath_ = path;
    didFinishSavingWithError(!written);
}

void QXImagePreviewViewController::didFinishSavingWithError(bool failed)
{
    auto* alert = new ui::AlertView(QStringLiteral("Zapisywanie obrazka"),
                                    failed ? QStringLiteral("nie powiodło się.") : QStringLiteral("powiodło się."), {},
                                    QStringLiteral("OK"), {});
    alert->show();
}
