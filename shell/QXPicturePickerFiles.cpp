#include "shell/QXPicturePickerFiles.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"

#include <QFileDialog>
#include <QImageReader>

namespace {

QXPicturePickerFiles::FileChooser& fileChooser()
{
    static QXPicturePickerFiles::FileChooser chooser = [](const QString& title) {
        return QFileDialog::getOpenFileName(nullptr, title, QString(),
                                            QStringLiteral("Obrazki (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    };
    return chooser;
}

} // namespace

void QXPicturePickerFiles::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

void QXPicturePickerFiles::install()
{
    QXPicturePicker::setMaker([] { return std::make_shared<QXPicturePickerFiles>(); });
}

QString QXPicturePickerFiles::actionSheetTitle() const
{
    return actionSheetTitle_.isNull() ? fnd::localizedString(QStringLiteral("Wybierz opcję")) : actionSheetTitle_;
}

QString QXPicturePickerFiles::galleryTitleForCaller(int caller)
{
    switch (caller) {
    case 0: return fnd::localizedString(QStringLiteral("Wyślij z galerii"));
    case 1: return fnd::localizedString(QStringLiteral("Wgraj z galerii"));
    case 2: return fnd::localizedString(QStringLiteral("Wybierz z galerii"));
    default: return QString();
    }
}

void QXPicturePickerFiles::presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(ui::View* view,
                                                                                                   ui::ViewController* forModal,
                                                                                                   int caller)
{
    if (!view || !forModal)
        return;
    const QString gallery = galleryTitleForCaller(caller);
    auto* sheet = new ui::ActionSheet(actionSheetTitle(), weak_from_this(), fnd::localizedString(QStringLiteral("Anuluj")), QString(),
                                      gallery.isEmpty() ? QStringList() : QStringList{gallery});
    galleryButtonIndex_ = gallery.isEmpty() ? -1 : 0;
    sheet->showInView(view);
}

void QXPicturePickerFiles::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    if (index == galleryButtonIndex_ && index != sheet->cancelButtonIndex())
        pickFile();
}

void QXPicturePickerFiles::pickFile()
{
    const QString path = fileChooser() ? fileChooser()(actionSheetTitle()) : QString();
    if (path.isEmpty())
        return;
    // A file that is no picture (or unreadable) delivers nothing.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage bitmap = reader.read();
    if (bitmap.isNull())
        return;
    const qreal longer = std::max(bitmap.width(), bitmap.height());
    if (desiredSizeOfImage_ > 0 && longer > desiredSizeOfImage_)
        bitmap = bitmap.scaled(QSize(int(desiredSizeOfImage_), int(desiredSizeOfImage_)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const auto keep = shared_from_this();
    if (const auto delegate = delegate_.lock())
        delegate->picturePickerPickedImage(this, ui::Image(bitmap));
}
