#pragma once

#include "platform/ui/Image.h"

#include <QSizeF>
#include <QString>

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
