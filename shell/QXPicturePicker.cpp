#include "shell/QXPicturePicker.h"

#include "platform/foundation/StringTable.h"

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
