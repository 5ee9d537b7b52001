/*
 * Keeps two process-wide slots, the ad maker and the shared ad manager, as function-local statics
 * that start empty. Screens can therefore ask for an ad or the manager before anything is
 * registered, and get null.
 */
#include "shell/QXAdView.h"

namespace {

QXAdView::Maker& adViewMaker()
{
    static QXAdView::Maker maker;
    return maker;
}

std::shared_ptr<QXAdManager>& sharedAdManager()
{
    static std::shared_ptr<QXAdManager> manager;
    return manager;
}

} // namespace

QXAdView::QXAdView(const QRectF& frame, int location) : ui::View(frame), location_(location) {}

void QXAdView::setHidden(bool hidden)
{
    // An unchanged value returns before the key is announced, so observers of "hidden" hear of
    // real changes alone.
    if (hidden == isHidden())
        return;
    willChangeValueForKey(kHiddenKey);
    ui::View::setHidden(hidden);
    didChangeValueForKey(kHiddenKey);
}

void QXAdView::setMaker(Maker maker)
{
    adViewMaker() = std::move(maker);
}

QXAdView* QXAdView::make(const QVariantMap& params, int location, ui::InterfaceOrientation orientation,
                         QXModuleController* moduleController)
{
    return adViewMaker() ? adViewMaker()(params, location, orientation, moduleController) : nullptr;
}

void QXAdManager::setDefaultAdManager(std::shared_ptr<QXAdManager> manager)
{
    sharedAdManager() = std::move(manager);
}

std::shared_ptr<QXAdManager> QXAdManager::defaultAdManager()
{
    return sharedAdManager();
}
