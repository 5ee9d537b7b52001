/*
 * Holds the shared controller in a function-local static that starts out null. The getter returns
 * a shared owner, so a controller in use survives being replaced by the setter.
 */
#include "Framework/QXFramework/QXAvatarView/QXImageControllerInterface.h"

namespace {

std::shared_ptr<QXImageControllerInterface>& registeredImageController()
{
    static std::shared_ptr<QXImageControllerInterface> controller;
    return controller;
}

} // namespace

std::shared_ptr<QXImageControllerInterface> QXImageControllerInterface::sharedImageController()
{
    return registeredImageController();
}

void QXImageControllerInterface::setSharedImageController(std::shared_ptr<QXImageControllerInterface> controller)
{
    registeredImageController() = std::move(controller);
}
