#include "shell/QXPicturePickerFiles.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

namespace {

// The filter of the picker now asking: the dialog offers only what that picker takes.
QString& currentFileFilter()
{
    static QString filter;
    return filter;
}

QXPicturePickerFiles::FileChooser& fileChooser()
{
    static QXPicturePickerFiles::FileChooser chooser = [](const QString& title) {
        return QFileDialog::getOpenFileName(nullptr, title, QString(), currentFileFilter());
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

QString QXPicturePickerFiles::fileFilter() const
{
    const QString pictures = QStringLiteral("Obrazki (*.png *.jpg *.jpeg *.gif *.bmp *.webp)");
    return allowMediaTypeVideo_ ? QStringLiteral("Obrazki i filmy (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.mov *.mp4 *.m4v "
                                                 "*.3gp *.avi *.mkv);;")
                                      + pictures + QStringLiteral(";;Filmy (*.mov *.mp4 *.m4v *.3gp *.avi *.mkv)")
                                : pictures;
}

bool QXPicturePickerFiles::isVideoFile(const QString& path)
{
    static const QStringList kinds = {QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"),
                                      QStringLiteral("3gp"), QStringLiteral("avi"), QStringLiteral("mkv")};
    return kinds.contains(QFileInfo(path).suffix().toLower());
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
    delegateViewController_ = forModal->weak_from_this();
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
    currentFileFilter() = fileFilter();
    const QString path = fileChooser() ? fileChooser()(actionSheetTitle()) : QString();
    if (path.isEmpty())
        return;
    const auto keep = shared_from_this();
    if (isVideoFile(path)) {
        if (!allowMediaTypeVideo_)
            return;
        if (const auto delegate = delegate_.lock())
            delegate->picturePickerPickedVideoWithUrl(this, QUrl::fromLocalFile(path));
        return;
    }
    // A file that is no picture (or unreadable) delivers nothing; the reader straightens it.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage bitmap = reader.read();
    if (bitmap.isNull())
        return;
    const auto presenter = delegateViewController_.lock();
    if (shouldPresentPreview_ && presenter) {
        auto preview = std::make_shared<QXPicturePickerPreviewViewController>();
        preview->setPreviewImage(ui::Image(bitmap));
        preview->setDelegate(std::static_pointer_cast<QXPicturePickerPreviewViewControllerDelegate>(keep));
        preview_ = preview;
        presenter->presentModalViewControllerAnimated(preview, true);
        return;
    }
    deliverImageOfKind(ui::Image(bitmap), MediaTypeGalleryPhoto);
}

void QXPicturePickerFiles::deliverImageOfKind(const ui::Image& image, int kind)
{
    ui::Image delivered = image;
    if (desiredSizeOfImage_ > 0 && (compressableMediaTypes_ == 0 || (compressableMediaTypes_ & kind)))
        delivered = resizeImageToFitSquare(image, desiredSizeOfImage_);
    const auto keep = shared_from_this();
    if (const auto delegate = delegate_.lock())
        delegate->picturePickerPickedImage(this, delivered);
}

void QXPicturePickerFiles::picturePickerPreviewViewControllerDidAcceptImage(QXPicturePickerPreviewViewController*,
                                                                            const ui::Image& image)
{
    const auto keep = shared_from_this();
    // Only pictures from disk are previewed.
    deliverImageOfKind(image, MediaTypeGalleryPhoto);
    if (const auto presenter = delegateViewController_.lock())
        presenter->dismissModalViewControllerAnimated(true);
}

void QXPicturePickerFiles::picturePickerPreviewViewControllerDidCancel(QXPicturePickerPreviewViewController*)
{
    // Back to choosing another file, as the phone goes back to its library.
    const auto presenter = delegateViewController_.lock();
    if (!presenter)
        return;
    std::weak_ptr<QXPicturePickerFiles> weakSelf = weak_from_this();
    presenter->dismissViewControllerAnimatedCompletion(true, [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->pickFile();
    });
}
