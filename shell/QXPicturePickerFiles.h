#pragma once

#include "platform/ui/ActionSheetDelegate.h"
#include "shell/QXPicturePicker.h"

#include <functional>
#include <memory>

// The desktop's picture picker: a machine without a camera offers picture files from disk.
// The sheet names the gallery entry by the caller (0 sending, 1 uploading, 2 choosing an
// avatar); the chosen picture is scaled down to fit the desired square before delivery.
class QXPicturePickerFiles : public QXPicturePicker,
                             public ui::ActionSheetDelegate,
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
    void presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(ui::View* view, ui::ViewController* forModal,
                                                                                 int caller) override;
    // The gallery entry's title for a caller kind; empty when the kind has none.
    static QString galleryTitleForCaller(int caller);

    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;

private:
    void pickFile();

    QString actionSheetTitle_;
    bool allowEditing_ = false;
    qreal desiredSizeOfImage_ = 0;
    std::weak_ptr<QXPicturePickerDelegate> delegate_;
    qsizetype galleryButtonIndex_ = -1;
};
