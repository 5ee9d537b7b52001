#include "shell/QXPicturePicker.h"

#include "platform/foundation/StringTable.h"

#include <algorithm>

namespace {

QXPicturePicker::Maker& picturePickerMaker()
{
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
    return picturePickerMaker() ? picturePickerMaker()() : nullptr;
}

void QXPicturePicker::presentAvatarChoiceInViewWithViewControllerForModalWithDelegate(
    ui::View* view, ui::ViewController* forModal, std::weak_ptr<QXPicturePickerDelegate> delegate)
{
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
    if (side <= 0 || longer <= side)
        return image;
    const qreal ratio = longer / side;
    const QSize target(qRound(size.width() / ratio), qRound(size.height() / ratio));
    return ui::Image(image.qImage().scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
