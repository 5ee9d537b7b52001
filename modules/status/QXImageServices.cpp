/*
 * Points the shared image controller at its source of the avatar server address and sets two
 * makers, each building a new object per call.
 */
#include "modules/status/QXImageServices.h"

#include "modules/status/QXAvatarManager.h"
#include "modules/status/QXImageController.h"
#include "modules/status/QXImageFetcher.h"

void qxRegisterImageServices(std::function<QString()> avatarsDownloadServer)
{
    QXImageController::sharedImageController()->setAvatarsDownloadServerSource(std::move(avatarsDownloadServer));
    QXImageFetcherInterface::setMaker([] { return std::make_shared<QXImageFetcher>(); });
    QXAvatarManagerInterface::setMaker([] { return std::make_shared<QXAvatarManager>(); });
}
