/*
 * Supplies the picture picker through a replaceable maker, sets it up for choosing an avatar, and
 * offers two image helpers. One shrinks a picture to fit a square; the other turns its pixels
 * upright. Neither changes the image passed in.
 */
#include "shell/QXPicturePicker.h"

#include "platform/foundation/StringTable.h"

#include <QImage>
#include <QTransform>

#include <algorithm>

namespace {

QXPicturePicker::Maker& picturePickerMaker()
{
    // Created on first use, so a maker can be set even during static initialisation.
    static QXPicturePicker::Maker maker;
    return maker;
}

} // namespace

void QXPicturePicker::setMaker(Maker maker)
{
    picturePickerMaker() = std::move(maker);
}

std::shared_ptr<QXPicturePicker> QXPicturePicker::make()
{
    // Gives null until a maker is set.
    return picturePickerMaker() ? picturePickerMaker()() : nullptr;
}

void QXPicturePicker::presentAvatarChoiceInViewWithViewControllerForModalWithDelegate(
    ui::View* view, ui::ViewController* forModal, std::weak_ptr<QXPicturePickerDelegate> delegate)
{
    // The settings must be in place before the sheet is presented by the last call.
    setActionSheetTitle(fnd::localizedString(QStringLiteral("Zmień awatar")));
    setAllowEditing(true);
    setDesiredSizeOfImage(200);
    setDelegate(std::move(delegate));
    presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(view, forModal, 2);
}

ui::Image QXPicturePicker::resizeImageToFitSquare(const ui::Image& image, qreal side)
{
    const QSizeF size = image.size();
    const qreal longer = std::max(size.width(), size.height());
    // Pictures are not enlarged, and a side of 0 or less returns before the division.
    if (side <= 0 || longer <= side)
        return image;
    const qreal ratio = longer / side;
    // An 800 by 600 picture with side 200 has ratio 4 and becomes 200 by 150.
    const QSize target(qRound(size.width() / ratio), qRound(size.height() / ratio));
    return ui::Image(image.qImage().scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

ui::Image QXPicturePicker::fixOrientation(const ui::Image& image)
{
    using Orientation = ui::Image::Orientation;
    const Orientation orientation = image.imageOrientation();
    if (image.isNull() || orientation == Orientation::Up)
        return image;
    QImage bitmap = image.qImage();
    // Mirrored kinds are first reflected across the vertical axis; what is left is a turn.
    if (orientation == Orientation::UpMirrored || orientation == Orientation::LeftMirrored
        || orientation == Orientation::RightMirrored)
        bitmap = bitmap.mirrored(true, false);
    else if (orientation == Orientation::DownMirrored)
        bitmap = bitmap.mirrored(false, true);
    // The turn must follow the reflection, as swapping them gives another picture. Turns of 90 and
    // 270 swap width and height.
    qreal turn = 0;
    switch (orientation) {
    case Orientation::Down: turn = 180; break;
    case Orientation::Left:
    case Orientation::LeftMirrored: turn = 270; break;
    case Orientation::Right:
    case Orientation::RightMirrored: turn = 90; break;
    default: break;
    }
    if (turn != 0)
        bitmap = bitmap.transformed(QTransform().rotate(turn));
    // Marked Up, the result passes through a second call unchanged.
    return ui::Image(bitmap, image.scale(), Orientation::Up);
}
