#include "shell/QXViewControllerExtended.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"

QXViewControllerExtended::QXViewControllerExtended()
{
    // updateTheme is virtual and the observer fires only after construction, so a subclass's
    // repaint runs.
    themeObserver_.observe(QXAppDelegateServices::sharedThemeManager(), [this] { updateTheme(); });
}

QXViewControllerExtended::~QXViewControllerExtended()
{
    themeObserver_.reset();
}

std::shared_ptr<QXPicturePicker> QXViewControllerExtended::picturePicker()
{
    if (!picturePicker_)
        picturePicker_ = QXPicturePicker::make();
    return picturePicker_;
}
