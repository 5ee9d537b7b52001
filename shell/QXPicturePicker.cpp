#include "shell/QXPicturePicker.h"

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
