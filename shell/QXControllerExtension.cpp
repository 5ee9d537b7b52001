/*
 * Ties the theme callback to this object's lifetime and keeps one picture picker; a null from
 * make() is not remembered, so the next request tries again.
 */
#include "shell/QXControllerExtension.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"

QXControllerExtension::QXControllerExtension(std::function<void()> updateTheme)
{
    themeObserver_.observe(QXAppDelegateServices::sharedThemeManager(), std::move(updateTheme));
}

QXControllerExtension::~QXControllerExtension()
{
    themeObserver_.reset();
}

std::shared_ptr<QXPicturePicker> QXControllerExtension::picturePicker()
{
    if (!picturePicker_)
        picturePicker_ = QXPicturePicker::make();
    return picturePicker_;
}
