/*
 * Runs the two toolbar actions of the picture screen: leaving it and saving the picture as a PNG.
 * makeToolbarItems() must have run before either action, since both read the bar buttons without a
 * null check. The buttons' enabled state doubles as the guard against repeated presses. A save
 * picks a free file name, encodes in memory, writes, and reports the result in an alert.
 */
#include "modules/chats/imagepreview/QXImagePreviewViewController.h"

#include "Framework/QXFramework/QXCategories/NSString+DateStyle.h"
#include "modules/status/QXImageFiles.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>


QXImagePreviewViewController::QXImagePreviewViewController() = default;

QString QXImagePreviewViewController::picturesFolder()
{
    const QString appData = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A data root other than the standard one keeps its pictures to itself; so does a system that
    // names no pictures folder. The comparison is on text, hence the cleaned path above.
    if (fnd::paths::dataRoot() != appData || desktop.isEmpty())
        return fnd::paths::pictures();
    return desktop;
}

std::vector<std::shared_ptr<ui::BarButtonItem>> QXImagePreviewViewController::makeToolbarItems(ui::View* root)
{
    cancelBarButton_ = std::make_shared<ui::BarButtonItem>(QStringLiteral("Wróć"), ui::BarButtonItem::Style::Bordered,
                                                           ui::Target(root), [this](ui::BarButtonItem*) { cancelPressed(); });
    // The flexible space takes up the spare width and pushes the two buttons to opposite ends.
    auto space = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::FlexibleSpace, ui::Target(), nullptr);
    saveBarButton_ = std::make_shared<ui::BarButtonItem>(QStringLiteral("Zapisz w Rolce Aparatu"),
                                                         ui::BarButtonItem::Style::Done, ui::Target(root),
                                                         [this](ui::BarButtonItem*) { savePressed(); });
    return {cancelBarButton_, space, saveBarButton_};
}

void QXImagePreviewViewController::cancelPressed()
{
    if (!cancelBarButton_->isEnabled())
        return;
    // Both go off, so neither a second dismissal nor a save can start from the buttons while the
    // screen is closing.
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
    // Counts up until a name is free, so no existing picture is overwritten: with "X.png" and "X
    // (2).png" present, the result is "X (3).png".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + QStringLiteral("/Obrazek_%1 (%2).png").arg(stamp).arg(n);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A missing picture counts as a failed encoding. The file is written only after encoding
    // succeeds, so a failure here leaves the folder untouched.
    const bool encoded = previewImage() && previewImage().qImage().save(&buffer, "PNG");
    const bool written = encoded && qximages::writeFileInFolder(folder, path, png);
    // After a failure savedPath_ keeps the path of the last successful save.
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
