/*
 * Builds a sheet of picture sources, turns the chosen entry into a file or a camera shot, and
 * hands the result to the delegate. The indices recorded while the sheet is built decide where a
 * click goes. Gallery and camera meet in imagePickerControllerDidFinishPickingMediaWithInfo, which
 * passes a video on as a URL and sends a picture, through a preview if one is wanted, to
 * deliverImageOfKind. The dialog filter and the file chooser are shared by all pickers, so
 * pickFile sets the filter just before it asks. A picker has to be owned by a shared_ptr, because
 * its methods call shared_from_this.
 */
#include "shell/QXPicturePickerFiles.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

// What the user reads when a chosen file gives no picture to send.
const QString kPictureNotSentMessage = QStringLiteral("Tego obrazka nie można wysłać.");

// The filter of the picker now asking: the dialog offers only what that picker takes.
QString& currentFileFilter()
{
    static QString filter;
    return filter;
}

// The replaceable function that asks for a file. The default reads the shared filter when it is
// called, not when it is built, so one stored function serves pickers with different filters.
QXPicturePickerFiles::FileChooser& fileChooser()
{
    static QXPicturePickerFiles::FileChooser chooser = [](const QString& title) {
        return ui::getOpenFileName(title, currentFileFilter());
    };
    return chooser;
}

} // namespace

// Replaces the chooser for every picker at once. The new one receives the title only, not the
// filter; with an empty function pickFile acts as if the user gave up.
void QXPicturePickerFiles::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

void QXPicturePickerFiles::install()
{
    QXPicturePicker::setMaker([] { return std::make_shared<QXPicturePickerFiles>(); });
}

// In Qt's filter syntax ";;" parts the entries: with videos allowed there are three (both,
// pictures, films), otherwise just the pictures. The film endings here must match those in
// isVideoFile, or a film offered by the dialog would be read as a picture and refused.
QString QXPicturePickerFiles::fileFilter() const
{
    const QString pictures = QStringLiteral("Obrazki (*.png *.jpg *.jpeg *.gif *.bmp *.webp)");
    return allowMediaTypeVideo_ ? QStringLiteral("Obrazki i filmy (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.mov *.mp4 *.m4v "
                                                 "*.3gp *.avi *.mkv);;")
                                      + pictures + QStringLiteral(";;Filmy (*.mov *.mp4 *.m4v *.3gp *.avi *.mkv)")
                                : pictures;
}

// Judges by the name alone, without opening the file. suffix() is the part after the last dot, so
// "trip.final.MOV" gives "mov" and counts as a video; a name without a dot does not.
bool QXPicturePickerFiles::isVideoFile(const QString& path)
{
    static const QStringList kinds = {QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"),
                                      QStringLiteral("3gp"), QStringLiteral("avi"), QStringLiteral("mkv")};
    return kinds.contains(QFileInfo(path).suffix().toLower());
}

// Only a null title falls back to the default; a title set to an empty but non-null text is kept
// as given.
QString QXPicturePickerFiles::actionSheetTitle() const
{
    return actionSheetTitle_.isNull() ? fnd::localizedString(QStringLiteral("Wybierz opcję")) : actionSheetTitle_;
}

// An empty result for an unknown caller also drops the gallery entry from the sheet.
QString QXPicturePickerFiles::galleryTitleForCaller(int caller)
{
    switch (caller) {
    case 0: return fnd::localizedString(QStringLiteral("Wyślij z galerii"));
    case 1: return fnd::localizedString(QStringLiteral("Wgraj z galerii"));
    case 2: return fnd::localizedString(QStringLiteral("Wybierz z galerii"));
    default: return QString();
    }
}

QString QXPicturePickerFiles::cameraTitleForCaller(int caller)
{
    switch (caller) {
    case 0: return fnd::localizedString(QStringLiteral("Wyślij zdjęcie"));
    case 1: return fnd::localizedString(QStringLiteral("Wgraj zdjęcie"));
    case 2: return fnd::localizedString(QStringLiteral("Zrób zdjęcie"));
    default: return QString();
    }
}

// Setting the title also sets the flag, so a later call of setShouldPresentDestructiveButton has
// the last word on whether the entry shows.
void QXPicturePickerFiles::setDestructiveButtonTitle(const QString& title)
{
    destructiveButtonTitle_ = title;
    shouldPresentDestructiveButton_ = !title.isEmpty();
}

QString QXPicturePickerFiles::destructiveButtonTitle() const
{
    if (!shouldPresentDestructiveButton_)
        return QString();
    return destructiveButtonTitle_.isNull() ? fnd::localizedString(QStringLiteral("Wykasuj")) : destructiveButtonTitle_;
}

// Splits the pairs into two lists that share an index: {"A", "opA", "B", "opB"} gives titles A, B
// and operations opA, opB. The new lists replace the old ones rather than add to them, and an
// empty list removes all custom entries.
void QXPicturePickerFiles::addButtonsWithTitlesAndSelectorStrings(const QVariantList& pairs)
{
    if (pairs.size() % 2 != 0)
        return;
    // Collected in locals and assigned only at the end, so a bad pair halfway through leaves both
    // members untouched and still matching.
    QStringList titles;
    QStringList selectors;
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        if (pairs[i].typeId() != QMetaType::QString || pairs[i + 1].typeId() != QMetaType::QString)
            return;
        titles << pairs[i].toString();
        selectors << pairs[i + 1].toString();
    }
    customButtonsTitlesArray_ = titles;
    customButtonsSelectorsStringsArray_ = selectors;
}

// Builds a new sheet from the current settings and shows it; settings changed afterwards do not
// alter the entries already on it. The order is destructive, gallery, camera, custom, cancel.
void QXPicturePickerFiles::presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(ui::View* view,
                                                                                                   ui::ViewController* forModal,
                                                                                                   int caller)
{
    if (!view || !forModal)
        return;
    // Held weakly: the preview is later presented on and dismissed from this controller, if it
    // still lives.
    delegateViewController_ = forModal->weak_from_this();
    auto* sheet = new ui::ActionSheet(actionSheetTitle(), weak_from_this(), QString(), QString(), {});
    // The picker can be shown again with other entries, so old indices are cleared first. -1 never
    // matches a click, since the click handler returns early on negative indices.
    destructiveButtonIndex_ = galleryButtonIndex_ = cameraButtonIndex_ = -1;
    if (shouldPresentDestructiveButton_) {
        destructiveButtonIndex_ = sheet->addButtonWithTitle(destructiveButtonTitle());
        sheet->setDestructiveButtonIndex(destructiveButtonIndex_);
    }
    // The file dialog is always there to stand for the photo library.
    const QString gallery = galleryTitleForCaller(caller);
    if (allowSourceGallery_ && !gallery.isEmpty())
        galleryButtonIndex_ = sheet->addButtonWithTitle(gallery);
    if (allowSourceCamera_ && ui::CameraSource::isCameraAvailable()) {
        QString camera = cameraTitleForCaller(caller);
        if (allowMediaTypeVideo_)
            camera += QStringLiteral("/%1").arg(fnd::localizedString(QStringLiteral("film")));
        cameraButtonIndex_ = sheet->addButtonWithTitle(camera);
    }
    // Custom entries are found from where they start, so a destructive entry on a sheet without
    // source entries does not shift them onto the wrong operation.
    firstCustomButtonIndex_ = sheet->numberOfButtons();
    for (const QString& title : customButtonsTitlesArray_)
        sheet->addButtonWithTitle(title);
    // Cancel is added last, so the custom entries stay in one unbroken run from
    // firstCustomButtonIndex_.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(fnd::localizedString(QStringLiteral("Anuluj"))));
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
    sheet->showInView(view);
}

void QXPicturePickerFiles::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    // Keeps the picker alive to the end of the method, even if the delegate drops its last other
    // reference during the call.
    const auto keep = shared_from_this();
    if (index < 0)
        return;
    if (index == destructiveButtonIndex_) {
        if (const auto delegate = delegate_.lock())
            delegate->picturePickerRemoveImage(this);
        return;
    }
    if (index == sheet->cancelButtonIndex())
        return;
    if (index == galleryButtonIndex_) {
        pickFile();
        return;
    }
    if (index == cameraButtonIndex_) {
        takePicture();
        return;
    }
    // Turns a sheet index into a position in the custom lists. With a destructive entry at 0, the
    // gallery at 1 and no camera, custom entries start at 2, so index 3 gives 1, the second
    // operation. The bounds check stops any index outside the list.
    const qsizetype custom = index - firstCustomButtonIndex_;
    if (custom < 0 || custom >= customButtonsSelectorsStringsArray_.size())
        return;
    if (const auto delegate = delegate_.lock())
        delegate->picturePickerPerformCustomOperation(this, customButtonsSelectorsStringsArray_.at(custom));
}

// Asks for a file and feeds it into the same path as a camera shot. It serves both the gallery
// entry and the return from a cancelled preview; an empty path ends it without telling the
// delegate.
void QXPicturePickerFiles::pickFile()
{
    currentFileFilter() = fileFilter();
    // Calling an empty std::function would throw, so it is tested first.
    const QString path = fileChooser() ? fileChooser()(actionSheetTitle()) : QString();
    if (path.isEmpty())
        return;
    const auto keep = shared_from_this();
    ui::PickedMedia info;
    if (isVideoFile(path)) {
        // The filter alone does not bind a chooser, so a film is checked again here and dropped
        // when videos are not allowed.
        if (!allowMediaTypeVideo_)
            return;
        info.mediaType = ui::PickedMedia::Type::Movie;
        info.mediaURL = QUrl::fromLocalFile(path);
    } else {
        // A file that is no picture, or one too large for the reader, delivers nothing: the
        // user is told. The reader straightens what it reads.
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage bitmap = reader.read();
        if (bitmap.isNull()) {
            qCInfo(lcQX) << "a chosen picture could not be read:" << reader.errorString();
            (new ui::AlertView(QString(), fnd::localizedString(kPictureNotSentMessage), {},
                               fnd::localizedString(QStringLiteral("OK")), {}))
                ->show();
            return;
        }
        info.originalImage = ui::Image(bitmap);
    }
    imagePickerControllerDidFinishPickingMediaWithInfo(info);
}

// Hides the status bar while the camera is used; the finish and cancel handlers bring it back.
void QXPicturePickerFiles::takePicture()
{
    ui::Application::sharedApplication().setStatusBarHiddenWithAnimation(true, ui::StatusBarAnimation::Slide);
    const auto camera = ui::CameraSource::shared();
    if (!camera)
        return;
    // A photo just taken is not shown again; the setting stays off for later uses of this picker.
    shouldPresentPreview_ = false;
    // The capture callback holds the picker weakly, so a pending shot does not keep it alive; if
    // it has gone by then, the result is dropped.
    std::weak_ptr<QXPicturePickerFiles> weakSelf = weak_from_this();
    camera->captureAllowingVideo(allowMediaTypeVideo_, [weakSelf](std::optional<ui::PickedMedia> media) {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        // No media means the user gave up.
        if (media)
            self->imagePickerControllerDidFinishPickingMediaWithInfo(*media);
        else
            self->imagePickerControllerDidCancel();
    });
}

void QXPicturePickerFiles::imagePickerControllerDidFinishPickingMediaWithInfo(const ui::PickedMedia& info)
{
    const auto keep = shared_from_this();
    // Done before any return below, so the bar comes back for videos and for results without a
    // picture too.
    ui::Application::sharedApplication().setStatusBarHiddenWithAnimation(false, ui::StatusBarAnimation::Slide);
    if (info.mediaType == ui::PickedMedia::Type::Movie) {
        if (const auto delegate = delegate_.lock())
            delegate->picturePickerPickedVideoWithUrl(this, info.mediaURL);
        return;
    }
    if (!info.originalImage && !info.editedImage)
        return;
    // Files from pickFile carry no metadata, so empty metadata marks a gallery picture. The kind
    // matters only for the scaling mask in deliverImageOfKind.
    const int kind = info.mediaMetadata.isEmpty() ? MediaTypeGalleryPhoto : MediaTypeCameraPhoto;
    const auto presenter = delegateViewController_.lock();
    // Without a living presenter there is nowhere to show the preview, so the picture is delivered
    // straight away even when a preview was asked for.
    if (shouldPresentPreview_ && presenter) {
        auto preview = std::make_shared<QXPicturePickerPreviewViewController>();
        preview->setPreviewImage(info.editedImage ? info.editedImage : info.originalImage);
        preview->setDelegate(std::static_pointer_cast<QXPicturePickerPreviewViewControllerDelegate>(keep));
        // A weak reference, so the picker does not prolong the life of the preview.
        preview_ = preview;
        presenter->presentModalViewControllerAnimated(preview, true);
        return;
    }
    // A crop the user made is already as shown.
    deliverImageOfKind(info.editedImage ? info.editedImage : fixOrientation(info.originalImage), kind);
}

void QXPicturePickerFiles::imagePickerControllerDidCancel()
{
    ui::Application::sharedApplication().setStatusBarHiddenWithAnimation(false, ui::StatusBarAnimation::Slide);
}

// Scaling needs a desired size above 0 and a mask that is 0 or has the bit of this kind. With size
// 200 and mask 2 (camera), a gallery picture (1) goes out unscaled since 2 & 1 is 0; with mask 3,
// an 800 x 400 picture becomes 200 x 100.
void QXPicturePickerFiles::deliverImageOfKind(const ui::Image& image, int kind)
{
    ui::Image delivered = image;
    if (desiredSizeOfImage_ > 0 && (compressableMediaTypes_ == 0 || (compressableMediaTypes_ & kind)))
        delivered = resizeImageToFitSquare(image, desiredSizeOfImage_);
    const auto keep = shared_from_this();
    if (const auto delegate = delegate_.lock())
        delegate->picturePickerPickedImage(this, delivered);
}

// Delivers first and dismisses the preview afterwards. The picker is held throughout, as the
// delegate may let go of it while taking the picture.
void QXPicturePickerFiles::picturePickerPreviewViewControllerDidAcceptImage(QXPicturePickerPreviewViewController*,
                                                                            const ui::Image& image)
{
    const auto keep = shared_from_this();
    // Only gallery pictures are previewed: a photo just taken never is.
    deliverImageOfKind(fixOrientation(image), MediaTypeGalleryPhoto);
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
    // The file dialog opens only once the dismissal has completed, so it does not come up over a
    // preview that is still leaving.
    presenter->dismissViewControllerAnimatedCompletion(true, [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->pickFile();
    });
}
