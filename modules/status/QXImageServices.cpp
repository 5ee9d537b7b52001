#include "modules/status/QXImageServices.h"

#include "modules/status/QXAvatarManager.h"
#include "modules/status/QXImageController.h"
#include "modules/status/QXImageFetcher.h"

#include "shell/QXAppDelegate.h"

void qxRegisterImageServices(std::function<QString()> avatarsDownloadServer)
{
    QXImageController::sharedImageController()->setAvatarsDownloadServerSource(std::move(avatarsDownloadServer));
    QXImageFetcherInterface::setMaker([] { return std::make_shared<QXImageFetcher>(); });
    QXAvatarManagerInterface::setMaker([] {
        auto manager = std::make_shared<QXAvatarManager>();
        // The profile, its token and the servers are read from the delegate's context each time,
        // so the manager follows every change of the current profile.
        manager->setContextSource([] {
            const auto delegate = QXAppDelegate::sharedAppDelegate();
            return QXAvatarManager::contextValuesOf(delegate ? delegate->currentContext() : nullptr);
        });
        return manager;
    });
}
