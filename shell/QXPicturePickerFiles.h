#pragma once

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/CameraSource.h"
#include "shell/QXPicturePicker.h"
#include "shell/QXPicturePickerPreviewViewController.h"

#include <functional>
#include <memory>

// The desktop's picture picker: the gallery is picture (and, when asked, video) files from disk;
// the camera entry shows only when the machine has a camera (ui::CameraSource). The sheet names
// the source entries by the caller (0 sending, 1 uploading, 2 choosing an avatar) and may add a
// destructive entry and custom ones; a chosen picture may be previewed first, is straightened
// and scaled down to fit the desired square before delivery; a video is handed over as its file.
class QXPicturePickerFiles : public QXPicturePicker,
                             public ui::ActionSheetDelegate,
                             public QXPicturePickerPreviewViewControllerDelegate,
                             public std::enable_shared_from_this<QXPicturePickerFiles> {
public:
    // The file the user chose, or an empty path when they gave up.
    using FileChooser = std::function<QString(const QString& title)>;
    static void setFileChooser(FileChooser chooser);
    // Makes this the pickers' kind (QXPicturePicker::setMaker).
    static void install();

    void setActionSheetTitle(const QString& title) override { actionSheetTitle_ = title; }
    QString actionSheetTitle() const;
    void setAllowEditing(bool allow) override { allowEditing_ = allow; }
    void setDesiredSizeOfImage(qreal side) override { desiredSizeOfImage_ = std::max<qreal>(side, 0); }
    void setDelegate(std::weak_ptr<QXPicturePickerDelegate> delegate) override { delegate_ = std::move(delegate); }
    void setShouldPresentPreview(bool preview) override { shouldPresentPreview_ = preview; }
    void setAllowMediaTypeVideo(bool allow) override { allowMediaTypeVideo_ = allow; }
    void setCompressableMediaTypes(int types) override { compressableMediaTypes_ = types; }
    void setAllowSourceGallery(bool allow) override { allowSourceGallery_ = allow; }
    void setAllowSourceCamera(bool allow) override { allowSourceCamera_ = allow; }
    void setDestructiveButtonTitle(const QString& title) override;
    void setShouldPresentDestructiveButton(bool present) override { shouldPresentDestructiveButton_ = present; }
    void addButtonsWithTitlesAndSelectorStrings(const QVariantList& pairs) override;
    bool allowSourceGallery() const { return allowSourceGallery_; }
    bool allowSourceCamera() const { return allowSourceCamera_; }
    bool shouldPresentDestructiveButton() const { return shouldPresentDestructiveButton_; }
    // None while the entry is off; "Wykasuj" when no title was given.
    QString destructiveButtonTitle() const;
    const QStringList& customButtonsTitlesArray() const { return customButtonsTitlesArray_; }
    const QStringList& customButtonsSelectorsStringsArray() const { return customButtonsSelectorsStringsArray_; }
    qsizetype galleryButtonIndex() const { return galleryButtonIndex_; }
    qsizetype cameraButtonIndex() const { return cameraButtonIndex_; }
    bool shouldPresentPreview() const { return shouldPresentPreview_; }
    bool allowMediaTypeVideo() const { return allowMediaTypeVideo_; }
    int compressableMediaTypes() const { return compressableMediaTypes_; }
    qreal desiredSizeOfImage() const { return desiredSizeOfImage_; }
    // The file-dialog filter: pictures, and videos when they are allowed.
    QString fileFilter() const;
    static bool isVideoFile(const QString& path);
    void presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(ui::View* view, ui::ViewController* forModal,
                                                                                 int caller) override;
    // The gallery entry's title for a caller kind; empty when the kind has none.
    static QString galleryTitleForCaller(int caller);
    // The camera entry's title for a caller kind (empty for an unknown kind), without the video part.
    static QString cameraTitleForCaller(int caller);

    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;

    // Scales the picture when its kind (a MediaType) is among the compressable ones, then
    // hands it to the delegate.
    void deliverImageOfKind(const ui::Image& image, int kind);
    // What the gallery or the camera handed over: previewed, or straightened, scaled and delivered.
    void imagePickerControllerDidFinishPickingMediaWithInfo(const ui::PickedMedia& info);
    void imagePickerControllerDidCancel();
    // The preview on screen, if any.
    std::shared_ptr<QXPicturePickerPreviewViewController> previewController() const { return preview_.lock(); }

    void picturePickerPreviewViewControllerDidAcceptImage(QXPicturePickerPreviewViewController* preview,
                                                          const ui::Image& image) override;
    void picturePickerPreviewViewControllerDidCancel(QXPicturePickerPreviewViewController* preview) override;

private:
    void pickFile();
    void takePicture();

    QString actionSheetTitle_;
    bool allowEditing_ = false;
    qreal desiredSizeOfImage_ = 0;
    std::weak_ptr<QXPicturePickerDelegate> delegate_;
    qsizetype galleryButtonIndex_ = -1;
    qsizetype cameraButtonIndex_ = -1;
    qsizetype destructiveButtonIndex_ = -1;
    qsizetype firstCustomButtonIndex_ = -1;
    bool allowSourceGallery_ = true;
    bool allowSourceCamera_ = true;
    bool shouldPresentDestructiveButton_ = false;
    QString destructiveButtonTitle_;
    QStringList customButtonsTitlesArray_;
    QStringList customButtonsSelectorsStringsArray_;
    bool shouldPresentPreview_ = false;
    bool allowMediaTypeVideo_ = false;
    int compressableMediaTypes_ = 0;
    std::weak_ptr<ui::ViewController> delegateViewController_;
    std::weak_ptr<QXPicturePickerPreviewViewController> preview_;
};
