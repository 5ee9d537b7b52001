#include "shell/QXNavigationControllerExtended.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"

QXNavigationControllerExtended::QXNavigationControllerExtended()
{
    // updateTheme is virtual and the observer fires only after construction, so a subclass's
    // repaint runs.
    themeObserver_.observe(QXAppDelegateServices::sharedThemeManager(), [this] { updateTheme(); });
}

QXNavigationControllerExtended::~QXNavigationControllerExtended()
{
    themeObserver_.reset();
}

std::shared_ptr<QXPicturePicker> QXNavigationControllerExtended::picturePicker()
{
    if (!picturePicker_)
        picturePicker_ = QXPicturePicker::make();
    return picturePicker_;
}
