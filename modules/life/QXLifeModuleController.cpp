#include "modules/life/QXLifeModuleController.h"

#include "modules/life/QXLifeImageFetcher.h"
#include "modules/life/QXLifeManager.h"
#include "modules/life/QXLifeViewControllerEvent.h"
#include "modules/life/QXLifeViewControllerIndex.h"

#include "platform/foundation/StringTable.h"
#include "shell/QXCaller.h"
#include "shell/QXRootViewController.h"
#include "shell/QXRootViewControllerChild.h"

QXLifeModuleController::~QXLifeModuleController()
{
    lifeManager_.reset();
    if (imageFetcher_)
        imageFetcher_->cancelAllConnections();
}

void QXLifeModuleController::registerModule()
{
    registerModuleController<QXLifeModuleController>();
    QXModuleViewController::registerModuleViewController<QXLifeViewControllerIndex>();
    QXModuleViewController::registerModuleViewController<QXLifeViewControllerEvent>();
}

QString QXLifeModuleController::moduleActionBarTitle() const
{
    return fnd::localizedString(QStringLiteral("Strefa"));
}

ui::Image QXLifeModuleController::moduleActionBarIcon() const
{
    return ui::Image::imageNamed(QStringLiteral("strefa_selected"));
}

void QXLifeModuleController::moduleActivated()
{
    if (const auto top = std::dynamic_pointer_cast<QXRootViewControllerChild>(topViewController()))
        top->moduleActivated();
}

void QXLifeModuleController::back()
{
    saveState();
    // A post opened from another module (a notification of "Ostatnie") goes back there; one
    // opened from the feed names this module as where it came from and goes back to the feed.
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(rootViewController());
    if (root && !root->previousSelectedURL().isEmpty() && root->previousSelectedURL() != urlScheme())
        if (const auto caller = QXCaller::callerWithScheme<QXCaller>(root->previousSelectedURL())) {
            caller->restore();
            return;
        }
    popToRootViewControllerAnimated(true);
}

std::shared_ptr<QXLifeManager> QXLifeModuleController::lifeManager()
{
    if (!lifeManager_)
        lifeManager_ = QXLifeManager::initWithContext(context());
    return lifeManager_;
}

std::shared_ptr<QXLifeImageFetcher> QXLifeModuleController::imageFetcher()
{
    if (!imageFetcher_)
        imageFetcher_ = std::make_shared<QXLifeImageFetcher>();
    return imageFetcher_;
}
