/*
 * Runs the life module: it registers the module and its two view controllers, makes the manager
 * and image fetcher on demand, and decides where the back arrow leads. didApplyURL() notes in
 * visit_ whether the post on top was opened from elsewhere; back() and leavesStateAsItWas() later
 * ask showsVisit() about it.
 */
#include "modules/life/QXLifeModuleController.h"

#include "modules/life/QXLifeImageFetcher.h"
#include "modules/life/QXLifeManager.h"
#include "modules/life/QXLifeViewControllerEvent.h"
#include "modules/life/QXLifeViewControllerIndex.h"

#include "platform/foundation/StringTable.h"
#include "shell/QXCaller.h"
#include "shell/QXRootViewController.h"
#include "shell/QXRootViewControllerChild.h"

// The manager is let go by hand because members die in reverse order of declaration, which would
// drop the fetcher first. Connections are cancelled explicitly since others may still hold the
// shared fetcher.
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
    // A top controller that is not a QXRootViewControllerChild is skipped.
    if (const auto top = std::dynamic_pointer_cast<QXRootViewControllerChild>(topViewController()))
        top->moduleActivated();
}

void QXLifeModuleController::back()
{
    // A visit goes back to the module that opened it; a post of the feed (also one a former
    // showing left open) goes back to the feed.
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(rootViewController());
    // A previous URL equal to this module's own scheme does not count as an opener: restoring it
    // would lead back here, so the feed is shown instead.
    if (showsVisit() && root && !root->previousSelectedURL().isEmpty() && root->previousSelectedURL() != urlScheme()) {
        QXCaller::callerWithScheme<QXCaller>(root->previousSelectedURL())->restore();
        return;
    }
    // Forgotten before saveState(), so that leavesStateAsItWas() answers false by then.
    visit_.reset();
    popToRootViewControllerAnimated(true);
    saveState();
}

void QXLifeModuleController::didApplyURL(bool restored)
{
    // A link that names a post while "Strefa" is not on screen opens it for a visit.
    const bool shown = isViewLoaded() && view()->window();
    const auto top = topViewController();
    visit_.reset();
    // All three conditions must hold; a restored URL, for one, leaves visit_ empty.
    if (!restored && !shown && std::dynamic_pointer_cast<QXLifeViewControllerEvent>(top))
        visit_ = top;
}

// A visit ends by itself once its controller is gone or another one is on top. The null test
// matters: an expired visit_ and an empty stack would otherwise compare equal.
bool QXLifeModuleController::showsVisit() const
{
    const auto visit = visit_.lock();
    return visit && visit == topViewController();
}

bool QXLifeModuleController::leavesStateAsItWas() const
{
    return showsVisit();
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
