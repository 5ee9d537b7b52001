#pragma once

#include "platform/ui/ActionSheetDelegate.h"
#include "shell/QXPicturePicker.h"
#include "shell/QXPicturePickerPreviewViewController.h"

#include <functional>
#include <memory>

// The desktop's picture picker: a machine without a camera offers picture (and, when asked,
// video) files from disk. The sheet names the gallery entry by the caller (0 sending, 1
// uploading, 2 choosing an avatar); a chosen picture may be previewed first, and is scaled down
// to fit the desired square before delivery; a video is handed over as its file.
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

    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;

    // Scales the picture when its kind (a MediaType) is among the compressable ones, then
    // hands it to the delegate.
    void deliverImageOfKind(const ui::Image& image, int kind);
    // The preview on screen, if any.
    std::shared_ptr<QXPicturePickerPreviewViewController> previewController() const { return preview_.lock(); }

    void picturePickerPreviewViewControllerDidAcceptImage(QXPicturePickerPreviewViewController* preview,
                                                          const ui::Image& image) override;
    void picturePickerPreviewViewControllerDidCancel(QXPicturePickerPreviewViewController* preview) override;

private:
    void pickFile();

    QString actionSheetTitle_;
    bool allowEditing_ = false;
    qreal desiredSizeOfImage_ = 0;
    std::weak_ptr<QXPicturePickerDelegate> delegate_;
    qsizetype galleryButtonIndex_ = -1;
    bool shouldPresentPreview_ = false;
    bool allowMediaTypeVideo_ = false;
    int compressableMediaTypes_ = 0;
    std::weak_ptr<ui::ViewController> delegateViewController_;
    std::weak_ptr<QXPicturePickerPreviewViewController> preview_;
};
