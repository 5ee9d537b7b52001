#pragma once

#include "platform/ui/Image.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>

namespace ui {
class View;
class ViewController;
}

class QXPicturePicker;

// Told of the picture the user chose (or that the current one is to go).
class QXPicturePickerDelegate {
public:
    virtual ~QXPicturePickerDelegate() = default;
    virtual void picturePickerPickedImage(QXPicturePicker*, const ui::Image&) {}
    virtual void picturePickerRemoveImage(QXPicturePicker*) {}
    virtual void picturePickerPickedVideo(QXPicturePicker*, const QByteArray&) {}
    virtual void picturePickerPickedVideoWithUrl(QXPicturePicker*, const QUrl&) {}
    // A custom entry of the sheet was chosen: the delegate runs its operation of that name and
    // answers whether it has one.
    virtual bool picturePickerPerformCustomOperation(QXPicturePicker*, const QString&) { return false; }
};

// The camera and photo-library choice that screens offer for avatars and attachments. The
// media subsystem supplies the real picker through setMaker; without a maker screens get none.
class QXPicturePicker {
public:
    virtual ~QXPicturePicker() = default;

    virtual void setActionSheetTitle(const QString& title) = 0;
    virtual void setAllowEditing(bool allow) = 0;
    virtual void setDesiredSizeOfImage(qreal side) = 0;
    virtual void setDelegate(std::weak_ptr<QXPicturePickerDelegate> delegate) = 0;
    // A picture is shown with "Anuluj" and "Wyślij" before it is delivered.
    virtual void setShouldPresentPreview(bool) {}
    // Videos are offered beside pictures.
    virtual void setAllowMediaTypeVideo(bool) {}
    // Which kinds of picture are scaled to the desired size: bits of MediaType; 0 all of them.
    virtual void setCompressableMediaTypes(int) {}
    // Whether the sheet may offer the gallery and the camera (when the machine has them).
    virtual void setAllowSourceGallery(bool) {}
    virtual void setAllowSourceCamera(bool) {}
    // A title shows the destructive entry (its choice reaches picturePickerRemoveImage); none
    // or the empty text hides it.
    virtual void setDestructiveButtonTitle(const QString&) {}
    virtual void setShouldPresentDestructiveButton(bool) {}
    // Pairs of title and operation name, in the order of the entries, after the source entries.
    // A list of odd length or holding anything but texts is ignored whole, keeping the old
    // entries.
    virtual void addButtonsWithTitlesAndSelectorStrings(const QVariantList&) {}

    enum MediaType : int { MediaTypeGalleryPhoto = 1, MediaTypeCameraPhoto = 2, MediaTypeVideo = 4 };
    // The picture scaled down so that its longer side is `side`, keeping its proportions; a
    // picture that already fits comes back as it is.
    static ui::Image resizeImageToFitSquare(const ui::Image& image, qreal side);
    // The picture redrawn so that its orientation is up, at the size it is shown at; a picture
    // already up comes back as it is.
    static ui::Image fixOrientation(const ui::Image& image);
    virtual void presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(ui::View* view,
                                                                                         ui::ViewController* forModal,
                                                                                         int caller) = 0;

    // The avatar choice both the contacts header and the own-status screen offer: "Zmień awatar",
    // editing on, a 200-point picture, asked by the avatar caller.
    void presentAvatarChoiceInViewWithViewControllerForModalWithDelegate(ui::View* view, ui::ViewController* forModal,
                                                                        std::weak_ptr<QXPicturePickerDelegate> delegate);

    using Maker = std::function<std::shared_ptr<QXPicturePicker>()>;
    static void setMaker(Maker maker);
    // A new picker from the maker; null without one.
    static std::shared_ptr<QXPicturePicker> make();
};
